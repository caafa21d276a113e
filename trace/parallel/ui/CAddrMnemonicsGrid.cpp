/*
 * Shows the dialog's address mnemonics as a four-column table and turns user input into changes of
 * the dialog's list. Cell edits, drop-list choices, pastes and drops all end in ApplyField, which
 * takes a copy of the row's mnemonic from the dialog, changes one field and hands it back; the
 * dialog stores it and redraws the row. The mnemonics themselves stay in the dialog. Copy, cut and
 * drag share SelectionData, where the kind of selection picks the clipboard format, and that
 * format later decides how a paste or drop is placed.
 */
#include "trace/parallel/ui/CAddrMnemonicsGrid.h"

#include "grid/CDropText.h"
#include "grid/CGridDragRules.h"
#include "grid/ErrorBeep.h"
#include "grid/ui/CGridHexEdit.h"
#include "trace/parallel/AddrMnemonicRules.h"
#include "trace/parallel/ui/CAdrMnemonicsDlg.h"
#include "uikit/CSHCellDropTargetExe.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridCell.h"
#include "uikit/GridDropListType.h"
#include "uikit/GridMarkedTypes.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

CAddrMnemonicsGrid::CAddrMnemonicsGrid(CAdrMnemonicsDlg* dialog, QWidget* parent)
    : uikit::GridDragCtrl(parent), dialog_(dialog)
{
    // Inside a constructor the virtual call reaches this class's OnSetup, so the cell type and the
    // editor exist before the dialog fills a row.
    OnSetup();
}

CAddrMnemonicsGrid::~CAddrMnemonicsGrid() { delete hex_; }

const char* CAddrMnemonicsGrid::Heading(int col)
{
    static const char* const headings[kColumns] = {"Name", "Space", "Low Address", "High Address"};
    // A column outside 0 to 3, such as -1 for no current column, gives an empty string and not
    // null. Paste and drop also compare the first field of copied cells with this heading.
    return col >= 0 && col < kColumns ? headings[col] : "";
}

void CAddrMnemonicsGrid::OnSetup()
{
    // A second call would register another cell type and lose the pointer to the first, so a set
    // hexEdit_ ends the method.
    if (hexEdit_)
        return;
    hexEdit_ = new grid::CGridHexEdit(viewport());
    hexEdit_->setObjectName(QStringLiteral("c127"));
    hexEdit_->setProperty("controlId", kEditId);
    hexEdit_->setGeometry(QRect());
    hexEdit_->hide();
    hex_ = new uikit::CUGHexType;
    hexIndex_ = AddCellType(hex_);
    EnableGridDropTarget(true);
    // The row heading takes command-list rows; its handler is asked first.
    rowTarget_ = new uikit::CSHCellDropTargetExe(this);
    // Qt asks the event filter installed last first, so this stays after EnableGridDropTarget.
    viewport()->installEventFilter(rowTarget_);
    auto shortcut = [this](const QKeySequence& keys, void (CAddrMnemonicsGrid::*command)()) {
        auto* s = new QShortcut(keys, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, command);
    };
    shortcut(QKeySequence::Copy, &CAddrMnemonicsGrid::OnEditCopy);
    shortcut(QKeySequence::Cut, &CAddrMnemonicsGrid::OnEditCut);
    shortcut(QKeySequence::Paste, &CAddrMnemonicsGrid::OnEditPaste);
}

std::string CAddrMnemonicsGrid::CellText(int col, std::int32_t row)
{
    uikit::GridCell cell;
    GetCell(col, row, &cell);
    return cell.GetText().toStdString();
}

// ---- mouse and keys -----------------------------------------------------------

void CAddrMnemonicsGrid::OnLClicked(int, std::int32_t, int updn, const QRect&, const QPoint& point, int)
{
    SetMultiSelectMode(false);
    ClearSelections();
    RedrawAll();
    // A press arms a possible drag from this point; other button events, such as the release,
    // disarm it, so that a later mouse move starts nothing.
    if (updn == 1)
        ArmDrag(point);
    else
        DisarmDrag();
}

