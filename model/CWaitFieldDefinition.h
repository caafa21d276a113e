#pragma once
// Waits and durations measured between related fields: hexadecimal raw,
// decoded as a corrected count of sample clocks or as a time.

#include "model/CDecFieldDefinition.h"

class CWaitFieldDefinition : public CDecFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
