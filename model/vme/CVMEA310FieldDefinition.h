#pragma once
// A[31:0] of the TIMING mode, whose bit 0 is always 0 on the bus: an entered
// pattern never asks for A0 = 1 nor for bits above 31.

#include "model/CHexFieldDefinition.h"

class CVMEA310FieldDefinition : public CHexFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
