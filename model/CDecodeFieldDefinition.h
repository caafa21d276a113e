#pragma once
// Decoded value that has no meaning while bit 0x4 of its bus-phase field
// (sub-field 0) is set: shown as "....".

#include "model/CMnemonicFieldDefinition.h"

class CDecodeFieldDefinition : public CMnemonicFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
};
