/*
 * Draws the counter table and turns mouse, keyboard and cell events into calls on the view. It
 * keeps no counter data: OnGetCell fetches the selected page through the view for each cell, and
 * finished edits, ticks and button presses go back to the view, which changes the model. A name
 * edit starts from a double click or a typed character, passes OnEditStart, which may refuse it,
 * and ends in OnEditFinish.
 */
#include "statistics/ui/CStatisticsEventCounterGrid.h"

#include "grid/ErrorBeep.h"
#include "platform/Text.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CounterPageRules.h"
#include "statistics/ui/CStatisticsEventCounterCtrlView.h"
#include "uikit/GridCell.h"
#include "uikit/GridCheckBoxType.h"
#include "uikit/GridEllipsisType.h"

#include <QContextMenuEvent>
#include <QLineEdit>

CStatisticsEventCounterGrid::CStatisticsEventCounterGrid(CStatisticsEventCounterCtrlView* view)
    : uikit::GridCtrl(view), view_(view)
{
    setObjectName(QStringLiteral("CounterGrid"));
    setProperty("controlId", CStatisticsEventCounterCtrlView::kGridId);
    SetDataSource(&noData_);
    // Right clicks arrive at the viewport, not at the grid itself, so they are caught there by
    // eventFilter.
    viewport()->installEventFilter(this);
    OnSetup();
}

CStatisticsEventCounterGrid::~CStatisticsEventCounterGrid() { viewport()->removeEventFilter(this); }

void CStatisticsEventCounterGrid::OnSetup()
{
    UseHints(true);
    SetNumberCols(kCols, false);
    SetNumberRows(kRows, false);
}

// Negative indices are the headings: row -1 the top one, column -1 the side one. Cells left
// untouched stay blank, which is how rows past the last counter are shown.
void CStatisticsEventCounterGrid::OnGetCell(int col, std::int32_t row, uikit::GridCell* cell)
{
    if (!showGrid_ && col >= 0 && row >= 0)
        cell->SetBorder(0);
    if (row < 0) {
        if (col < 0)
            cell->SetText(QStringLiteral("#"));
        else if (col < kCols)
            cell->SetText(col == kColUse ? QStringLiteral("Use")
                          : col == kColName ? QStringLiteral("Counter Name")
                                            : QStringLiteral("Event Expression"));
        return;
    }
    const int pageIndex = view_->GetSelectedPage();
    const CStatisticsEventCounter* page = view_->SelectedPage();
    const CStatisticsEventExpression* counter = page ? page->GetCounter(row) : nullptr;
    if (!counter)
        return;
    if (col < 0) {
        // Rows are numbered from 0, so the first counter has the heading 0.
        cell->SetText(QString::fromStdString(plat::Format("%d", static_cast<int>(row))));
        return;
    }
    switch (col) {
    case kColUse:
        // The box shows the model's state at the time of drawing, which is why a redraw is enough
        // to undo a refused tick.
        if (stats::UseCellOf(counter) == stats::UseCell::CheckBox) {
            cell->SetCellType(kTypeCheckBox);
            cell->SetCellTypeEx(kCheckBoxStyle);
            cell->SetNumber(counter->IsEnabled() ? 1 : 0);
        } else {
            cell->SetText(QString());
        }
        break;
    case kColName: cell->SetText(QString::fromStdString(counter->GetName())); break;
    case kColEquation:
        cell->SetText(QString::fromStdString(counter->GetEquation()));
        // The button needs both a page whose equations may be edited and a registered cell type;
        // otherwise the equation is plain text.
        if (stats::EquationHasEllipsis(pageIndex) && ellipsis_ >= 0)
            cell->SetCellType(ellipsis_);
        break;
    default: break;
    }
}

void CStatisticsEventCounterGrid::OnDClicked(int col, std::int32_t row, const QRect&, const QPoint&, int)
{
    if (row < 0 || col < 0)
        return;
    if (!stats::StartsNameEdit(view_->GetSelectedPage(), col)) {
        grid::ErrorBeep(0);
        return;
    }
    // StartEdit takes no position, so the clicked cell has to become the current one first.
    GotoCell(col, row);
    StartEdit();
}

