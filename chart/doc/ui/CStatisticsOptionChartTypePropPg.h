#pragma once
// "Chart Type": 2-D or 3-D and the chart type, each type with a small live
// preview; the pie types are disabled for a chart that is no pie chart.
#include "uikit/PropertyPage.h"

#include <array>

class CStatisticsChartCtrl;
class QRadioButton;

class CStatisticsOptionChartTypePropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CStatisticsOptionChartTypePropPg(QWidget* parent = nullptr);

    // In and out: the 3-D flag, the type index (-1 none), pies allowed (in).
    bool threeD = true;
    int typeIndex = -1;
    bool piesAllowed = true;

    // Builds the previews and sets the buttons from the values; once.
    void Initialize();
    // Reads the buttons into the values.
    void ReadControls();
    QRadioButton* ModeButton(int n) const { return modes_[static_cast<std::size_t>(n)]; }
    QRadioButton* TypeButton(int n) const { return types_[static_cast<std::size_t>(n)]; }
    CStatisticsChartCtrl* Preview(int n) const { return previews_[static_cast<std::size_t>(n)]; }
    bool IsModified() const { return modified_; }

private:
    void SetPreviewMode(int mode);

    std::array<QRadioButton*, 2> modes_{};
    std::array<QRadioButton*, 7> types_{};
    std::array<CStatisticsChartCtrl*, 7> previews_{};
    bool modified_ = false;
    bool initialised_ = false;
};
