/*
 * Names the message class in decode mode and leaves the base text alone otherwise.
 */
#include "model/pcix/CSCMsgClassFieldDefinition.h"

#include "model/pcix/SplitCompletion.h"

int CSCMsgClassFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                            const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    const int named = CMnemonicFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    if (!(mode & kModeDecode))
        return 1;
    if (!named)
        text = "Unknown";
    // Placed after the "Unknown" fallback, so samples without a message do not end up labelled as
    // such.
    pcix::DotMessageField(*this, text, sample, mode, "....");
    return 1;
}
