#pragma once
// VME data (sub-fields 0 Iack, 1 AM/XAM, 2 Size, 3 Status): dots without
// valid data, the lanes the data size does not carry as dots; the width of
// an entered data pattern sets the Size field.

#include "model/CHexFieldDefinition.h"

class CVMEDataFieldDefinition : public CHexFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
