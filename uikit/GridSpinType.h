#pragma once
// A kit grid cell with up and down buttons at its right; they notify the
// grid (16 up, 17 down), which changes the value. Style bit 512 shows the
// buttons only on the current cell.

#include "uikit/GridCellType.h"

namespace uikit {

class GridSpinType : public GridCellType {
public:
    static constexpr int kNotifyUp = 16;
    static constexpr int kNotifyDown = 17;
    static constexpr std::uint32_t kButtonOnCurrentOnly = 512;

    QString GetName() const override { return QStringLiteral("Spin"); }
    void OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, GridCell* cell, bool selected, bool current) override;
    QSize GetBestSize(const QFontMetrics& metrics, GridCell* cell) override;
    bool OnLClicked(int col, std::int32_t row, bool down, const QRect& rect, const QPoint& point) override;
    bool OnKeyDown(int col, std::int32_t row, int* key, Qt::KeyboardModifiers modifiers) override;
};

} // namespace uikit
