#pragma once
// The raw symbols of a record that is no known packet ("pktData").
// Sub-field 0 is the lane field that names control symbols.

#include "model/CEllipsisFieldDefinition.h"

class CPCIeUdefPktDataFieldDefinition : public CEllipsisFieldDefinition {
public:
    int GetDisplayWidth() const override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
};
