/*
 * Paints one cell of the waveform grid in layers: background, border, bitmap, grid line, label and
 * finally the signal shapes. The cell's type flags choose the shapes, while its properties
 * override the palette colours. The border step returns the inner rectangle on which the later
 * layers build, so it has to come first. Line geometry comes from helper functions, and the code
 * here picks pens and clipping and draws the segments.
 */
#include "trace/parallel/ui/CWaveformCellType.h"

#include "trace/parallel/TraceCellTexts.h"
#include "trace/parallel/WaveformBorder.h"
#include "trace/parallel/WaveformShape.h"
#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"

#include <QApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>

#include <algorithm>

void CWaveformCellType::OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, uikit::GridCell* cell,
                               bool selected, bool current)
{
    const QPalette pal = Grid() ? Grid()->palette() : QApplication::palette();
    const bool heading = col < 0 || row < 0;
    const std::uint32_t flags = cell->GetCellTypeEx();
    // The grid's own property bit serves here as the left-edge mark, which is handed to the line
    // geometry.
    const bool leftEdge = cell->IsPropertySet(uikit::GridCell::kGridOwn);
    QRect inner = rect;
    QColor text = cell->IsPropertySet(uikit::GridCell::kTextColor) ? cell->GetTextColor() : pal.color(QPalette::Text);
    QColor back = cell->IsPropertySet(uikit::GridCell::kBackColor) ? cell->GetBackColor() : pal.color(QPalette::Base);
    // Headings are never shown as selected. In other cells the selection colours win even over
    // colours set on the cell.
    if (heading) {
        if (!cell->IsPropertySet(uikit::GridCell::kBackColor))
            back = pal.color(QPalette::Button);
        if (!cell->IsPropertySet(uikit::GridCell::kTextColor))
            text = pal.color(QPalette::ButtonText);
    } else if (selected) {
        text = pal.color(QPalette::HighlightedText);
        back = pal.color(QPalette::Highlight);
    }
    painter->fillRect(rect, back);
    inner = DrawBorder(painter, rect, cell, heading);
    // Measured before a bitmap narrows the inner rectangle, so the later text test sees the full
    // inner width.
    const int width = inner.width();
    if (const QFont* font = cell->GetFont())
        painter->setFont(*font);
    // Outside the side heading a bitmap needs more than 12 pixels: a cell 12 wide drops it, one 13
    // wide shows it.
    if (const QPixmap* bitmap = cell->GetBitmap(); bitmap && !bitmap->isNull() && (col < 0 || width > 12)) {
        painter->drawPixmap(inner.left(), inner.top() + (inner.height() - bitmap->height()) / 2, *bitmap);
        inner.setLeft(inner.left() + bitmap->width());
    }
    const QString label = cell->GetText();
    const int textWidth = painter->fontMetrics().horizontalAdvance(label);
    int x = inner.left() + uikit::GridCtrl::kCellMargin;
    const int align = cell->GetAlignment();
    // This parameter outranks the alignment and centres on the outer rectangle's left edge: a
    // label 40 wide in a cell starting at 100 begins at 80, inside the left neighbour.
    if (cell->GetParam() == kParamCentreOnLeftEdge)
        x = rect.left() - textWidth / 2;
    else if (align & Qt::AlignHCenter)
        x = inner.left() + (inner.width() - textWidth) / 2;
    else if (align & Qt::AlignRight)
        x = inner.right() - uikit::GridCtrl::kCellMargin - textWidth;
    if (flags & kDrawGridLine) {
        const CWaveSegment g = WaveformGridLine({inner.left(), inner.top(), inner.right(), inner.bottom(), 0, 0, 0, leftEdge});
        painter->setPen(pal.color(QPalette::Mid));
        painter->drawLine(g.x1, g.y1, g.x2, g.y2);
    }
    // A bus value is written by the grid inside its whole segment, not in
    // the one cell where it changes.
    const bool busValue = !heading && (flags & (kDrawBusChange | kDrawBusSteady));
    if (!label.isEmpty() && !busValue && WaveformDrawsText(width, heading)) {
        if (flags & kDrawNoClip) {
            // Beyond the cell, but never over the side heading (the corner's
            // "Field\Value" stays readable).
            QRect first;
            // GetCellRect returns 0 on success. If the first visible column cannot be located, or
            // this is a side heading, the clip starts at 0.
            const int left = col >= 0 && Grid() && Grid()->GetCellRect(Grid()->GetLeftCol(), row, &first) == 0
                                 ? first.left()
                                 : 0;
            painter->setClipRect(QRect(left, rect.top(), std::max(painter->device()->width() - left, 0), rect.height()),
                                 Qt::ReplaceClip);
        }
        painter->setPen(text);
        const QRect textRect(x, inner.top(), textWidth + 1, inner.height());
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);
    }
    // These four flags stand for no shape of their own. If nothing else is set, the cell is
    // finished.
    const std::uint32_t shapes = flags & ~(kDrawGridLine | kDrawListCell | kDrawWaveCell | kDrawNoClip);
    if (shapes == 0)
        return;
    // The shapes also get the label's extent. Without a label the centre is the middle of the
    // cell, 120 for an inner range of 100 to 140; a label at 104 that is 20 wide gives 114.
    CWaveCellBox box{inner.left(), inner.top(), inner.right(), inner.bottom(), 0, 0, 0, leftEdge};
    box.textLeft = x;
    box.textRight = x + textWidth;
    box.textCenter = label.isEmpty() ? (inner.left() + inner.right()) / 2 : x + textWidth / 2;
    // Slightly larger than the cell, so lines may reach over its edges. Replacing the clip also
    // ends the wide one set for an unclipped label.
    painter->setClipRect(rect.adjusted(-2, -3, 3, 3), Qt::ReplaceClip);
    painter->setPen(QPen(WaveformUsesShadowPen(shapes) ? pal.color(QPalette::Shadow) : text, 1));
    for (const CWaveSegment& s : WaveformSegments(shapes, box))
        painter->drawLine(s.x1, s.y1, s.x2, s.y2);
    (void)current;
}