// Typing on a cell opens the name edit with that character already in it. Non-printing keys are
// ignored without a beep; a printing one beeps where no name edit is allowed.
void CStatisticsEventCounterGrid::OnCharDown(QChar* character, int)
{
    if (!character->isPrint() || GetCurrentCol() < 0 || GetCurrentRow() < 0)
        return;
    if (!stats::StartsNameEdit(view_->GetSelectedPage(), GetCurrentCol())) {
        grid::ErrorBeep(0);
        return;
    }
    StartEdit(character->unicode());
}

// The view is told of the tick or button press first, and the redraw then reads the outcome from
// the model. Passing false to EditCounter leaves the counter enabled or disabled as it was.
int CStatisticsEventCounterGrid::OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& param)
{
    if (typeIndex == kTypeCheckBox && code == uikit::GridCheckBoxType::kNotifyChanged && col == kColUse)
        view_->OnUseChanged(row, param.Number() != 0);
    else if (typeIndex == ellipsis_ && code == uikit::GridEllipsisType::kNotifyButton && col == kColEquation &&
             stats::EquationHasEllipsis(view_->GetSelectedPage()))
        view_->EditCounter(row, false);
    RedrawAll();
    return 1;
}

// The callers check only page and column, so the test for a counter is made here: on a page with
// three counters, rows 0 to 2 can be edited and row 3 is refused.
int CStatisticsEventCounterGrid::OnEditStart(int col, std::int32_t row, QLineEdit**)
{
    const CStatisticsEventCounter* page = view_->SelectedPage();
    return stats::StartsNameEdit(view_->GetSelectedPage(), col) && page && page->GetCounter(row) ? 1 : 0;
}

int CStatisticsEventCounterGrid::OnEditFinish(int col, std::int32_t row, QLineEdit*, const QString& text, bool cancelled)
{
    if (!cancelled && col == kColName)
        view_->SetCounterName(row, text.toStdString());
    return 1;
}

// The text is escaped because it is placed in HTML: a "<" in it would otherwise be read as a tag.
// The pre-wrap style keeps its line breaks and spaces.
int CStatisticsEventCounterGrid::OnHint(int col, std::int32_t row, int, QString* text)
{
    const CStatisticsEventCounter* page = view_->SelectedPage();
    const std::string hint = stats::CounterHint(page ? page->GetCounter(row) : nullptr);
    if (col < 0 || hint.empty())
        return 0;
    *text = QStringLiteral("<p style='white-space:pre-wrap; width:300px'>%1</p>")
                .arg(QString::fromStdString(hint).toHtmlEscaped());
    return 1;
}

bool CStatisticsEventCounterGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() && event->type() == QEvent::ContextMenu) {
        const QPoint point = static_cast<QContextMenuEvent*>(event)->pos();
        int col = 0;
        std::int32_t row = 0;
        if (GetCellFromPoint(point.x(), point.y(), &col, &row) == 0) {
            // The corner is tested first, since both of its indices are negative. A click at
            // column -1, row 3 is the side heading, and one at column 1, row -1 the top heading.
            const int area = col < 0 && row < 0 ? CStatisticsEventCounterCtrlView::kAreaCorner
                             : row < 0          ? CStatisticsEventCounterCtrlView::kAreaTopHeading
                             : col < 0          ? CStatisticsEventCounterCtrlView::kAreaSideHeading
                                                : CStatisticsEventCounterCtrlView::kAreaCell;
            // The viewport's point is converted to the view's coordinates, from which
            // ShowPopupMenu works out the screen position.
            view_->ShowPopupMenu(view_->mapFromGlobal(viewport()->mapToGlobal(point)), area);
        }
        // The event is used up even when the click hit no cell, so no other handler reacts to it.
        return true;
    }
    return uikit::GridCtrl::eventFilter(watched, event);
}
