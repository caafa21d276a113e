#include "grid/ui/CPCCheckBoxType.h"

#include "grid/CPCCell.h"
#include "grid/ui/CPacketCtrl.h"
#include "grid/ui/PCSystem.h"

#include <QPainter>

#include <algorithm>

namespace grid {

QRect CPCCheckBoxType::ValueBand(const QRect& rect)
{
    const int middle = rect.top() + rect.height() / 2;
    return QRect(QPoint(rect.left() + 1, middle), QPoint(rect.right() - 1, rect.bottom() - 1));
}

QRect CPCCheckBoxType::BoxRect(const QRect& value, CPCCell* cell)
{
    const int side = std::min(value.height() - 6, 12);
    if (side < 6)
        return QRect();
    const std::uint32_t style = cell->GetCellTypeEx();
    int x = value.left() + 3;
    int y = value.top() + (value.height() - side) / 2;
    if (style & 0x800) {
        const int align = cell->GetAlignment();
        if (align & 4)
            x = value.left() + (value.width() - side) / 2;
        else if (align & 2)
            x = value.right() - side - 6;
        if (align & 8)
            y = value.top() + 3;
        else if (align & 0x10)
            y = value.bottom() - side - 6;
    }
    return QRect(x, y, side + ((style & 0x400) ? 1 : 0), side);
}

int CPCCheckBoxType::GetBestWidth(QPainter* painter, CPCCell* cell)
{
    drawChoiceText_ = true;
    return CPCCellType::GetBestWidth(painter, cell) + 18;
}

void CPCCheckBoxType::OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, CPCCell* cell, int selected, int current)
{
    drawChoiceText_ = true;
    QRect label, value;
    DrawBorder(painter, rect, &label, &value, cell);
    const bool highlight = selected != 0;
    painter->fillRect(value, ToQColor(highlight ? cell->GetHBackColor() : cell->GetBackColor()));
    const QRect box = BoxRect(value, cell);
    const std::uint32_t style = cell->GetCellTypeEx();
    const CSystemColors& sys = CSystemColors::Current();
    const QColor ink = highlight ? QColor(255, 255, 255) : QColor(0, 0, 0);
    long state = 0;
    cell->GetNumber(&state);
    if (!box.isNull()) {
        const QBrush checker(ToQColor(sys.buttonFace), Qt::Dense4Pattern);
        if (style & 0x400) {
            painter->setPen(ink);
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(box);
        } else {
            if (style & 0x100)
                DrawFrame(painter, box, true, 2);
            else if (style & 0x200)
                DrawFrame(painter, box, false, 2);
            else {
                painter->setPen(ink);
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(box.adjusted(0, 0, -1, -1));
            }
            if (state > 1 || cell->GetReadOnly() == 1)
                painter->fillRect(box.adjusted(1, 1, -1, -1), QBrush(QColor(192, 192, 192), Qt::Dense4Pattern));
        }
        if (state > 0) {
            const QColor mark = state == 2 ? ToQColor(sys.buttonShadow) : ink;
            const int thick = box.width() >= 10 ? 3 : 1;
            painter->setPen(QPen(mark, thick));
            const QRect in = box.adjusted(3, 3, -3, -3);
            if (style & 0x400) {
                painter->setBrush(mark);
                painter->setPen(Qt::NoPen);
                painter->drawEllipse(box.adjusted(2, 2, -2, -2));
            } else if (style & 0x1000) {
                painter->drawLine(in.left(), in.center().y(), in.center().x(), in.bottom());
                painter->drawLine(in.center().x(), in.bottom(), in.right(), in.top());
            } else {
                painter->drawLine(in.topLeft(), in.bottomRight());
                painter->drawLine(in.bottomLeft(), in.topRight());
            }
            painter->setBrush(Qt::NoBrush);
        }
    }
    if (!(style & 0x800)) {
        DrawLabel(painter, label, 0, cell, selected, current);
        const int side = std::min(value.height() - 6, 12);
        const QRect caption = value.adjusted(std::max(side, 0) + 6, 0, 0, 0);
        const char* text = cell->GetChoiceText();
        painter->setPen(ToQColor(cell->GetTextColor()));
        painter->drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text ? QString::fromUtf8(text) : QString());
    }
}

void CPCCheckBoxType::Toggle(int col, std::int32_t row, CPCCell* cell)
{
    long value = 0;
    cell->GetNumber(&value);
    const int states = (cell->GetCellTypeEx() & 0x2000) ? 3 : 2;
    const int next = static_cast<int>((value + 1) % states);
    CPCCell stored;
    Grid()->FetchSourceCell(col, row, &stored);
    stored.SetNumber(next);
    Grid()->StoreCell(col, row, &stored);
    NotifyGrid(col, row, kNotifyCheckChanged, next);
    Grid()->RefreshCell(col, row);
}

int CPCCheckBoxType::OnLClicked(int col, std::int32_t row, int down, const QRect& rect, const QPoint& point)
{
    if (!down)
        return 0;
    CPCCell cell;
    Grid()->FetchCell(col, row, &cell);
    if (cell.GetReadOnly() == 1)
        return 0;
    const QRect box = BoxRect(ValueBand(rect), &cell);
    if (box.isNull() || !box.contains(point))
        return 0;
    Toggle(col, row, &cell);
    return 1;
}

int CPCCheckBoxType::OnCharDown(int col, std::int32_t row, QChar* character)
{
    if (*character != QLatin1Char(' '))
        return 0;
    CPCCell cell;
    Grid()->FetchCell(col, row, &cell);
    if (cell.GetReadOnly() == 1)
        return 0;
    Toggle(col, row, &cell);
    return 1;
}

} // namespace grid
