/*
 * Formats the count as plain hex, then lets the shared message helper put dots over it where the
 * sample has no message to count for.
 */
#include "model/pcix/CSCRemByteCntFieldDefinition.h"

#include "model/pcix/SplitCompletion.h"

int CSCRemByteCntFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                              const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    pcix::DotMessageField(*this, text, sample, mode, "..");
    return 1;
}
