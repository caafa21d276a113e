#include "grid/ui/CPCGrid.h"
#include "grid/ui/PCGlyphs.h"

#include "grid/ui/CPCCellType.h"
#include "grid/ui/CPacketCtrl.h"
#include "grid/ui/PCSystem.h"
#include "uikit/GridBitmaps.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace grid {

namespace {
int PacketKeyFlags(Qt::KeyboardModifiers mods)
{
    return (mods & Qt::ShiftModifier ? CPCMultiSelect::kShift : 0) | (mods & Qt::ControlModifier ? CPCMultiSelect::kControl : 0);
}
} // namespace

CPCGrid::CPCGrid(CPacketCtrl* ctrl) : QWidget(ctrl), ctrl_(ctrl)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Dragging outside the cells scrolls from a timer, never a nested loop.
    dragTimer_ = new QTimer(this);
    connect(dragTimer_, &QTimer::timeout, this, &CPCGrid::DragScrollStep);
}

void CPCGrid::DragScrollStep()
{
    CPCGridInfo& in = *ctrl_->Info();
    if (!buttonDown_ || cellCapture_) {
        dragTimer_->stop();
        return;
    }
    const QPoint p = dragPoint_;
    int rowDistance = 0, colDistance = 0;
    if (p.y() >= in.areaHeight)
        rowDistance = p.y() - in.areaHeight + 1;
    else if (p.y() < 0)
        rowDistance = p.y();
    if (p.x() >= in.areaWidth)
        colDistance = p.x() - in.areaWidth + 1;
    else if (p.x() < 0)
        colDistance = p.x();
    if (rowDistance == 0 && colDistance == 0) {
        dragTimer_->stop();
        return;
    }
    auto steps = [&](int distance, int unit) {
        if (in.dragScrollPower == 0)
            return 1;
        int base = std::abs(distance) / std::max(1, unit) + 1, result = 1;
        for (int i = 0; i < in.dragScrollPower; ++i)
            result *= base;
        return result;
    };
    int taken = 1;
    in.moveKind = CPacketCtrl::kMoveMouse;
    if (rowDistance != 0) {
        taken = steps(rowDistance, in.DefaultLineHeight());
        for (int i = 0; i < taken; ++i)
            if (ctrl_->StepRow(rowDistance > 0 ? 1 : 0) != 0)
                break;
    }
    if (colDistance != 0 && !in.wrapMode) {
        const int n = steps(colDistance, in.defaultColumnWidth);
        taken = std::max(taken, n);
        for (int i = 0; i < n; ++i)
            if (ctrl_->StepColumn(colDistance > 0 ? 1 : 0) != 0)
                break;
    }
    in.moveKind = CPacketCtrl::kMoveKey;
    // Single steps pause between passes; larger steps run on.
    dragTimer_->start(taken == 1 ? in.dragScrollPause : 20);
}

QRect CPCGrid::RowRect(std::int32_t row) const
{
    const CPCGridInfo& in = *ctrl_->Info();
    if (row < in.firstRow || row >= ctrl_->GetRowCount())
        return QRect();
    const std::int64_t top = in.Rows().Offset(row) - in.Rows().Offset(in.firstRow);
    if (top >= in.areaHeight)
        return QRect();
    return QRect(0, static_cast<int>(top), in.areaWidth, std::max(ctrl_->GetRowHeight(row), ctrl_->GetLineHeight(row)));
}

void CPCGrid::AddHint(int col1, std::int32_t row1, int col2, std::int32_t row2)
{
    const CPCGridInfo& in = *ctrl_->Info();
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    row1 = std::max(row1, in.firstRow);
    QRegion region;
    for (std::int32_t row = ctrl_->NearestShownRow(row1, 1); row >= 0 && row <= row2; row = ctrl_->NearestShownRow(static_cast<std::int64_t>(row) + 1, 1)) {
        const QRect rect = RowRect(row);
        if (rect.isNull())
            break;
        if (col1 <= -1 && col2 >= ctrl_->GetRowColumnCount(row) - 1) {
            region += rect;
            continue;
        }
        if (col1 <= -1)
            region += QRect(0, rect.top(), in.rowMarginWidth + in.GlyphIndent(row), rect.height());
        ctrl_->LayoutRow(row, rect.top(), [&](const CPacketCtrl::Field& f) {
            if (f.col >= col1 && f.col <= col2)
                region += f.rect.adjusted(-in.glyphSlotWidth, 0, 1, in.rowGap);
            return f.col < col2;
        });
    }
    pending_ += region;
    if (!region.isEmpty() && ctrl_->IsPainting())
        update(region);
}

