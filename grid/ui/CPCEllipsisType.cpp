#include "grid/ui/CPCEllipsisType.h"

#include "grid/CPCCell.h"
#include "grid/ui/CPCCheckBoxType.h"
#include "grid/ui/CPacketCtrl.h"
#include "grid/ui/PCSystem.h"

#include <QPainter>

namespace grid {

QRect CPCEllipsisType::Button(const QRect& value) { return ButtonOf(value); }

int CPCEllipsisType::GetBestWidth(QPainter* painter, CPCCell* cell) { return CPCCellType::GetBestWidth(painter, cell) + ButtonWidth(); }

bool CPCEllipsisType::GetEditArea(QRect* rect)
{
    rect->setRight(rect->right() - ButtonWidth() - 1);
    return true;
}

void CPCEllipsisType::OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, CPCCell* cell, int selected, int current)
{
    if ((cell->GetCellTypeEx() & 0x200) && !current) {
        CPCCellType::OnDraw(painter, rect, col, row, cell, selected, current);
        return;
    }
    const QRect button = Button(DrawBesideButton(painter, rect, cell, selected, current));
    DrawButtonFace(painter, button, pressed_ && current);
    const int y = button.top() + button.height() * 3 / 4 - 1;
    const int x = button.center().x();
    for (int dx : {-3, 0, 3})
        painter->fillRect(QRect(x + dx, y, 1, 2), QColor(0, 0, 0));
}

int CPCEllipsisType::OnLClicked(int col, std::int32_t row, int down, const QRect& rect, const QPoint& point)
{
    const QRect value = CPCCheckBoxType::ValueBand(rect);
    if (down) {
        if (value.contains(point) && point.x() >= Button(value).left()) {
            col_ = col;
            row_ = row;
            buttonRect_ = Button(value);
            pressed_ = true;
            Grid()->RefreshCell(col, row);
            return 1;
        }
        col_ = -1;
        row_ = -1;
        return 0;
    }
    if (!pressed_ || col_ < 0)
        return 0;
    pressed_ = false;
    NotifyGrid(col_, row_, kNotifyButton);
    Grid()->RefreshCell(col_, row_);
    col_ = -1;
    row_ = -1;
    return 1;
}

int CPCEllipsisType::OnMouseMove(int col, std::int32_t row, const QPoint& point, Qt::MouseButtons buttons)
{
    if (col_ < 0 || !(buttons & Qt::LeftButton))
        return 0;
    const bool inside = buttonRect_.contains(point);
    if (inside != pressed_) {
        pressed_ = inside;
        Grid()->RefreshCell(col_, row_);
    }
    return 1;
}

int CPCEllipsisType::OnKeyDown(int col, std::int32_t row, int* key, Qt::KeyboardModifiers modifiers)
{
    if (*key != Qt::Key_Return && *key != Qt::Key_Enter)
        return 0;
    NotifyGrid(col, row, kNotifyButton);
    return 1;
}

} // namespace grid
