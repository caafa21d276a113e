#pragma once
// One lane of the lane view ("Ln0" to "Ln31"): the lane's 10-bit symbol,
// shown by control symbol name, data byte, descrambled byte, 8b/10b code
// group, character name or position in the packet, by the display mode.

#include "model/CMnemonicHexFieldDefinition.h"

class CPCIeLaneFieldDefinition : public CMnemonicHexFieldDefinition {
public:
    int GetDisplayWidth() const override;
    int FormatValue(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                    const CAddrMnemonicArray* mnemonics, const DecodeContext* context, SampleWords related) override;
    int GetValueToolTip(std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                        const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                        SampleWords related) override;

    // Lane view display modes.
    static constexpr int kModeDataByte = 0x40;
    static constexpr int kModeScrambled = 0x80;
    static constexpr int kModeCodeGroup = 0x100;
    static constexpr int kModeCharacter = 0x200;
    static constexpr int kModePosition = 0x400;
    static constexpr int kModeKeepMnemonic = 0xC00;
};
