#pragma once
// "Bus Transfer Rate" of a VME statistics setup: the units to count.

#include "statistics/ui/StatisticsOptionControls.h"
#include "uikit/PropertyPage.h"

class CStatisticsSetupOptionsVMETransferRatePropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CStatisticsSetupOptionsVMETransferRatePropPg(QWidget* parent = nullptr);

    int unitsChoice = -1;   // in and out: 0 MBytes/s, 1 MTransfers/s

    void Fill();
    void Collect();
    const stats_ui::RadioGroup& Units() const { return units_; }

private:
    bool filled_ = false;
    stats_ui::RadioGroup units_;
};
