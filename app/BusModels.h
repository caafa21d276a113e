#pragma once
// The program's four bus models. They are made once, on the first call, and
// registered by bus type (0 PCI, 1 PCI-X, 3 VME, 100 PCI Express) so that
// every part of the program finds them through model::GetModelDefinition.
// They live until the program ends.

namespace app {

void RegisterBusModels();

} // namespace app
