#pragma once
// Requester ID: in the attribute phase, or for a split completion in
// AD[23:8] of the address phase (sub-fields 0 State, 1 Command, 2 Address),
// where a split-completion pattern also compares it. Device-identifier
// mnemonics and a bus/device/function tooltip.

#include "model/CHexFieldDefinition.h"

class CReqIDFieldDefinition : public CHexFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    void EncodeSearchPattern(std::span<std::uint32_t> planes, const CSearchField& field,
                             const CSearchFieldArray& fields, int wordsPerPlane, int planeCount) const override;
    void EncodePattern(std::span<std::uint32_t> planes, const CField& field, const CFieldArray& fields,
                       int wordsPerPlane, int planeCount) const override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
    void GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh, int negate, int range,
                           int edge, int fullWidth, const CFieldArray* fields,
                           const CAddrMnemonicArray* mnemonics) override;
};
