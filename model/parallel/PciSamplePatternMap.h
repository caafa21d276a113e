#pragma once
// The PCI sample-to-pattern map (shared by the PCI and PCI-X models from
// sample bit 164 on).

#include "model/parallel/CSamplePatternMap.h"

namespace pci {
const CSamplePatternMap& SamplePatternMap();
}
