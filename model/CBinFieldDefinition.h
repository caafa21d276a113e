#pragma once
// Binary display kind: one "1"/"0" per bit, "x" for a don't-care bit; a
// one-bit field with flag 0x10000 is an edge bit whose pattern may be a
// rising ("r"), falling ("f") or any ("a") edge.

#include "model/CFieldDefinition.h"

class CBinFieldDefinition : public CFieldDefinition {
public:
    CBinFieldDefinition() { SetKind(kKindBinary); }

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