bool CPCGrid::IsHinted(int col, std::int32_t row) const
{
    QRect rect;
    if (col < 0) {
        rect = RowRect(row);
    } else if (ctrl_->GetCellRect(col, row, &rect) != 0) {
        return false;
    }
    return pending_.intersects(rect);
}

void CPCGrid::UpdateAfterMove()
{
    CPCGridInfo& in = *ctrl_->Info();
    if (!ctrl_->IsPainting())
        return;
    const std::int32_t count = ctrl_->GetRowCount();
    if (in.firstCol != in.previousFirstCol || in.wrapMode) {
        if (in.firstRow != in.previousFirstRow || in.firstCol != in.previousFirstCol) {
            update();
        } else {
            AddHint(-1, in.previousRow, INT_MAX / 2, in.previousRow);
            AddHint(-1, in.currentRow, INT_MAX / 2, in.currentRow);
        }
        return;
    }
    if (in.firstRow != in.previousFirstRow) {
        const std::int64_t dy = in.Rows().Offset(in.firstRow) - in.Rows().Offset(in.previousFirstRow);
        if (std::llabs(dy) > in.areaHeight)
            update();
        else
            scroll(0, static_cast<int>(-dy));
    }
    if (in.previousRow >= 0 && in.previousRow < count)
        AddHint(-1, in.previousRow, INT_MAX / 2, in.previousRow);
    if (in.currentRow >= 0)
        AddHint(-1, in.currentRow, INT_MAX / 2, in.currentRow);
}

void CPCGrid::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    PaintCells(&painter, event->region());
    ClearHints();
}

