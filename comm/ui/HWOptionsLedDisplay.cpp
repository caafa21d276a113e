/*
 * Shows the low 14 bits of a mask as check boxes and gathers them again. Fill has to run before
 * Collect, because Collect takes those bits from the boxes alone.
 */
#include "comm/ui/HWOptionsLedDisplay.h"

#include <QCheckBox>
#include <QGridLayout>

CHWOptionsLedDisplay::CHWOptionsLedDisplay(QWidget* parent) : uikit::PropertyPage(QStringLiteral("LED Display"), parent) {
    setObjectName(QStringLiteral("HWOptionsLedDisplay"));
    static constexpr const char* kTexts[14] = {
        "&3.3V Meter", "&5V Meter", "&12V Meter", "B&oard Temperature in Celcius", "Boa&rd Temperature in Farenheit",
        "E&xternal Temperature in Celcius", "Ex&ternal Temperature in Farenheit", "Bus &Frequency", "&Bus Type",
        "&Analyzer Status", "&Protocol Checker Status", "&Statistics Status", "&Exerciser Status", "Link &Width"};
    auto* grid = new QGridLayout(this);
    for (int bit = 0; bit < 14; ++bit) {
        auto* box = new QCheckBox(QString::fromUtf8(kTexts[bit]), this);
        box->setObjectName(QStringLiteral("Led%1").arg(bit));
        // Two columns of seven: bit 9 goes to row 2, column 1.
        grid->addWidget(box, bit % 7, bit / 7);
        boxes_[static_cast<std::size_t>(bit)] = box;
    }
    grid->setRowStretch(7, 1);
}

void CHWOptionsLedDisplay::Fill() {
    for (int bit = 0; bit < 14; ++bit) Box(bit)->setChecked((mask >> bit) & 1u);
    Box(7)->setVisible(busType <= 1);
    Box(12)->hide();   // never offered
    Box(13)->setVisible(busType >= 4);
}

void CHWOptionsLedDisplay::Collect() {
    // With mask 0x4081 and box 0 cleared by the user, bit 14 is carried over as 0x4000 and box 7
    // adds 0x80, giving 0x4080. Hidden boxes count too, so their bits survive.
    std::uint32_t m = mask & ~0x3FFFu;
    for (int bit = 0; bit < 14; ++bit)
        if (Box(bit)->isChecked()) m |= 1u << bit;
    mask = m;
}
