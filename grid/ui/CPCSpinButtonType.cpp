#include "grid/ui/CPCSpinButtonType.h"

#include "grid/CPCCell.h"
#include "grid/ui/CPCCheckBoxType.h"
#include "grid/ui/CPacketCtrl.h"
#include "grid/ui/PCSystem.h"

#include <QPainter>

namespace grid {

QRect CPCSpinButtonType::Strip(const QRect& value) { return ButtonOf(value); }

int CPCSpinButtonType::GetBestWidth(QPainter* painter, CPCCell* cell) { return CPCCellType::GetBestWidth(painter, cell) + ButtonWidth(); }

bool CPCSpinButtonType::GetEditArea(QRect* rect)
{
    rect->setRight(rect->right() - ButtonWidth() - 1);
    return true;
}

void CPCSpinButtonType::DrawButtons(QPainter* painter, const QRect& value, int current)
{
    const QRect strip = Strip(value);
    const int middle = strip.top() + strip.height() / 2;
    const QRect up(QPoint(strip.left(), strip.top()), QPoint(strip.right(), middle - 1));
    const QRect down(QPoint(strip.left(), middle), QPoint(strip.right(), strip.bottom()));
    const QColor face = ToQColor(CSystemColors::Current().buttonFace);
    for (int b = 1; b <= 2; ++b) {
        const QRect r = b == 1 ? up : down;
        painter->fillRect(r, face);
        DrawFrame(painter, r, current && showPressed_ && pressed_ == b, 1);
        if (value.height() > 9) {
            const double s = IsPrinting() ? PrintScale() : 1.0;
            const QPoint c = r.center();
            const int w = static_cast<int>(2 * s);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0, 0, 0));
            if (b == 1)
                painter->drawPolygon(QPolygon({QPoint(c.x() - w, c.y() + 1), QPoint(c.x() + w, c.y() + 1), QPoint(c.x(), c.y() - w + 1)}));
            else
                painter->drawPolygon(QPolygon({QPoint(c.x() - w, c.y() - 1), QPoint(c.x() + w, c.y() - 1), QPoint(c.x(), c.y() + w - 1)}));
            painter->setBrush(Qt::NoBrush);
        }
    }
    painter->setPen(face);
    painter->drawLine(strip.left() - 1, strip.top(), strip.left() - 1, strip.bottom());
}

void CPCSpinButtonType::OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, CPCCell* cell, int selected, int current)
{
    if ((cell->GetCellTypeEx() & 0x200) && !current) {
        CPCCellType::OnDraw(painter, rect, col, row, cell, selected, current);
        return;
    }
    DrawButtons(painter, DrawBesideButton(painter, rect, cell, selected, current), current);
}

int CPCSpinButtonType::OnLClicked(int col, std::int32_t row, int down, const QRect& rect, const QPoint& point)
{
    const QRect value = CPCCheckBoxType::ValueBand(rect);
    if (down) {
        if (!value.contains(point) || point.x() < Strip(value).left())
            return 0;
        pressed_ = point.y() < value.top() + value.height() / 2 ? 1 : 2;
        showPressed_ = true;
        col_ = col;
        row_ = row;
        buttonRect_ = Strip(value);
        NotifyGrid(col, row, pressed_ == 1 ? kNotifySpinUp : kNotifySpinDown);
        Grid()->RefreshCell(col, row);
        return 1;
    }
    if (!pressed_)
        return 0;
    pressed_ = 0;
    showPressed_ = false;
    Grid()->RefreshCell(col_, row_);
    return 1;
}

int CPCSpinButtonType::OnMouseMove(int col, std::int32_t row, const QPoint& point, Qt::MouseButtons buttons)
{
    if (!(buttons & Qt::LeftButton)) {
        pressed_ = 0;
        showPressed_ = false;
        return 0;
    }
    if (!pressed_)
        return 0;
    const bool inside = buttonRect_.contains(point);
    if (inside != showPressed_) {
        showPressed_ = inside;
        Grid()->RefreshCell(col_, row_);
    }
    return 1;
}

int CPCSpinButtonType::OnKeyDown(int col, std::int32_t row, int* key, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ControlModifier) || (*key != Qt::Key_Up && *key != Qt::Key_Down))
        return 0;
    NotifyGrid(col, row, *key == Qt::Key_Up ? kNotifySpinUp : kNotifySpinDown);
    Grid()->RefreshCell(col, row);
    return 1;
}

} // namespace grid
