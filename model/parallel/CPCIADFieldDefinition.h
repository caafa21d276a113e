#pragma once
// AD[63:0] sampled on every clock: dots where the bus carries no valid data,
// disabled byte lanes blanked, a 32-bit transfer cut to its lower half, and
// the address phase shown with its address mnemonic. Sub-fields: 0 State,
// 1 Command, 2 BE#, 3 D64.

#include "model/CHexFieldDefinition.h"

class CPCIADFieldDefinition : public CHexFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
