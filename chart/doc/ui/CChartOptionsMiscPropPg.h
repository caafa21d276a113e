#pragma once
// "Miscellaneous": the legend and the number of visible samples (1-20,
// checked when the page is left).
#include "uikit/PropertyPage.h"

#include <array>

class QLineEdit;
class QRadioButton;
class QSpinBox;

class CChartOptionsMiscPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CChartOptionsMiscPropPg(QWidget* parent = nullptr);
    // In and out.
    int legend = -1;
    unsigned visibleSamples = 5;
    void Initialize();
    // False (after the range message) for a count outside 1 to 20.
    bool ReadControls();
    bool OnKillActive() override { return ReadControls(); }
    QRadioButton* LegendButton(int n) const { return legends_[static_cast<std::size_t>(n)]; }
    QLineEdit* VisibleEdit() const { return edit_; }
    QSpinBox* VisibleSpin() const { return spin_; }

private:
    std::array<QRadioButton*, 4> legends_{};
    QLineEdit* edit_;
    QSpinBox* spin_;
};
