#pragma once
// Message code of a TLP message: mnemonic or hexadecimal for messages, "."
// for every other packet; the tooltip describes the message. Sub-field 0
// is the packet's Fmt/Type field.

#include "model/CMnemonicHexFieldDefinition.h"

class CPCIeMsgCodeFieldDefinition : public CMnemonicHexFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
};
