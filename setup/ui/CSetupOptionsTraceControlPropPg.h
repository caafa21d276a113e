#pragma once
// "Trace/Trigger Control": trace size, trigger position, trigger output,
// the timing frequency (VME timing sub-setup only) and the trace-full
// control (PCI Express only).

#include "setup/analyzer/SetupOptionRules.h"
#include "uikit/PropertyPage.h"

#include <QString>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
namespace grid { class CSmartEdit; class CLinkSlider; }

class CSetupOptionsTraceControlPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CSetupOptionsTraceControlPropPg(QWidget* parent = nullptr);

    // In and out (set before the sheet is shown; read after OK).
    std::uint32_t traceSize = 1;
    int triggerPosition = 0;
    int triggerOutputMode = 0;   // 0 level, 1 follow trigger condition, 2 follow store condition
    int timingFrequency = 0;     // index of the frequency list
    int traceFullChoice = 1;     // 0 either direction, 1 both directions
    setup::TraceSizeRange range;
    bool hideTiming = true;

    // Writes the members into the controls (once, when the sheet opens).
    void Fill();
    // Reads the controls into the members.
    void Collect();

    grid::CSmartEdit* TraceSizeEdit() const { return size_; }
    grid::CSmartEdit* TriggerPositionEdit() const { return position_; }
    QLabel* UnitLabel() const { return unit_; }
    QGroupBox* TimingGroup() const { return timing_; }
    QComboBox* TimingCombo() const { return frequency_; }
    QGroupBox* TraceFullGroup() const { return traceFull_; }
    QRadioButton* OutputButton(int mode) const { return output_[static_cast<std::size_t>(mode)]; }
    QRadioButton* TraceFullButton(int n) const { return full_[static_cast<std::size_t>(n)]; }

private:
    bool filled_ = false;
    QString shownSize_;
    QString shownPosition_;
    grid::CSmartEdit* size_;
    grid::CLinkSlider* sizeSlider_;
    grid::CSmartEdit* position_;
    grid::CLinkSlider* positionSlider_;
    QLabel* unit_;
    std::array<QRadioButton*, 3> output_{};
    QGroupBox* timing_;
    QComboBox* frequency_;
    QGroupBox* traceFull_;
    std::array<QRadioButton*, 2> full_{};
};
