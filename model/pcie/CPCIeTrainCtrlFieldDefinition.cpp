/*
 * Reads the control symbol once for each lane and writes the values as an HTML table, one row per
 * bit or bit group and one column per lane.
 */
#include "model/pcie/CPCIeTrainCtrlFieldDefinition.h"

#include "model/DecodeContext.h"
#include "platform/Text.h"

#include <vector>

int CPCIeTrainCtrlFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int, std::uint32_t,
                                                   const CAddrMnemonicArray*, const DecodeContext* context,
                                                   SampleWords) {
    // Without a context or a known link width a single lane is shown.
    const int lanes = context && context->LinkWidth > 0 ? context->LinkWidth : 1;
    std::vector<std::uint64_t> values;
    for (int lane = 0; lane < lanes; ++lane)
        values.push_back(ExtractValue(sample, context, lane));

    // The title spans the Bit and Field columns as well as the lanes: 6 columns on a x4 link.
    text = "<table border=1>" +
           plat::Format("<tr><td colspan=%d><center><h2>Training Control</h2></center></td></tr>", lanes + 2) +
           "<tr><td><font color=blue style=b>Bit</font></td><td><font color=blue style=b>Field</font></td>";
    if (lanes == 1)
        text += "<td><font color=blue style=b>Value</font></td>";
    else
        for (int lane = 0; lane < lanes; ++lane)
            text += plat::Format("<td><font color=blue style=b>Value Lane%d</font></td>", lane);
    text += "</tr>";

    static const char* const kBits[] = {"0", "1", "2", "3"};
    static const char* const kFields[] = {"Hot Reset", "Disable Link", "Loopback", "Disable Scrambling"};
    // The cell parameter is generic because each row passes a different lambda; each must return a
    // std::string, as c_str() is called on the result.
    auto row = [&](const char* bit, const char* field, auto cell) {
        text += plat::Format("<tr><td>%s</td><td>%s</td>", bit, field);
        for (std::uint64_t v : values)
            text += plat::Format("<td>%s</td>", cell(v).c_str());
        text += "</tr>";
    };
    // A value of 0x105 shows bits 0 and 2, Hot Reset and Loopback, as asserted.
    for (int b = 0; b < 4; ++b)
        row(kBits[b], kFields[b],
            [b](std::uint64_t v) { return std::string((v >> b) & 1 ? "1 = Assert" : "0 = Deassert"); });
    row("4-7", "Reserved", [](std::uint64_t v) { return plat::Format("0x%X", unsigned((v >> 4) & 0xF)); });
    // Bit 8 lies above the data byte and tells control from data symbols; 0x105 is therefore K.
    row("8", "K/D", [](std::uint64_t v) { return std::string((v >> 8) & 1 ? "1 = K" : "0 = D"); });
    text += "</table>";
    return 1;
}
