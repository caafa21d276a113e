#pragma once
// A hexadecimal field of 2eVME and 2eSST cycles (GA, Subunit,
// 2eCycleCount): "." on other cycles (AM/XAM, sub-field 0).

#include "model/CHexFieldDefinition.h"

class CVme2eHexFieldDefinition : public CHexFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