void CPCGrid::PaintCells(QPainter* p, const QRegion& region)
{
    CPCGridInfo& in = *ctrl_->Info();
    if (const QFont* font = ctrl_->DefaultFont())
        p->setFont(*font);
    ctrl_->OnPaintSetup(p, 1);
    const QColor background = ctrl_->GetBackgroundColor();
    const int W = in.rowMarginWidth, S = in.glyphSlotWidth, G = in.rowGap;
    const std::int32_t count = ctrl_->GetRowCount();
    in.lastVisibleCol = ctrl_->GetColumnCount();
    in.lastVisibleRow = count;
    currentRect_ = QRect();
    bool heightsChanged = false;
    int y = 0;
    CPCCell cell;
    for (std::int32_t row = ctrl_->NearestShownRow(in.firstRow, 1); row >= 0 && y < in.areaHeight;
         row = ctrl_->NearestShownRow(static_cast<std::int64_t>(row) + 1, 1)) {
        const int H = ctrl_->GetLineHeight(row);
        int rowHeight = ctrl_->GetRowHeight(row);
        if (H == 0)
            continue;
        if (region.intersects(QRect(0, y, in.areaWidth, std::max(rowHeight, H)))) {
            const int I = in.GlyphIndent(row);
            const int mid0 = y + (H - G) / 2;
            p->fillRect(QRect(0, y, W + I, H), background);
            DrawGlyphs(p, row, y, H);
            if (in.bookmarks.Contains(row)) {
                const auto* text = in.bookmarks.Text(row);
                const QPixmap mark = uikit::GridBitmap(text && *text ? uikit::kBitmapBookmarkText : uikit::kBitmapBookmark);
                const int right = W - 2 - 14;
                p->drawPixmap(right - mark.width(), mid0 - 2 - mark.height(), mark);
            }
            const std::vector<int> markers = in.markers.OnLine(row);
            for (int m : markers) {
                const QPixmap flag = uikit::GridBitmap(uikit::GridMarkerBitmapId(m));
                p->drawPixmap(W - flag.width(), mid0 - flag.height() / 2, flag);
            }
            int lastRight = W + I;
            int lineTop = y;
            bool first = true;
            const int lines = ctrl_->LayoutRow(row, y, [&](const CPacketCtrl::Field& f) {
                if (f.opensLine) {
                    p->fillRect(QRect(lastRight, lineTop, std::max(0, in.areaWidth - lastRight), H), background);
                    lineTop = f.rect.top();
                    p->fillRect(QRect(0, lineTop, W + S + I, H), background);
                    DrawContinuation(p, row, lineTop, H);
                }
                const bool current = f.col == in.currentCol && row == in.currentRow;
                if (current)
                    currentRect_ = f.rect;
                if (region.intersects(f.rect.adjusted(-I, 0, 1, G))) {
                    ctrl_->FetchCell(f.col, row, &cell);
                    CPCCellType* type = ctrl_->GetCellTypeByIndex(cell.IsPropertySet(CPCCell::kCellType) ? cell.GetCellType() : 0);
                    p->save();
                    p->setClipRect(f.rect);
                    const int selected = in.multipleSelection && ctrl_->Selection()->IsSelected(f.col, row);
                    type->OnDraw(p, f.rect, f.col, row, &cell, selected, current);
                    p->restore();
                    p->fillRect(QRect(f.rect.left(), f.rect.bottom() + 1, f.rect.width(), G), background);
                    const int mid = f.rect.top() + (H - G) / 2;
                    for (int m : markers) {
                        p->setPen(QPen(uikit::GridMarkerColor(m), 1));
                        const int left = f.rect.left() - (first ? I : 0);
                        p->drawLine(left, mid, f.rect.right() + 1, mid);
                        p->drawLine(left, mid + 1, f.rect.right() + 1, mid + 1);
                    }
                }
                first = false;
                lastRight = f.rect.right() + 1;
                return true;
            });
            p->fillRect(QRect(lastRight, lineTop, std::max(0, in.areaWidth - lastRight), H), background);
            if (lines != in.LineCount(row)) {
                in.SetLineCount(row, lines);
                heightsChanged = true;
            }
            rowHeight = lines * H;
        }
        y += rowHeight;
        if (y > in.areaHeight) {
            in.lastVisibleRow = row;
            break;
        }
        // Below the last row the source may have more to give.
        if (row == count - 1 && y < in.areaHeight && !offering_) {
            offering_ = true;
            const bool added = ctrl_->OfferRowsPastEnd(1) > 0;
            offering_ = false;
            if (added)
                update(QRect(0, y, in.areaWidth, in.areaHeight - y));
        }
    }
    if (y < in.areaHeight)
        p->fillRect(QRect(0, y, in.areaWidth, in.areaHeight - y), background);
    if (focus_ && !currentRect_.isNull())
        ctrl_->DrawFocusFrame(p, currentRect_);
    // Rows whose line count this pass learned push the rows below them.
    if (heightsChanged)
        update();
}

void CPCGrid::DrawGlyphs(QPainter* p, std::int32_t row, int T, int H)
{
    const CPCGridInfo& in = *ctrl_->Info();
    PCGlyphFrame frame;
    frame.top = T;
    frame.bottom = T + H - in.rowGap;
    frame.gap = in.rowGap;
    frame.box = in.glyphBoxSize;
    frame.branchEnd = in.rowMarginWidth + in.GlyphIndent(row);
    DrawPCGlyphs(p, frame, in.Glyph(row, 0), in.Glyph(row, 1), ToQColor(ctrl_->DefaultCell()->GetBackColor()));
}

void CPCGrid::DrawContinuation(QPainter* p, std::int32_t row, int top, int H)
{
    const CPCGridInfo& in = *ctrl_->Info();
    PCGlyphFrame frame;
    frame.top = top;
    frame.bottom = top + H - in.rowGap;
    frame.gap = in.rowGap;
    frame.box = in.glyphBoxSize;
    frame.branchEnd = in.rowMarginWidth + in.GlyphIndent(row);
    DrawPCContinuation(p, frame, in.Glyph(row, 0), in.Glyph(row, 1), false);
}

// ---- input ---------------------------------------------------------------------------------------

