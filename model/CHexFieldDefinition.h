#pragma once
// Hexadecimal display kind. Patterns are digits with "x" for a don't-care
// digit, "(bbbb)" for a partly compared one, "low-high" ranges, a leading
// "!" and an optional "seq<digit>" suffix; address-like fields choose
// between a 32-bit and a full-width compare by the number of digits typed.

#include "model/CFieldDefinition.h"

class CHexFieldDefinition : public CFieldDefinition {
public:
    CHexFieldDefinition() { SetKind(kKindHex); }

    int GetDisplayWidth() const override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    void ParsePattern(std::string& text, std::uint64_t& value, std::uint64_t& maskOrHigh, int& negate, int& range,
                      int& edge, int& fullWidth, int& seqCode) override;
    const std::string& FormatPattern(std::uint64_t value, std::uint64_t maskOrHigh, int style, int negate,
                                     int range, int edge, int fullWidth, int seqCode) override;

    virtual void Init(std::uint32_t flags, const std::string& name, const std::string& description,
                      const std::vector<std::uint16_t>& positions);
};
