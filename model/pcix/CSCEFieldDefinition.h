#pragma once
// Split completion error, an attribute bit of split completions: shown only
// for split completions; entering it makes the pattern a split completion
// in its attribute phase.

#include "model/CBinFieldDefinition.h"

class CSCEFieldDefinition : public CBinFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
