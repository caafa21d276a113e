#pragma once
// The program-wide bus models by bus type. The program registers one model
// per bus (0 PCI, 1 PCI-X, 3 VME, 100 PCI Express) when it starts and keeps
// it for its lifetime; the registry does not own them. Any other bus type,
// 200 ("no bus") among them, answers null, and so does a bus whose model
// was not registered: callers cope with a missing model.

class CModelDefinition;

namespace model {

// Registers (or, with null, removes) the model of a bus type. Types other
// than the four bus types are ignored.
void RegisterModelDefinition(int busType, CModelDefinition* definition);

// The registered model of the bus type, or null.
CModelDefinition* GetModelDefinition(int busType);

} // namespace model
