#pragma once
// A kit grid check box: the cell's number is its state (0 or 1), toggled by
// a click on the box or the space bar and reported to the grid (code 53).

#include "uikit/GridCellType.h"

namespace uikit {

class GridCheckBoxType : public GridCellType {
public:
    static constexpr int kNotifyChanged = 53;

    QString GetName() const override { return QStringLiteral("CheckBox"); }
    bool CanEdit() const override { return false; }
    void OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, GridCell* cell, bool selected, bool current) override;
    bool OnLClicked(int col, std::int32_t row, bool down, const QRect& rect, const QPoint& point) override;
    bool OnCharDown(int col, std::int32_t row, QChar* character) override;

    static QRect BoxRect(const QRect& cell);

private:
    void Toggle(int col, std::int32_t row);
};

} // namespace uikit
