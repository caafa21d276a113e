#pragma once
// A kit grid cell with a "..." button at its right: a press and a release
// on the button, or Enter on the cell, report code 100 to the grid, which
// opens whatever edits the value. The text beside it edits as a plain cell.

#include "uikit/GridCellType.h"

namespace uikit {

class GridEllipsisType : public GridCellType {
public:
    static constexpr int kNotifyButton = 100;

    QString GetName() const override { return QStringLiteral("Ellipsis"); }
    void OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, GridCell* cell, bool selected, bool current) override;
    QSize GetBestSize(const QFontMetrics& metrics, GridCell* cell) override;
    bool OnLClicked(int col, std::int32_t row, bool down, const QRect& rect, const QPoint& point) override;
    bool OnKeyDown(int col, std::int32_t row, int* key, Qt::KeyboardModifiers modifiers) override;

    // The button of a cell's rectangle.
    static QRect ButtonRect(const QRect& cell);

private:
    int col_ = -1;
    std::int32_t row_ = -1;
};

} // namespace uikit
