#pragma once
// The PCI address of the address phase. Trace side (sub-fields 0 A64,
// 1 Command, 2 State): dots on an idle bus and for commands without an
// address, a 32-bit address cut to 8 digits, address mnemonics, and a
// tooltip that decodes configuration addresses. Pattern side (sub-fields
// 0 State, 1 Command): entering a value moves an open State to "Addr", and
// the pattern tooltip names the address mnemonic the pattern falls into.

#include "model/CHexFieldDefinition.h"

class CPCIAdrFieldDefinition : public CHexFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
    void GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh, int negate, int range,
                           int edge, int fullWidth, const CFieldArray* fields,
                           const CAddrMnemonicArray* mnemonics) override;
};
