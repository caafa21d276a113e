#pragma once
// The "Time Units" page of the trace options: how marker deltas and time
// fields are shown (clocks or symbols, or time) and, for the parallel-bus
// waveform (page 233), the unit of its ruler. With a VME board connected
// the parallel-bus page keeps the first choice but does not let it change.

#include "uikit/PropertyPage.h"

class QGroupBox;
class QRadioButton;

class CTraceOptionTimeUnitsPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    static constexpr int kParallelPage = 233;
    static constexpr int kSerialPage = 374;

    explicit CTraceOptionTimeUnitsPropPg(int dialogId);

    int timeUnits = -1;    // 0 clocks (symbols), 1 time; -1 none checked
    int rulerUnits = -1;   // 0 samples, 1 time (page 233 only)

    int DialogId() const { return dialogId_; }
    QGroupBox* TimeGroup() const { return timeGroup_; }
    QGroupBox* RulerGroup() const { return rulerGroup_; }
    QRadioButton* Button(int id) const;

    void OnSetActive() override;
    bool OnKillActive() override;

private:
    void SetupToolTips();

    int dialogId_;
    bool initialised_ = false;
    QGroupBox* timeGroup_;
    QGroupBox* rulerGroup_ = nullptr;
    QRadioButton* clocks_;
    QRadioButton* time_;
    QRadioButton* samples_ = nullptr;
    QRadioButton* rulerTime_ = nullptr;
};
