#pragma once
// Completion status of a TLP: the mnemonic for completions, "." for every
// other packet. Sub-field 0 is the packet's Fmt/Type field.

#include "model/CMnemonicFieldDefinition.h"

class CPCIeCplStatusFieldDefinition : public CMnemonicFieldDefinition {
public:
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
    void GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh, int negate, int range,
                           int edge, int fullWidth, const CFieldArray* fields,
                           const CAddrMnemonicArray* mnemonics) override;
};
