#pragma once
// Completer ID of a split completion (attribute phase): dots for other
// commands and on clock rows before the attribute phase, device-identifier
// mnemonics, and a bus/device/function tooltip; entering it makes the
// pattern a split completion.

#include "model/CHexFieldDefinition.h"

class CCompIDFieldDefinition : public CHexFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
    void GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh, int negate, int range,
                           int edge, int fullWidth, const CFieldArray* fields,
                           const CAddrMnemonicArray* mnemonics) override;
};
