/*
 * Takes the mnemonic text from the base class and, in decode mode, replaces it when AS* reads 1;
 * an unreadable AS* leaves the mnemonic in place.
 */
#include "model/vme/CVMECycleFieldDefinition.h"

#include "model/pcix/PcixDecode.h"

int CVMECycleFieldDefinition::FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                                          const CAddrMnemonicArray* mnemonics, const DecodeContext*, SampleWords)
{
    CMnemonicFieldDefinition::FormatValue(text, sample, mode, factor, mnemonics, nullptr, {});
    std::uint64_t as = 0;
    if ((mode & kModeDecode) && pcix::SubValue(*this, 0, sample, as) && as == 1)
        text = "..";
    return 1;
}
