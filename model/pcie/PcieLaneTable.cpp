/*
 * Builds a two-row HTML table in one pass over the lanes, adding a heading cell and a value cell
 * per lane so that the columns stay aligned. A missing context also gives an empty string.
 */
#include "model/pcie/PcieLaneTable.h"

#include "model/CFieldDefinition.h"
#include "model/DecodeContext.h"
#include "model/MnemonicValues.h"
#include "platform/Text.h"

namespace pcie {

std::string LaneValueTable(const CFieldDefinition& def, SampleWords sample, const DecodeContext* context,
                           const MnemonicValues* names) {
    if (!context || context->LinkWidth < 2 || !(def.GetFlags() & kFlagLane))
        return {};
    std::string head = "<table border=1><tr>", values = "<tr>";
    for (int lane = 0; lane < context->LinkWidth; ++lane) {
        head += plat::Format("<td><font color=blue style=b>Lane%d</font></td>", lane);
        // The lane number is the extraction index, so each pass reads the same field from another
        // lane.
        const std::uint64_t v = def.ExtractValue(sample, context, lane);
        std::string name;
        if (names && names->MatchValue(v, name))
            values += plat::Format("<td>%03X=%s</td>", unsigned(v), name.c_str());
        else
            values += plat::Format("<td>%03X</td>", unsigned(v));
    }
    return head + "</tr>" + values + "</tr></table>";
}

} // namespace pcie
