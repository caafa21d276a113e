#pragma once
// Remaining byte count of a split completion message (sub-fields 0 State,
// 1 Command, 2 SCM): dots unless the sample carries a message.

#include "model/CHexFieldDefinition.h"

class CSCRemByteCntFieldDefinition : public CHexFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
