/*
 * Shows and edits the display elements of a chart that belongs to the dialog; row n is element n.
 * Cell texts are not stored but fetched in OnGetCell on demand, so a change to the chart only
 * needs a redraw or a new row count. Names are edited in place and written straight to the chart,
 * while equations go through a modal dialog that works on a copy. The clipboard methods turn an
 * element into bytes and back without changing the chart; inserting a pasted element is up to the
 * dialog.
 */
#include "statistics/ui/CStatisticsCustomizeViewGrid.h"

#include "grid/ErrorBeep.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"
#include "statistics/ChartElementClipboard.h"
#include "statistics/model/ChartDefinitionRules.h"
#include "statistics/ui/CStatisticsCustomizeViewDlg.h"
#include "statistics/ui/CStatisticsDisplayElementDlg.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridCell.h"
#include "uikit/GridEllipsisType.h"
#include "uikit/ModalDialog.h"

#include <QLineEdit>
#include <QMimeData>

namespace {

// QByteArray copies the bytes in this constructor, so the vector may be a temporary, as it is in
// CopyElement.
QByteArray ChartToBytes(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace

QString CStatisticsCustomizeViewGrid::ElementMime() { return QStringLiteral("application/x-quorbit-chart-element"); }
QString CStatisticsCustomizeViewGrid::SlotMime() { return QStringLiteral("application/x-quorbit-chart-element-slot"); }

CStatisticsCustomizeViewGrid::CStatisticsCustomizeViewGrid(CStatisticsCustomizeViewDlg* dialog)
    : uikit::GridCtrl(dialog), dialog_(dialog)
{
    setObjectName(QStringLiteral("ElementGrid"));
    // The data source supplies nothing; OnGetCell fills the cells instead.
    SetDataSource(&noData_);
    SetNumberCols(kCols, false);
    SetSH_NumberCols(0);
    UseHints(true);
}

CStatisticsCustomizeViewGrid::~CStatisticsCustomizeViewGrid() = default;

void CStatisticsCustomizeViewGrid::SetChart(CStatisticsChartDefinition* chart, const CStatisticsEventCounter* page,
                                            const std::vector<CStatisticsCounterDefinition*>* definitions)
{
    // Only pointers are kept, so all three objects must outlive their use here. The row count is
    // set last, when chart_ already matches it; a null chart gives an empty grid.
    chart_ = chart;
    page_ = page;
    definitions_ = definitions;
    SetNumberRows(chart_ ? static_cast<std::int32_t>(chart_->GetElementCount()) : 0);
}

std::string CStatisticsCustomizeViewGrid::EquationText(const CStatisticsChartElementDefinition& element) const
{
    return element.GetEquationText(stats::PageCounterNames(page_));
}

void CStatisticsCustomizeViewGrid::OnGetCell(int col, std::int32_t row, uikit::GridCell* cell)
{
    if (col >= 0 && row >= 0)
        cell->SetBorder(0);
    // Negative rows are the heading, which has texts for the two columns only and needs no chart.
    if (row < 0) {
        if (col == kColName)
            cell->SetText(QStringLiteral("Name"));
        else if (col == kColEquation)
            cell->SetText(QStringLiteral("Equation"));
        return;
    }
    const CStatisticsChartElementDefinition* element =
        chart_ && row >= 0 ? chart_->GetElementAt(static_cast<std::size_t>(row)) : nullptr;
    // A row without an element stays blank, so a row count briefly out of step with the chart does
    // no harm here.
    if (!element || col < 0)
        return;
    if (col == kColName) {
        cell->SetText(QString::fromStdString(element->GetName()));
    } else if (col == kColEquation) {
        cell->SetText(QString::fromStdString(EquationText(*element)));
        // The index stays -1 until SetEllipsisType is called, and the cell then keeps its normal
        // type without the button.
        if (ellipsis_ >= 0)
            cell->SetCellType(ellipsis_);
    }
}

void CStatisticsCustomizeViewGrid::OnDClicked(int col, std::int32_t row, const QRect&, const QPoint&, int)
{
    if (row < 0 || col < 0)
        return;
    // An equation cannot be typed into the grid, so a double click there beeps; its button opens
    // the dialog instead.
    if (col != kColName) {
        grid::ErrorBeep(0);
        return;
    }
    // StartEdit takes no cell and edits the current one, so the clicked cell must become current
    // first.
    GotoCell(col, row);
    StartEdit();
}

void CStatisticsCustomizeViewGrid::OnCharDown(QChar* character, int)
{
    if (!character->isPrint() || GetCurrentCol() < 0 || GetCurrentRow() < 0)
        return;
    if (GetCurrentCol() != kColName) {
        grid::ErrorBeep(0);
        return;
    }
    // The typed character is passed along so that the key that opens the editor is not lost.
    StartEdit(character->unicode());
}

int CStatisticsCustomizeViewGrid::OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam&)
{
    // Reacts only to a button press of this grid's own ellipsis type in the Equation column.
    if (typeIndex != ellipsis_ || code != uikit::GridEllipsisType::kNotifyButton || col != kColEquation || !chart_)
        return 1;
    CStatisticsChartElementDefinition* element = chart_->GetElementAt(static_cast<std::size_t>(row));
    if (!element || !definitions_)
        return 1;
    // The dialog copies the element, so it is overwritten only after OK and Cancel leaves it as it
    // was. The assignment goes into the chart's own object, and redrawing that one row is enough
    // because the number of elements is the same.
    CStatisticsDisplayElementDlg dialog(*element, page_, *definitions_, window());
    if (uikit::RunModal(dialog) == QDialog::Accepted) {
        *element = dialog.GetElement();
        RedrawRow(row);
    }
    return 1;
}

int CStatisticsCustomizeViewGrid::OnEditStart(int col, std::int32_t row, QLineEdit**)
{
    // Yields 1 only for the name of an existing element, which keeps the Equation column out of
    // in-place editing.
    return col == kColName && chart_ && chart_->GetElementAt(static_cast<std::size_t>(row)) ? 1 : 0;
}

int CStatisticsCustomizeViewGrid::OnEditFinish(int col, std::int32_t row, QLineEdit*, const QString& text, bool cancelled)
{
    // A cancelled edit leaves the name alone. Otherwise the text is stored as typed, neither
    // trimmed nor checked for being empty.
    if (!cancelled && col == kColName && chart_)
        if (CStatisticsChartElementDefinition* element = chart_->GetElementAt(static_cast<std::size_t>(row)))
            element->SetName(text.toStdString());
    return 1;
}

// The description is escaped because the hint is rich text: "a<b" would otherwise be read as the
// start of a tag. The pre-wrap style keeps its line breaks and spaces. An element without a
// description gets no hint.
int CStatisticsCustomizeViewGrid::OnHint(int col, std::int32_t row, int, QString* text)
{
    const CStatisticsChartElementDefinition* element =
        chart_ && row >= 0 ? chart_->GetElementAt(static_cast<std::size_t>(row)) : nullptr;
    if (col < 0 || !element || element->GetDescription().empty())
        return 0;
    *text = QStringLiteral("<p style='white-space:pre-wrap; width:300px'>%1</p>")
                .arg(QString::fromStdString(element->GetDescription()).toHtmlEscaped());
    return 1;
}

void CStatisticsCustomizeViewGrid::CopyElement()
{
    const CStatisticsChartElementDefinition* element =
        chart_ && GetCurrentRow() >= 0 ? chart_->GetElementAt(static_cast<std::size_t>(GetCurrentRow())) : nullptr;
    if (!element)
        return;
    // One clipboard entry carries three forms: plain text for other programs, the element block,
    // and the counter slot in a format of its own.
    auto* data = new QMimeData;
    uikit::SetPlainText(*data, element->GetName() + EquationText(*element));
    data->setData(ElementMime(), ChartToBytes(stats::WriteChartElementBlock(*element)));
    data->setData(SlotMime(), ChartToBytes(stats::WriteChartElementSlot(element->GetCounterSlot())));
    uikit::PutOnClipboard(data);
}

bool CStatisticsCustomizeViewGrid::ReadClipboardElement(CStatisticsChartElementDefinition* element) const
{
    const QMimeData* data = uikit::ClipboardData();
    if (!data || !element || !data->hasFormat(ElementMime()))
        return false;
    const QByteArray block = data->data(ElementMime());
    // The size is tested before parsing, so an oversized block is treated like no element at all.
    if (block.size() > uikit::kMaxBlockBytes)
        return false;
    // Parsing goes into a copy that replaces the caller's element only at the very end, so no
    // failure on the way can leave it half filled.
    CStatisticsChartElementDefinition read = *element;
    if (!stats::ReadChartElementBlock(reinterpret_cast<const std::uint8_t*>(block.constData()),
                                      static_cast<std::size_t>(block.size()), static_cast<int>(GetNumberRows()),
                                      &read))
        return false;
    // The slot is optional. If it is missing or cannot be read, the element is still accepted with
    // the slot it has after the block was read.
    if (data->hasFormat(SlotMime())) {
        const QByteArray slot = data->data(SlotMime());
        if (const auto value = stats::ReadChartElementSlot(reinterpret_cast<const std::uint8_t*>(slot.constData()),
                                                            static_cast<std::size_t>(slot.size())))
            read.SetCounterSlot(*value);
    }
    *element = read;
    return true;
}
