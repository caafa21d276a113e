#pragma once
// Bit-set kind: mnemonic i names bit i of the value. Values show in
// hexadecimal; patterns show "All", the name of a single matching entry, or
// hexadecimal with "..." for fields wider than 32 bits.

#include "model/CMnemonicFieldDefinition.h"

class CEllipsisFieldDefinition : public CMnemonicFieldDefinition {
public:
    CEllipsisFieldDefinition() { SetKind(kKindEllipsis); }

    int GetDisplayWidth() const override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    void GetPatternToolTip(std::string& text, std::uint64_t value, std::uint64_t maskOrHigh, int negate, int range,
                           int edge, int fullWidth, const CFieldArray* fields,
                           const CAddrMnemonicArray* mnemonics) override;
    void ParsePattern(std::string& text, std::uint64_t& value, std::uint64_t& maskOrHigh, int& negate, int& range,
                      int& edge, int& fullWidth, int& seqCode) override;
    const std::string& FormatPattern(std::uint64_t value, std::uint64_t maskOrHigh, int style, int negate,
                                     int range, int edge, int fullWidth, int seqCode) override;
};
