#pragma once
// Message class of a split completion message (sub-fields 0 State,
// 1 Command, 2 SCM): named, or "Unknown"; dots unless the sample is a split
// completion that carries a message.

#include "model/CMnemonicFieldDefinition.h"

class CSCMsgClassFieldDefinition : public CMnemonicFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