void CAddrMnemonicsGrid::OnMouseMove(int, std::int32_t, const QPoint& point, Qt::MouseButtons buttons, int)
{
    ContinueDrag(point, buttons, [this] { return SelectionData(); });
}

void CAddrMnemonicsGrid::OnRClicked(int, std::int32_t, int updn, const QRect&, const QPoint&, int)
{
    if (updn != 1)
        return;
    QMenu* menu = MakeContextMenu();
    menu->exec(QCursor::pos());
    delete menu;
}

void CAddrMnemonicsGrid::OnDClicked(int col, std::int32_t row, const QRect&, const QPoint&, int)
{
    if (row >= 0 && col >= 0 && col != kColSpace)
        StartEdit();
}

void CAddrMnemonicsGrid::OnSH_LClicked(int, std::int32_t row, int updn, const QRect&, const QPoint&, int)
{
    if (updn != 1 || row < 0)
        return;
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    const std::int32_t from = GetCurrentRow() < 0 ? row : GetCurrentRow();
    SetMultiSelectMode(true);
    if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier)))
        ClearSelections();
    // With the current row at 5, a Shift click on row 2 selects rows 2 to 5 in all columns; min
    // and max keep the range in ascending order.
    if (mods & Qt::ShiftModifier)
        SelectRange(0, std::min(from, row), kColumns - 1, std::max(from, row));
    else
        SelectRange(0, row, kColumns - 1, row);
    RedrawAll();
}

void CAddrMnemonicsGrid::OnTH_LClicked(int col, std::int32_t, int updn, const QRect&, const QPoint&, int)
{
    if (updn != 1 || col < 0)
        return;
    SetMultiSelectMode(false);
    ClearSelections();
    GotoCol(col);
    RedrawAll();
}

void CAddrMnemonicsGrid::OnCB_LClicked(int updn, const QRect&, const QPoint&, int)
{
    if (updn != 1)
        return;
    SetMultiSelectMode(true);
    // An empty grid is skipped, since its last row would come out as -1, the number of the heading
    // row.
    if (GetNumberRows() > 0)
        SelectRange(0, 0, kColumns - 1, GetNumberRows() - 1);
    RedrawAll();
}

void CAddrMnemonicsGrid::OnKeyDown(int* key, int processed)
{
    if (processed)
        return;
    const int col = GetCurrentCol();
    if (*key == Qt::Key_Tab) {
        // The move stops at the edges: from column 3, Tab gives min(4, 3) = 3.
        GotoCol(std::min(col + 1, kColumns - 1));
        *key = 0;
    } else if (*key == Qt::Key_Backtab) {
        GotoCol(std::max(col - 1, 0));
        *key = 0;
    }
}

void CAddrMnemonicsGrid::OnCharDown(QChar* character, int processed)
{
    if (processed || character->unicode() == 27 || GetCurrentRow() < 0 || GetCurrentCol() < 0)
        return;
    if (!character->isPrint())
        return;
    if (GetCurrentCol() == kColSpace) {
        if (character->unicode() != '\t')
            grid::ErrorBeep(0);
        return;
    }
    StartEdit(character->unicode());
}

// ---- editing ------------------------------------------------------------------

int CAddrMnemonicsGrid::OnEditStart(int col, std::int32_t row, QLineEdit** edit)
{
    // 0 refuses the edit: spaces change through the drop-down list, and heading cells hold no
    // mnemonic.
    if (col == kColSpace || row < 0 || col < 0 || col >= kColumns)
        return 0;
    if (col == kColLow || col == kColHigh) {
        CAddrMnemonic m;
        // The number of digits depends on the bus mode and on the space shown in the row; a row
        // without a mnemonic gives 0, which counts as no limit.
        const int limit = dialog_->GetMnemonic(row, m)
                              ? amn::HexDigitLimit(dialog_->GetBusMode(), amn::ShownSpaceText(m, dialog_->GetBusMode()))
                              : 0;
        // One editor serves both address columns, so the length is set on each start; otherwise
        // the limit of an earlier cell would remain. 32767 is the default of a QLineEdit.
        hexEdit_->setMaxLength(limit > 0 ? limit : 32767);
        *edit = hexEdit_;
    }
    return 1;
}

