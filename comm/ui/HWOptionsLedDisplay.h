#pragma once
// What the instrument's front LED display shows: fourteen check boxes, one
// per bit of the LED display mask.

#include "uikit/PropertyPage.h"

#include <array>
#include <cstdint>

class QCheckBox;

class CHWOptionsLedDisplay : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CHWOptionsLedDisplay(QWidget* parent = nullptr);

    std::uint32_t mask = 0;     // in and out; bits 14-31 are kept
    std::int32_t busType = 0;   // hides "Bus &Frequency" above 1, "Link &Width" below 4

    void Fill();
    void Collect();
    QCheckBox* Box(int bit) const { return boxes_[static_cast<std::size_t>(bit)]; }

private:
    std::array<QCheckBox*, 14> boxes_{};
};
