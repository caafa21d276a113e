/*
 * Handles selection, editing, clipboard and drag and drop for the command list, working on rows of
 * cell texts held in a data source. Cell changes take a copy of the row with GetRow, run the
 * column rules on it and write it back with SetRow, so dependent cells change together. Rows are
 * inserted and deleted through the dialog, because it holds a record for each row that must stay
 * in step. Pasting and dropping rows share one path: default rows are inserted first, and
 * PasteText then writes the texts over them.
 */
#include "exerciser/commandlist/ui/CCommandExecuterGrid.h"

#include "exerciser/commandlist/CommandListPaste.h"
#include "exerciser/commandlist/ui/CCommandExecuterDlg.h"
#include "exerciser/commandlist/ui/CCommandListSource.h"
#include "grid/CDropText.h"
#include "grid/CGridDragRules.h"
#include "grid/ErrorBeep.h"
#include "grid/ui/CGridHexEdit.h"
#include "uikit/CSHCellDropTargetExe.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridCell.h"
#include "uikit/GridDropListType.h"
#include "uikit/GridMarkedTypes.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

using namespace cmdlist;
using grid::CGridDragRules;

namespace {

const QColor kSilver(192, 192, 192);

// The three selection kinds that consist of whole rows. Cutting these removes the rows, while a
// cell selection merely has its cells emptied.
bool IsRowsKind(int kind) {
    return kind == CGridDragRules::kOneRow || kind == CGridDragRules::kRows || kind == CGridDragRules::kEverything;
}

} // namespace

CCommandExecuterGrid::CCommandExecuterGrid(CCommandExecuterDlg* dialog, const CmdListBus& bus, QWidget* parent)
    : uikit::GridDragCtrl(parent), dialog_(dialog), bus_(bus) {
    setObjectName(QStringLiteral("c1757"));
    OnSetup();
}

// The grid holds a plain pointer to the source, so it is detached before the source is destroyed.
// The cell type is deleted here because this class created it with new and gives it no parent; the
// editor is a child of the viewport and is left to Qt.
CCommandExecuterGrid::~CCommandExecuterGrid() {
    SetDataSource(nullptr);
    source_.reset();
    delete hex_;
}

void CCommandExecuterGrid::OnSetup() {
    // The editor doubles as the mark that setup has run, so a second call changes nothing.
    if (hexEdit_) return;
    hexEdit_ = new grid::CGridHexEdit(viewport());
    hexEdit_->setObjectName(QStringLiteral("c2119"));
    hexEdit_->setProperty("controlId", kEditId);
    hexEdit_->setGeometry(QRect());
    hexEdit_->hide();
    hex_ = new uikit::CUGHexType;
    // The registration has to come before the source is created, since the source is given this
    // index for its hexadecimal cells.
    hexIndex_ = AddCellType(hex_);
    source_ = std::make_unique<CCommandListSource>(bus_, hexIndex_);
    source_->SetTextColour(palette().color(QPalette::WindowText));
    SetDataSource(source_.get());
    SetNumberCols(Columns(), false);
    EnableGridDropTarget(true);
    rowTarget_ = new uikit::CSHCellDropTargetExe(this);
    // As an event filter, the row target sees the viewport's events before the viewport does.
    viewport()->installEventFilter(rowTarget_);
    auto shortcut = [this](const QKeySequence& keys, void (CCommandExecuterGrid::*command)()) {
        // Active while the focus is in the grid or one of its children, such as the cell editor,
        // so the same keys in the repeat field are not taken over.
        auto* s = new QShortcut(keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, command);
    };
    shortcut(QKeySequence::Copy, &CCommandExecuterGrid::OnEditCopy);
    shortcut(QKeySequence::Cut, &CCommandExecuterGrid::OnEditCut);
    shortcut(QKeySequence::Paste, &CCommandExecuterGrid::OnEditPaste);
}

bool CCommandExecuterGrid::IsHexColumn(int col) const { return CCommandListSource::IsHexColumn(col); }

// ---- rows as texts ---------------------------------------------------------------

CommandListRow CCommandExecuterGrid::GetRow(std::int32_t row) {
    auto& rows = source_->Rows();
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return {};
    return rows[static_cast<std::size_t>(row)];
}