void CPCGrid::keyPressEvent(QKeyEvent* event)
{
    CPCGridInfo& in = *ctrl_->Info();
    int step = 1;
    if (in.keyAcceleration > 0) {
        ++keyRepeats_;
        const int k = keyRepeats_ / in.keyAcceleration;
        step = k * k * k + 1;
    }
    int key = event->key();
    in.moveKeyFlags = PacketKeyFlags(event->modifiers());
    if (in.currentRow >= 0) {
        CPCCellType* type = ctrl_->GetCellTypeOf(in.currentCol, in.currentRow);
        if (type->OnKeyDown(in.currentCol, in.currentRow, &key, event->modifiers()))
            return;
        if (!event->text().isEmpty()) {
            QChar c = event->text().at(0);
            if (type->OnCharDown(in.currentCol, in.currentRow, &c))
                return;
            ctrl_->OnGridChar(&c, 0);
        }
    }
    ctrl_->OnGridKeyDown(&key, 0);
    in.moveKind = CPacketCtrl::kMoveKey;
    const bool control = event->modifiers() & Qt::ControlModifier;
    const std::int32_t count = ctrl_->GetRowCount();
    const std::int32_t targetRow = in.targetRow >= 0 ? in.targetRow : std::max<std::int32_t>(in.currentRow, 0);
    const int targetCol = in.targetCol >= 0 ? in.targetCol : 0;
    auto nonZeroColumn = [&](int col, int direction) {
        const int columns = ctrl_->GetRowColumnCount(targetRow);
        for (int c = col; c >= 0 && c < columns; c += direction)
            if (ctrl_->GetColumnWidth(c, targetRow) > 0)
                return c;
        // Ran out at an end: the first non-zero column from that end.
        if (direction < 0) {
            for (int c = 0; c < columns; ++c)
                if (ctrl_->GetColumnWidth(c, targetRow) > 0)
                    return c;
        } else {
            for (int c = columns - 1; c >= 0; --c)
                if (ctrl_->GetColumnWidth(c, targetRow) > 0)
                    return c;
        }
        return -1;
    };
    auto shownRow = [&](std::int64_t row, int direction) {
        std::int32_t r = ctrl_->NearestShownRow(row, direction);
        if (r < 0)
            r = ctrl_->NearestShownRow(direction < 0 ? 0 : count - 1, -direction);
        return r;
    };
    switch (key) {
    case Qt::Key_PageUp: ctrl_->StepRow(2); break;
    case Qt::Key_PageDown: ctrl_->StepRow(3); break;
    case Qt::Key_Home: control ? ctrl_->StepRow(4) : ctrl_->StepColumn(4); break;
    case Qt::Key_End: control ? ctrl_->StepRow(5) : ctrl_->StepColumn(5); break;
    case Qt::Key_Left:
        if (targetCol - step >= 0) {
            const int c = nonZeroColumn(targetCol - step, -1);
            if (c >= 0)
                ctrl_->MoveToColumn(c);
        }
        break;
    case Qt::Key_Right:
        if (targetCol + step < ctrl_->GetRowColumnCount(targetRow)) {
            const int c = nonZeroColumn(targetCol + step, 1);
            if (c >= 0)
                ctrl_->MoveToColumn(c);
        }
        break;
    case Qt::Key_Up:
        if (targetRow - step >= 0) {
            const std::int32_t r = shownRow(static_cast<std::int64_t>(targetRow) - step, -1);
            if (r >= 0)
                ctrl_->MoveToRow(r);
        }
        break;
    case Qt::Key_Down:
        if (targetRow + step < count) {
            const std::int32_t r = shownRow(static_cast<std::int64_t>(targetRow) + step, 1);
            if (r >= 0)
                ctrl_->MoveToRow(r);
        }
        break;
    case Qt::Key_F1: {
        emit ctrl_->HelpRequested(ctrl_->GetHelpContextId(in.currentCol, in.currentRow, 1));
        break;
    }
    default: break;
    }
    ctrl_->OnAfterKeyDown(&key);
}

void CPCGrid::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    keyRepeats_ = 0;
    CPCGridInfo& in = *ctrl_->Info();
    int key = event->key();
    int handled = 0;
    if (in.currentRow >= 0)
        handled = ctrl_->GetCellTypeOf(in.currentCol, in.currentRow)->OnKeyUp(in.currentCol, in.currentRow, &key);
    ctrl_->OnGridKeyUp(&key, handled);
}

