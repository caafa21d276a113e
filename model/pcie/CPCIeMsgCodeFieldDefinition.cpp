/*
 * Formats the message code of a TLP and builds its tooltip as an HTML table; the "." that
 * FormatValue writes for other packets also tells GetValueToolTip to leave the table out.
 */
#include "model/pcie/CPCIeMsgCodeFieldDefinition.h"

#include "model/pcie/PcieHeaderText.h"
#include "platform/Text.h"

using namespace pcie;

int CPCIeMsgCodeFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                             const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                             SampleWords related) {
    std::uint64_t x = 0;
    // When sub-field 0 cannot be read, the code is formatted as if the packet were a message.
    if (SubFieldValue(*this, 0, sample, context, x) && !IsMessageFmtType(x)) {
        text = ".";
        return 1;
    }
    return CMnemonicHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, related);
}

int CPCIeMsgCodeFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode,
                                                 std::uint32_t factor, const CAddrMnemonicArray* mnemonics,
                                                 const DecodeContext* context, SampleWords related) {
    std::string t;
    // The exclusive or flips the decode bit, so the tooltip shows the code in the form that the
    // given mode does not select.
    FormatValue(t, sample, mode ^ kModeDecode, factor, mnemonics, context, related);
    if (t == ".") {
        text = t;
        return 1;
    }
    const std::string description = MessageCodeDescription(std::uint32_t(ExtractValue(sample, context, 0)));
    text = "<table border=1><tr><td><center><h2>Message Code</h2></center></td>"
           "<td><center><h2>Description</h2></center></td></tr>" +
           plat::Format("<tr><td>%s</td><td>%s</td></tr>", t.c_str(), description.c_str()) + "</table>";
    return 1;
}
