#pragma once
// Data size (sub-fields 0 Data, 1 AS*, 2 AM/XAM, 3 Iack): dots outside an
// address phase and for 2e cycles without a data width; an entered size
// sets the width of the Data pattern.

#include "model/CMnemonicFieldDefinition.h"

class CVMESizeFieldDefinition : public CMnemonicFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