void CPCGrid::mousePressEvent(QMouseEvent* event)
{
    CPCGridInfo& in = *ctrl_->Info();
    if (in.editing)
        return;
    in.moveKeyFlags = PacketKeyFlags(event->modifiers());
    if (!hasFocus())
        setFocus();
    const QPoint point = event->position().toPoint();
    int col = -1, half = 0;
    std::int32_t row = -1;
    QRect rect;
    const bool onCell = ctrl_->CellFromPoint(point.x(), point.y(), &col, &row, &half, &rect) == 0;
    if (!onCell) {
        col = -1;
        row = -1;
    }
    if (event->button() == Qt::LeftButton) {
        in.moveKind = CPacketCtrl::kMoveLeft;
        int handled = 0;
        if (onCell && col >= 0) {
            ctrl_->MoveToCell(col, row);
            handled = ctrl_->GetCellTypeOf(col, row)->OnLClicked(col, row, 1, rect, point);
            cellCapture_ = handled != 0;
        }
        ctrl_->OnLeftButton(col, row, 1, rect, point, handled);
    } else if (event->button() == Qt::RightButton) {
        in.moveKind = CPacketCtrl::kMoveRight;
        int handled = 0;
        if (onCell && col >= 0) {
            CPCCell cell;
            ctrl_->FetchCell(col, row, &cell);
            switch ((cell.GetCellTypeEx() >> 29) & 3) {
            case 0: ctrl_->MoveToCell(col, row); break;
            case 1: ctrl_->MoveToColumn(col); break;
            case 2: ctrl_->MoveToRow(row); break;
            default: break;
            }
            handled = ctrl_->GetCellTypeOf(col, row)->OnRClicked(col, row, 1, rect, point);
        }
        ctrl_->OnRightButton(col, row, 1, rect, point, handled);
    }
    in.moveKind = CPacketCtrl::kMoveKey;
    buttonDown_ = true;
}

void CPCGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (!buttonDown_)
        return;
    CPCGridInfo& in = *ctrl_->Info();
    const QPoint point = event->position().toPoint();
    int col = -1, half = 0;
    std::int32_t row = -1;
    QRect rect;
    const bool onCell = ctrl_->CellFromPoint(point.x(), point.y(), &col, &row, &half, &rect) == 0;
    if (!onCell) {
        col = -1;
        row = -1;
    }
    int handled = 0;
    if (event->button() == Qt::LeftButton) {
        // A captured press goes back to the cell that took it.
        if (cellCapture_ && in.currentRow >= 0) {
            QRect currentRect;
            ctrl_->GetCellRect(in.currentCol, in.currentRow, &currentRect);
            handled = ctrl_->GetCellTypeOf(in.currentCol, in.currentRow)->OnLClicked(in.currentCol, in.currentRow, 0, currentRect, point);
        } else if (onCell && col >= 0) {
            handled = ctrl_->GetCellTypeOf(col, row)->OnLClicked(col, row, 0, rect, point);
        }
        ctrl_->OnLeftButton(col, row, 0, rect, point, handled);
    } else if (event->button() == Qt::RightButton) {
        if (onCell && col >= 0)
            handled = ctrl_->GetCellTypeOf(col, row)->OnRClicked(col, row, 0, rect, point);
        ctrl_->OnRightButton(col, row, 0, rect, point, handled);
    }
    in.targetCol = in.currentCol;
    in.targetRow = in.currentRow;
    cellCapture_ = false;
    buttonDown_ = false;
    dragTimer_->stop();
}

void CPCGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    int col = -1, half = 0;
    std::int32_t row = -1;
    QRect rect;
    int handled = 0;
    if (ctrl_->CellFromPoint(point.x(), point.y(), &col, &row, &half, &rect) == 0 && col >= 0)
        handled = ctrl_->GetCellTypeOf(col, row)->OnDClicked(col, row, rect, point);
    ctrl_->OnDoubleClick(col, row, rect, point, handled);
}

