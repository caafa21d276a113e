/*
 * Formats the bit as the base class does, then passes the finished text to Dot2eField, which
 * therefore has to run second.
 */
#include "model/vme/CVME2eSSTBinFieldDefinition.h"

#include "model/vme/VmeDecode.h"

int CVME2eSSTBinFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                    const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CBinFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    vme::Dot2eField(*this, text, sample, mode, true);
    return 1;
}