// A row out of range is ignored. No rules run here; callers apply them to the cells beforehand.
void CCommandExecuterGrid::SetRow(std::int32_t row, const CommandListRow& cells) {
    auto& rows = source_->Rows();
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
    rows[static_cast<std::size_t>(row)] = cells;
    RedrawRow(row);
}

void CCommandExecuterGrid::FillRow(std::int32_t row, const VmeExerciserDmaCommand_T& record) {
    SetRow(row, cmdlist::FillRow(bus_, record));
}

// Changes the texts alone. The dialog's InsertRow calls it and adds the matching record, so other
// code should go through the dialog.
void CCommandExecuterGrid::InsertGridRow(std::int32_t row, const VmeExerciserDmaCommand_T& record) {
    auto& rows = source_->Rows();
    row = std::clamp<std::int32_t>(row, 0, static_cast<std::int32_t>(rows.size()));
    rows.insert(rows.begin() + row, cmdlist::FillRow(bus_, record));
    // The row count is taken from the source after the change, so the two cannot drift apart.
    SetNumberRows(static_cast<std::int32_t>(rows.size()), false);
}

void CCommandExecuterGrid::DeleteGridRow(std::int32_t row) {
    auto& rows = source_->Rows();
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return;
    rows.erase(rows.begin() + row);
    SetNumberRows(static_cast<std::int32_t>(rows.size()), false);
}

// The state is read from a style bit of the cell as the source delivers it, so it reflects the
// row's present contents.
bool CCommandExecuterGrid::IsCellDisabled(int col, std::int32_t row) {
    uikit::GridCell cell;
    GetCell(col, row, &cell);
    return (cell.GetCellTypeEx() & kDisabledStyle) != 0;
}

std::string CCommandExecuterGrid::CellText(int col, std::int32_t row) {
    uikit::GridCell cell;
    GetCell(col, row, &cell);
    return cell.GetText().toStdString();
}

// ---- mouse and keys ---------------------------------------------------------------

void CCommandExecuterGrid::OnLClicked(int, std::int32_t, int updn, const QRect&, const QPoint& point, int) {
    SetMultiSelectMode(false);
    ClearSelections();
    RedrawAll();
    if (updn == 1) ArmDrag(point);
    else DisarmDrag();
}

void CCommandExecuterGrid::OnMouseMove(int, std::int32_t, const QPoint& point, Qt::MouseButtons buttons, int) {
    // The data is passed as a callable, so the selection is turned into text when the drag code
    // asks for it and not on every mouse move.
    ContinueDrag(point, buttons, [this] { return SelectionData(); });
}

void CCommandExecuterGrid::OnRClicked(int, std::int32_t, int updn, const QRect&, const QPoint& point, int) {
    // The press makes the cell current; the menu opens on the release, so
    // that the release does not land on the menu and close it.
    if (updn != 0) return;
    QMenu* menu = MakeContextMenu();
    menu->exec(viewport()->mapToGlobal(point));
    delete menu;
}

// Opens the editor on an enabled hexadecimal cell and beeps on a disabled one. An enabled cell of
// another kind gets neither.
void CCommandExecuterGrid::OnDClicked(int col, std::int32_t row, const QRect&, const QPoint&, int) {
    if (row < 0 || col < 0 || col >= Columns()) return;
    const bool disabled = IsCellDisabled(col, row);
    if (IsHexColumn(col) && !disabled) StartEdit();
    else if (disabled) grid::ErrorBeep(0);
}

void CCommandExecuterGrid::OnSH_LClicked(int, std::int32_t row, int updn, const QRect&, const QPoint&, int) {
    if (updn != 1 || row < 0) return;
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    // Read before GotoRow can move the current row, because it is the fixed end of a Shift range.
    const std::int32_t from = GetCurrentRow() < 0 ? row : GetCurrentRow();
    SetMultiSelectMode(true);
    // Ctrl and Shift both keep what is already selected; a plain click starts over.
    if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier))) ClearSelections();
    if (mods & Qt::ShiftModifier) {
        // With row 2 current, Shift and a click on row 5 select rows 2 to 5. This branch does not
        // call GotoRow, so the range starts from row 2 again at the next Shift click.
        SelectRange(0, std::min(from, row), Columns() - 1, std::max(from, row));
    } else {
        GotoRow(row);
        SelectRange(0, row, Columns() - 1, row);
    }
    RedrawAll();
}

