#pragma once
// The PCI bus state: the 9-bit code of Start, DAC, FRAME#, IRDY#, Retry,
// MAbort, DEVSEL#, STOP# and TRDY# (bit 8 down to bit 0), shown by its state
// mnemonics. In a pattern the chosen state switches the related Address,
// Data, Command and BE# fields (sub-fields 0-3) on or off; in the trace list
// an unnamed state with FRAME# high and STOP# low shows as ".".

#include "model/CMnemonicFieldDefinition.h"

class CPCIStateFieldDefinition : public CMnemonicFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;

private:
    template <class Field, class Fields>
    int UpdateRelated(Field& field, Fields& fields);
};
