#pragma once
// Training control symbol of TS1 and TS2 ordered sets; the tooltip shows
// each control bit on every lane.

#include "model/CMnemonicFieldDefinition.h"

class CPCIeTrainCtrlFieldDefinition : public CMnemonicFieldDefinition {
public:
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
};
