/*
 * Lets the mnemonic base write its text first and replaces it afterwards, so without the decode
 * mode bit that text stands whatever sub-field 0 holds.
 */
#include "model/CDecodeFieldDefinition.h"

#include "model/DependentFields.h"

int CDecodeFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                                        SampleWords related)
{
    CMnemonicFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, context, related);
    if ((mode & kModeDecode) && (dependent::SubValue(*this, 0, sample) & 0x4))
        text = "....";
    return 1;
}
