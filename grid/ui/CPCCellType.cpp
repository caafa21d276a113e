#include "grid/ui/CPCCellType.h"

#include "grid/CPCCell.h"
#include "grid/ui/CPacketCtrl.h"
#include "grid/ui/PCSystem.h"
#include "uikit/GridPrint.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace grid {

int CPCCellType::ButtonWidth() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

const QFont* CPCCellType::CellFont(CPCCell* cell) const
{
    if (const void* font = cell->GetFont())
        return static_cast<const QFont*>(font);
    return grid_ ? grid_->DefaultFont() : nullptr;
}

QString CPCCellType::DisplayText(CPCCell* cell, bool choice)
{
    if (choice) {
        const char* text = cell->GetChoiceText();
        return text ? QString::fromUtf8(text) : QString();
    }
    const char* text = cell->GetText();
    return text ? QString::fromUtf8(text) : QString();
}

int CPCCellType::GetBestWidth(QPainter* painter, CPCCell* cell)
{
    const QFont* font = CellFont(cell);
    // Measured in the font the cell is painted in.
    const QFont measured = font ? *font
                           : painter ? painter->font()
                           : grid_ ? grid_->PaintFont()
                                   : QApplication::font();
    const bool choice = drawChoiceText_ || (cell->GetCellTypeEx() & 0x8);
    // Whole pixels: the rounded advance can be a fraction short of the
    // painted text, which would then be cut.
    const QFontMetricsF exact(measured);
    auto width = [&](const QString& text) { return static_cast<int>(std::ceil(exact.horizontalAdvance(text))); };
    int value = width(DisplayText(cell, choice));
    if (const void* bitmap = cell->GetBitmap())
        value += static_cast<const QPixmap*>(bitmap)->width() + 4;
    int label = cell->GetLabelText() ? width(QString::fromUtf8(cell->GetLabelText())) : 0;
    if (const void* bitmap = cell->GetLabelBitmap())
        label += static_cast<const QPixmap*>(bitmap)->width() + 4;
    const int margin = grid_ ? grid_->Info()->cellMargin : 4;
    return std::max(value, label) + 2 * margin + 4;
}

int CPCCellType::DrawBitmap(QPainter* painter, const QPixmap* bitmap, const QRect& rect, const QColor& background)
{
    if (!bitmap || bitmap->isNull())
        return 0;
    const double scale = printing_ ? printScale_ : 1.0;
    const int margin = static_cast<int>(std::lround(2 * scale));
    const int bw = static_cast<int>(std::lround(bitmap->width() * scale));
    const int bh = static_cast<int>(std::lround(bitmap->height() * scale));
    const int width = std::max(0, std::min(bw, rect.width() - 2 * margin));
    const QRect target(rect.left() + margin, rect.top() + (rect.height() - bh) / 2, width, bh);
    if (printing_)
        painter->fillRect(target, background);
    painter->drawPixmap(target, *bitmap, QRect(0, 0, static_cast<int>(width / scale), bitmap->height()));
    return width + 2 * margin;
}

void CPCCellType::DrawFrame(QPainter* painter, const QRect& rect, bool sunken, int width)
{
    const CSystemColors& sys = CSystemColors::Current();
    const QColor dark = ToQColor(sys.buttonShadow), light = ToQColor(sys.buttonHighlight);
    for (int i = 0; i < width; ++i) {
        const QRect r = rect.adjusted(i, i, -i - 1, -i - 1);
        painter->setPen(sunken ? dark : light);
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.topLeft(), r.bottomLeft());
        painter->setPen(sunken ? light : dark);
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->drawLine(r.topRight(), r.bottomRight());
    }
}

