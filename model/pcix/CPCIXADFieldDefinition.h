#pragma once
// AD[63:0] on every clock: address and attribute phases as sampled (cut to
// 32 bits, address mnemonics in the address phase), data phases with the
// byte lanes the transfer does not carry blanked.

#include "model/CHexFieldDefinition.h"

class CPCIXADFieldDefinition : public CHexFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
