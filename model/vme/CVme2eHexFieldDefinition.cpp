/*
 * Formats the digits first and then lets vme::Dot2eField replace them; passing false keeps the
 * value for 2eVME as well as 2eSST cycles.
 */
#include "model/vme/CVme2eHexFieldDefinition.h"

#include "model/vme/VmeDecode.h"

int CVme2eHexFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                    const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CHexFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    vme::Dot2eField(*this, text, sample, mode, false);
    return 1;
}
