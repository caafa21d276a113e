#pragma once
// An ordered-set field that every lane carries; its tooltip lists the value
// of each lane (empty on a x1 link).

#include "model/CHexFieldDefinition.h"

class CPCIePlpHexFieldDefinition : public CHexFieldDefinition {
public:
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
};
