#pragma once
// A kit grid cell with a drop button; its choices are the lines of the
// cell's label text. Style bit 512 shows the button only on the current cell.

#include "uikit/GridCellType.h"

class QListWidget;

namespace uikit {

class GridDropListType : public GridCellType {
public:
    static constexpr std::uint32_t kButtonOnCurrentOnly = 512;
    static constexpr int kNotifyDropStart = 100;
    static constexpr int kNotifySelected = 101;

    QString GetName() const override { return QStringLiteral("DropList"); }
    void OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, GridCell* cell, bool selected, bool current) override;
    QSize GetBestSize(const QFontMetrics& metrics, GridCell* cell) override;
    bool OnLClicked(int col, std::int32_t row, bool down, const QRect& rect, const QPoint& point) override;
    bool OnKeyDown(int col, std::int32_t row, int* key, Qt::KeyboardModifiers modifiers) override;

    // The open list, or null.
    QListWidget* List() const { return list_; }

private:
    void Open(int col, std::int32_t row, const QRect& rect);
    QListWidget* list_ = nullptr;
};

} // namespace uikit
