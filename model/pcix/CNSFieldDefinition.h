#pragma once
// No snoop, an attribute bit of every transaction but split completions:
// dots for split completions and on clock rows before the attribute phase;
// entering it excludes split completions from an open command and moves
// the State (sub-field 6) to "Attrib".

#include "model/CBinFieldDefinition.h"

class CNSFieldDefinition : public CBinFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
