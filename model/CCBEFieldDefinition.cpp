#include "model/CCBEFieldDefinition.h"

#include "model/DependentFields.h"

int CCBEFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                     const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                     SampleWords related)
{
    CBinFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, related);
    if (!(mode & kModeDecode))
        return 1;
    const std::uint64_t s = dependent::SubValue(*this, 0, sample);
    const std::uint64_t c = dependent::SubValue(*this, 3, sample);
    if ((s & 0x1E7) == 0x1A7)
        text = "DAC";
    else if ((s & 0x100) || (s & 0x1E7) == 0xA7)
        CMnemonicBinFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, related);
    else if ((c == 0 && (s & 0x21) == 0) || (s & 0x77) == 0x37)
        text = dependent::DotNibble(text);
    else if (s & 0x21)
        text = "........";
    return 1;
}
