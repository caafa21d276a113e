// The field-pattern grid of the search sheet.

#include "search/ui/CSearchGrid.h"

#include "search/CSearchEventPattern.h"
#include "model/CSearchField.h"
#include "search/CSearchSetup.h"
#include "search/SearchSheetRules.h"
#include "search/ui/CSearchPacketTypeGrid.h"
#include "grid/CDropText.h"
#include "grid/CGridDragRules.h"
#include "grid/CPacketEditRules.h"
#include "grid/ErrorBeep.h"
#include "grid/ui/CMaskedEdit.h"
#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "setup/EventGridRules.h"
#include "setup/PacketEventRules.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridCell.h"
#include "uikit/GridCheckBoxType.h"
#include "uikit/GridDropListType.h"
#include "uikit/GridMarkedTypes.h"
#include "uikit/GridSpinType.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>

#include <QMimeData>

#include <algorithm>

namespace {
// Strips blanks and tabs from both ends. Text of nothing but blanks gives an empty string, which
// InsertEvent and RenameEvent refuse as a name.
std::string Trimmed(const std::string& typed)
{
    const std::size_t b = typed.find_first_not_of(" \t");
    return b == std::string::npos ? std::string() : typed.substr(b, typed.find_last_not_of(" \t") - b + 1);
}

constexpr std::uint32_t kStyleCheckHeading = 4096;
// Display kinds.
constexpr int kShowSingleBit = 1;
constexpr int kShowHex = 2;
constexpr int kShowEdge = 6;
// Definition flag that lets a drop-list or edge cell be typed into. Without it OnEditStart and
// OnDClicked open no editor there, and the value changes through the list or the spin buttons.
constexpr std::uint32_t kFlagTyped = 0x2000;
// The range matches the three drop-list entries of the table in OnSetup, so the two must change
// together.
bool IsDropKind(int kind) { return kind >= 3 && kind <= 5; }

// Any kind other than row or column maps to the cell format, kClipNone included. SelectionData
// therefore returns before it gets here when there is nothing to copy.
uikit::ClipFormat FormatOf(int clipKind)
{
    switch (clipKind) {
    case setup::kClipRow: return uikit::ClipFormat::EventRow;
    case setup::kClipColumn: return uikit::ClipFormat::EventColumn;
    default: return uikit::ClipFormat::EventCell;
    }
}

// The dialogs are hooks shared by all grids of this class. They start as null, and the commands
// that need one do nothing until it is set.
CSearchGrid::InsertEventDialog g_insertEvent = nullptr;
CSearchGrid::RenameEventDialog g_renameEvent = nullptr;
CSearchGrid::InsertFieldsDialog g_insertFields = nullptr;
CSearchGrid::FieldPropertiesDialog g_fieldProperties = nullptr;
} // namespace

void CSearchGrid::SetFieldPropertiesDialog(FieldPropertiesDialog dialog) { g_fieldProperties = dialog; }

void CSearchGrid::SetInsertFieldsDialog(InsertFieldsDialog dialog) { g_insertFields = dialog; }

void CSearchGrid::SetInsertEventDialog(InsertEventDialog dialog) { g_insertEvent = dialog; }
void CSearchGrid::SetRenameEventDialog(RenameEventDialog dialog) { g_renameEvent = dialog; }

CSearchGrid::CSearchGrid(QWidget* parent) : uikit::GridDragCtrl(parent)
{
    SetSH_NumberCols(1);
    OnSetup();
}

// The three cell types are created by this grid and deleted here. The edit control is left out
// because it is created with the viewport as its parent, which deletes its children.
CSearchGrid::~CSearchGrid()
{
    delete hex_;
    delete spinBit_;
    delete spinEdge_;
}

// Creates the editor and the cell types once; a repeated call stops at the edit_ check, so nothing
// is registered twice.
void CSearchGrid::OnSetup()
{
    if (edit_)
        return;
    edit_ = new grid::CMaskedEdit(viewport());
    edit_->setObjectName(QStringLiteral("SearchCellEdit"));
    edit_->setProperty("controlId", kEditId);
    edit_->hide();
    SetEditWidget(edit_);
    hex_ = new uikit::CUGHexType;
    spinBit_ = new uikit::GridSpinType;
    spinEdge_ = new uikit::GridSpinType;
    // The types must be registered before the table is built, since the table stores the indices
    // that AddCellType returns.
    const int hex = AddCellType(hex_), bit = AddCellType(spinBit_), edge = AddCellType(spinEdge_);
    // Indexed by display kind: 1 is the bit spinner, 2 hex, 3 to 5 drop lists and 6 the edge
    // spinner. Kinds 0, 7 and 8 are plain cells.
    const int table[9] = {kTypeNormal, bit, hex, kTypeDropList, kTypeDropList, kTypeDropList, edge, kTypeNormal,
                          kTypeNormal};
    std::copy(std::begin(table), std::end(table), types_);
    SetUniformRowHeight(true);
    UseHints(true);
    SetMultiSelectMode(true);
    EnableGridDropTarget(true);
    EnableSideHeadingDropTarget(true);
}

// A kind outside 0 to 8 falls back to the plain type instead of reading past the table.
int CSearchGrid::CellTypeOfKind(int kind) const { return kind >= 0 && kind < 9 ? types_[kind] : kTypeNormal; }

// The common gate to the setup's fields. It gives null without a setup, for the headings (column
// or row -1) and for rows past the last pattern, so callers may pass a current cell that does not
// exist.
CSearchField* CSearchGrid::FieldAt(int col, std::int32_t row) const
{
    if (!setup_ || col < 0 || row < 0 || row >= setup_->GetPatternCount())
        return nullptr;
    return setup_->GetField(row, col);
}

