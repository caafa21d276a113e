#pragma once
// Address modifier and extended address modifier (sub-fields 0 Address,
// 1 AS*, 2 Data, 3 Iack): dots outside an address phase and in acknowledge
// cycles; an entered modifier sets the width of the Address and Data
// patterns.

#include "model/CMnemonicHexFieldDefinition.h"

class CVMEAmXamFieldDefinition : public CMnemonicHexFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
