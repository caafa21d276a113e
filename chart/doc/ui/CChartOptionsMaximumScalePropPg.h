#pragma once
// "Maximum Scale": the top of the value axis, Auto or a share of the
// chart's maximum value (the buttons show the values for a chart whose
// unit is not "%").
#include "uikit/PropertyPage.h"

#include <array>
#include <string>
#include <vector>

class QRadioButton;

class CChartOptionsMaximumScalePropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CChartOptionsMaximumScalePropPg(QWidget* parent = nullptr);
    // In and out: the scale index 0-8 (-1 none).
    int index = -1;
    // Texts for the eight buttons after Auto; empty keeps their own.
    void SetTexts(const std::vector<std::string>& texts);
    void Initialize();
    void ReadControls();
    QRadioButton* Button(int n) const { return buttons_[static_cast<std::size_t>(n)]; }

private:
    std::array<QRadioButton*, 9> buttons_{};
};
