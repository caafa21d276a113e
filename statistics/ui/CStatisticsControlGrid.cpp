/*
 * Turns the rows of the chart list into grid cells and passes the user's clicks and typing on to
 * the owning view. OnGetCell asks the view for the chart each time a cell is needed, so nothing
 * here goes stale when the list changes except the row count, which the view sets. Changes leave
 * through the view's SetShowFlag, RenameInPlace and CustomizeChart. Editable is the gate that
 * double click, typing, the ellipsis button and both edit callbacks share, so a predefined chart's
 * name stays fixed.
 */
#include "statistics/ui/CStatisticsControlGrid.h"

#include "grid/ErrorBeep.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/model/ChartDefinitionRules.h"
#include "statistics/ui/CStatisticsControlView.h"
#include "uikit/GridCell.h"
#include "uikit/GridCheckBoxType.h"
#include "uikit/GridEllipsisType.h"

#include <QContextMenuEvent>
#include <QLineEdit>

CStatisticsControlGrid::CStatisticsControlGrid(CStatisticsControlView* view) : uikit::GridCtrl(view), view_(view)
{
    setObjectName(QStringLiteral("ChartGrid"));
    SetDataSource(&noData_);
    SetNumberCols(kCols, false);
    SetSH_NumberCols(0);
    // Right clicks arrive at the viewport, not at the grid itself, hence the filter.
    viewport()->installEventFilter(this);
}

CStatisticsControlGrid::~CStatisticsControlGrid() { viewport()->removeEventFilter(this); }

bool CStatisticsControlGrid::Editable(int col, std::int32_t row) const
{
    const CStatisticsChartDefinition* chart = view_->GetChart(row);
    return col == kColName && chart && stats::IsUserChart(*chart);
}

void CStatisticsControlGrid::OnGetCell(int col, std::int32_t row, uikit::GridCell* cell)
{
    if (!showGrid_ && col >= 0 && row >= 0)
        cell->SetBorder(0);
    if (row < 0) {
        if (col == kColShow)
            cell->SetText(QStringLiteral("Show"));
        else if (col == kColName)
            cell->SetText(QStringLiteral("Statistics Function"));
        return;
    }
    const CStatisticsChartDefinition* chart = view_->GetChart(row);
    if (!chart || col < 0)
        return;
    if (col == kColShow) {
        cell->SetCellType(kTypeCheckBox);
        cell->SetCellTypeEx(kCheckBoxStyle);
        cell->SetNumber(chart->GetShowFlag() ? 1 : 0);
    } else if (col == kColName) {
        cell->SetText(QString::fromStdString(chart->GetName()));
        // ellipsis_ stays -1 until the view has registered the cell type, which needs a finished
        // grid.
        if (stats::IsUserChart(*chart) && ellipsis_ >= 0)
            cell->SetCellType(ellipsis_);
    }
}

void CStatisticsControlGrid::OnDClicked(int col, std::int32_t row, const QRect&, const QPoint&, int)
{
    if (row < 0 || col < 0)
        return;
    if (!Editable(col, row)) {
        grid::ErrorBeep(0);
        return;
    }
    GotoCell(col, row);
    StartEdit();
}

void CStatisticsControlGrid::OnCharDown(QChar* character, int)
{
    // Control characters and a missing current cell are ignored without a beep.
    if (!character->isPrint() || GetCurrentCol() < 0 || GetCurrentRow() < 0)
        return;
    if (!Editable(GetCurrentCol(), GetCurrentRow())) {
        grid::ErrorBeep(0);
        return;
    }
    StartEdit(character->unicode());
}

int CStatisticsControlGrid::OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& param)
{
    // The type index tells the two cell types apart, as both report through this method.
    if (typeIndex == kTypeCheckBox && code == uikit::GridCheckBoxType::kNotifyChanged && col == kColShow)
        view_->SetShowFlag(row, param.Number() != 0);
    else if (typeIndex == ellipsis_ && code == uikit::GridEllipsisType::kNotifyButton && Editable(col, row))
        view_->CustomizeChart(row);
    RedrawAll();
    return 1;
}

int CStatisticsControlGrid::OnEditStart(int col, std::int32_t row, QLineEdit**) { return Editable(col, row) ? 1 : 0; }

int CStatisticsControlGrid::OnEditFinish(int col, std::int32_t row, QLineEdit*, const QString& text, bool cancelled)
{
    if (!cancelled && Editable(col, row))
        view_->RenameInPlace(row, text.toStdString());
    return 1;
}

bool CStatisticsControlGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == viewport() && event->type() == QEvent::ContextMenu) {
        const QPoint point = static_cast<QContextMenuEvent*>(event)->pos();
        // ShowPopupMenu takes view coordinates, so the viewport point goes through the screen.
        // Returning true keeps the view from opening a second menu.
        view_->ShowPopupMenu(view_->mapFromGlobal(viewport()->mapToGlobal(point)));
        return true;
    }
    return uikit::GridCtrl::eventFilter(watched, event);
}
