#pragma once
// The address of a TLP header: 8 digits for 32-bit addressing, 16 for
// 64-bit; bus:device:function:register for configuration requests; "." for
// messages not routed by address; a completion shows its request's address
// (or, without its request, its lower address). Sub-field 0 is the packet's
// Fmt/Type field, sub-field 1 (trace only) the completion's lower address.

#include "model/CHexFieldDefinition.h"

class CPCIeAdrFieldDefinition : public CHexFieldDefinition {
public:
    int UpdateRelatedSearchField(CSearchField& field, CSearchFieldArray& fields) override;
    int UpdateRelatedField(CField& field, CFieldArray& fields) override;
    // related: the request's record for a completion, else empty.
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;
    void GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh, int negate, int range,
                           int edge, int fullWidth, const CFieldArray* fields,
                           const CAddrMnemonicArray* mnemonics) override;

    // Decoded, DWORD-aligned address of the last value formatted.
    std::uint64_t LastAddress() const { return lastAddress_; }

    // Mode bit: look the address up in the address mnemonics.
    static constexpr int kModeMnemonics = 0x20;

private:
    std::uint64_t lastAddress_ = 0;
};
