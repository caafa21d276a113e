#pragma once
// Mnemonic kind: the field is shown by the name of its matching value and
// accepts the names in pattern text; without a name it falls back to binary.

#include "model/CFieldDefinition.h"
#include "model/MnemonicValues.h"

class CMnemonicFieldDefinition : public CFieldDefinition {
public:
    CMnemonicFieldDefinition() { SetKind(kKindMnemonic); }

    int GetDisplayWidth() const override;
    void GetMnemonicList(std::vector<std::string>& list, bool withPatterns) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    void ParsePattern(std::string& text, std::uint64_t& value, std::uint64_t& maskOrHigh, int& negate, int& range,
                      int& edge, int& fullWidth, int& seqCode) override;
    const std::string& FormatPattern(std::uint64_t value, std::uint64_t maskOrHigh, int style, int negate,
                                     int range, int edge, int fullWidth, int seqCode) override;

    virtual void Init(std::uint32_t flags, const std::string& name, const std::string& description,
                      const std::vector<std::uint16_t>& positions, const CMnemonicFieldValueArray& mnemonics);

    const CMnemonicFieldValueArray& GetMnemonics() const { return mnemonics_.Values(); }

protected:
    const MnemonicValues& Mnemonics() const { return mnemonics_; }

private:
    MnemonicValues mnemonics_;
};
