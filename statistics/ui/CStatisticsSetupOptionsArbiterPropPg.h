#pragma once
// "Arbiter" of the statistics setup options: which request and grant the
// request-to-grant and grant-to-frame counters use. The third choice only
// for a board of kind 2.

#include "statistics/ui/StatisticsOptionControls.h"
#include "uikit/PropertyPage.h"

class CStatisticsSetupOptionsArbiterPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CStatisticsSetupOptionsArbiterPropPg(QWidget* parent = nullptr);

    int arbiterChoice = -1;   // in and out
    bool showThird = false;   // in

    void Fill();
    void Collect();
    const stats_ui::RadioGroup& Choices() const { return choices_; }

private:
    bool filled_ = false;
    stats_ui::RadioGroup choices_;
};