// An option word of 0 makes a field read-only, in line with the read-only cell SetupRow builds for
// it. A missing field counts as not editable too, so this check also serves as a bounds check in
// the paste and drop code.
bool CSearchGrid::Editable(int col, std::int32_t row) const
{
    const CSearchField* field = FieldAt(col, row);
    return field && field->GetOptionWord() != 0;
}

// The field of the first pattern stands for the whole column. A column without a field gives kind
// 0, a plain cell.
int CSearchGrid::KindOf(int col) const
{
    const CSearchField* field = FieldAt(col, 0);
    return field ? field->GetDisplayKind() : 0;
}

// Also read from the first pattern. A field without a definition gives 0, which leaves kFlagTyped
// off.
std::uint32_t CSearchGrid::FlagsOf(int col) const
{
    const CSearchField* field = FieldAt(col, 0);
    const CFieldDefinition* definition = field ? field->GetFieldDefinition(0) : nullptr;
    return definition ? definition->GetFlags() : 0;
}

void CSearchGrid::Message(const std::string& text) { uikit::MessageBox(text, {}, uikit::MB_OK, window()); }

// Stores the type, alignment, choices and read-only state of each cell, but no text, which
// OnGetCell fetches when a cell is read. It has to run again whenever fields move between columns
// or a change spreads to other fields of the row.
void CSearchGrid::SetupRow(std::int32_t row)
{
    for (int col = 0; col < GetNumberCols(); ++col) {
        CSearchField* field = FieldAt(col, row);
        if (!field)
            continue;
        uikit::GridCell cell;
        const int kind = field->GetDisplayKind();
        cell.SetAlignment(kind == kShowHex ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        if (field->GetOptionWord() != 0) {
            cell.SetCellType(CellTypeOfKind(kind));
            if (kind == kShowSingleBit || kind == kShowEdge) {
                cell.SetCellTypeEx(kStyleButtonOnCurrent);
            } else if (IsDropKind(kind)) {
                // The list is stored as one label with a line per choice. OnCellTypeNotify fetches
                // the choices again with the same arguments and uses the selected line as an
                // index, so the order here must stay that of GetChoiceList.
                std::vector<std::string> choices;
                field->GetChoiceList(choices, false);
                QString label;
                for (const std::string& c : choices)
                    label += QString::fromStdString(c) + QLatin1Char('\n');
                cell.SetLabelText(label);
                cell.SetCellTypeEx(kStyleButtonOnCurrent);
            } else {
                cell.SetCellTypeEx(0);
            }
        } else {
            cell.SetCellType(kTypeNormal);
            cell.SetCellTypeEx(kStyleReadOnly);
            cell.SetReadOnly(true);
        }
        SetCell(col, row, cell);
    }
}

// The setup is only borrowed: the grid keeps the pointer and does not delete it. It must stay
// alive until another setup, or null, is set.
void CSearchGrid::SetSetup(CSearchSetup* setup)
{
    setup_ = setup;
    Fill();
}

// Rebuilds the grid from the setup. The column count comes from the first pattern, so the patterns
// are expected to share one field layout. Check boxes are set from the enabled flags, so a tick
// outlasts a refill only because EnabledFromBoxes has stored it. A null setup leaves an empty
// grid.
void CSearchGrid::Fill()
{
    const int rows = setup_ ? setup_->GetPatternCount() : 0;
    const int cols = rows > 0 ? setup_->GetPattern(0)->GetFieldCount() : 0;
    ClearSelections();
    SetNumberCols(cols, false);
    SetNumberRows(rows, false);
    for (std::int32_t row = 0; row < rows; ++row) {
        SetupHeading(row);
        SetupRow(row);
    }
    RedrawAll();
}

// Writes only the check box state. The name beside the box comes from OnGetCell, so a rename needs
// just a redraw.
void CSearchGrid::SetupHeading(std::int32_t row)
{
    uikit::GridCell cell;
    cell.SetCellType(kTypeCheckBox);
    cell.SetCellTypeEx(kStyleCheckHeading);
    cell.SetNumber(setup_->IsPatternEnabled(row) ? 1 : 0);
    SetCell(-1, row, cell);
}

// The star marks a pattern in which at least one field asks for something. Since any edit can
// change that, ParseIntoCell and OnFieldProperties redraw the heading together with the row.
std::string CSearchGrid::RowLabel(std::int32_t row) const
{
    const CSearchEventPattern* pattern = setup_->GetPattern(row);
    std::string label = setup_->GetPatternName(row);
    if (pattern && !pattern->IsAllDontCare())
        label += "*";
    return label;
}

// Reads text live from the setup, so edits need a redraw but no copy into the grid. Column
// headings take their names from the first pattern, and cells show GetText(0), while copying uses
// GetText(1).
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
        // The name goes into the label because the same cell holds the check state as its number.
        cell->SetLabelText(QString::fromStdString(RowLabel(row)));
    } else if (col >= 0 && row >= 0 && row < setup_->GetPatternCount()) {
        if (CSearchField* field = setup_->GetField(row, col))
            cell->SetText(QString::fromStdString(field->GetText(0)));
    }
}

bool CSearchGrid::IsRowChecked(std::int32_t row)
{
    uikit::GridCell cell;
    GetCell(-1, row, &cell);
    return cell.GetNumber() > 0;
}

// Gives one entry per grid row in row order, the form in which PlanPageSearch takes its checked
// rows.
std::vector<bool> CSearchGrid::CheckedRows()
{
    std::vector<bool> rows;
    for (std::int32_t row = 0; row < GetNumberRows(); ++row)
        rows.push_back(IsRowChecked(row));
    return rows;
}

