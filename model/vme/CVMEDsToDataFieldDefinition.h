#pragma once
// Latency from AS* to data in units of two sampling clocks (sub-field 0
// Transfer): shown on the first transfer of a cycle, in clocks or as time.

#include "model/CDecFieldDefinition.h"

class CVMEDsToDataFieldDefinition : public CDecFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
