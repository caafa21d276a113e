/*
 * Joins a completion's Fmt/Type text with that of its request, and builds a tooltip with one block
 * for each of the two. The base class formats a single packet, while the FormatValue override adds
 * the request in front, so the tooltip picks between them according to whether it needs the joined
 * or the single form. The table rows come from CPCIeFmtTypeFieldDefinition.
 */
#include "model/pcie/CPCIeFmtTypeDataFieldDefinition.h"

#include "model/pcie/CPCIeFmtTypeFieldDefinition.h"
#include "model/pcie/PcieHeaderText.h"
#include "platform/Text.h"

using namespace pcie;

int CPCIeFmtTypeDataFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode,
                                                 std::uint32_t factor, const CAddrMnemonicArray* mnemonics,
                                                 const DecodeContext* context, SampleWords related) {
    CMnemonicHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, {});
    // Both conditions matter: a record passed along with a packet that is no completion is
    // ignored.
    if (!related.empty() && IsCompletionFmtType(ExtractValue(sample, context, 0))) {
        std::string request;
        CMnemonicHexFieldDefinition::FormatValue(request, related, mode, factor, mnemonics, nullptr, {});
        text = request + "/" + text;
    }
    return 1;
}

int CPCIeFmtTypeDataFieldDefinition::GetValueToolTip(std::string& text, SampleWords sample, int mode,
                                                     std::uint32_t factor, const CAddrMnemonicArray* mnemonics,
                                                     const DecodeContext* context, SampleWords related) {
    using F = CPCIeFmtTypeFieldDefinition;
    const std::uint64_t own = ExtractValue(sample, context, 0);
    const char* row = "<tr><td>%s</td><td>%s</td><td>0x%s</td></tr>";
    std::string mnemonic, hex;
    // These calls reach the override above, so for a completion with its request both strings are
    // joined, for example 00/4A for request 0x00 and completion 0x4A.
    FormatValue(mnemonic, sample, mode | kModeDecode | kModeToolTip, factor, mnemonics, context, related);
    FormatValue(hex, sample, (mode & ~kModeDecode) | kModeToolTip, factor, mnemonics, context, related);
    text = "<table border=1>";
    const bool withRequest = !related.empty() && IsCompletionFmtType(own);
    if (withRequest) {
        text += F::HeadingRow("Request Field", "Mnemonic", "Value") +
                plat::Format(row, "FmtType", mnemonic.c_str(), hex.c_str()) +
                F::HeadingRow("Request Sub Field", "", "") + F::SubFieldRows(ExtractValue(related, nullptr, 0));
        // The strings still hold the joined form used in the request block. They are formatted
        // again through the base class so that the second block shows the completion alone.
        CMnemonicHexFieldDefinition::FormatValue(mnemonic, sample, mode | kModeDecode | kModeToolTip, factor,
                                                 mnemonics, context, {});
        CMnemonicHexFieldDefinition::FormatValue(hex, sample, (mode & ~kModeDecode) | kModeToolTip, factor,
                                                 mnemonics, context, {});
    }
    // Only the five type bits count here, so 0x0A and 0x4A both give type 10 and the "Completion "
    // prefix, with or without a request.
    const std::uint32_t type = std::uint32_t(own) & 0x1F;
    const std::string prefix = (type == 10 || type == 11) ? "Completion " : "";
    text += F::HeadingRow(prefix + "Field", "Mnemonic", "Value") +
            plat::Format(row, "FmtType", mnemonic.c_str(), hex.c_str()) +
            F::HeadingRow(prefix + "Sub Field", "", "") + F::SubFieldRows(own) + "</table>";
    return 1;
}