// Sets the box and then raises the notification itself, so a change made by code passes the same
// limit check and reaches the setup like a click. Over the limit the box ends up unchecked again.
void CSearchGrid::SetRowChecked(std::int32_t row, bool checked)
{
    if (row < 0 || row >= GetNumberRows())
        return;
    uikit::GridCell value;
    value.SetNumber(checked ? 1 : 0);
    SetCell(-1, row, value);
    OnCellTypeNotify(kTypeCheckBox, -1, row, uikit::GridCheckBoxType::kNotifyChanged, checked ? 1 : 0);
}

// Copies the boxes into the enabled flags, stopping at the shorter of the two counts in case the
// grid and the setup differ in size for a moment.
void CSearchGrid::EnabledFromBoxes()
{
    for (std::int32_t row = 0; setup_ && row < GetNumberRows() && row < setup_->GetPatternCount(); ++row)
        setup_->SetPatternEnabled(row, IsRowChecked(row));
}

// Handles the buttons and lists inside cells as well as the check boxes in the row headings. Cell
// changes go through ParseIntoCell as text, so they meet the same checks and follow-up as typed
// input.
int CSearchGrid::OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& param)
{
    if (!setup_)
        return 1;
    if (col >= 0) {
        CSearchField* field = FieldAt(col, row);
        if (!field || !Editable(col, row))
            return 0;
        uikit::GridCellType* type = GetCellType(typeIndex);
        // Spin cells are told apart by the type object, because their indices are only known once
        // they are registered.
        if ((type == spinBit_ || type == spinEdge_) &&
            (code == uikit::GridSpinType::kNotifyUp || code == uikit::GridSpinType::kNotifyDown)) {
            ParseIntoCell(col, row, searchsheet::SpinText(code, field->GetText(0)));
            return 1;
        }
        if (code == uikit::GridDropListType::kNotifySelected) {
            std::vector<std::string> choices;
            field->GetChoiceList(choices, false);
            // The index is checked against a freshly fetched list, since the choices may differ
            // from those shown when the list was opened.
            const long long index = param.Number();
            if (index < 0 || index >= static_cast<long long>(choices.size()))
                return 0;
            ParseIntoCell(col, row, setup::DropListValue(choices[static_cast<std::size_t>(index)]));
        }
        return 1;
    }
    if (typeIndex != kTypeCheckBox || col != -1 || code != uikit::GridCheckBoxType::kNotifyChanged)
        return 1;
    // The count includes the box just ticked. With the limit already reached, one more tick makes
    // it the limit plus one, so that box is cleared and the message names the higher count.
    // Unticking is never refused.
    int checked = 0;
    for (bool on : CheckedRows())
        checked += on ? 1 : 0;
    if (param.Number() != 0 && checked > kMaxSearchPatterns) {
        uikit::GridCell value;
        value.SetNumber(0);
        SetCell(-1, row, value);
        RedrawCell(-1, row);
        uikit::MessageBox(searchsheet::TooManyPatternsText(checked, kMaxSearchPatterns), {}, uikit::MB_OK, this);
    }
    // Runs after a refused tick as well, so the setup sees the box in its cleared state.
    EnabledFromBoxes();
    return 1;
}

// The path by which typed, spun, chosen, pasted and dropped text reaches a field. It returns -1
// without a field, and -2 or -3 after reporting a reversed range or a bad don't care pattern.
// Other results are the parser's own and only lead to a redraw.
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
    // Only a result of 0 is passed on to the pattern. When PropagateField returns true the whole
    // row is set up again, as cell types, choices and read-only state may no longer fit.
    if (result == 0 && pattern->PropagateField(col))
        SetupRow(row);
    RedrawRow(row);
    RedrawCell(-1, row);
    return result;
}

// Returns 0 for a missing field and for the two results ParseIntoCell has reported to the user.
// Any other parser result, even a nonzero one, ends the edit with 1.
int CSearchGrid::OnEditFinish(int col, std::int32_t row, QLineEdit*, const QString& text, bool cancelled)
{
    if (!FieldAt(col, row))
        return 0;
    if (cancelled) {
        RedrawCell(col, row);   // the field's own text again
        return 1;
    }
    const int result = ParseIntoCell(col, row, text.toStdString());
    return result == -2 || result == -3 ? 0 : 1;
}

// Supplies the naming rule with a test for names already in the setup, because InsertPattern
// refuses a name that exists.
std::string CSearchGrid::PasteName(const std::string& name) const
{
    return searchsheet::PasteEventName(name, [this](const std::string& n) {
        for (int i = 0; setup_ && i < setup_->GetPatternCount(); ++i)
            if (setup_->GetPatternName(i) == n)
                return true;
        return false;
    });
}

// Appends a copy of the row after the last pattern under a new name. The text of GetText(1) is
// parsed straight into the new fields, without the messages of ParseIntoCell, and Fill then shows
// the result.
bool CSearchGrid::PasteRowCopy(std::int32_t row)
{
    if (!setup_ || row < 0 || row >= setup_->GetPatternCount())
        return false;
    const std::string name = PasteName(setup_->GetPatternName(row));
    const int at = setup_->GetPatternCount();
    if (!setup_->InsertPattern(at, name, 0))
        return false;
    // Both patterns are looked up after the insertion, as the target does not exist before it.
    CSearchEventPattern* from = setup_->GetPattern(row);
    CSearchEventPattern* to = setup_->GetPattern(at);
    for (int col = 0; from && to && col < from->GetFieldCount() && col < to->GetFieldCount(); ++col)
        to->GetField(col)->ParseText(from->GetField(col)->GetText(1));
    Fill();
    return true;
}

