#pragma once
// The 2eSST transfer rate: "." on other cycles (AM/XAM, sub-field 0).

#include "model/CMnemonicHexFieldDefinition.h"

class CVME2eSSTXferFieldDefinition : public CMnemonicHexFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
