/*
 * Shows the completion status only where the packet's Fmt/Type in sub-field 0 is 0x0A or 0x4A, and
 * "." elsewhere. GetValueToolTip relies on that "." to choose between a bare number and the
 * description table, which the pattern tooltip shares through StatusTable.
 */
#include "model/pcie/CPCIeCplStatusFieldDefinition.h"

#include "model/pcie/PcieHeaderText.h"
#include "platform/Text.h"

using namespace pcie;

namespace {

std::string StatusTable(const std::string& mnemonic, std::uint64_t status) {
    return "<table border=1><tr><td><center><h2>Completion Status</h2></center></td>"
           "<td><center><h2>Description</h2></center></td></tr>" +
           plat::Format("<tr><td>%s</td><td>%s</td></tr>", mnemonic.c_str(),
                        CompletionStatusDescription(std::uint32_t(status))) +
           "</table>";
}

} // namespace

int CPCIeCplStatusFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode,
                                               std::uint32_t factor, const CAddrMnemonicArray* mnemonics,
                                               const DecodeContext* context, SampleWords related) {
    std::uint64_t x = 0;
    // The check applies only if sub-field 0 could be read; otherwise the value is formatted as a
    // status.
    if (SubFieldValue(*this, 0, sample, context, x) && x != 0x0A && x != 0x4A) {
        text = ".";
        return 1;
    }
    return CMnemonicFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, related);
}

int CPCIeCplStatusFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode,
                                                   std::uint32_t factor, const CAddrMnemonicArray* mnemonics,
                                                   const DecodeContext* context, SampleWords related) {
    std::string t;
    // Flipping the decode bit makes the tooltip show the form the column does not: the number for
    // a mnemonic column and the reverse.
    FormatValue(t, sample, mode ^ kModeDecode, factor, mnemonics, context, related);
    const std::uint64_t v = ExtractValue(sample, context, 0);
    text = t == "." ? plat::Format("%X", unsigned(v)) : StatusTable(t, v);
    return 1;
}

void CPCIeCplStatusFieldDefinition::GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t mask,
                                                      int negate, int range, int edge, int fullWidth,
                                                      const CFieldArray*, const CAddrMnemonicArray*) {
    // A description needs one exact status, so every value bit must be compared. With three value
    // bits, mask 7 gives a table and mask 6 an empty tooltip.
    const std::uint64_t all = WidthMask(ValueBits());
    if ((mask & all) != all) {
        text.clear();
        return;
    }
    text = StatusTable(FormatPattern(value, mask, 0, negate, range, edge, fullWidth, 2), value & mask);
}