void CCommandExecuterGrid::OnTH_LClicked(int col, std::int32_t, int updn, const QRect&, const QPoint&, int) {
    if (updn != 1 || col < 0) return;
    SetMultiSelectMode(false);
    ClearSelections();
    GotoCol(col);
    RedrawAll();
}

void CCommandExecuterGrid::OnCB_LClicked(int updn, const QRect&, const QPoint&, int) {
    if (updn != 1) return;
    SetMultiSelectMode(true);
    // An empty grid is skipped, as its last row would be -1.
    if (GetNumberRows() > 0) SelectRange(0, 0, Columns() - 1, GetNumberRows() - 1);
    RedrawAll();
}

// Typing a printable character starts the edit with that character. Keys already processed, and
// any key without a current cell, are ignored; drop list and disabled cells beep.
void CCommandExecuterGrid::OnCharDown(QChar* character, int processed) {
    if (processed || GetCurrentRow() < 0 || GetCurrentCol() < 0 || !character->isPrint()) return;
    const int col = GetCurrentCol();
    if (!IsHexColumn(col) || IsCellDisabled(col, GetCurrentRow())) {
        grid::ErrorBeep(0);
        return;
    }
    StartEdit(character->unicode());
}

// ---- editing -----------------------------------------------------------------------

int CCommandExecuterGrid::OnEditStart(int col, std::int32_t row, QLineEdit** edit) {
    if (row < 0 || col < 0 || col >= Columns() || !IsHexColumn(col) || IsCellDisabled(col, row)) return 0;
    // The limit depends on the row's other cells as well as on the column, and one editor serves
    // all cells, so it is set again for each edit. Without a limit it goes back to 32767, the
    // default of QLineEdit.
    const int limit = EditLimit(bus_, GetRow(row), col);
    hexEdit_->setMaxLength(limit > 0 ? limit : 32767);
    *edit = hexEdit_;
    return 1;
}

int CCommandExecuterGrid::OnEditFinish(int col, std::int32_t row, QLineEdit* edit, const QString& text,
                                       bool cancelled) {
    if (cancelled || !edit) return 1;
    if (text.isEmpty()) {
        // Refused: the old text stays.
        source_->OverrideNextText(col, row, CellText(col, row));
        return 1;
    }
    if (col == kColBurst) {
        // Stored by the grid itself, then data size and burst checked again.
        CommandListRow cells = GetRow(row);
        cells[col].text = text.toStdString();
        // The rule may alter the burst text as well as other cells. The whole row is therefore
        // written back, and the resulting text also replaces the typed one that the grid is about
        // to store.
        OnColumnChanged(bus_, cells, col);
        SetRow(row, cells);
        source_->OverrideNextText(col, row, cells[col].text);
    }
    return 1;
}

// Refuses to carry the edit on into the slave column when the target row does not exist or its
// cell is disabled. Moves into other columns are let through here.
int CCommandExecuterGrid::OnEditContinue(int, std::int32_t, int* newCol, std::int32_t* newRow) {
    if (*newCol == kColSlave && (*newRow < 0 || *newRow >= GetNumberRows() || IsCellDisabled(*newCol, *newRow)))
        return 0;
    return 1;
}

// A choice from a drop list can affect other cells of the row, so the column's rules run at once.
// Other notifications pass without effect.
int CCommandExecuterGrid::OnCellTypeNotify(int, int col, std::int32_t row, int code, const uikit::CellTypeParam&) {
    if (code == uikit::GridDropListType::kNotifySelected && row >= 0 && col >= 0 && col < Columns()) {
        CommandListRow cells = GetRow(row);
        OnColumnChanged(bus_, cells, col);
        SetRow(row, cells);
    }
    return 1;
}

// ---- clipboard ----------------------------------------------------------------------

QMimeData* CCommandExecuterGrid::SelectionData() {
    const int kind = GetSelectionType();
    std::string cells;
    CopySelectedCells(&cells, false);
    if (kind == CGridDragRules::kCells) {
        std::string text;
        GetSelectedColumnHeadings(&text);
        return uikit::NewClipData(uikit::ClipFormat::EventCell, text + cells, cells);
    }
    if (IsRowsKind(kind)) return uikit::NewClipData(uikit::ClipFormat::CmdListRow, cells + "\n", cells);
    return nullptr;
}

bool CCommandExecuterGrid::IsCutEnabled() { return IsRowsKind(GetSelectionType()); }

