#pragma once
// The PCI-X sample-to-pattern map: the attribute-phase fields of word 4 and
// the tag go to their event words; from sample bit 164 on it is the PCI map.

#include "model/parallel/CSamplePatternMap.h"

namespace pcix {
const CSamplePatternMap& SamplePatternMap();
}