QRect CWaveformCellType::DrawBorder(QPainter* painter, const QRect& rect, const uikit::GridCell* cell, bool heading)
{
    // The kit grid has no border option; its three-dimensional width is 1.
    constexpr std::uint32_t kHeadingLook = 0x4000;
    // A border set on the cell wins, then the default look for headings; other cells get style 0.
    const std::uint32_t style = cell->IsPropertySet(uikit::GridCell::kBorder) ? static_cast<std::uint32_t>(cell->GetBorder())
                                : heading                                     ? kHeadingLook
                                                                              : 0;
    const CWaveformBorder border =
        WaveformBorder(style, false, 1, {rect.left(), rect.top(), rect.right(), rect.bottom()});
    const QPalette pal = Grid() ? Grid()->palette() : QApplication::palette();
    for (const CBorderLine& line : border.lines) {
        switch (line.pen) {
        case CBorderPen::Light:
            painter->setPen(pal.color(QPalette::Light));
            break;
        case CBorderPen::Dark:
            painter->setPen(pal.color(QPalette::Dark));
            break;
        case CBorderPen::GridLine:
            painter->setPen(pal.color(QPalette::Mid));
            break;
        case CBorderPen::Cell:
            painter->setPen(pal.color(QPalette::Shadow));
            break;
        }
        painter->drawLine(line.x1, line.y1, line.x2, line.y2);
    }
    // Built from two corner points because right and bottom are inclusive in QRect, just as they
    // were passed in; using them as a size would shift the edge by one.
    return QRect(QPoint(border.inner.left, border.inner.top), QPoint(border.inner.right, border.inner.bottom));
}
