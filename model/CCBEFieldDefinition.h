#pragma once
// Command/byte-enable lines shown by bus phase: "DAC" in the first address
// phase of a dual address cycle, the command's name in address phases,
// the byte enables (with dots where they have no meaning) in data phases.

#include "model/CMnemonicBinFieldDefinition.h"

class CCBEFieldDefinition : public CMnemonicBinFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
