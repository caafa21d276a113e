#pragma once
// "Cycles" (PCI and PCI-X): one check box per traced bus cycle kind, each a
// bit of the cycle filter.

#include "uikit/PropertyPage.h"

#include <array>
#include <cstdint>

class QCheckBox;

class CSetupOptionCyclesPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CSetupOptionCyclesPropPg(QWidget* parent = nullptr);

    std::uint32_t cycleBits = 0;   // bits 0 to 5, in and out

    void Fill();
    void Collect();
    // The check box of a filter bit (0 to 5).
    QCheckBox* BitBox(int bit) const { return boxes_[static_cast<std::size_t>(bit)]; }

private:
    bool filled_ = false;
    std::array<QCheckBox*, 6> boxes_{};
};
