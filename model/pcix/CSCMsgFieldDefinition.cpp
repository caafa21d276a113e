/*
 * Replaces the hex message index by a short message name, which depends on the message class as
 * well as the index. Pairs without a name give dots.
 */
#include "model/pcix/CSCMsgFieldDefinition.h"

#include "model/pcix/SplitCompletion.h"
#include "platform/Text.h"

namespace {

// The message a split completion message's class and index name.
std::string MessageText(std::uint64_t messageClass, std::uint64_t index)
{
    switch (messageClass) {
    case 0:
        return index == 0 ? "Normal " : "....";
    case 1:
        return index == 0 ? "MAbort" : index == 1 ? "TAbort" : index == 2 ? "WrDtaPErr" : "....";
    case 2:
        if (index == 0)
            return "ByCntRge";
        if (index == 1)
            return "WrDtaPErr";
        // Indexes 0x80 to 0x8F share one name and differ in the low digit: 133 is 0x85, shown as
        // "DevErr:5".
        if (index >= 128 && index <= 143)
            return plat::Format("DevErr:%01X", static_cast<unsigned>(index & 0xF));
        return "....";
    default:
        return "....";
    }
}

} // namespace

int CSCMsgFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                       const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    if (!(mode & kModeDecode))
        return 1;
    std::uint64_t messageClass = 0;
    // If the class sub-field is missing the hex index remains, since the index alone does not
    // identify a message.
    if (pcix::CarriesMessage(*this, sample) && pcix::SubValue(*this, 3, sample, messageClass))
        text = MessageText(messageClass, ExtractValue(sample, nullptr, 0) & 0xFF);
    pcix::DotMessageField(*this, text, sample, mode, "....");
    return 1;
}