int CAddrMnemonicsGrid::OnEditFinish(int col, std::int32_t row, QLineEdit*, const QString& text, bool cancelled)
{
    if (!cancelled)
        ApplyField(col, row, text.toStdString());
    // The grid writes the typed text into the cell after this answer; the
    // row then shows its mnemonic again.
    QTimer::singleShot(0, this, [this, row] {
        // The timer is tied to this grid, so the call is dropped when the grid is deleted first,
        // as can happen when the dialog goes with an edit open. A row no longer in the list fails
        // in GetMnemonic and is skipped.
        CAddrMnemonic m;
        if (dialog_->GetMnemonic(row, m))
            dialog_->ShowMnemonic(row, m);
    });
    return 1;
}

void CAddrMnemonicsGrid::ApplyField(int col, std::int32_t row, const std::string& text)
{
    CAddrMnemonic m;
    if (!dialog_->GetMnemonic(row, m))
        return;
    if (col == kColSpace) {
        amn::ApplySpaceChoice(m, dialog_->GetBusMode(), text);
    } else {
        if (text.empty())
            return;   // an empty text keeps the value
        if (col == kColName)
            m.SetName(text);
        else if (col == kColLow)
            m.SetLowAddress(amn::ParseAddress(text));
        else if (col == kColHigh)
            m.SetHighAddress(amn::ParseAddress(text));
        else
            return;
    }
    // Storing also redraws the row, so an address appears in the dialog's own format and not as
    // typed.
    dialog_->SetMnemonic(row, m);
}

int CAddrMnemonicsGrid::OnCellTypeNotify(int, int col, std::int32_t row, int code, const uikit::CellTypeParam&)
{
    // The choice is read back from the cell, which must hold the new text by the time of this
    // notice.
    if (code == uikit::GridDropListType::kNotifySelected && col == kColSpace && row >= 0)
        ApplyField(col, row, CellText(col, row));
    return 1;
}

// ---- clipboard and drops ------------------------------------------------------

QMimeData* CAddrMnemonicsGrid::SelectionData()
{
    const int kind = GetSelectionType();
    std::string cells;
    CopySelectedCells(&cells, false);
    if (kind == grid::CGridDragRules::kCells) {
        std::string text;
        GetSelectedColumnHeadings(&text);
        // The first text has the column headings before the cells, which is what paste and drop
        // check; the second is the cells alone.
        return uikit::NewClipData(uikit::ClipFormat::EventCell, text + cells, cells);
    }
    if (kind == grid::CGridDragRules::kOneRow || kind == grid::CGridDragRules::kRows ||
        kind == grid::CGridDragRules::kEverything)
        return uikit::NewClipData(uikit::ClipFormat::CmdListRow, cells + "\n", cells);
    return nullptr;
}

void CAddrMnemonicsGrid::CopyToClipboard(bool cut)
{
    const int kind = GetSelectionType();
    QMimeData* data = SelectionData();
    if (!data) {
        std::string cells;
        CopySelectedCells(&cells, false);
        data = new QMimeData;
        uikit::SetPlainText(*data, cells);
    }
    uikit::ClearClipboard();
    uikit::PutOnClipboard(data);
    // Text is removed just where a cell editor is open. The editor gets a Delete key press, so the
    // QLineEdit removes its own selected text.
    if (cut && kind == grid::CGridDragRules::kCells && IsEditing())
        for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible()) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
                QApplication::sendEvent(editor, &press);
            }
}

void CAddrMnemonicsGrid::OnEditPaste()
{
    std::string text;
    const int kind = GetClipboardText(&text);
    if (kind == grid::CGridDragRules::kDropCells) {
        // Cells fit just the column they came from: a block copied from "Low Address" is ignored
        // while the current column is "Name".
        if (grid::CGridDragRules::FirstField(text) != Heading(GetCurrentCol()) || GetCurrentRow() < 0)
            return;
        ApplyField(GetCurrentCol(), GetCurrentRow(), std::string(grid::CDropText::Values(text)));
        RedrawAll();
    } else if (kind == grid::CGridDragRules::kDropRows) {
        const int selection = GetSelectionType();
        if (selection == grid::CGridDragRules::kCells || selection == grid::CGridDragRules::kOneRow ||
            selection == grid::CGridDragRules::kRows || selection == grid::CGridDragRules::kEverything)
            PasteText(text);
    }
}

