#pragma once
// The VME address (sub-fields 0 Iack, 1 AM/XAM, 2 Size): the interrupt
// level of an acknowledge cycle, the address cut to the width of its
// address modifier, an UNAL2 address lowered to its first byte, address
// mnemonics of the modifier's space; entering an address keeps the Iack
// field's A03-A01 equal to address bits 3-1.

#include "model/CHexFieldDefinition.h"

class CVMEAdrFieldDefinition : public CHexFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
};
