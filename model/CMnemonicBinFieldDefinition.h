#pragma once
// Mnemonic kind over the binary kind: values show by name where one
// matches, patterns keep the binary form; names are accepted when typed.

#include "model/CBinFieldDefinition.h"
#include "model/MnemonicValues.h"

class CMnemonicBinFieldDefinition : public CBinFieldDefinition {
public:
    CMnemonicBinFieldDefinition() { SetKind(kKindMnemonicBin); }

    int GetDisplayWidth() const override;
    void GetMnemonicList(std::vector<std::string>& list, bool withPatterns) override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    void ParsePattern(std::string& text, std::uint64_t& value, std::uint64_t& maskOrHigh, int& negate, int& range,
                      int& edge, int& fullWidth, int& seqCode) override;

    using CBinFieldDefinition::Init;
    // The mnemonic Init: the binary Init's effect plus the named values.
    virtual void Init(std::uint32_t flags, const std::string& name, const std::string& description,
                      const std::vector<std::uint16_t>& positions, const CMnemonicFieldValueArray& mnemonics);

    const CMnemonicFieldValueArray& GetMnemonics() const { return mnemonics_.Values(); }

protected:
    const MnemonicValues& Mnemonics() const { return mnemonics_; }

private:
    MnemonicValues mnemonics_;
};
