/*
 * Shows the bits of a cycle filter as check boxes and builds the filter again from them; the owner
 * sets cycleBits, calls Fill, and reads cycleBits after Collect.
 */
#include "setup/ui/CSetupOptionCyclesPropPg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

CSetupOptionCyclesPropPg::CSetupOptionCyclesPropPg(QWidget* parent)
    : uikit::PropertyPage(QStringLiteral("Cycles"), parent)
{
    // The position of a text is its filter bit, so reordering the list would change what each box
    // means.
    static constexpr std::array<const char*, 6> kTexts = {
        "Include &Idle Cycles",         "Include Target &Disconnect without Data Cycles",
        "Include Target &Retry Cycles", "Include &Master Abort Cycles",
        "Include &Parity Error Cycles", "Include Protocol &Checker Error Cycles"};
    auto* layout = new QVBoxLayout(this);
    auto* transfer = new QGroupBox(QStringLiteral("Transfer Mode Cycles"), this);
    auto* transferColumn = new QVBoxLayout(transfer);
    auto* standard = new QGroupBox(QStringLiteral("Standard/Clock Mode Cycles"), this);
    auto* standardColumn = new QVBoxLayout(standard);
    for (std::size_t bit = 0; bit < boxes_.size(); ++bit) {
        // Bit 0 alone belongs to the standard group, though that group is laid out below the
        // other.
        QWidget* group = bit == 0 ? standard : transfer;
        boxes_[bit] = new QCheckBox(QString::fromLatin1(kTexts[bit]), group);
        boxes_[bit]->setObjectName(QStringLiteral("CycleBit%1").arg(bit));
        (bit == 0 ? standardColumn : transferColumn)->addWidget(boxes_[bit]);
    }
    layout->addWidget(transfer);
    layout->addWidget(standard);
    layout->addStretch(1);
}

void CSetupOptionCyclesPropPg::Fill()
{
    filled_ = true;
    // A filter of 0x05 checks boxes 0 and 2 and clears the rest.
    for (std::size_t bit = 0; bit < boxes_.size(); ++bit)
        boxes_[bit]->setChecked((cycleBits >> bit) & 1u);
}

void CSetupOptionCyclesPropPg::Collect()
{
    // On a page never filled the boxes are all clear, and collecting them would wipe the caller's
    // filter.
    if (!filled_)
        return;
    // Starts from zero, so bits above 5 do not survive: 0x45 comes back as 0x05.
    cycleBits = 0;
    for (std::size_t bit = 0; bit < boxes_.size(); ++bit)
        if (boxes_[bit]->isChecked())
            cycleBits |= 1u << bit;
}
