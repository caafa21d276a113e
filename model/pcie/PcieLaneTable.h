#pragma once
// The per-lane value table of the ordered-set tooltips.

#include "model/FieldTypes.h"

#include <string>

struct DecodeContext;
class MnemonicValues;

namespace pcie {

// "<table border=1>" with a "LaneN" heading per lane and the value of each
// lane ("%03X", or "%03X=name" when one of names matches); empty for fewer
// than 2 lanes or a field that is not lane-addressed.
std::string LaneValueTable(const CFieldDefinition& def, SampleWords sample, const DecodeContext* context,
                           const MnemonicValues* names);

} // namespace pcie