void CPCCellType::DrawBorder(QPainter* painter, const QRect& rect, QRect* label, QRect* value, CPCCell* cell)
{
    const int style = cell->GetBorder();
    if (!style) {
        *value = rect;
        return;
    }
    int l = 0, t = 0, r = 0, b = 0;
    const QColor pen = ToQColor(CSystemColors::Current().buttonShadow);
    auto lines = [&](int bits, int depth) {
        if (!(style & (bits * 0xF)))
            return;
        for (int i = 0; i < depth; ++i) {
            painter->setPen(pen);
            if (style & bits) painter->drawLine(rect.left() + i, rect.top(), rect.left() + i, rect.bottom());
            if (style & (bits << 1)) painter->drawLine(rect.left(), rect.top() + i, rect.right(), rect.top() + i);
            if (style & (bits << 2)) painter->drawLine(rect.right() - i, rect.top(), rect.right() - i, rect.bottom());
            if (style & (bits << 3)) painter->drawLine(rect.left(), rect.bottom() - i, rect.right(), rect.bottom() - i);
        }
        if (style & bits) l = depth;
        if (style & (bits << 1)) t = depth;
        if (style & (bits << 2)) r = depth;
        if (style & (bits << 3)) b = depth;
    };
    lines(0x1, 1);
    lines(0x10, 2);
    lines(0x100, 3);
    const int frame = grid_ ? grid_->Info()->cellBorderLines : 1;
    if (style & 0x3000) {
        DrawFrame(painter, rect, style & 0x1000, frame);
        l = t = r = b = frame;
    }
    const int middle = rect.top() + rect.height() / 2;
    int valueTop = rect.top() + t;
    if (label) {
        *label = QRect(QPoint(rect.left() + l, rect.top() + t), QPoint(rect.right() - r, middle - 1));
        painter->fillRect(*label, ToQColor(cell->GetLabelBackColor()));
        DrawFrame(painter, *label, false, 1);
        valueTop = label->bottom() + 1;
        *label = label->adjusted(1, 1, -1, -1);
    }
    *value = QRect(QPoint(rect.left() + l, valueTop), QPoint(rect.right() - r, rect.bottom() - b));
}

void CPCCellType::DrawBackground(QPainter* painter, const QRect& rect, const QColor& color) { painter->fillRect(rect, color); }

void CPCCellType::DrawTransparentBitmap(QPainter* painter, int x, int y, int width, int height, const QPixmap* bitmap)
{
    if (bitmap)
        painter->drawPixmap(QRect(x, y, width, height), *bitmap, QRect(0, 0, width, height));
}

static int PCAlignFlags(int alignment)
{
    int flags = 0;
    flags |= (alignment & 4) ? Qt::AlignHCenter : (alignment & 2) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (alignment & 0x20) ? Qt::AlignVCenter : (alignment & 0x10) ? Qt::AlignBottom : Qt::AlignTop;
    return flags;
}

QString CPCCellType::Fitted(QPainter* painter, const QString& text, const QRect& area) const
{
    if (IsPrinting())
        return text;
    return QFontMetrics(painter->font()).elidedText(text, Qt::ElideRight, std::max(0, area.width()));
}

void CPCCellType::DrawText(QPainter* painter, const QRect& rect, int offset, CPCCell* cell, int selected, int current)
{
    const bool choice = drawChoiceText_ || (cell->GetCellTypeEx() & 0x8);
    const QString text = DisplayText(cell, choice);
    painter->save();
    if (const QFont* font = CellFont(cell))
        painter->setFont(*font);
    const QColor back = ToQColor(selected ? cell->GetHBackColor() : cell->GetBackColor());
    DrawBackground(painter, rect, back);
    QRect area = rect;
    if (offset < 0)
        area.setLeft(area.left() - 1);
    else
        area.setLeft(area.left() + offset);
    if (const void* bitmap = cell->GetBitmap())
        area.setLeft(area.left() + DrawBitmap(painter, static_cast<const QPixmap*>(bitmap), area, back));
    painter->setPen(ToQColor(selected ? cell->GetHTextColor() : cell->GetTextColor()));
    const int margin = grid_ ? grid_->Info()->cellMargin : 4;
    const std::uint32_t style = cell->GetCellTypeEx();
    painter->setClipRect(rect, Qt::IntersectClip);
    if (style & 0x2) {
        painter->drawText(area.adjusted(margin, 0, -margin, 0), PCAlignFlags(cell->GetAlignment()) | Qt::TextWordWrap, text);
    } else if (style & 0x4) {
        const QFontMetrics metrics(painter->font());
        painter->drawText(area.adjusted(3, 0, 0, 0), PCAlignFlags(cell->GetAlignment() & ~6) | Qt::TextSingleLine,
                          metrics.elidedText(text, Qt::ElideRight, std::max(0, area.width() - 3)));
    } else {
        // Wider than the cell on screen: the start stays readable, the end
        // is cut with an ellipsis (the printed page keeps its layout).
        const QRect inner = area.adjusted(margin, 1, -margin, -1);
        painter->drawText(inner, PCAlignFlags(cell->GetAlignment()) | Qt::TextSingleLine, Fitted(painter, text, inner));
    }
    painter->restore();
}

