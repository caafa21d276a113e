#pragma once
// "Statistics Play Control": replays the samples of a chart document by
// moving its play position, step by step with the buttons and the slider,
// or at a chosen period driven by the main frame's replay timer. Modeless;
// a dialog whose pin is not pressed closes after ">".
#include "setup/ui/CResizableDialog.h"

#include <array>
#include <cstdint>

class CStatisticsDoc;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
namespace uikit { class PushPinButton; }

class CStatisticsChartPlayDlg : public CResizableDialog {
    Q_OBJECT
public:
    // The seven buttons.
    enum Button { kPlay, kBack, kFirst, kForward, kBackPage, kForwardPage, kLast, kButtons };

    explicit CStatisticsChartPlayDlg(QWidget* parent = nullptr);
    ~CStatisticsChartPlayDlg() override;

    // Attaches the dialog to a document, or to none.
    void UpdateControls(CStatisticsDoc* doc);
    // The timer step's new position (with a document only).
    void SetSliderPosition(std::uint32_t position);
    CStatisticsDoc* GetDocument() const { return doc_; }
    std::uint32_t GetPosition() const { return position_; }

    QPushButton* GetButton(Button b) const { return buttons_[b]; }
    QSlider* Slider() const { return slider_; }
    QSpinBox* StepSpin() const { return step_; }
    QComboBox* IntervalCombo() const { return interval_; }
    uikit::PushPinButton* Pin() const { return pin_; }

    void OnStep(Button b);
    void OnPlay();

private:
    void SetPlaying(bool playing);
    void TakePositionFromDocument();

    std::array<QPushButton*, kButtons> buttons_{};
    QSlider* slider_;
    uikit::PushPinButton* pin_;
    QSpinBox* step_;
    QComboBox* interval_;
    QGroupBox* timeGroup_;
    QLabel* stepLabel_;
    QLabel* intervalLabel_;
    std::uint32_t position_ = 0;
    CStatisticsDoc* doc_ = nullptr;
};
