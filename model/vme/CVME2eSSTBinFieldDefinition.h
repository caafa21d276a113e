#pragma once
// A bit of 2eSST cycles (2eSSTodd): "." on other cycles (AM/XAM, sub-field 0).

#include "model/CBinFieldDefinition.h"

class CVME2eSSTBinFieldDefinition : public CBinFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