void CPCCellType::DrawLabel(QPainter* painter, const QRect& rect, int offset, CPCCell* cell, int selected, int current)
{
    painter->save();
    if (const QFont* font = CellFont(cell))
        painter->setFont(*font);
    const QColor back = ToQColor(selected ? cell->GetLabelHBackColor() : cell->GetLabelBackColor());
    painter->fillRect(rect, back);
    QRect area = rect.adjusted(std::max(offset, 0), 0, 0, 0);
    if (const void* bitmap = cell->GetLabelBitmap())
        area.setLeft(area.left() + DrawBitmap(painter, static_cast<const QPixmap*>(bitmap), area, back));
    painter->setPen(ToQColor(selected ? cell->GetLabelHTextColor() : cell->GetLabelTextColor()));
    const int margin = grid_ ? grid_->Info()->cellMargin : 4;
    const QString text = cell->GetLabelText() ? QString::fromUtf8(cell->GetLabelText()) : QString();
    painter->setClipRect(rect, Qt::IntersectClip);
    const QRect inner = area.adjusted(margin, 0, -margin, 0);
    painter->drawText(inner, PCAlignFlags(cell->GetLabelAlignment()) | Qt::TextSingleLine, Fitted(painter, text, inner));
    painter->restore();
}

void CPCCellType::OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, CPCCell* cell, int selected, int current)
{
    QRect label, value;
    DrawBorder(painter, rect, &label, &value, cell);
    DrawLabel(painter, label, 0, cell, selected, current);
    DrawText(painter, value, 0, cell, selected, current);
}

void CPCCellType::OnPrint(QPainter* painter, const QRect& rect, int col, std::int32_t row, CPCCell* cell)
{
    const int rowHeight = grid_ ? grid_->GetRowHeight(row) : 0;
    printScale_ = rowHeight > 0 ? static_cast<double>(rect.height()) / rowHeight : 1.0;
    QFont font = CellFont(cell) ? *CellFont(cell) : painter->font();
    // Scaled like the row, in pixels.
    font = uikit::PrintFont(font, printScale_);
    CPCCell scaled(*cell);
    scaled.SetFont(&font);
    const bool was = printing_;
    printing_ = true;
    OnDraw(painter, rect, col, row, &scaled, 0, 0);
    printing_ = was;
}

QRect CPCCellType::ButtonOf(const QRect& value) { return QRect(value.right() - ButtonWidth() + 1, value.top(), ButtonWidth(), value.height()); }

QRect CPCCellType::DrawBesideButton(QPainter* painter, const QRect& rect, CPCCell* cell, int selected, int current)
{
    QRect label, value;
    DrawBorder(painter, rect, &label, &value, cell);
    DrawLabel(painter, label, 0, cell, selected, current);
    DrawText(painter, value.adjusted(0, 0, -ButtonWidth() - 1, 0), 0, cell, selected, current);
    return value;
}

void CPCCellType::DrawButtonFace(QPainter* painter, const QRect& button, bool pressed)
{
    const QColor face = ToQColor(CSystemColors::Current().buttonFace);
    painter->fillRect(button, face);
    DrawFrame(painter, button, pressed, 1);
    painter->setPen(face);
    painter->drawLine(button.left() - 1, button.top(), button.left() - 1, button.bottom());
}

int CPCCellType::NotifyGrid(int col, std::int32_t row, int code, const uikit::CellTypeParam& parameter)
{
    return grid_ ? grid_->OnCellTypeEvent(index_, col, row, code, parameter) : 0;
}

} // namespace grid
