#pragma once
// Time columns of PCI Express packets ("AbsTime", "RelTime", "IdleTime",
// "PktLen"), counted in symbol times. Relative fields (flag 0x10000) show
// the difference to the previous packet's value; absolute ones the time
// from the zero point of the decode context.

#include "model/CDecFieldDefinition.h"

class CPCIeTimeFieldDefinition : public CDecFieldDefinition {
public:
    int GetDisplayWidth() const override;
    // factor: one symbol time in picoseconds; related: the previous packet's
    // record, or empty.
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
