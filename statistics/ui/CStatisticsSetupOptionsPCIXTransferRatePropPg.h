#pragma once
// "Bus Transfer Rate" of a PCI-X statistics setup (also of PCI Express, in
// requester-ID mode): the units to count and the four requester IDs of the
// requester ID counters, each up to 4 hexadecimal digits. In requester-ID
// mode there is no unit choice and the four IDs must differ.

#include "statistics/ui/StatisticsOptionControls.h"
#include "uikit/PropertyPage.h"

#include <array>
#include <cstdint>

namespace grid { class CHexEdit; }

class CStatisticsSetupOptionsPCIXTransferRatePropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CStatisticsSetupOptionsPCIXTransferRatePropPg(QWidget* parent = nullptr);

    // In and out.
    int unitsChoice = -1;   // 0 MBytes/s, 1 MTransfers/s
    std::array<std::uint32_t, 4> requesterIds{0, 1, 2, 3};
    int requesterIdMode = 0;   // in

    void Fill();
    // Takes the controls; an ID text that does not parse keeps its ID. In
    // requester-ID mode equal IDs give the error box and false.
    bool Collect();
    bool OnKillActive() override;
    const stats_ui::RadioGroup& Units() const { return units_; }
    grid::CHexEdit* IdEdit(int n) const { return edits_[static_cast<std::size_t>(n & 3)]; }

private:
    bool filled_ = false;
    stats_ui::RadioGroup units_;
    std::array<grid::CHexEdit*, 4> edits_{};
};
