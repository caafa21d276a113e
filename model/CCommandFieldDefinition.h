#pragma once
// Bus command: "DAC" in the first address phase of a dual address cycle,
// "...." on an idle bus; editing the command switches the attribute and
// phase fields of the pattern (sub-fields 0 to 11) to the ones it needs.

#include "model/CMnemonicFieldDefinition.h"

class CCommandFieldDefinition : public CMnemonicFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
