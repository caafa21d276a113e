#pragma once
// Transaction tag: in the attribute phase, or for a split completion in
// AD[28:24] of the address phase (sub-fields 0 State, 1 Command, 2 Address).

#include "model/CHexFieldDefinition.h"

class CTagFieldDefinition : public CHexFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    void EncodeSearchPattern(std::span<std::uint32_t> planes, const CSearchField& field,
                             const CSearchFieldArray& fields, int wordsPerPlane, int planeCount) const override;
    void EncodePattern(std::span<std::uint32_t> planes, const CField& field, const CFieldArray& fields,
                       int wordsPerPlane, int planeCount) const override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
