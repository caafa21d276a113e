#pragma once
// Byte enables: dots where the bus phase (sub-field 0) or the transfer
// width (sub-field 3) leaves them without meaning; typing a byte-enable
// pattern moves a don't-care or address phase field of the pattern to "Data".

#include "model/CBinFieldDefinition.h"

class CBEFieldDefinition : public CBinFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
