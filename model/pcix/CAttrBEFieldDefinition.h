#pragma once
// Byte enables of a DWORD command, sampled in the attribute phase. Shown as
// dots for burst commands and split completions, and on clock rows before
// the attribute phase; entering them makes an open command a DWORD command
// and moves the State (sub-field 0) to "Attrib".

#include "model/CBinFieldDefinition.h"

class CAttrBEFieldDefinition : public CBinFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