// Returning 0 refuses the editor: for a missing or read-only field, and for drop-list and edge
// cells whose definition does not allow typing.
int CSearchGrid::OnEditStart(int col, std::int32_t row, QLineEdit** edit)
{
    CSearchField* field = FieldAt(col, row);
    if (!field || !Editable(col, row))
        return 0;
    const int kind = field->GetDisplayKind();
    const std::uint32_t flags = FlagsOf(col);
    if ((IsDropKind(kind) || kind == kShowEdge) && !(flags & kFlagTyped))
        return 0;
    lastMask_ = searchsheet::EditMask({kind, flags}, field->GetText(0));
    // The field's parser judges the text; the mask letters are the rule's.
    edit_->SetMask({});
    *edit = edit_;
    return 1;
}

// Decides what a typed character does to the current cell: beep, switch the negation, or open the
// editor with that character.
void CSearchGrid::OnCharDown(QChar* character, int)
{
    const QChar c = *character;
    // Only printable ASCII, 0x20 to 0x7e, goes on, which also keeps the later cast to char free of
    // loss.
    if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.unicode() > 0x7e)
        return;
    const int col = GetCurrentCol();
    const std::int32_t row = GetCurrentRow();
    CSearchField* field = FieldAt(col, row);
    if (!field)
        return;
    searchsheet::CharFacts facts;
    facts.displayKind = field->GetDisplayKind();
    facts.definitionFlags = FlagsOf(col);
    facts.readOnly = !Editable(col, row);
    switch (searchsheet::TypedCharAction(facts, static_cast<char>(c.unicode()))) {
    case searchsheet::CharAction::Beep: grid::ErrorBeep(0); return;
    case searchsheet::CharAction::ToggleNot: ParseIntoCell(col, row, setup::ToggleNegation(field->GetText(0))); return;
    case searchsheet::CharAction::StartEdit: StartEdit(c.unicode()); return;
    }
}

// A read-only cell answers with a beep, while a cell that is only set through its list or spin
// buttons stays silent.
void CSearchGrid::OnDClicked(int col, std::int32_t row, const QRect&, const QPoint&, int)
{
    CSearchField* field = FieldAt(col, row);
    if (!field)
        return;
    const int kind = field->GetDisplayKind();
    if (!Editable(col, row)) {
        grid::ErrorBeep(1);
        return;
    }
    if ((IsDropKind(kind) || kind == kShowEdge) && !(FlagsOf(col) & kFlagTyped))
        return;
    StartEdit();
}

// The Delete handling gets the key first, and Insert is looked at only if that did not use it.
void CSearchGrid::OnKeyDown(int* key, int)
{
    if (!HandleDeleteKey(*key) && *key == Qt::Key_Insert)
        OnEditInsert();
}

