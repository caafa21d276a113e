#pragma once
// The VME sample-to-pattern map: every multi-signal field of the sample to
// its own event word, the single signals to word 20, and the fields that the
// event side gathers from single signals (Size, Cycle, Status, Iack, Fail)
// through extra pairs.

#include "model/parallel/CSamplePatternMap.h"

namespace vme {
const CSamplePatternMap& SamplePatternMap();
}
