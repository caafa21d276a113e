#pragma once
// Decimal display kind (also the base of the time and wait fields):
// values in signed decimal, patterns as zero-padded numbers or low-high
// ranges, "x" digits for a don't-care pattern, a leading "!".

#include "model/CFieldDefinition.h"

class CDecFieldDefinition : public CFieldDefinition {
public:
    CDecFieldDefinition() { SetKind(kKindDecimal); }

    int GetDisplayWidth() const override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    void ParsePattern(std::string& text, std::uint64_t& value, std::uint64_t& maskOrHigh, int& negate, int& range,
                      int& edge, int& fullWidth, int& seqCode) override;
    const std::string& FormatPattern(std::uint64_t value, std::uint64_t maskOrHigh, int style, int negate,
                                     int range, int edge, int fullWidth, int seqCode) override;

    virtual void Init(std::uint32_t flags, const std::string& name, const std::string& description0,
                      const std::vector<std::uint16_t>& positions, const std::string& description1);
};