void CAddrMnemonicsGrid::PasteText(const std::string& text)
{
    const int startCol = std::max(GetCurrentCol(), 0);
    const std::int32_t startRow = GetCurrentRow();
    if (startRow < 0)
        return;
    int lastCol = startCol;
    std::int32_t lastRow = startRow;
    for (const grid::CDropText::Piece& piece : grid::CDropText::Pieces(text)) {
        // Offsets count from the current cell: starting at column 2, a field with offset 1 lands
        // in column 3 and one with offset 2 in column 4, past the last. Rows are not added for a
        // longer text.
        const int col = startCol + piece.colOffset;
        const std::int32_t row = startRow + piece.rowOffset;
        if (col >= kColumns || row >= GetNumberRows())
            continue;   // off the grid: dropped
        ApplyField(col, row, piece.value);
        lastCol = std::max(lastCol, col);
        lastRow = std::max(lastRow, row);
    }
    SetMultiSelectMode(true);
    ClearSelections();
    SelectRange(startCol, startRow, lastCol, lastRow);
    RedrawAll();
}

QMenu* CAddrMnemonicsGrid::MakeContextMenu()
{
    auto* menu = new QMenu(this);
    const int kind = GetSelectionType();
    QAction* cut = menu->addAction(QStringLiteral("Cu&t"), this, &CAddrMnemonicsGrid::OnEditCut);
    cut->setEnabled(kind == grid::CGridDragRules::kOneRow || kind == grid::CGridDragRules::kRows ||
                    kind == grid::CGridDragRules::kEverything);
    menu->addAction(QStringLiteral("&Copy"), this, &CAddrMnemonicsGrid::OnEditCopy);
    QAction* paste = menu->addAction(QStringLiteral("&Paste"), this, &CAddrMnemonicsGrid::OnEditPaste);
    paste->setEnabled(!IsPasteRefused());
    return menu;
}

int CAddrMnemonicsGrid::DragHook(int col, std::int32_t row)
{
    if (row < 0)
        return 0;
    if (col == -1)
        return 1;
    if (col < 0 || col >= kColumns)
        return 0;
    uikit::GridCell cell;
    GetCell(col, row, &cell);
    // A type value with its top bit set becomes negative in the cast, and such a cell refuses the
    // drop.
    return static_cast<std::int32_t>(cell.GetCellTypeEx()) >= 0 ? 1 : 0;
}

int CAddrMnemonicsGrid::OnDropText(int, std::int32_t row, int kind, const std::string& text, int apply)
{
    if (kind == grid::CGridDragRules::kDropCells) {
        // The current cell receives the data, so its column must match; with apply 0 the call just
        // answers whether the drop would be taken.
        if (grid::CGridDragRules::FirstField(text) != Heading(GetCurrentCol()))
            return 0;
        if (apply && GetCurrentRow() >= 0) {
            ApplyField(GetCurrentCol(), GetCurrentRow(), std::string(grid::CDropText::Values(text)));
            RedrawAll();
        }
        return 1;
    }
    if (kind == grid::CGridDragRules::kDropRows) {
        if (apply) {
            std::vector<std::uint32_t> rows;
            GetSelectedRows(&rows);
            // Selected rows above the drop row lower the target: with rows 1 and 2 selected and a
            // drop on row 5, above is 2 and the target is row 3.
            const auto above = std::count_if(rows.begin(), rows.end(),
                                             [row](std::uint32_t r) { return static_cast<std::int32_t>(r) < row; });
            const std::int32_t target = std::max<std::int32_t>(row - static_cast<std::int32_t>(above), 0);
            // PasteText starts at the current cell, so the target is made current first; column 0
            // lines the fields up with the columns.
            GotoCell(0, target);
            PasteText(text);
        }
        return 1;
    }
    return 0;
}
