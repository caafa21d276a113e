#pragma once
// "General" of the statistics setup options: the sample rate, the counter
// mode and (VME, past the first sub-setup) the timing mode frequency. The
// list of rates ends earlier when the longest sample period (in 100 ms) is
// below 300, 200 or 100.

#include "statistics/ui/StatisticsOptionControls.h"
#include "uikit/PropertyPage.h"

class QComboBox;
class QGroupBox;

class CStatisticsSetupOptionsGeneralPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CStatisticsSetupOptionsGeneralPropPg(QWidget* parent = nullptr);

    // In and out.
    int counterMode = -1;
    int sampleRateIndex = -1;
    int timingFrequencyIndex = -1;
    int hideTimingFrequency = 1;
    int longestSamplePeriod = 300;

    void Fill();
    void Collect();
    QComboBox* SampleRates() const { return rates_; }
    QComboBox* TimingFrequencies() const { return frequencies_; }
    QGroupBox* TimingGroup() const { return timing_; }
    const stats_ui::RadioGroup& CounterModes() const { return modes_; }

private:
    bool filled_ = false;
    QComboBox* rates_;
    QComboBox* frequencies_;
    QGroupBox* timing_;
    stats_ui::RadioGroup modes_;
};
