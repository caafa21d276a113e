#pragma once
// An ordered-set field with named values that every lane carries; its
// tooltip lists each lane's value and name.

#include "model/CMnemonicHexFieldDefinition.h"

class CPCIePlpMnemonicHexFieldDefinition : public CMnemonicHexFieldDefinition {
public:
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
};
