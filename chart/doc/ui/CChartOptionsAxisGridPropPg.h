#pragma once
// "Axis/Grid": which X and Y axes show and which grids are drawn.
#include "uikit/PropertyPage.h"

#include <array>

class QCheckBox;

class CChartOptionsAxisGridPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    explicit CChartOptionsAxisGridPropPg(QWidget* parent = nullptr);
    // In and out, in this order: bXback, bXbottom, bXgrid, bYback, bYfront,
    // bYgrid, bZgrid.
    std::array<bool, 7> flags{};
    void Initialize();
    void ReadControls();
    QCheckBox* Box(int n) const { return boxes_[static_cast<std::size_t>(n)]; }

private:
    std::array<QCheckBox*, 7> boxes_{};
};
