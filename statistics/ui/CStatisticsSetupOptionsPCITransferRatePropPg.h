#pragma once
// "Bus Transfer Rate" of a PCI statistics setup: the units to count and the
// grant each of the two grant counters uses. The GNTB# choices only for a
// board of kind 2.

#include "statistics/ui/StatisticsOptionControls.h"
#include "uikit/PropertyPage.h"

class CStatisticsSetupOptionsPCITransferRatePropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CStatisticsSetupOptionsPCITransferRatePropPg(QWidget* parent = nullptr);

    // In and out.
    int unitsChoice = -1;   // 0 MBytes/s, 1 MTransfers/s
    int grant0Choice = -1;
    int grant1Choice = -1;
    bool showGntb = false;   // in

    void Fill();
    void Collect();
    const stats_ui::RadioGroup& Units() const { return units_; }
    const stats_ui::RadioGroup& Grant(int n) const { return n == 0 ? grant0_ : grant1_; }

private:
    bool filled_ = false;
    stats_ui::RadioGroup units_;
    stats_ui::RadioGroup grant0_;
    stats_ui::RadioGroup grant1_;
};
