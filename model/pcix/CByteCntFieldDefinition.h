#pragma once
// Byte count of a burst (BE[3:0]# and AD[7:0] of the attribute phase).
// Dots for DWORD commands, and on clock rows where the state gives it no
// meaning; entering it makes an open command a burst command and moves the
// State (sub-field 0) to "Attrib".

#include "model/CHexFieldDefinition.h"

class CByteCntFieldDefinition : public CHexFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