void CCommandExecuterGrid::CopyToClipboard(bool cut) {
    const int kind = GetSelectionType();
    QMimeData* data = SelectionData();
    // Checked before the clipboard is cleared, so copying with nothing suitable selected leaves
    // its contents alone.
    if (!data) return;
    uikit::ClearClipboard();
    uikit::PutOnClipboard(data);
    if (!cut) return;
    if (IsRowsKind(kind)) CutSelectedRows();
    else ClearSelectedCells();
}

void CCommandExecuterGrid::ClearSelectedCells() {
    int col = 0;
    std::int32_t row = 0;
    // The enumeration returns 0 as long as it finds a cell. Drop list and disabled cells inside
    // the selection keep their text.
    for (int r = EnumFirstSelected(&col, &row); r == 0; r = EnumNextSelected(&col, &row))
        if (IsHexColumn(col) && !IsCellDisabled(col, row)) QuickSetText(col, row, QString());
    RedrawAll();
}

void CCommandExecuterGrid::CutSelectedRows() {
    std::vector<std::uint32_t> rows;
    GetSelectedRows(&rows);
    if (rows.empty()) return;
    setUpdatesEnabled(false);
    // From the last row to the first, so that the remaining numbers stay valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) dialog_->DeleteRow(static_cast<std::int32_t>(*it));
    SetMultiSelectMode(false);
    ClearSelections();
    dialog_->RenumberRows();
    setUpdatesEnabled(true);
    // Moves to the place of the first removed row, or to the last row if that place is gone.
    // Cutting rows 2 and 3 of four leaves two rows, so row 1 becomes current.
    if (GetNumberRows() > 0)
        GotoRow(std::min<std::int32_t>(static_cast<std::int32_t>(rows.front()), GetNumberRows() - 1));
    RedrawAll();
}

void CCommandExecuterGrid::ApplyCellText(const std::string& text) {
    const int col = GetCurrentCol();
    const std::int32_t row = GetCurrentRow();
    if (row < 0 || col < 0 || col >= Columns()) return;
    CommandListRow cells = GetRow(row);
    cells[col].text = std::string(grid::CDropText::Values(text));
    // As a choice made in the cell, then every rule of the row.
    OnColumnChanged(bus_, cells, col);
    RunAllRules(bus_, cells);
    SetRow(row, cells);
}

// Returns how many rows were really added, which is fewer than asked when the row limit stops it.
// The dialog has shown the message by then.
int CCommandExecuterGrid::InsertRows(std::int32_t row, std::size_t count) {
    int inserted = 0;
    for (std::size_t i = 0; i < count; ++i, ++row) {
        if (!dialog_->InsertDefaultRow(row)) break;
        ++inserted;
    }
    dialog_->RenumberRows();
    return inserted;
}

void CCommandExecuterGrid::OnEditPaste() {
    std::string text;
    const int kind = GetClipboardText(&text);
    if (kind == CGridDragRules::kDropCells) {
        // Cells can be pasted only into the column they came from, recognised by the heading at
        // the start of the text.
        if (CGridDragRules::FirstField(text) != ColumnHeading(bus_, GetCurrentCol())) return;
        ApplyCellText(text);
        return;
    }
    if (kind != CGridDragRules::kDropRows) return;
    const int selection = GetSelectionType();
    // With rows present, something must be selected to show where the paste goes. An empty list
    // accepts it at once.
    if (selection == CGridDragRules::kNothing && GetNumberRows() > 0) return;
    setUpdatesEnabled(false);
    std::int32_t at = std::max<std::int32_t>(GetCurrentRow(), 0);
    // Selected whole rows are replaced. With rows 1 and 2 of five selected and three lines on the
    // clipboard, three rows remain, three are inserted at 1, and the list ends with six.
    if (IsRowsKind(selection)) {
        std::vector<std::uint32_t> rows;
        GetSelectedRows(&rows);
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) dialog_->DeleteRow(static_cast<std::int32_t>(*it));
        if (!rows.empty()) at = static_cast<std::int32_t>(rows.front());
        SetMultiSelectMode(false);
        ClearSelections();
    }
    // The deletions may have left fewer rows than the position found earlier.
    at = std::min<std::int32_t>(at, GetNumberRows());
    const int inserted = InsertRows(at, PastedLineCount(text));
    setUpdatesEnabled(true);
    if (inserted > 0) {
        // PasteText starts at the current cell, so this must come first.
        GotoCell(0, at);
        PasteText(text);
    }
    RedrawAll();
}