void CPCGrid::mouseMoveEvent(QMouseEvent* event)
{
    CPCGridInfo& in = *ctrl_->Info();
    if (in.editing)
        return;
    in.moveKeyFlags = PacketKeyFlags(event->modifiers());
    const QPoint point = event->position().toPoint();
    if (cellCapture_ && in.currentRow >= 0) {
        const int handled = ctrl_->GetCellTypeOf(in.currentCol, in.currentRow)->OnMouseMove(in.currentCol, in.currentRow, point, event->buttons());
        ctrl_->OnMouseOverCell(in.currentCol, in.currentRow, point, static_cast<int>(event->buttons()), handled);
        return;
    }
    int col = -1, half = 0;
    std::int32_t row = -1;
    const bool onCell = ctrl_->CellFromPoint(point.x(), point.y(), &col, &row, &half, nullptr) == 0 && col >= 0;
    if (buttonDown_ && (event->buttons() & Qt::LeftButton)) {
        // Dragging moves the current cell along; outside the cells it scrolls.
        in.moveKind = CPacketCtrl::kMoveLeft;
        if (onCell)
            ctrl_->MoveToCell(col, row);
        in.moveKind = CPacketCtrl::kMoveKey;
        dragPoint_ = point;
        const bool outside = point.y() < 0 || point.y() >= in.areaHeight || point.x() < 0 || point.x() >= in.areaWidth;
        if (outside && !dragTimer_->isActive())
            dragTimer_->start(0);
        else if (!outside)
            dragTimer_->stop();
    }
    if (onCell) {
        in.moveKind = CPacketCtrl::kMoveMouse;
        const int handled = ctrl_->GetCellTypeOf(col, row)->OnMouseMove(col, row, point, event->buttons());
        ctrl_->OnMouseOverCell(col, row, point, static_cast<int>(event->buttons()), handled);
        in.moveKind = CPacketCtrl::kMoveKey;
    }
}

void CPCGrid::wheelEvent(QWheelEvent* event)
{
    CPCGridInfo& in = *ctrl_->Info();
    if (!hasFocus())
        return;
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0)
        return;
    in.moveKind = CPacketCtrl::kMoveMouse;
    const int direction = notches > 0 ? -1 : 1;
    std::int64_t first = in.firstRow;
    for (int i = 0; i < 3; ++i) {
        const std::int64_t next = std::clamp<std::int64_t>(first - notches, 0, std::max<std::int32_t>(0, ctrl_->GetRowCount() - 1));
        const std::int32_t shown = ctrl_->NearestShownRow(next, direction);
        if (shown < 0)
            break;
        first = shown;
    }
    ctrl_->SetFirstRow(static_cast<std::int32_t>(first));
    in.moveKind = CPacketCtrl::kMoveKey;
    event->accept();
}

void CPCGrid::focusInEvent(QFocusEvent* event)
{
    focus_ = true;
    keyRepeats_ = 0;
    cellCapture_ = false;
    ctrl_->OnGridFocus();
    const CPCGridInfo& in = *ctrl_->Info();
    if (in.currentRow >= 0)
        ctrl_->RefreshRow(in.currentRow);
}

void CPCGrid::focusOutEvent(QFocusEvent* event)
{
    if (!ctrl_->GridWindow())
        return;
    focus_ = false;
    ctrl_->OnFocusLeaving(QApplication::focusWidget());
    const CPCGridInfo& in = *ctrl_->Info();
    if (in.currentRow >= 0)
        ctrl_->RefreshCell(in.currentCol, in.currentRow);
}

bool CPCGrid::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const CPCGridInfo& in = *ctrl_->Info();
        int col = -1, half = 0;
        std::int32_t row = -1;
        QRect rect;
        QString text;
        QPoint point = help->pos();
        if (in.cellHints && ctrl_->CellFromPoint(point.x(), point.y(), &col, &row, &half, &rect) == 0
            && ctrl_->GetHintText(col, row, half, 1, &text, &rect, &point) == 1) {
            const QRect area = half ? QRect(rect.left(), rect.top(), rect.width(), rect.height() / 2)
                                    : QRect(rect.left(), rect.top() + rect.height() / 2, rect.width(), rect.height() - rect.height() / 2);
            QToolTip::showText(help->globalPos(), text, this, area);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

} // namespace grid
