/*
 * Draws a grid of packet types with a state box in those cells, headings included, that the state
 * model says have a picture. Fill copies the states into states_, which from then on decides what
 * each box shows. Clicks, double clicks and the space bar all end in ChangeCellState, which lets
 * the model work out the affected cells, then repaints and signals each one. Row -1 stands for the
 * heading throughout.
 */
#include "search/ui/CSearchPacketTypeGrid.h"

#include "search/SearchPacketRules.h"
#include "uikit/GridCell.h"

#include <QFontMetrics>
#include <QPainter>

using searchpacket::CPacketTypeStates;

// States 1 and 4 share a picture, as do 5 and 6. A state outside 0..7 gives 0, which StatePicture
// turns into a null pixmap.
int CSearchPacketTypeGrid::PictureId(int state)
{
    static constexpr int ids[] = {229, 225, 226, 230, 225, 228, 228, 371};
    return state >= 0 && state <= 7 ? ids[state] : 0;
}

QPixmap CSearchPacketTypeGrid::StatePicture(int state)
{
    // 13x13 boxes: empty, ticked, filled (partly), grey for the second
    // family's checks and the disabled box crossed out.
    const int id = PictureId(state);
    if (!id)
        return {};
    QPixmap p(13, 13);
    p.fill(Qt::transparent);
    QPainter g(&p);
    const bool disabled = id == 371;
    g.fillRect(1, 1, 11, 11, disabled ? QColor(0xD4, 0xD0, 0xC8) : Qt::white);
    g.setPen(id == 229 ? QColor(0xA0, 0xA0, 0xA0) : QColor(0x40, 0x40, 0x40));
    // A one-pixel outline reaches one pixel beyond the given size, so 12 by 12 covers the full 13
    // by 13 picture.
    g.drawRect(0, 0, 12, 12);
    if (id == 226 || id == 228) {
        g.setPen(QPen(id == 228 ? QColor(0x80, 0x80, 0x80) : Qt::black, 2));
        g.drawLine(3, 6, 5, 9);
        g.drawLine(5, 9, 10, 3);
    } else if (id == 230) {
        g.fillRect(3, 3, 7, 7, QColor(0x80, 0x80, 0x80));
    } else if (disabled) {
        g.setPen(QColor(0x80, 0x80, 0x80));
        g.drawLine(3, 3, 9, 9);
        g.drawLine(9, 3, 3, 9);
    }
    return p;
}

CSearchPacketTypeGrid::CSearchPacketTypeGrid(QWidget* parent) : uikit::GridCtrl(parent) {}

void CSearchPacketTypeGrid::Clear()
{
    states_.Resize(0, 0);
    SetNumberRows(0, false);
    SetNumberCols(0, true);
}

void CSearchPacketTypeGrid::Fill(const searchpacket::PacketTypeLayout& layout, const CPacketTypeStates& states)
{
    // Must come before the loop, since ShowState reads states_ for every cell.
    states_ = states;
    const int cols = static_cast<int>(layout.headings.size());
    // The first column sets the row count, so every other column must hold at least as many cells.
    // Without columns there is no front() to ask.
    const int rows = cols ? static_cast<int>(layout.cells.front().size()) : 0;
    SetNumberCols(cols, false);
    SetNumberRows(rows, false);
    for (int c = 0; c < cols; ++c) {
        uikit::GridCell heading;
        GetCell(c, -1, &heading);
        heading.SetText(QString::fromStdString(layout.headings[std::size_t(c)]));
        SetCell(c, -1, heading);
        ShowState(c, -1);
        for (int r = 0; r < rows; ++r) {
            uikit::GridCell cell;
            GetCell(c, r, &cell);
            cell.SetText(QString::fromStdString(layout.cells[std::size_t(c)][std::size_t(r)]));
            SetCell(c, r, cell);
            ShowState(c, r);
        }
    }
    RedrawAll();
}

void CSearchPacketTypeGrid::ShowState(int col, int row)
{
    if (!states_.HasPicture(col, row))
        return;
    uikit::GridCell cell;
    GetCell(col, row, &cell);
    cell.SetBitmap(StatePicture(states_.GetCellState(col, row)));
    SetCell(col, row, cell);
    RedrawCell(col, row);
}

// Sets this one cell silently: unlike ChangeCellState it emits no signal.
void CSearchPacketTypeGrid::SetCellState(int col, int row, int state)
{
    if (!states_.HasPicture(col, row))
        return;
    states_.SetCellState(col, row, state);
    ShowState(col, row);
}

void CSearchPacketTypeGrid::ChangeCellState(int col, int row, int action)
{
    // The model's call runs once, before the first signal goes out, and one action may return
    // several cells.
    for (const auto& n : states_.ChangeCellState(col, row, action)) {
        ShowState(n.col, n.row);
        emit cellStateChanged(controlId_, kNotifyCode, n.col, n.row, n.state);
    }
}

void CSearchPacketTypeGrid::FitRowHeightToFont(uikit::GridCtrl& grid)
{
    grid.SetDefRowHeight(QFontMetrics(grid.font()).height() + 4);
}

// Keeps the current cell off headings, cells that can't be read and cells without text.
int CSearchPacketTypeGrid::OnCanMove(int, std::int32_t, int newCol, std::int32_t newRow)
{
    uikit::GridCell cell;
    if (newRow < 0 || GetCell(newCol, newRow, &cell) != 0)
        return 0;
    return cell.GetText().isEmpty() ? 0 : 1;
}

QRect CSearchPacketTypeGrid::PictureRect(const QRect& cell)
{
    // The kit draws a cell's picture at the left margin, centred in height.
    constexpr int kBox = 13;
    // Clicks are tested against this rectangle, so it must match where the box is drawn. In a cell
    // 20 high the box starts (20 - 13) / 2 = 3 pixels below the top.
    return QRect(cell.left() + kCellMargin, cell.top() + (cell.height() - kBox) / 2, kBox, kBox);
}

void CSearchPacketTypeGrid::OnLClicked(int col, std::int32_t row, int updn, const QRect& rect, const QPoint& point,
                                       int)
{
    // A press on the box ticks it as a check box does (the second press of
    // a double click is the double click's, which toggles too).
    if (updn == 1 && states_.HasPicture(col, row) && PictureRect(rect).contains(point))
        ChangeCellState(col, row, CPacketTypeStates::kToggle);
}

void CSearchPacketTypeGrid::OnTH_LClicked(int col, std::int32_t, int updn, const QRect& rect, const QPoint& point,
                                          int)
{
    if (updn == 1 && states_.HasPicture(col, -1) && PictureRect(rect).contains(point))
        ChangeCellState(col, -1, CPacketTypeStates::kToggle);
}

// Toggles from anywhere in the cell, with no test against the box, so a double click on the text
// works too.
void CSearchPacketTypeGrid::OnDClicked(int col, std::int32_t row, const QRect&, const QPoint&, int)
{
    ChangeCellState(col, row, CPacketTypeStates::kToggle);
}

void CSearchPacketTypeGrid::OnTH_DClicked(int col, std::int32_t, const QRect&, const QPoint&, int)
{
    ChangeCellState(col, -1, CPacketTypeStates::kToggle);
}

void CSearchPacketTypeGrid::OnKeyDown(int* key, int processed)
{
    // Both indexes must be 0 or more, so the space bar never toggles a heading.
    if (!processed && key && *key == Qt::Key_Space && GetCurrentCol() >= 0 && GetCurrentRow() >= 0)
        ChangeCellState(GetCurrentCol(), GetCurrentRow(), CPacketTypeStates::kToggle);
}
