#include "grid/ui/CPacketEditorCtrl.h"

#include "grid/CDropText.h"
#include "grid/CPCCell.h"
#include "grid/CPCGridInfo.h"
#include "grid/ui/CPCEditBase.h"
#include "grid/ui/CQbPCMaskedEdit.h"
#include "uikit/ClipboardFormats.h"
#include "setup/PacketEventRules.h"
#include "uikit/CmdUI.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>

#include <memory>

namespace grid {

namespace {
constexpr std::uint32_t kArrowFlags = setup::kDirFlags;
constexpr int kArrowCellType = 3;
} // namespace

CPacketEditorCtrl::CPacketEditorCtrl(QWidget* parent) : CPacketDragCtrl(parent) {}

int CPacketEditorCtrl::CurrentCol() const { return Info()->currentCol; }
std::int32_t CPacketEditorCtrl::CurrentRow() const { return Info()->currentRow; }

std::vector<CPacketEditRules::Cell> CPacketEditorCtrl::GetSelectedCells()
{
    std::vector<CPacketEditRules::Cell> cells;
    int col = 0;
    std::int32_t row = 0;
    // Whole-row selection reaches past a short row's last cell: only cells
    // that exist count.
    for (int r = Selection()->EnumFirstSelected(&col, &row); r == 0; r = Selection()->EnumNextSelected(&col, &row))
        if (row >= 0 && row < GetRowCount() && col < GetRowColumnCount(row))
            cells.push_back({col, row});
    return cells;
}

int CPacketEditorCtrl::GetSelectionShape()
{
    return CPacketEditRules::SelectionShape(GetSelectedCells(), GetRowCount() > 0 ? GetRowColumnCount(0) : 0,
                                            GetRowCount());
}

std::vector<std::int32_t> CPacketEditorCtrl::GetSelectedRows()
{
    return CPacketEditRules::SelectedRows(GetSelectedCells());
}

std::vector<int> CPacketEditorCtrl::GetSelectedColumnsInCurrentRow()
{
    return CPacketEditRules::ColumnsInRow(GetSelectedCells(), CurrentRow());
}

int CPacketEditorCtrl::ReadEventClipboard(std::string* text)
{
    const QMimeData* data = uikit::ClipboardData();
    if (auto cells = uikit::PrivateText(data, uikit::ClipFormat::EventCell)) {
        *text = *cells;
        return CPacketEditRules::kClipCells;
    }
    if (auto rows = uikit::PrivateText(data, uikit::ClipFormat::EventRow)) {
        *text = *rows;
        return CPacketEditRules::kClipRows;
    }
    return CPacketEditRules::kClipNone;
}

bool CPacketEditorCtrl::IsPasteRefused()
{
    std::string text;
    const int kind = ReadEventClipboard(&text);
    const int col = CurrentCol();
    const std::int32_t row = CurrentRow();
    const std::string label = (col >= 0 && row >= 0) ? GetCellLabelText(col, row) : std::string();
    return CPacketEditRules::IsPasteRefused(GetSelectionShape(), kind, text, label);
}

void CPacketEditorCtrl::OnUpdateEditPaste(uikit::CmdUI* cmd) { cmd->Enable(!IsPasteRefused()); }

void CPacketEditorCtrl::OnEditClear()
{
    CPCEditBase* edit = EditWindow();
    QWidget* editWidget = edit;
    if (IsEditing() && editWidget && editWidget->hasFocus()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(editWidget, &press);
        QApplication::sendEvent(editWidget, &release);
        return;
    }
    int key = Qt::Key_Delete;
    OnGridKeyDown(&key, 0);
}

std::vector<std::string> CPacketEditorCtrl::RowFieldNames(std::int32_t row)
{
    std::vector<std::string> names;
    const int count = GetRowColumnCount(row);
    for (int c = 0; c < count; ++c)
        names.push_back(FieldName(c, row));
    return names;
}

QMimeData* CPacketEditorCtrl::BuildSelectionData()
{
    const auto cells = GetSelectedCells();
    std::vector<std::string> texts;
    texts.reserve(cells.size());
    for (const auto& c : cells)
        texts.push_back(c.col >= 0 ? FieldCopyText(c.col, c.row) : std::string());
    const std::string cellText = CPacketEditRules::CellText(cells, texts);
    const int shape = GetSelectionShape();
    auto* data = new QMimeData;
    uikit::SetPlainText(*data, CPacketEditRules::PlainText(cellText));
    if (shape == CPacketEditRules::kNoCell)
        return data;
    std::vector<std::string> names;
    for (int col : GetSelectedColumnsInCurrentRow())
        names.push_back(FieldName(col, CurrentRow()));
    const uikit::ClipFormat format = shape == CPacketEditRules::kCells ? uikit::ClipFormat::EventCell
                                     : (shape == CPacketEditRules::kOneColumn || shape == CPacketEditRules::kColumns)
                                         ? uikit::ClipFormat::EventColumn
                                         : uikit::ClipFormat::EventRow;
    uikit::SetPrivateText(*data, format, CPacketEditRules::HeaderLine(names) + cellText);
    return data;
}

void CPacketEditorCtrl::PasteEventText(const std::string& text)
{
    const int startCol = CurrentCol();
    const std::int32_t startRow = CurrentRow();
    if (startCol < 0 || startRow < 0)
        return;
    for (const CDropText::Piece& piece : CDropText::Pieces(text)) {
        const int col = startCol + piece.colOffset;
        const std::int32_t row = startRow + piece.rowOffset;
        if (row >= GetRowCount() || col >= GetRowColumnCount(row))
            continue;
        SetCellText(col, row, piece.value);
        int cancel = 0;
        OnEndEdit(col, row, nullptr, piece.value, &cancel);
        CPCCell cell;
        FetchCell(col, row, &cell);
        if (cell.GetCellType() == kArrowCellType && !piece.value.empty()) {
            std::uint32_t flags = cell.GetCellTypeEx() & ~kArrowFlags;
            flags |= setup::DirectionFlagsOf(piece.value);
            cell.SetCellTypeEx(flags);
            StoreCell(col, row, &cell);
        }
    }
    SelectionFollowsColumn();
    RefreshAll();
}

void CPacketEditorCtrl::SetRowSelectionMode(bool on)
{
    Selection()->SetMode(on ? (CPCMultiSelect::kCells | CPCMultiSelect::kWholeRows) : CPCMultiSelect::kCells);
}

void CPacketEditorCtrl::SelectWholeRow(std::int32_t row)
{
    if (row < 0 || row >= GetRowCount())
        return;
    const int last = std::max(GetRowColumnCount(row) - 1, 0);
    Selection()->StartBlock(0, row);
    Selection()->ExtendBlock(last, row);
    RefreshRow(row);
}

void CPacketEditorCtrl::SelectionFollowsColumn()
{
    ClearSelection();
    const bool rowMode = CurrentCol() <= 0;
    SetRowSelectionMode(rowMode);
    if (rowMode)
        SelectWholeRow(CurrentRow());
}

void CPacketEditorCtrl::OnColumnChanged(int, int newCol)
{
    ClearSelection();
    SetRowSelectionMode(newCol <= 0);
    if (newCol == 0)
        SelectWholeRow(CurrentRow());
}

int CPacketEditorCtrl::OnDragOverCell(const QMimeData*, int col, std::int32_t row)
{
    if (col == pressedCol_ && row == pressedRow_)
        return 0;
    return (col == 0 || IsActive(col, row)) ? 1 : 0;
}

int CPacketEditorCtrl::OnDropText(int col, std::int32_t row, int kind, const std::string& text, int apply)
{
    bool fits = false;
    if (kind == CDropText::kCells)
        fits = CDropText::CellsFit(text, GetCellLabelText(CurrentCol(), CurrentRow()));
    else if (kind == CDropText::kRows)
        fits = CDropText::RowsFit(text, RowFieldNames(row));
    if (fits && apply) {
        PasteEventText(std::string(CDropText::Values(text)));
        OnTextPasted();
    }
    return fits ? 1 : 0;
}

void CPacketEditorCtrl::PasteClipboard(bool rowsNeedSelection)
{
    std::string text;
    const int kind = ReadEventClipboard(&text);
    const int shape = GetSelectionShape();
    const std::int32_t row = CurrentRow();
    if (kind == CPacketEditRules::kClipCells) {
        if (!CDropText::CellsFit(text, GetCellLabelText(CurrentCol(), row)))
            return;
    } else if (kind == CPacketEditRules::kClipRows) {
        if (shape == CPacketEditRules::kOneColumn || shape == CPacketEditRules::kColumns) {
            Message("The clipboard does not contain field columns");
            return;
        }
        if (rowsNeedSelection && shape == CPacketEditRules::kNoCell)
            return;
        if (!CDropText::RowsFit(text, RowFieldNames(row))) {
            Message("The fields in current event are not the same as the fields in the clipboard");
            return;
        }
    } else {
        return;
    }
    PasteEventText(std::string(CDropText::Values(text)));
    OnTextPasted();
}

void CPacketEditorCtrl::ClearSelectedCells()
{
    auto cells = GetSelectedCells();
    if (cells.empty() && CurrentCol() >= 0 && CurrentRow() >= 0)
        cells.push_back({CurrentCol(), CurrentRow()});
    for (const auto& c : cells)
        if (c.col > 0 && IsActive(c.col, c.row))
            ClearCell(c.col, c.row);
}

void CPacketEditorCtrl::ArmSelectionDrag(int col, std::int32_t row, const QPoint& point)
{
    pressedCol_ = col;
    pressedRow_ = row;
    pressPoint_ = point;
    dragArmed_ = col == 0 || IsActive(col, row);
}

bool CPacketEditorCtrl::DragOnMove(const QPoint& point, bool leftDown)
{
    if (!dragArmed_ || !leftDown)
        return false;
    if ((point - pressPoint_).manhattanLength() < QApplication::startDragDistance())
        return false;
    dragArmed_ = false;
    std::unique_ptr<QMimeData> data(BuildSelectionData());
    if (!data)
        return false;
    QMimeData* source = DragSource();
    for (const QString& format : data->formats())
        source->setData(format, data->data(format));
    StartDrag();
    return true;
}

bool CPacketEditorCtrl::TakeRestartText(std::string* text)
{
    if (!restartEdit_)
        return false;
    *text = PacketMaskedEdit()->text().toStdString();
    restartEdit_ = false;
    return true;
}

void CPacketEditorCtrl::RestartEdit(int col, std::int32_t row, const QString& typed)
{
    CQbPCMaskedEdit* edit = PacketMaskedEdit();
    const int caret = edit->cursorPosition();
    const int selectionStart = edit->selectionStart();
    const int selectionLength = static_cast<int>(edit->selectedText().size());
    restartEdit_ = true;
    restarting_ = true;
    CPCEditBase* again = nullptr;
    if (!OnBeginEdit(col, row, &again)) {
        restartEdit_ = restarting_ = false;
        return;
    }
    CPCCell cell;
    FetchCell(col, row, &cell);
    edit->SetMask(cell.GetMask() ? cell.GetMask() : "");
    edit->setText(typed);
    restarting_ = false;
    if (selectionStart >= 0 && selectionLength > 0)
        edit->setSelection(selectionStart, selectionLength);
    else
        edit->setCursorPosition(caret);
    ++editRestarts_;
}

void CPacketEditorCtrl::CopySelection(bool cut)
{
    const int shape = GetSelectionShape();
    uikit::PutOnClipboard(BuildSelectionData());
    if (!cut)
        return;
    switch (shape) {
    case CPacketEditRules::kCells: CutCells(); break;
    case CPacketEditRules::kOneColumn:
    case CPacketEditRules::kColumns: OnDeleteFields(); break;
    case CPacketEditRules::kNoCell: break;
    default: OnDeleteEvents(); break;
    }
}

void CPacketEditorCtrl::CutCells()
{
    int key = Qt::Key_Delete;
    OnGridKeyDown(&key, 0);
}

} // namespace grid
