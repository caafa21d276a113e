#pragma once
// Time stamps and time differences: decimal patterns (counts of sample
// clocks), values shown as times with their unit, as counts, or raw.

#include "model/CDecFieldDefinition.h"

class CTimeFieldDefinition : public CDecFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;

    // A time in picoseconds with its unit, rounded half away from zero at
    // the last digit shown; marker is " ", "<" or ">" (counter overflow).
    static std::string FormatTime(std::int64_t picoseconds, char marker);
};