void CCommandExecuterGrid::PasteText(const std::string& text) {
    const int startCol = std::max(GetCurrentCol(), 0);
    const std::int32_t startRow = GetCurrentRow();
    if (startRow < 0) return;
    // Writes into existing rows and never adds any: five lines pasted at row 8 of ten fill two
    // rows. Callers that need more rows insert them beforehand.
    const std::size_t lines = std::min<std::size_t>(PastedLineCount(text),
                                                    static_cast<std::size_t>(GetNumberRows() - startRow));
    std::vector<CommandListRow> rows;
    rows.reserve(lines);
    for (std::size_t i = 0; i < lines; ++i) rows.push_back(GetRow(startRow + static_cast<std::int32_t>(i)));
    // Works on copies of the rows, which are then written back through SetRow one by one.
    const PasteExtent e = PasteIntoRows(rows, startCol, Columns(), text);
    for (std::size_t i = 0; i < rows.size(); ++i) SetRow(startRow + static_cast<std::int32_t>(i), rows[i]);
    if (!e.any) return;
    SetMultiSelectMode(true);
    ClearSelections();
    // Leaves the pasted block selected, from the start cell to the last column and row that were
    // filled.
    SelectRange(startCol, startRow, e.lastCol, startRow + static_cast<std::int32_t>(e.lastRow));
    RedrawAll();
}

// The enabled states are worked out at the moment of the call, so a new menu is made for each
// right click. The caller deletes it, though the grid is its parent.
QMenu* CCommandExecuterGrid::MakeContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupCommandExecuter"));
    QAction* cut = menu->addAction(QStringLiteral("Cu&t"), this, &CCommandExecuterGrid::OnEditCut);
    cut->setEnabled(IsCutEnabled());
    menu->addAction(QStringLiteral("&Copy"), this, &CCommandExecuterGrid::OnEditCopy);
    QAction* paste = menu->addAction(QStringLiteral("&Paste"), this, &CCommandExecuterGrid::OnEditPaste);
    paste->setEnabled(!IsPasteRefused());
    return menu;
}

// ---- drag and drop -------------------------------------------------------------------

int CCommandExecuterGrid::DragHook(const QMimeData* data, int col, std::int32_t row) {
    if (row < 0 || row >= GetNumberRows()) return 0;
    // Column -1 is the side heading, which takes whole rows only. Over ordinary cells it is enough
    // that the cell is enabled.
    if (col == -1) return uikit::HasClipFormat(data, uikit::ClipFormat::CmdListRow) ? 1 : 0;
    if (col < 0 || col >= Columns()) return 0;
    return IsCellDisabled(col, row) ? 0 : 1;
}

// With apply at 0 this answers whether the drop would be accepted and changes nothing; the same
// checks run again when the drop is carried out.
int CCommandExecuterGrid::OnDropText(int, std::int32_t row, int kind, const std::string& text, int apply) {
    if (kind == CGridDragRules::kDropCells) {
        if (CGridDragRules::FirstField(text) != ColumnHeading(bus_, GetCurrentCol())) return 0;
        if (apply) ApplyCellText(text);
        return 1;
    }
    if (kind != CGridDragRules::kDropRows) return 0;
    if (!apply) return 1;
    std::vector<std::uint32_t> rows;
    GetSelectedRows(&rows);
    setUpdatesEnabled(false);
    // The selected rows are removed before the text is inserted, which makes dragging rows within
    // the grid a move. Each one removed above the drop row shifts the target up by one: with rows
    // 1 and 2 dropped on row 5, the target becomes 3, where the old row 5 now stands.
    std::int32_t target = row;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        dialog_->DeleteRow(static_cast<std::int32_t>(*it));
        if (static_cast<std::int32_t>(*it) < row) --target;
    }
    target = std::clamp<std::int32_t>(target, 0, GetNumberRows());
    SetMultiSelectMode(false);
    ClearSelections();
    const int inserted = InsertRows(target, PastedLineCount(text));
    setUpdatesEnabled(true);
    if (inserted > 0) {
        GotoCell(0, target);
        PasteText(text);
    }
    RedrawAll();
    return 1;
}
