// The field-pattern grid of the search sheet.

#include "search/ui/CSearchGrid.h"

#include "search/CSearchEventPattern.h"
#include "search/CSearchField.h"
#include "search/CSearchSetup.h"
#include "search/SearchSheetRules.h"
#include "uikit/GridCell.h"
#include "uikit/GridCheckBoxType.h"
#include "uikit/MessageBox.h"

namespace {
constexpr std::uint32_t kStyleCheckHeading = 4096;
}

CSearchGrid::CSearchGrid(QWidget* parent) : uikit::GridDragCtrl(parent)
{
    SetSH_NumberCols(1);
}

void CSearchGrid::SetSetup(CSearchSetup* setup)
{
    setup_ = setup;
    Fill();
}

void CSearchGrid::Fill()
{
    const int rows = setup_ ? setup_->GetPatternCount() : 0;
    const int cols = rows > 0 ? setup_->GetPattern(0)->GetFieldCount() : 0;
    ClearSelections();
    SetNumberCols(cols, false);
    SetNumberRows(rows, false);
    for (std::int32_t row = 0; row < rows; ++row)
        SetupHeading(row);
    RedrawAll();
}

void CSearchGrid::SetupHeading(std::int32_t row)
{
    uikit::GridCell cell;
    cell.SetCellType(kTypeCheckBox);
    cell.SetCellTypeEx(kStyleCheckHeading);
    cell.SetNumber(setup_->IsPatternEnabled(row) ? 1 : 0);
    SetCell(-1, row, cell);
}

std::string CSearchGrid::RowLabel(std::int32_t row) const
{
    const CSearchEventPattern* pattern = setup_->GetPattern(row);
    std::string label = setup_->GetPatternName(row);
    if (pattern && !pattern->IsAllDontCare())
        label += "*";
    return label;
}

void CSearchGrid::OnGetCell(int col, std::int32_t row, uikit::GridCell* cell)
{
    if (!setup_ || setup_->GetPatternCount() == 0) {
        if (col == -1 && row == -1)
            cell->SetText(QString());
        return;
    }
    if (col == -1 && row == -1) {
        cell->SetText(QStringLiteral("Pattern:"));
    } else if (row == -1 && col >= 0) {
        if (CSearchField* field = setup_->GetField(0, col))
            cell->SetText(QString::fromStdString(setup_->ExpandExtFieldName(field->GetName())));
    } else if (col == -1 && row >= 0 && row < setup_->GetPatternCount()) {
        cell->SetLabelText(QString::fromStdString(RowLabel(row)));
    } else if (col >= 0 && row >= 0 && row < setup_->GetPatternCount()) {
        if (CSearchField* field = setup_->GetField(row, col)) {
            cell->SetText(QString::fromStdString(field->GetText(0)));
            if (field->GetOptionWord() == 0) {
                cell->SetCellTypeEx(0x80000000u);
                cell->SetReadOnly(true);
            }
        }
    }
}

bool CSearchGrid::IsRowChecked(std::int32_t row)
{
    uikit::GridCell cell;
    GetCell(-1, row, &cell);
    return cell.GetNumber() > 0;
}

std::vector<bool> CSearchGrid::CheckedRows()
{
    std::vector<bool> rows;
    for (std::int32_t row = 0; row < GetNumberRows(); ++row)
        rows.push_back(IsRowChecked(row));
    return rows;
}

void CSearchGrid::SetRowChecked(std::int32_t row, bool checked)
{
    if (row < 0 || row >= GetNumberRows())
        return;
    uikit::GridCell value;
    value.SetNumber(checked ? 1 : 0);
    SetCell(-1, row, value);
    OnCellTypeNotify(kTypeCheckBox, -1, row, uikit::GridCheckBoxType::kNotifyChanged, checked ? 1 : 0);
}

void CSearchGrid::EnabledFromBoxes()
{
    for (std::int32_t row = 0; setup_ && row < GetNumberRows() && row < setup_->GetPatternCount(); ++row)
        setup_->SetPatternEnabled(row, IsRowChecked(row));
}

int CSearchGrid::OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, long long param)
{
    if (typeIndex != kTypeCheckBox || col != -1 || code != uikit::GridCheckBoxType::kNotifyChanged || !setup_)
        return 1;
    int checked = 0;
    for (bool on : CheckedRows())
        checked += on ? 1 : 0;
    if (param != 0 && checked > kMaxSearchPatterns) {
        uikit::GridCell value;
        value.SetNumber(0);
        SetCell(-1, row, value);
        RedrawCell(-1, row);
        uikit::MessageBox(searchsheet::TooManyPatternsText(checked, kMaxSearchPatterns), {}, uikit::MB_OK, this);
    }
    EnabledFromBoxes();
    return 1;
}

int CSearchGrid::ParseIntoCell(int col, std::int32_t row, const std::string& text)
{
    CSearchEventPattern* pattern = setup_ ? setup_->GetPattern(row) : nullptr;
    CSearchField* field = pattern ? pattern->GetField(col) : nullptr;
    if (!field)
        return -1;
    const int result = field->ParseText(text);
    if (result == -3) {
        uikit::MessageBox("Illegal don't care pattern!", {}, uikit::MB_OK, this);
        return result;
    }
    if (result == -2) {
        uikit::MessageBox("High value less than Low value in range!", {}, uikit::MB_OK, this);
        return result;
    }
    if (result == 0)
        pattern->PropagateField(col);
    RedrawRow(row);
    RedrawCell(-1, row);
    return result;
}

int CSearchGrid::OnEditFinish(int col, std::int32_t row, QLineEdit*, const QString& text, bool cancelled)
{
    if (cancelled)
        return 1;
    const int result = ParseIntoCell(col, row, text.toStdString());
    return result == -2 || result == -3 ? 0 : 1;
}

std::string CSearchGrid::PasteName(const std::string& name) const
{
    return searchsheet::PasteEventName(name, [this](const std::string& n) {
        for (int i = 0; setup_ && i < setup_->GetPatternCount(); ++i)
            if (setup_->GetPatternName(i) == n)
                return true;
        return false;
    });
}

bool CSearchGrid::PasteRowCopy(std::int32_t row)
{
    if (!setup_ || row < 0 || row >= setup_->GetPatternCount())
        return false;
    const std::string name = PasteName(setup_->GetPatternName(row));
    const int at = setup_->GetPatternCount();
    if (!setup_->InsertPattern(at, name, 0))
        return false;
    CSearchEventPattern* from = setup_->GetPattern(row);
    CSearchEventPattern* to = setup_->GetPattern(at);
    for (int col = 0; from && to && col < from->GetFieldCount() && col < to->GetFieldCount(); ++col)
        to->GetField(col)->ParseText(from->GetField(col)->GetText(1));
    Fill();
    return true;
}
