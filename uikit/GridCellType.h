#pragma once
// Draws the cells of a kit grid and reacts to the mouse and keys on them.
// The grid keeps its types by index; index 0 is this normal type.

#include <QRect>
#include <QSize>
#include <QString>

#include "uikit/CellTypeParam.h"

#include <cstdint>

class QFont;
class QFontMetrics;
class QPainter;
class QPoint;

namespace uikit {

class GridCell;
class GridCtrl;

class GridCellType {
public:
    virtual ~GridCellType() = default;

    virtual QString GetName() const { return QStringLiteral("Normal"); }
    // Whether the grid may open its in-cell editor on such a cell.
    virtual bool CanEdit() const { return true; }
    virtual void OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, GridCell* cell, bool selected, bool current);
    // The size the cell needs to show its whole text.
    virtual QSize GetBestSize(const QFontMetrics& metrics, GridCell* cell);
    virtual bool OnLClicked(int col, std::int32_t row, bool down, const QRect& rect, const QPoint& point) { return false; }
    virtual bool OnKeyDown(int col, std::int32_t row, int* key, Qt::KeyboardModifiers modifiers) { return false; }
    virtual bool OnCharDown(int col, std::int32_t row, QChar* character) { return false; }

    // Background, text and the right and bottom grid lines of a plain cell;
    // the pen is left as it was set for the text or the lines.
    void DrawPlain(QPainter* painter, const QRect& rect, GridCell* cell, bool selected, const QRect& textRect);
    // The light grey grid lines on a cell's right and bottom edges.
    static void DrawGridLines(QPainter* painter, const QRect& rect, bool right, bool bottom);
    // Whether one pixel lines along a rectangle's edges may be filled as one
    // pixel rectangles (which costs a fraction of drawing them as lines).
    static bool PixelLines(const QPainter* painter, const QRect& rect);
    // The width a text takes in whole pixels (never less than it paints).
    static int TextWidth(const QFont& font, const QString& text);
    // Width of the buttons of the button types: a scroll bar's width.
    static int ButtonWidth();
    int NotifyGrid(int col, std::int32_t row, int code, const CellTypeParam& param = {});

    GridCtrl* Grid() const { return grid_; }
    int Index() const { return index_; }
    void Bind(GridCtrl* grid, int index)
    {
        grid_ = grid;
        index_ = index;
    }

private:
    GridCtrl* grid_ = nullptr;
    int index_ = -1;
};

} // namespace uikit
