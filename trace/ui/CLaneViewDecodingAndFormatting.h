#pragma once
// "Decoding and Formatting" of the serial lane display: global decoding
// (decode flag bit 0), 'K' symbols decoded (bit 11) and how the lane
// symbols show, one of bits 6 to 10 (value, scrambled value, 10 bit code,
// symbol name, mnemonic). The caller takes the members from the flags,
// runs DoModal and writes them back on OK (1).

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QRadioButton;

class CLaneViewDecodingAndFormatting : public QDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t kGlobalFlag = 0x1;
    static constexpr std::uint32_t kKSymbolFlag = 0x800;
    static constexpr std::uint32_t kShowAsFlags = 0x7C0;   // bits 6 to 10

    explicit CLaneViewDecodingAndFormatting(QWidget* parent = nullptr);

    int DoModal();
    void accept() override;

    // The members from the lane display's flags (show-as 0 when none of bits 6 to 10 is set).
    void TakeFlags(std::uint32_t flags);
    // The flags with the chosen presentation bit set, the other four cleared
    // and bits 0 and 11 after the two boxes.
    std::uint32_t ApplyToFlags(std::uint32_t flags) const;

    QCheckBox* GlobalBox() const { return globalBox_; }     // 1128
    QCheckBox* KSymbolBox() const { return kSymbolBox_; }   // 2046
    QRadioButton* ShowAsButton(int index) const { return showAs_.at(static_cast<std::size_t>(index)); }   // 2040 + index

    int global = 0;
    int kSymbolDecoded = 0;
    int showAs = 0;

private:
    QCheckBox* globalBox_;
    QCheckBox* kSymbolBox_;
    std::array<QRadioButton*, 5> showAs_{};
};