// Clears any armed drag first, so a drag cannot start from an earlier click. Only a plain event
// with updn 1 on an editable cell arms a new one; with Shift or Ctrl held the selection is left as
// it is.
void CSearchGrid::OnLClicked(int col, std::int32_t row, int updn, const QRect&, const QPoint& point, int)
{
    DisarmDrag();
    if (updn != 1 || col < 0 || row < 0 ||
        (QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    ClearSelections();
    const int kind = KindOf(col);
    if (!Editable(col, row) || kind == kKindBinaryBit || kind == kKindEdgeBit)
        return;
    ArmDrag(point);
}

void CSearchGrid::OnMouseMove(int, std::int32_t, const QPoint& point, Qt::MouseButtons buttons, int)
{
    // The drag's plain text leaves out the first "seq" marker.
    ContinueDrag(point, buttons, [this] {
        QMimeData* data = SelectionData(nullptr);
        if (data)
            data->setText(QString::fromStdString(grid::CPacketEditRules::PlainText(data->text().toStdString())));
        return data;
    });
}

// Adjusts the selection to the clicked place before the menu is requested, since the menu commands
// work on the selection. Area 0 is the cells, 1 the row headings, 2 the column headings and 3 the
// corner.
void CSearchGrid::OnRClicked(int col, std::int32_t row, int updn, const QRect&, const QPoint& point, int processed)
{
    if (!updn || processed)
        return;
    int area = 0;
    if (col < 0 && row < 0) {
        area = 3;
    } else if (row < 0) {
        area = 2;
        ClearSelections();
        SelectRange(col, 0, col, GetNumberRows() - 1);
    } else if (col < 0) {
        area = 1;
        std::vector<std::uint32_t> rows;
        GetSelectedRows(&rows);
        // A selection of several rows survives if the click falls inside it, so the menu applies
        // to all of them. With rows 2 to 4 selected, a click on 3 keeps them and a click on 6
        // selects row 6 alone.
        if (rows.size() < 2 || std::find(rows.begin(), rows.end(), std::uint32_t(row)) == rows.end())
            SelectRows(row, row);
    } else {
        ClearSelections();
    }
    emit PopupRequested(point, area);
}

// Only column headings have hints, with the description taken from the first pattern. An empty
// description returns 0, so no blank hint is offered.
int CSearchGrid::OnTH_Hint(int col, std::int32_t row, int, QString* text)
{
    if (!showHints_ || row >= 0 || !setup_ || setup_->GetPatternCount() == 0)
        return 0;
    const CSearchEventPattern* pattern = setup_->GetPattern(0);
    if (!pattern || col < 0 || col >= pattern->GetFieldCount())
        return 0;
    *text = QString::fromStdString(pattern->GetFieldDescription(col));
    return text->isEmpty() ? 0 : 1;
}

void CSearchGrid::SelectRows(std::int32_t first, std::int32_t last)
{
    ClearSelections();
    if (GetNumberCols() > 0)
        SelectRange(0, first, GetNumberCols() - 1, last);
}

// Clears cells by parsing an empty text into each editable one. Without a selection the current
// cell is used.
void CSearchGrid::ClearSelectedCells()
{
    if (!setup_)
        return;
    // The cells are collected first because ParseIntoCell can rebuild rows and open message boxes,
    // which should not happen in the middle of the grid's own enumeration. The enumeration calls
    // return 0 while there is a cell.
    std::vector<std::pair<int, std::int32_t>> cells;
    int col = 0;
    std::int32_t row = 0;
    for (bool more = EnumFirstSelected(&col, &row) == 0; more; more = EnumNextSelected(&col, &row) == 0)
        cells.push_back({col, row});
    if (cells.empty() && GetCurrentCol() >= 0 && GetCurrentRow() >= 0)
        cells.push_back({GetCurrentCol(), GetCurrentRow()});
    for (const auto& [c, r] : cells)
        if (Editable(c, r))
            ParseIntoCell(c, r, std::string());
}

// While the editor has the focus, the command acts as a Delete key inside its text and leaves the
// selected cells alone.
void CSearchGrid::OnEditClear()
{
    if (edit_->hasFocus()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(edit_, &press);
        return;
    }
    ClearSelectedCells();
}

void CSearchGrid::OnEditDelete()
{
    if (edit_->hasFocus()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(edit_, &press);
        return;
    }
    // Whole rows delete events, and kinds from kSelOneColumn up delete fields. The row kinds are
    // tested first, and other selections delete nothing.
    const int kind = SelectionKind();
    if (kind == setup::kSelOneRow || kind == setup::kSelRows)
        OnDeleteEvents();
    else if (kind >= setup::kSelOneColumn)
        OnDeleteFields();
}

// With the editor focused, the command goes to it. Otherwise one selected row means a new event,
// and any other selection means new fields.
void CSearchGrid::OnEditInsert()
{
    if (edit_->hasFocus()) {
        edit_->OnCommand(grid::CMaskedEdit::kInsertCommand);
        return;
    }
    if (SelectionKind() == setup::kSelOneRow)
        OnInsertEvent();
    else
        OnInsertFields();
}

void CSearchGrid::OnDeleteEvents()
{
    if (!setup_)
        return;
    std::vector<std::uint32_t> rows;
    GetSelectedRows(&rows);
    if (rows.empty() && GetCurrentRow() >= 0)
        rows.push_back(static_cast<std::uint32_t>(GetCurrentRow()));
    // Removal runs from the highest row down, so the rows still to go keep their numbers. For rows
    // 1 and 3, removing 1 first would turn 3 into the old row 4.
    std::sort(rows.begin(), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // Tested before each removal, so one pattern stays whatever is selected. With all three of
        // three patterns selected, rows 2 and 1 go, then the message appears and row 0 remains.
        if (setup_->GetPatternCount() <= 1) {
            Message("The trace search setup must at least contain one event!");
            break;
        }
        setup_->RemovePattern(static_cast<int>(*it));
    }
    // The current row is read before Fill rebuilds the grid, then limited to the patterns left. If
    // there was none, row 0 is chosen.
    const std::int32_t current = std::min<std::int32_t>(GetCurrentRow(), setup_->GetPatternCount() - 1);
    Fill();
    GotoRow(std::max<std::int32_t>(current, 0));
}

void CSearchGrid::OnDeleteFields()
{
    if (!setup_ || setup_->GetPatternCount() == 0)
        return;
    std::vector<std::uint32_t> cols;
    GetSelectedColumns(&cols);
    if (cols.empty() && GetCurrentCol() >= 0)
        cols.push_back(static_cast<std::uint32_t>(GetCurrentCol()));
    std::sort(cols.begin(), cols.end());
    // Columns also go from the highest down, for the same reason as the rows in OnDeleteEvents. A
    // field the setup will not give up is reported, and the loop goes on with the others.
    for (auto it = cols.rbegin(); it != cols.rend(); ++it) {
        CSearchField* field = FieldAt(static_cast<int>(*it), 0);
        if (!field)
            continue;
        // The name is taken while the field still exists, as the removal may destroy it.
        const std::string name = setup_->ExpandExtFieldName(field->GetName());
        if (!setup_->RemoveFieldFromAll(static_cast<int>(*it)))
            Message("Cannot delete field " + name + " since it is always required by the search pattern!");
    }
    Fill();
}

// Returns false after its message for an empty or duplicate name, which makes OnInsertEvent ask
// again.
bool CSearchGrid::InsertEvent(const std::string& typed, bool after)
{
    if (!setup_)
        return false;
    const std::string name = Trimmed(typed);
    if (name.empty()) {
        Message("An event name must at least contain one character");
        return false;
    }
    // Without a current row, counting starts at row 0. With row 2 current the event goes in at 3
    // when placed after it and at 2 when placed before, never past the end of the list.
    const int current = std::max<std::int32_t>(GetCurrentRow(), 0);
    const int at = std::min(setup_->GetPatternCount(), after ? current + 1 : current);
    if (!setup_->InsertPattern(at, name, 0)) {
        Message("Cannot insert a new event named\n\n" + name + ",\n\nsince an event with the same name exists");
        return false;
    }
    Fill();
    GotoRow(at);
    return true;
}

// Works on the current row, so callers must move there first. Columns and cells stay as they are,
// and only the heading is redrawn.
bool CSearchGrid::RenameEvent(const std::string& typed)
{
    const std::int32_t row = GetCurrentRow();
    if (!setup_ || row < 0 || row >= setup_->GetPatternCount())
        return false;
    const std::string name = Trimmed(typed);
    if (name.empty()) {
        Message("An event name must at least contain one character");
        return false;
    }
    if (!setup_->RenamePattern(row, name)) {
        Message("Cannot rename event to\n\n" + name + ",\n\nsince an event with the same name exists");
        return false;
    }
    RedrawCell(-1, row);
    return true;
}

void CSearchGrid::OnInsertEvent()
{
    if (!setup_ || !g_insertEvent)
        return;
    // The name lives outside the loop, so after a refusal the dialog opens again with what was
    // typed. The loop ends when an event is inserted or the dialog returns false.
    std::string name;
    while (g_insertEvent(window(), name, insertEventAfter_))
        if (InsertEvent(name, insertEventAfter_ != 0))
            return;
}

void CSearchGrid::OnRenameEvent()
{
    const std::int32_t row = GetCurrentRow();
    if (!setup_ || !g_renameEvent || row < 0 || row >= setup_->GetPatternCount())
        return;
    std::string name = setup_->GetPatternName(row);
    while (g_renameEvent(window(), name))
        if (RenameEvent(name))
            return;
}

// The row is made current first because the rename applies to the current row, not to the one
// clicked.
void CSearchGrid::OnSH_DClicked(int, std::int32_t row, const QRect&, const QPoint&, int)
{
    if (row >= 0 && row < GetNumberRows()) {
        GotoRow(row);
        OnRenameEvent();
    }
}

// Clipboard text is written with this name, and CellsFit and RowsFit get the same name to compare
// with, so both sides must keep using it. A missing column gives an empty name.
std::string CSearchGrid::ColumnName(int col) const
{
    const CSearchField* field = FieldAt(col, 0);
    return field ? setup_->ExpandExtFieldName(field->GetName()) : std::string();
}

std::vector<std::string> CSearchGrid::AllColumnNames() const
{
    std::vector<std::string> names;
    for (int c = 0; c < GetNumberCols(); ++c)
        names.push_back(ColumnName(c));
    return names;
}

// Worked out afresh from the grid at each call. The paste methods therefore read it once at the
// start, before a deletion clears the selection.
int CSearchGrid::SelectionKind()
{
    std::vector<std::uint32_t> rows, cols;
    GetSelectedRows(&rows);
    GetSelectedColumns(&cols);
    return setup::EventSelectionKind(GetNumberRows(), GetNumberCols(), static_cast<int>(rows.size()),
                                     static_cast<int>(cols.size()), !rows.empty());
}

// Builds the data for both dragging and the clipboard, or null if the selection is of no kind that
// can be copied. The kind is reported through clipKind even then.
QMimeData* CSearchGrid::SelectionData(int* clipKind)
{
    const int clip = setup::EventClipKindOfSelection(SelectionKind());
    if (clipKind)
        *clipKind = clip;
    if (!setup_ || clip == setup::kClipNone)
        return nullptr;
    std::vector<std::uint32_t> rows, cols;
    GetSelectedRows(&rows);
    GetSelectedColumns(&cols);
    std::vector<std::string> fieldNames, eventNames;
    for (std::uint32_t c : cols)
        fieldNames.push_back(ColumnName(static_cast<int>(c)));
    for (std::uint32_t r : rows)
        eventNames.push_back(setup_->GetPatternName(static_cast<int>(r)));
    const grid::CGridDragRules::EnumFn first = [this](int* c, std::int32_t* r) { return EnumFirstSelected(c, r); };
    const grid::CGridDragRules::EnumFn next = [this](int* c, std::int32_t* r) { return EnumNextSelected(c, r); };
    // Cells are written with GetText(1), and pasting feeds that text back to ParseText.
    const std::string cells = grid::CGridDragRules::CellsText(first, next, [this](int c, std::int32_t r) {
        const CSearchField* field = FieldAt(c, r);
        return field ? field->GetText(1) : std::string();
    });
    return uikit::NewClipData(FormatOf(clip), setup::EventClipText(clip, fieldNames, eventNames, cells), cells);
}

void CSearchGrid::CopyToClipboard(bool cut)
{
    int clip = setup::kClipNone;
    QMimeData* data = SelectionData(&clip);
    if (!data)
        return;
    // The clip is complete before a cut removes anything, so the deletion cannot change what was
    // copied.
    uikit::PutOnClipboard(data);
    if (!cut)
        return;
    if (clip == setup::kClipCell)
        ClearSelectedCells();
    else if (clip == setup::kClipColumn)
        OnDeleteFields();
    else
        OnDeleteEvents();
}

// Tries the formats in the order cell, row, column and takes the first one present. Without one it
// returns kClipNone and leaves the text untouched.
int CSearchGrid::ReadClipboard(std::string* text)
{
    const QMimeData* data = uikit::ClipboardData();
    for (const int k : {setup::kClipCell, setup::kClipRow, setup::kClipColumn})
        if (std::optional<std::string> t = uikit::PrivateText(data, FormatOf(k))) {
            *text = std::move(*t);
            return k;
        }
    return setup::kClipNone;
}

bool CSearchGrid::OnUpdateEditPaste()
{
    std::string text;
    const int clip = ReadClipboard(&text);
    return setup::EventPasteEnabled(SelectionKind(), clip, GetNumberCols(),
                                    std::string(grid::CGridDragRules::FirstField(text)), ColumnName(GetCurrentCol()));
}

// Each piece carries offsets from the start cell, and each value is parsed on its own. With a row
// map, the row offset picks an entry of the map and the start row is not used.
void CSearchGrid::PasteCellsText(int startCol, std::int32_t startRow, const std::string& text,
                                 const std::vector<std::int32_t>* rowMap)
{
    for (const grid::CDropText::Piece& piece : grid::CDropText::Pieces(text)) {
        std::int32_t row = startRow + piece.rowOffset;
        if (rowMap) {
            if (piece.rowOffset < 0 || static_cast<std::size_t>(piece.rowOffset) >= rowMap->size())
                continue;
            // An event that could not be inserted has -1 in the map. For {2, -1, 3}, values of the
            // second event land on row -1 and are dropped as not editable, while those of the
            // third go to row 3.
            row = (*rowMap)[static_cast<std::size_t>(piece.rowOffset)];
        }
        const int col = startCol + piece.colOffset;
        if (Editable(col, row))   // pieces outside the grid are dropped
            ParseIntoCell(col, row, piece.value);
    }
    RedrawAll();
}

// Inserts the clipboard's events and then fills in their values. All refusals come before the
// deletion of selected events, so a rejected paste changes nothing.
void CSearchGrid::PasteRows(const std::string& text)
{
    const int kind = SelectionKind();
    if (kind == setup::kSelNothing && GetCurrentRow() < 0)
        return;
    if (kind == setup::kSelOneColumn || kind == setup::kSelColumns) {
        Message("The clipboard does not contain field columns");
        return;
    }
    if (!grid::CDropText::RowsFit(text, AllColumnNames())) {
        Message("The fields in current event are not the same as the fields in the clipboard");
        return;
    }
    // A row clip starts with a line of field names, followed by one of event names, then the cell
    // values. Each call of Values skips one of these heads.
    const std::string_view afterFields = grid::CDropText::Values(text);
    const std::vector<std::string> names =
        setup::EventClipNames(std::string(grid::CDropText::HeaderLine(afterFields)));
    if (names.size() > static_cast<std::size_t>(setup::kMaxPastedNames)) {
        Message("The clipboard holds more than " + std::to_string(setup::kMaxPastedNames) + " events");
        return;
    }
    // A selection of whole events is replaced by the paste, whereas selected cells are left in
    // place.
    if (kind != setup::kSelCells && kind != setup::kSelNothing)
        OnDeleteEvents();
    const std::int32_t current = GetCurrentRow();
    // No current row inserts at 0, row 0 at 1, and any later row at its own number. With row 3
    // current the new events start at 3 and the old row 3 moves down.
    std::int32_t row = current < 0 ? 0 : (current == 0 ? 1 : current);
    row = std::min<std::int32_t>(row, setup_->GetPatternCount());
    const std::int32_t firstRow = row;
    std::vector<std::int32_t> pastedRows;
    for (const std::string& name : names) {
        const bool inserted = setup_->InsertPattern(row, PasteName(name), 0);
        pastedRows.push_back(inserted ? row : -1);
        if (inserted)
            ++row;
    }
    // The grid needs its new rows before the values go in, because parsing a value can set up and
    // redraw those rows.
    Fill();
    PasteCellsText(0, 0, std::string(grid::CDropText::Values(afterFields)), &pastedRows);
    GotoCell(0, std::min<std::int32_t>(firstRow, GetNumberRows() - 1));
}

void CSearchGrid::OnEditPaste()
{
    if (!setup_)
        return;
    std::string text;
    switch (ReadClipboard(&text)) {
    case setup::kClipCell:
        // A cell clip fills only the current cell, and only if its field name fits the column.
        if (Editable(GetCurrentCol(), GetCurrentRow()) &&
            grid::CDropText::CellsFit(text, ColumnName(GetCurrentCol())))
            ParseIntoCell(GetCurrentCol(), GetCurrentRow(), std::string(grid::CDropText::Values(text)));
        RedrawAll();
        break;
    case setup::kClipRow: PasteRows(text); break;
    case setup::kClipColumn: PasteColumns(text); break;
    default: break;
    }
}

// With apply 0 this only tells whether the text could be dropped here; otherwise it also stores
// the values. It returns 0 for a refusal and 1 for a fit.
int CSearchGrid::OnDropText(int col, std::int32_t row, int kind, const std::string& text, int apply)
{
    if (!setup_)
        return 0;
    if (kind == grid::CGridDragRules::kDropCells) {
        if (!Editable(col, row) || !grid::CDropText::CellsFit(text, ColumnName(col)))
            return 0;
        if (apply)
            ParseIntoCell(col, row, std::string(grid::CDropText::Values(text)));
        return 1;
    }
    if (kind == grid::CGridDragRules::kDropRows) {
        if (!grid::CDropText::RowsFit(text, AllColumnNames()))
            return 0;
        // Dropped rows overwrite the existing events from the target row down, and no event is
        // inserted. Both name lines are skipped, and a drop on a heading counts as column or row
        // 0.
        if (apply)
            PasteCellsText(std::max(col, 0), std::max<std::int32_t>(row, 0),
                           std::string(grid::CDropText::Values(grid::CDropText::Values(text))));
        return 1;
    }
    return 0;
}

// Gives the definitions that fit the setup's view type and sampling mode, or null without a setup
// or model, which callers have to check.
const CFieldDefinitionArray* CSearchGrid::GetColumnDefinitions() const
{
    CModelDefinition* model = setup_ ? setup_->GetModelDefinition() : nullptr;
    return model ? model->GetFieldDefinitions(setup_->GetViewType() == 1 ? 2 : 1, setup_->GetSamplingMode(), 0)
                 : nullptr;
}

// Adds the field to all patterns and sets the rows up again, since cells right of the new column
// now belong to other fields. It does not redraw; both callers do that once after their last
// insertion.
bool CSearchGrid::InsertFieldColumn(CFieldDefinition* column, bool after)
{
    if (!setup_ || !column || setup_->GetPatternCount() == 0)
        return false;
    const int cols = GetNumberCols();
    // With column 2 current the field goes to 3 when placed after it and to 2 when placed before.
    // Without a current column it goes to 0 either way.
    const int index = std::min(std::max(GetCurrentCol(), 0) + (after && GetCurrentCol() >= 0 ? 1 : 0), cols);
    if (!setup_->InsertFieldInAll(index, column))
        return false;
    SetNumberCols(setup_->GetPattern(0)->GetFieldCount(), false);
    for (std::int32_t row = 0; row < GetNumberRows(); ++row)
        SetupRow(row);
    return true;
}

void CSearchGrid::OnInsertFields()
{
    const CFieldDefinitionArray* all = GetColumnDefinitions();
    if (!all || !g_insertFields || !setup_ || setup_->GetPatternCount() == 0)
        return;
    CFieldDefinitionArray shown, chosen;
    const CSearchEventPattern* pattern = setup_->GetPattern(0);
    for (int c = 0; c < pattern->GetFieldCount(); ++c) {
        const CSearchField* field = pattern->GetField(c);
        // The fields already in the patterns are handed to the dialog along with the full list;
        // those without a definition are left out.
        if (CFieldDefinition* column = field->GetFieldDefinition(1))
            shown.push_back(column);
    }
    if (!g_insertFields(window(), *all, shown, insertFieldPosition_, insertFieldOption_, chosen))
        return;
    for (CFieldDefinition* d : chosen)
        InsertFieldColumn(d, insertFieldPosition_ == 1);
    RedrawAll();
}

// The clicked column becomes current first, because the insertion position is counted from the
// current column.
void CSearchGrid::OnTH_DClicked(int col, std::int32_t, const QRect&, const QPoint&, int)
{
    if (col >= 0 && col < GetNumberCols())
        GotoCol(col);
    OnInsertFields();
}

void CSearchGrid::ApplyDisplayOptions(const DisplayOptions& options, bool redraw)
{
    // The font must be set before the row height is fitted to it.
    setFont(options.eventFont);
    CSearchPacketTypeGrid::FitRowHeightToFont(*this);
    showHints_ = options.fieldTooltips;
    if (redraw)
        RedrawAll();
}

bool CSearchGrid::IsFieldPropertiesEnabled() const { return Editable(GetCurrentCol(), GetCurrentRow()); }

// Returns true only if the dialog was accepted and the change could be applied. A read-only or
// missing cell opens no dialog.
bool CSearchGrid::OnFieldProperties()
{
    const int col = GetCurrentCol();
    const std::int32_t row = GetCurrentRow();
    CSearchField* field = Editable(col, row) ? FieldAt(col, row) : nullptr;
    if (!field || !g_fieldProperties)
        return false;
    const setup::FieldPropertiesChoice before =
        searchsheet::FieldPropertiesOf(*field, field->GetDisplayKind() == kShowHex);
    // The dialog edits a copy, so that ApplyFieldProperties can compare the new choice with the
    // old one.
    setup::FieldPropertiesChoice after = before;
    const bool accepted = g_fieldProperties(window(), after);
    setFocus();
    if (!accepted || !searchsheet::ApplyFieldProperties(*field, before, after))
        return false;
    RedrawRow(row);
    RedrawCell(-1, row);
    return true;
}

// Carries a column move over to the setup. Text follows by itself on the redraw, but cell types
// and choices are stored per cell and have to be set up again.
void CSearchGrid::OnColSwapped(int fromCol, int toCol)
{
    if (!setup_ || !setup_->MoveFieldInAll(fromCol, toCol))
        return;
    for (std::int32_t row = 0; row < GetNumberRows(); ++row)
        SetupRow(row);
    RedrawAll();
}

void CSearchGrid::PasteColumns(const std::string& text)
{
    const int kind = SelectionKind();
    // In a grid with one column, a single selected cell also fills a whole row, so a one-row
    // selection is refused only when there are more columns.
    if (kind == setup::kSelRows || (kind == setup::kSelOneRow && GetNumberCols() > 1)) {
        Message("The clipboard does not contain event patterns");
        return;
    }
    const std::vector<std::string> names =
        setup::EventClipNames(std::string(grid::CDropText::HeaderLine(text)));
    if (names.size() > static_cast<std::size_t>(setup::kMaxPastedNames)) {
        Message("The clipboard holds more than " + std::to_string(setup::kMaxPastedNames) + " fields");
        return;
    }
    // Selected columns are replaced by the paste, and this happens only after the checks above
    // have passed.
    if (kind >= setup::kSelOneColumn)
        OnDeleteFields();
    const CFieldDefinitionArray* available = GetColumnDefinitions();
    int col = std::max(GetCurrentCol(), 0);
    const int startCol = col;
    for (const std::string& name : names) {
        if (available)
            for (CFieldDefinition* d : *available)
                if (d && d->GetName() == name) {
                    // A position past the last column is reached by inserting after the last one.
                    // With three columns, position 3 means going to column 2 and inserting after
                    // it, while position 1 means inserting before column 1.
                    if (col >= GetNumberCols()) {
                        GotoCol(std::max(GetNumberCols() - 1, 0));
                        InsertFieldColumn(d, true);
                    } else {
                        GotoCol(col);
                        InsertFieldColumn(d, false);
                    }
                    break;
                }
        ++col;
    }
    // A column clip has only the line of field names before its values, so one call of Values is
    // enough. The values go in last, once their columns exist.
    PasteCellsText(startCol, 0, std::string(grid::CDropText::Values(text)));
    GotoCell(startCol, 0);
}
