/*
 * Shows and edits the patterns of a search setup in a grid where each row has its own number of
 * columns: the heading with its check box, a direction cell in column 1, then the pattern's other
 * fields. The setup holds the data: a change goes into the setup or its fields first, and BuildRow
 * or BuildFieldCell then writes the cells again from there. Typed text, spin steps and list
 * choices meet in FinishEdit, which parses them, reports refusals and handles a change of packet
 * type. Inserting or deleting fields acts on the patterns that have the current row's packet type.
 * The dialogs are hooks that must be set before the commands needing them do anything.
 */
#include "search/ui/CSearchPacketCtrl.h"

#include "grid/CDropText.h"
#include "grid/CPCCell.h"
#include "grid/CPCGridInfo.h"
#include "grid/ErrorBeep.h"
#include "grid/ui/CPCEllipsisType.h"
#include "grid/ui/CPCLstBox.h"
#include "grid/ui/CPCSpinButtonType.h"
#include "grid/ui/CQbPCMaskedEdit.h"
#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "search/CSearchEventPattern.h"
#include "model/CSearchField.h"
#include "search/CSearchSetup.h"
#include "search/SearchPacketRules.h"
#include "search/SearchSheetRules.h"
#include "setup/EventGridRules.h"
#include "setup/PacketEventRules.h"
#include "resources/ResourceIds.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridBitmaps.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QMimeData>

#include <algorithm>
#include <stdexcept>

using grid::CPCCell;

namespace {

// These three are fixed cell type indexes used as they stand, unlike the spin and ellipsis types,
// whose indexes the constructor gets from RegisterCellType.
constexpr int kPlainType = 0;
constexpr int kDropListType = 1;
constexpr int kArrowType = 3;
// Bits of a field definition's flags. A field with kPacketTypeFlag decides the pattern's packet
// type, so parsing it can replace the row's whole set of columns; kTypedDropListFlag lets a list
// cell also be edited as text.
constexpr std::uint32_t kPacketTypeFlag = 0x4;
constexpr std::uint32_t kTypedDropListFlag = 0x2000;
constexpr std::uint32_t kNoNegationFlag = 0x20000;
constexpr std::uint32_t kAllDontCareFlag = 0x200000;

// The hooks are shared by every control of the program, not kept per instance. They stay null
// until set, so each command tests its hook before calling it.
CSearchPacketCtrl::InsertEventDialog insertEventDialog = nullptr;
CSearchPacketCtrl::RenameEventDialog renameEventDialog = nullptr;
CSearchPacketCtrl::InsertFieldsDialog insertFieldsDialog = nullptr;
CSearchPacketCtrl::FieldPropertiesDialog fieldPropertiesDialog = nullptr;
CSearchPacketCtrl::EllipsisDialog ellipsisDialog = nullptr;

bool IsDropListKind(int kind) { return kind == kKindMnemonic || kind == kKindMnemonicBin || kind == kKindMnemonicHex; }

// Kinds a double click or a typed character edits in the cell.
bool IsTypedKind(int kind)
{
    return kind == kKindHex || kind == kKindDecimal || kind == kKindBinary || kind == kKindBinaryBit ||
           kind == kKindEdgeBit;
}

// Only the first "%s" is replaced and the value is inserted as plain text, so a percent sign in an
// event or field name does no harm. A pattern without "%s" comes back unchanged.
std::string Format(const char* pattern, const std::string& value)
{
    std::string text = pattern;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}
constexpr std::uint32_t kCheckBoxStyle = 4096;

// Strips spaces and tabs at both ends, but not line breaks; text of blanks alone gives an empty
// string, which callers treat as a missing name. For " TLP 1" followed by a tab, the first kept
// position is 1 and the last is 5, so 5 characters remain.
std::string Trimmed(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

} // namespace

void CSearchPacketCtrl::SetInsertEventDialog(InsertEventDialog dialog) { insertEventDialog = dialog; }
void CSearchPacketCtrl::SetEllipsisDialog(EllipsisDialog dialog) { ellipsisDialog = dialog; }
void CSearchPacketCtrl::SetRenameEventDialog(RenameEventDialog dialog) { renameEventDialog = dialog; }
void CSearchPacketCtrl::SetInsertFieldsDialog(InsertFieldsDialog dialog) { insertFieldsDialog = dialog; }
void CSearchPacketCtrl::SetFieldPropertiesDialog(FieldPropertiesDialog dialog) { fieldPropertiesDialog = dialog; }

CSearchPacketCtrl::~CSearchPacketCtrl() = default;

CSearchPacketCtrl::CSearchPacketCtrl(QWidget* parent) : grid::CPacketEditorCtrl(parent)
{
    PacketMaskedEdit()->setObjectName(QString::number(kEditId));
    // The control owns the three cell types through its unique_ptr members while the grid is
    // handed raw pointers, so these objects must not be replaced while they are registered.
    bitSpin_ = std::make_unique<grid::CPCSpinButtonType>();
    edgeSpin_ = std::make_unique<grid::CPCSpinButtonType>();
    ellipsis_ = std::make_unique<grid::CPCEllipsisType>();
    const int bitSpin = RegisterCellType(bitSpin_.get());
    const int edgeSpin = RegisterCellType(edgeSpin_.get());
    const int ellipsis = RegisterCellType(ellipsis_.get());
    // Hexadecimal, decimal and the binary and hexadecimal mnemonic lists
    // draw as the text cell and the grid's drop list (as in the analyzer
    // setup's packet editor).
    cellTypes_ = {kPlainType, bitSpin, kPlainType, kDropListType, kDropListType, kDropListType, edgeSpin,
                  kPlainType, ellipsis};
    EnableCellHints(true, true);
    EnableDropTarget(true);
    // The load order matters: BuildRow uses the image number from RowBitmapOf as a position in
    // this list.
    for (int id : {uikit::kBitmapPacketTlp, uikit::kBitmapPacketDllp, uikit::kBitmapPacketPlp, uikit::kBitmapPacketLink,
                   uikit::kBitmapPacketOther})
        classBitmaps_.push_back(LoadBitmapResource(id));
    EnableMultipleSelection(true);
    SetUniformLineHeight(false);
    // The signal also fires when the program itself changes the editor's text, which is why
    // OnEditUpdate first checks that an edit is running and is not being restarted.
    connect(PacketMaskedEdit(), &QLineEdit::textChanged, this, [this](const QString& text) { OnEditUpdate(text); });
}

// A message_ handler, when set, takes the text in place of the modal box.
void CSearchPacketCtrl::Message(const std::string& text)
{
    if (message_)
        message_(text);
    else
        uikit::MessageBox(text, {}, uikit::MB_OK, this);
}

// Throws for a kind outside the table instead of falling back to plain text, so a new display kind
// needs an entry in cellTypes_ first.
int CSearchPacketCtrl::GetCellTypeIndexForKind(int kind) const
{
    if (kind < 0 || kind >= static_cast<int>(cellTypes_.size()))
        throw std::invalid_argument("display kind outside 0 to 8");
    return cellTypes_[static_cast<std::size_t>(kind)];
}

grid::CPCCellType* CSearchPacketCtrl::GetCellTypeForKind(int kind) const
{
    return GetCellTypeByIndex(GetCellTypeIndexForKind(kind));
}

CSearchField* CSearchPacketCtrl::FieldAt(int col, std::int32_t row) const
{
    return setup_ && row >= 0 ? setup_->GetField(row, col) : nullptr;
}

// A field with option word 0 is read-only here. BuildFieldCell marks its cell with the same test,
// so display and editing agree.
bool CSearchPacketCtrl::IsActive(int col, std::int32_t row) const
{
    CSearchField* f = FieldAt(col, row);
    return f && f->GetOptionWord() != 0;
}

// A missing field, or one without a definition, counts as kKindBase, which BuildFieldCell shows as
// a plain read-only cell.
int CSearchPacketCtrl::KindOf(int col, std::int32_t row) const
{
    CSearchField* f = FieldAt(col, row);
    return f && f->GetFieldDefinition(0) ? f->GetDisplayKind() : kKindBase;
}

// Fetches the stored cell, changes it and stores it back, so that attributes not set here, such as
// the colours from ApplyDisplayOptions, are kept. Column 0 is refused because BuildRow builds the
// heading itself.
void CSearchPacketCtrl::BuildFieldCell(int c, std::int32_t row)
{
    CSearchField* f = FieldAt(c, row);
    if (!f || c < 1)
        return;
    CPCCell cell;
    FetchCell(c, row, &cell);
    cell.SetAlignment(1);
    cell.SetLabelText(setup_->ExpandExtFieldName(f->GetName()));
    cell.SetText(f->GetText(0));
    const int kind = KindOf(c, row);
    if (f->GetOptionWord() == 0 || kind == kKindBase) {
        cell.SetCellType(kPlainType);
        cell.SetCellTypeEx(setup::kReadOnlyMark);
    } else if (c == 1) {
        // The arrow is derived from the field's text; when that yields no direction flags, the
        // cell shows both directions.
        const std::uint32_t arrow = setup::DirectionFlagsOf(f->GetText(0));
        cell.SetCellType(kArrowType);
        cell.SetCellTypeEx((arrow ? arrow : setup::kDirBoth) | setup::kSpinMark);
    } else {
        cell.SetCellType(GetCellTypeIndexForKind(kind));
        // The kinds listed here get the spin mark. For an edge bit cell neither branch applies, so
        // its extended style is left as it was; the remaining kinds have theirs reset to 0.
        if (kind == kKindBinaryBit || kind == kKindEllipsis || IsDropListKind(kind))
            cell.SetCellTypeEx(setup::kSpinMark);
        else if (kind != kKindEdgeBit)
            cell.SetCellTypeEx(0);
        if (IsDropListKind(kind)) {
            std::vector<std::string> choices;
            f->GetChoiceList(choices, false);
            std::string list;
            // Each choice ends with a line feed, the last one too: the choices A and B become "A",
            // line feed, "B", line feed.
            for (const std::string& choice : choices)
                list += choice + "\n";
            cell.SetChoiceText(list);
        }
        const std::string mask = searchpacket::EditMaskOf(*f, f->GetText(0));
        if (!mask.empty())
            cell.SetMask(setup::GridEditMaskOf(mask));
    }
    StoreCell(c, row, &cell);
}

// Brings one grid row in line with its pattern: column count first, then the field cells, then the
// heading. The count must come first because the cells are stored into those columns.
void CSearchPacketCtrl::BuildRow(std::int32_t row)
{
    CSearchEventPattern* p = setup_ ? setup_->GetPattern(row) : nullptr;
    if (!p)
        return;
    // Setting the count of the current row moves the current cell to
    // column 0: only a row whose count changes gets it.
    const int columns = std::max(p->GetFieldCount(), 2);
    if (GetRowColumnCount(row) != columns)
        SetRowColumnCount(columns, row, false);
    for (int c = 1; c < p->GetFieldCount(); ++c)
        BuildFieldCell(c, row);
    CPCCell head;
    FetchCell(0, row, &head);
    head.SetCellType(kCheckBoxType);
    head.SetCellTypeEx(kCheckBoxStyle);
    head.SetAlignment(1);
    head.SetNumber(p->IsEnabled() ? 1 : 0);
    // The star marks a pattern that compares something: "Ev1" is shown as "Ev1*" once one of its
    // fields is no longer don't care. It belongs to the label only, not to the pattern's name.
    head.SetLabelText(p->GetName() + (p->IsAllDontCare() ? "" : "*"));
    const CModelDefinition* model = setup_->GetModelDefinition();
    const std::string typeName = model ? model->GetPacketTypeName(p->GetPacketType(), 0) : std::string();
    head.SetMask(typeName);
    const int image = setup::RowBitmapOf(typeName);
    // Images 0 to 2 use the bitmap of the same position and larger ones use position 4. A negative
    // image turns into a huge unsigned number, fails the size check below and leaves the heading's
    // bitmap alone.
    const std::size_t slot = image < 3 ? std::size_t(image) : 4;
    if (slot < classBitmaps_.size())
        if (const QPixmap* bitmap = GetRegisteredBitmap(classBitmaps_[slot]))
            head.SetBitmapRaw(bitmap);
    StoreCell(0, row, &head);
}

// Without a setup the count is 0, which empties the grid. The rows must exist before BuildRow can
// store cells in them.
void CSearchPacketCtrl::Fill()
{
    const int count = setup_ ? setup_->GetPatternCount() : 0;
    SetRowCount(count, false);
    for (std::int32_t r = 0; r < count; ++r)
        BuildRow(r);
    RefreshAll();
}

// Reads the box as the grid holds it, not the pattern's flag. OnCellTypeEvent depends on this: on
// a click the cell already has the new state while the setup still has the old one. Rows out of
// range and failed fetches count as unchecked.
bool CSearchPacketCtrl::IsRowChecked(std::int32_t row)
{
    CPCCell cell;
    if (row < 0 || row >= GetRowCount() || FetchCell(0, row, &cell) != 0)
        return false;
    return cell.GetNumberValue() != 0;
}

void CSearchPacketCtrl::OnCheckRow(std::int32_t row, bool checked)
{
    if (!setup_)
        return;
    std::string message;
    // The setup applies the limit of maxPatterns_ enabled patterns and fills the message if there
    // is something to report. All boxes are then rewritten from the setup, so a check that was not
    // accepted disappears again.
    searchpacket::SetPatternChecked(*setup_, row, checked, maxPatterns_, &message);
    // Every row's check box shows its pattern's enabled flag.
    for (std::int32_t r = 0; r < GetRowCount(); ++r) {
        CPCCell cell;
        FetchCell(0, r, &cell);
        cell.SetNumber(setup_->GetPattern(r) && setup_->IsPatternEnabled(r) ? 1 : 0);
        StoreCell(0, r, &cell);
    }
    RefreshAll();
    // The message comes after the refresh, so the boxes already show the real state while a modal
    // box is open.
    if (!message.empty())
        Message(message);
}

// Returns 0 when the notification was dealt with here and 1 otherwise. The heading's check box is
// handled before the field test, since the tests that follow turn away cells without an active
// field.
int CSearchPacketCtrl::OnCellTypeEvent(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& parameter)
{
    if (typeIndex == kCheckBoxType && col == 0 && code == kCheckNotify) {
        OnCheckRow(row, IsRowChecked(row));
        return 0;
    }
    CSearchField* f = FieldAt(col, row);
    if (!f || !IsActive(col, row))
        return 1;
    CPCCell cell;
    FetchCell(col, row, &cell);
    // Codes 16 and 17 are the two spin directions. The direction and bit cells work out the next
    // text from the current one and commit it as if it had been typed.
    const bool spin = code == 16 || code == 17;
    if (typeIndex == kArrowType && spin) {
        const setup::DirectionStep step = setup::StepDirection(cell.GetCellTypeEx(), code == 16);
        Commit(col, row, step.text);
        return 0;
    }
    const int kind = KindOf(col, row);
    if ((kind == kKindBinaryBit || kind == kKindEdgeBit) && typeIndex == GetCellTypeIndexForKind(kind) && spin) {
        Commit(col, row, searchpacket::SpinField(*f, f->GetText(0), code == 16));
        return 0;
    }
    if (kind == kKindEllipsis && typeIndex == GetCellTypeIndexForKind(kind) && code == 100) {
        // The dialog works on the field itself, so nothing is parsed or committed afterwards; on
        // acceptance the row is only built and drawn again.
        if (ellipsisDialog && ellipsisDialog(this, *f)) {
            BuildRow(row);
            RefreshRow(row);
        }
        setFocus();
        return 0;
    }
    const QString* item = parameter.Text();
    if (typeIndex == kDropListType && code == grid::CPCLstBox::kNotifyChoiceText && item) {
        Commit(col, row, setup::DropListValue(item->toStdString()));
        return 0;
    }
    return 1;
}

// Decides what a character typed on a cell does when no edit is open. In list cells an exclamation
// mark toggles negation if the definition has flag 0x80; other characters open the editor only for
// lists that allow typing. Columns 0 and 1 take no characters.
void CSearchPacketCtrl::OnGridChar(QChar* character, int handled)
{
    const int col = CurrentCol();
    const std::int32_t row = CurrentRow();
    CSearchField* f = setup_ ? setup_->GetField(row, col) : nullptr;
    if (handled || !character || !f || col < 2 || !f->GetFieldDefinition(0))
        return;
    const int kind = f->GetDisplayKind();
    const std::uint32_t flags = f->GetFieldDefinition(0)->GetFlags();
    const bool readOnly = f->GetOptionWord() == 0;
    const bool bang = character->unicode() == u'!';
    if (kind == kKindMnemonic || kind == kKindMnemonicBin || kind == kKindMnemonicHex) {
        if (bang && (flags & 0x80) && !readOnly) {
            if (searchpacket::ToggleFieldNegation(*setup_, row, col)) {
                BuildRow(row);
                RefreshAll();
            }
            return;
        }
        if (readOnly || !(flags & kTypedDropListFlag))
            grid::ErrorBeep(0);
        else
            StartEditAtCurrent(character->unicode());
        return;
    }
    if (readOnly || (bang && (flags & kNoNegationFlag)))
        grid::ErrorBeep(0);
    else if (IsTypedKind(kind))
        StartEditAtCurrent(character->unicode());
}

// Returns 0 to refuse the text and nonzero to accept it. On acceptance cancel is set, so that the
// grid does not write the typed text over what BuildRow has just stored.
int CSearchPacketCtrl::OnEndEdit(int col, std::int32_t row, grid::CPCEditBase*, const std::string& text, int* cancel)
{
    const int accepted = FinishEdit(col, row, text, cancel && *cancel);
    // The cell already shows the field's own text.
    if (accepted && cancel)
        *cancel = 1;
    return accepted;
}

// Common end of typed edits, spin steps and list choices; returns 1 when the edit is finished and
// 0 when refused. A cancelled edit only rebuilds the row, which restores the field's own text.
int CSearchPacketCtrl::FinishEdit(int col, std::int32_t row, const std::string& text, bool cancelled)
{
    CSearchEventPattern* p = setup_ ? setup_->GetPattern(row) : nullptr;
    CSearchField* f = p ? p->GetField(col) : nullptr;
    if (!f || col >= GetRowColumnCount(row))
        return 0;
    if (cancelled) {
        BuildRow(row);
        return 1;
    }
    // The field keeps the parsed value only for result 0. Results -3 and -2 have their own
    // messages; other nonzero results are refused silently.
    const int result = f->ParseText(text);
    if (result == -3) {
        Message("Illegal don't care pattern!");
        return 0;
    }
    if (result == -2) {
        Message("High value less than Low value in range!");
        return 0;
    }
    if (result != 0)
        return 0;
    const CFieldDefinition* d = f->GetFieldDefinition(0);
    const CModelDefinition* model = setup_->GetModelDefinition();
    if (d && (d->GetFlags() & 4) && model) {
        // The type is worked out from the field just parsed, so this must follow ParseText. If the
        // type changes, the row is rebuilt and the function returns here without PropagateField.
        const int type = searchpacket::PacketTypeOfField(*model, p->GetPacketType(), *f);
        if (type != p->GetPacketType() && searchpacket::ChangePacketType(*setup_, row, type, col)) {
            EnablePainting(false);
            BuildRow(row);
            // A new column count put the current cell on column 0: it goes
            // back to the edited field, for an ordered set to its last one.
            const int last = GetRowColumnCount(row) - 1;
            // With column 5 edited and a new row of 4 columns, last is 3 and the current cell goes
            // to column 3. For type 22 and a row of 9 columns it goes to column 8, whichever
            // column was edited.
            MoveToCell(type >= 21 && type <= 23 ? last : std::min(col, last), row);
            EnablePainting(true);
            RefreshAll();
            return 1;
        }
    }
    p->PropagateField(col);
    BuildRow(row);
    RefreshAll();
    return 1;
}

// The name is trimmed and checked before the setup is touched. A refusal by InsertPatternRow is
// reported as a name already in use.
bool CSearchPacketCtrl::InsertEvent(const std::string& name, int packetClass, bool after)
{
    if (!setup_)
        return false;
    const std::string trimmed = Trimmed(name);
    if (trimmed.empty()) {
        Message("An event name must at least contain one character");
        return false;
    }
    if (!InsertPatternRow(trimmed, packetClass, after)) {
        Message("Cannot insert a new event named\n\n" + trimmed + ",\n\nsince an event with the same name exists");
        return false;
    }
    return true;
}

void CSearchPacketCtrl::OnDeleteEvents()
{
    if (!setup_)
        return;
    const auto rows = GetSelectedRows();
    EnablePainting(false);
    // Going from the last selected row to the first keeps the remaining numbers valid, given
    // ascending order: with rows 1 and 3 selected, removing 3 first leaves row 1 in place. A grid
    // row goes only if its deletion gave no message, which keeps rows and patterns aligned.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const std::int32_t row = *it;
        const auto messages = searchpacket::DeleteEvents(*setup_, {row});
        if (messages.empty())
            DeleteRowAt(row);
        for (const std::string& m : messages)
            Message(m);
    }
    EnableMultipleSelection(false);
    EnableMultipleSelection(true);
    EnablePainting(true);
    RefreshAll();
}

std::string CSearchPacketCtrl::FieldName(int col, std::int32_t row)
{
    CSearchField* f = setup_ ? setup_->GetField(row, col) : nullptr;
    return f ? setup_->ExpandExtFieldName(f->GetName()) : std::string();
}

// The heading gives the bare pattern name, without the star its label may carry; other cells give
// the field's text, or an empty string where there is no field.
std::string CSearchPacketCtrl::FieldCopyText(int col, std::int32_t row)
{
    if (col == 0 && setup_ && setup_->GetPattern(row))
        return setup_->GetPatternName(row);
    CSearchField* f = setup_ ? setup_->GetField(row, col) : nullptr;
    return f ? f->GetText(0) : std::string();
}

// ---- commands ------------------------------------------------------------------------------------

bool CSearchPacketCtrl::OnCommand(int id)
{
    // True means that the id belongs to this control, not that the command changed anything: a
    // cancelled dialog still gives true.
    switch (id) {
    case res::ID_EDIT_CLEAR: OnEditClear(); return true;
    case res::ID_EDIT_COPY: CopySelection(false); return true;
    case res::ID_EDIT_CUT: CopySelection(true); return true;
    case res::ID_EDIT_PASTE: OnPaste(); return true;
    case res::ID_EDIT_DELETE: OnDelete(); return true;
    case res::ID_EDIT_INSERT: OnInsert(); return true;
    case kCmdInsertEvent: OnInsertEvent(); return true;
    case kCmdDeleteEvents: OnDeleteEvents(); return true;
    case kCmdRenameEvent: OnRenameEvent(); return true;
    case kCmdInsertFields: OnInsertFields(); return true;
    case kCmdDeleteFields: OnDeleteFields(); return true;
    case kCmdFieldProperties: OnFieldProperties(); return true;
    default: return false;
    }
}

bool CSearchPacketCtrl::IsFieldPropertiesEnabled()
{
    const int col = CurrentCol();
    return col > 1 && IsActive(col, CurrentRow());
}

// While the in-cell editor has the focus, Delete belongs to its text. Otherwise the shape of the
// selection decides between fields and events, and a selection of single cells does nothing here.
void CSearchPacketCtrl::OnDelete()
{
    QWidget* edit = PacketMaskedEdit();
    if (IsEditing() && edit && edit->hasFocus()) {
        OnEditClear();
        return;
    }
    switch (GetSelectionShape()) {
    case grid::CPacketEditRules::kOneColumn:
    case grid::CPacketEditRules::kColumns:
    case grid::CPacketEditRules::kAll:
        OnDeleteFields();
        break;
    case grid::CPacketEditRules::kOneRow:
    case grid::CPacketEditRules::kRows:
        OnDeleteEvents();
        break;
    default:
        break;
    }
}

void CSearchPacketCtrl::OnInsert()
{
    grid::CQbPCMaskedEdit* edit = PacketMaskedEdit();
    if (IsEditing() && edit->hasFocus()) {
        edit->OnCommand(grid::CQbPCMaskedEdit::kInsertCommand);
        // The editor's mode is remembered so that OnBeginEdit can open the next edit in the same
        // mode.
        insertMode_ = !edit->IsOverwrite();
        return;
    }
    if (CurrentCol() <= 0)
        OnInsertEvent();
    else
        OnInsertFields();
}

// Needs a setup, which both callers check. The setup is changed first; if it refuses the name, the
// function returns before the grid is touched, so both keep the same rows.
bool CSearchPacketCtrl::InsertPatternRow(const std::string& name, int packetClass, bool after)
{
    std::int32_t at = std::max<std::int32_t>(CurrentRow(), 0);
    // With current row 2, "after" gives row 3. In an empty grid the position stays 0, and the
    // limit below keeps it from passing the end of the pattern list.
    if (after && GetRowCount() > 0)
        ++at;
    at = std::min<std::int32_t>(at, setup_->GetPatternCount());
    if (!setup_->InsertPattern(at, name, searchpacket::InsertEventPacketType(packetClass)))
        return false;
    EnablePainting(false);
    ClearSelection();
    if (at >= GetRowCount())
        AppendRow();
    else
        InsertRowAt(at);
    BuildRow(at);
    SelectionFollowsColumn();
    // BuildRow sets no colours, so the new row needs ApplyDisplayOptions to run again; this signal
    // asks for it.
    emit DisplayOptionsNeeded();
    EnablePainting(true);
    RefreshAll();
    return true;
}

bool CSearchPacketCtrl::OnInsertEvent()
{
    if (!setup_ || !insertEventDialog)
        return false;
    // The dialog inserts through the callback and learns from its result whether the setup took
    // the name, so no separate insertion follows here.
    const bool inserted = insertEventDialog(
        this, CurrentRow(), insertEventAfter_, insertEventClass_,
        [this](const std::string& name, int packetClass, bool after) { return InsertPatternRow(name, packetClass, after); });
    setFocus();
    return inserted;
}

bool CSearchPacketCtrl::RenameEvent(const std::string& name)
{
    const std::int32_t row = CurrentRow();
    if (!setup_ || !setup_->GetPattern(row))
        return false;
    const std::string trimmed = Trimmed(name);
    if (trimmed.empty()) {
        Message("An event name must at least contain one character");
        return false;
    }
    if (!setup_->RenamePattern(row, trimmed)) {
        Message(Format("Cannot rename event to\n\n%s,\n\nsince an event with the same name exists", trimmed));
        return false;
    }
    BuildRow(row);
    RefreshAll();
    return true;
}

bool CSearchPacketCtrl::OnRenameEvent()
{
    const std::int32_t row = CurrentRow();
    if (!setup_ || !setup_->GetPattern(row) || !renameEventDialog)
        return false;
    std::string name = setup_->GetPatternName(row);
    // A refused name brings the dialog up again with the name last held in this variable. Only an
    // accepted name or a cancelled dialog ends the loop.
    while (renameEventDialog(this, name))
        if (RenameEvent(name))
            return true;
    return false;
}

// Adds the field to every pattern of the current row's packet type; patterns of other types are
// skipped. The definition is looked up again by name for that type, and nothing is inserted if it
// is not found.
void CSearchPacketCtrl::InsertFieldColumn(int position, CFieldDefinition* column)
{
    CSearchEventPattern* current = setup_ ? setup_->GetPattern(CurrentRow()) : nullptr;
    CModelDefinition* model = setup_ ? setup_->GetModelDefinition() : nullptr;
    if (!current || !column || !model)
        return;
    const int type = current->GetPacketType();
    CFieldDefinition* definition =
        model->FindFieldDefinition(0, setup_->GetSamplingMode(), column->GetName(), type);
    if (!definition)
        return;
    for (std::int32_t r = 0; r < GetRowCount(); ++r) {
        CSearchEventPattern* p = setup_->GetPattern(r);
        if (!p || p->GetPacketType() != type)
            continue;
        // The lower limit of 2 keeps new fields behind the heading and the direction, the upper
        // one appends: position 0 becomes 2, and position 12 in a pattern of 9 fields becomes 9.
        const int pos = std::min(std::max(position, 2), p->GetFieldCount());
        auto field = std::make_unique<CSearchField>();
        field->SetDefinition(definition, column, 1);
        // A pattern that refuses the field gets no grid column either, so column numbers and field
        // numbers stay equal.
        if (!p->InsertField(pos, std::move(field)))
            continue;
        if (pos >= GetRowColumnCount(r))
            AppendColumnTo(r);
        else
            InsertColumnAt(pos, r);
        BuildFieldCell(pos, r);
    }
}

void CSearchPacketCtrl::InsertFields(const CFieldDefinitionArray& chosen)
{
    CSearchEventPattern* p = setup_ ? setup_->GetPattern(CurrentRow()) : nullptr;
    const CModelDefinition* model = setup_ ? setup_->GetModelDefinition() : nullptr;
    const CFieldDefinitionArray* order =
        model && p ? model->GetFieldDefinitions(1, setup_->GetSamplingMode(), p->GetPacketType()) : nullptr;
    if (!order)
        return;
    EnablePainting(false);
    const std::vector<const CFieldDefinition*> modelList(order->begin(), order->end());
    // The array is walked backwards, and the list of present fields is read again in each round
    // because every insertion shifts the positions that FieldInsertPosition works out from the
    // model's order.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        CFieldDefinitionArray present;
        p->GetFieldDefinitions(present, true);
        const std::vector<const CFieldDefinition*> presentList(present.begin(), present.end());
        InsertFieldColumn(setup::FieldInsertPosition(modelList, presentList, *it), *it);
    }
    emit DisplayOptionsNeeded();
    EnablePainting(true);
    RefreshAll();
}

void CSearchPacketCtrl::OnInsertFields()
{
    CSearchEventPattern* p = setup_ ? setup_->GetPattern(CurrentRow()) : nullptr;
    const CModelDefinition* model = setup_ ? setup_->GetModelDefinition() : nullptr;
    const CFieldDefinitionArray* all =
        model && p ? model->GetFieldDefinitions(1, setup_->GetSamplingMode(), p->GetPacketType()) : nullptr;
    if (!all || !insertFieldsDialog)
        return;
    CFieldDefinitionArray shown, chosen;
    p->GetFieldDefinitions(shown, true);
    if (!insertFieldsDialog(this, *all, shown, insertFieldPosition_, insertFieldOption_, chosen))
        return;
    InsertFields(chosen);
    setFocus();
}

void CSearchPacketCtrl::OnDeleteFields()
{
    const auto cols = GetSelectedColumnsInCurrentRow();
    // Without selected columns, or with the heading among them, the command means whole events and
    // is passed on to OnDeleteEvents.
    if (cols.empty() || std::find(cols.begin(), cols.end(), 0) != cols.end()) {
        OnDeleteEvents();
        return;
    }
    CSearchEventPattern* current = setup_ ? setup_->GetPattern(CurrentRow()) : nullptr;
    if (!current)
        return;
    const int type = current->GetPacketType();
    EnablePainting(false);
    for (std::int32_t r = 0; r < GetRowCount(); ++r) {
        CSearchEventPattern* p = setup_->GetPattern(r);
        if (!p || p->GetPacketType() != type)
            continue;
        // Columns go from right to left so that the numbers still to come stay valid: for 3 and 5,
        // removing 5 first leaves column 3 where it was.
        for (auto it = cols.rbegin(); it != cols.rend(); ++it) {
            const int col = *it;
            if (col < 1 || col >= p->GetFieldCount())
                continue;
            // The name must be read before RemoveField, because afterwards this column number
            // stands for another field or none.
            const std::string name = FieldName(col, r);
            if (!p->RemoveField(col)) {
                // The same required field can be refused in many rows; reporting it for the
                // current row only gives one message per field.
                if (r == CurrentRow())
                    Message(Format("Cannot delete field %s since it is always required by the search pattern!", name));
                continue;
            }
            DeleteColumnAt(col, r);
            // If the row has become shorter than the current column, the current cell moves to the
            // new last column, so it does not point past the row's end.
            if (r == CurrentRow() && CurrentCol() >= GetRowColumnCount(r))
                MoveToColumn(GetRowColumnCount(r) - 1);
        }
        BuildRow(r);
    }
    ClearSelection();
    EnablePainting(true);
    RefreshAll();
}

// Returns the state the dialog opens with; without a field or definition it is a default choice.
// OnFieldProperties keeps a copy of it to find out what the user changed.
setup::FieldPropertiesChoice CSearchPacketCtrl::FieldPropertiesStart()
{
    CSearchField* f = FieldAt(CurrentCol(), CurrentRow());
    if (!f || !f->GetFieldDefinition(0))
        return {};
    const int kind = f->GetDisplayKind();
    const std::uint32_t flags = f->GetFieldDefinition(0)->GetFlags();
    setup::FieldPropertiesChoice c = searchsheet::FieldPropertiesOf(*f, kind == kKindHex || kind == kKindBinary);
    // The packet editor's differences: 64 Bit is never offered; Not needs a
    // range unless a negatable field's text holds no digit, and always for
    // a field that refuses negation.
    c.hide64Bit = true;
    const bool noDigit = f->GetText(0).find_first_of("0123456789ABCDEF") == std::string::npos;
    if (noDigit && (flags & 0x80))
        c.notNeedsRange = false;
    if (flags & kNoNegationFlag)
        c.notNeedsRange = true;
    // The Sequence group: the option for words of 3 and more, the value
    // the word less 3 then; offered for definitions with flag 0x200000.
    const int word = f->Pattern().seqCode;
    c.dwordIndex = word >= 3 ? 1 : 0;
    c.sequenceIndex = word - 3 * c.dwordIndex;
    c.hideGroups = !(flags & kAllDontCareFlag);
    return c;
}

bool CSearchPacketCtrl::OnFieldProperties()
{
    const int col = CurrentCol();
    const std::int32_t row = CurrentRow();
    CSearchField* f = IsFieldPropertiesEnabled() ? FieldAt(col, row) : nullptr;
    if (!f || !fieldPropertiesDialog)
        return false;
    const setup::FieldPropertiesChoice before = FieldPropertiesStart();
    setup::FieldPropertiesChoice after = before;
    const bool accepted = fieldPropertiesDialog(this, after);
    setFocus();
    if (!accepted)
        return false;
    const bool sequence = (f->GetFieldDefinition(0)->GetFlags() & kAllDontCareFlag) &&
                          (after.dwordIndex != before.dwordIndex || after.sequenceIndex != before.sequenceIndex);
    if (sequence)
        f->SetSequence(after.dwordIndex * 3 + after.sequenceIndex);
    // ApplyFieldProperties must stay on the left: it changes the field, and with the sequence test
    // first it would be skipped whenever the sequence had changed. If only the sequence changed,
    // the row is still redrawn.
    if (!searchsheet::ApplyFieldProperties(*f, before, after) && !sequence)
        return false;
    BuildFieldCell(col, row);
    BuildRow(row);
    RefreshRow(row);
    return true;
}

// ---- clipboard and drops -------------------------------------------------------------------------

void CSearchPacketCtrl::OnPaste() { PasteClipboard(false); }

// ---- mouse and keys ------------------------------------------------------------------------------

void CSearchPacketCtrl::OnRowChanged(std::int32_t oldRow, std::int32_t newRow)
{
    if (oldRow < 0 || newRow < 0)
        return;
    if (oldRow != newRow) {
        // Shift and Ctrl extend a selection, so only a plain move to another row clears it.
        if (!(QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            ClearSelection();
        SetRowSelectionMode(CurrentCol() <= 0);
        if (CurrentCol() <= 0)
            SelectWholeRow(newRow);
        RefreshAll();
    }
    // Rows differ in length: coming from column 8 to a row of 5 columns, the current cell moves to
    // column 4.
    const int last = GetRowColumnCount(newRow) - 1;
    if (CurrentCol() > last && last >= 0)
        MoveToColumn(last);
}

void CSearchPacketCtrl::OnLeftButton(int col, std::int32_t row, int pressed, const QRect&, const QPoint& point, int)
{
    // Runs for press and release alike, so a drag armed by an earlier press does not outlive the
    // button.
    DisarmSelectionDrag();
    if (!pressed || row < 0 || col < 0)
        return;
    const int kind = KindOf(col, row);
    // The direction, bit and ellipsis cells react to the mouse themselves, so a press there arms
    // no drag. The heading can be dragged whatever its kind.
    if (col > 0 && (kind == kKindBinaryBit || kind == kKindEdgeBit || kind == kKindEllipsis || col == 1))
        return;
    ArmSelectionDrag(col, row, point);
}

void CSearchPacketCtrl::OnMouseOverCell(int, std::int32_t, const QPoint& point, int buttons, int)
{
    if (DragOnMove(point, (buttons & Qt::LeftButton) != 0))
        ++dragsStarted_;
}

void CSearchPacketCtrl::OnRightButton(int, std::int32_t, int pressed, const QRect&, const QPoint& point, int handled)
{
    if (pressed && !handled)
        emit PopupRequested(point, 0);
}

// On the heading this renames the event. On a typed cell the lower half opens the editor and the
// upper half the properties: with top 20 and bottom 39 the middle is 29, so y 29 edits and y 28
// opens the dialog. A read-only field only beeps.
void CSearchPacketCtrl::OnDoubleClick(int col, std::int32_t row, const QRect& rect, const QPoint& point, int)
{
    if (row < 0 || col < 0)
        return;
    if (col == 0) {
        OnRenameEvent();
        return;
    }
    CSearchField* f = FieldAt(col, row);
    const int kind = KindOf(col, row);
    const bool typed = IsTypedKind(kind) || (IsDropListKind(kind) && f && f->GetFieldDefinition(0) &&
                                             (f->GetFieldDefinition(0)->GetFlags() & kTypedDropListFlag));
    if (!typed || col == 1)
        return;
    if (!IsActive(col, row))
        grid::ErrorBeep(1);
    else if (point.y() >= (rect.top() + rect.bottom()) / 2)
        StartEditAtCurrent();
    else
        OnFieldProperties();
}

void CSearchPacketCtrl::OnGridKeyDown(int* key, int)
{
    if (!key || *key != Qt::Key_Delete || !setup_)
        return;
    EnablePainting(false);
    ClearSelectedCells();
    EnablePainting(true);
    RefreshAll();
}

// Makes a field compare nothing. How that is written depends on the field: zero masks for an
// ellipsis field, eight x digits for definitions with flag 0x200000, and empty text for the rest.
void CSearchPacketCtrl::ClearCell(int col, std::int32_t row)
{
    CSearchField* f = FieldAt(col, row);
    if (!f || !f->GetFieldDefinition(0))
        return;
    const std::uint32_t flags = f->GetFieldDefinition(0)->GetFlags();
    const int width = f->GetWidthFlag();
    if (KindOf(col, row) == kKindEllipsis) {
        std::vector<std::uint64_t> values, masks;
        f->GetWidePattern(values, masks);
        // Only the masks are zeroed, in the wide pattern and in the ordinary one below; the values
        // stay, but with no mask bit set none of their bits is compared.
        std::fill(masks.begin(), masks.end(), 0);
        f->SetWidePattern(values, masks);
        std::uint64_t value = 0, mask = 0, high = 0;
        int negate = 0, range = 0, option = 0, compare = 0;
        f->GetPattern(value, mask, high, negate, range, option, &compare);
        f->SetPattern(value, 0, high, negate, range, option, compare);
    } else if (flags & kAllDontCareFlag) {
        f->ParseText("xxxxxxxx");
    } else {
        f->ParseText("");
    }
    // The width flag is saved before the parsing and put back here, so clearing a cell does not
    // alter it.
    f->SetWidthFlag(width);
    // FinishEdit propagates and rebuilds by itself, hence the return. If it refuses the text, the
    // ordinary steps below still bring the row up to date.
    if (flags & kPacketTypeFlag) {
        // Don't care in the type field: the type change runs (FinishEdit).
        if (FinishEdit(col, row, f->GetText(0), false))
            return;
    }
    CSearchEventPattern* p = setup_->GetPattern(row);
    if (p)
        p->PropagateField(col);
    BuildRow(row);
}

// Returns 1 only when a hint was written to text. The heading, fields without a description and
// switched-off tooltips give 0.
int CSearchPacketCtrl::GetHintText(int col, std::int32_t row, int, int, QString* text, QRect*, QPoint*)
{
    CSearchEventPattern* p = setup_ && row >= 0 ? setup_->GetPattern(row) : nullptr;
    if (!fieldTooltips_ || !text || !p || col < 1 || col >= p->GetFieldCount())
        return 0;
    const std::string hint = p->GetFieldDescription(col);
    if (hint.empty())
        return 0;
    *text = QString::fromStdString(hint);
    return 1;
}

// ---- in-cell editing -----------------------------------------------------------------------------

bool CSearchPacketCtrl::Commit(int col, std::int32_t row, const std::string& text)
{
    return FinishEdit(col, row, text, false) != 0;
}

// Returns 0 to keep the cell closed and 1 once the editor, its mask and its text are ready. The
// direction column is excluded because it is changed with its arrows.
int CSearchPacketCtrl::OnBeginEdit(int col, std::int32_t row, grid::CPCEditBase** edit)
{
    CSearchField* f = FieldAt(col, row);
    const int kind = KindOf(col, row);
    if (!f || col < 2 || !IsActive(col, row))
        return 0;
    const bool typedList = IsDropListKind(kind) && (f->GetFieldDefinition(0)->GetFlags() & kTypedDropListFlag);
    if (!IsTypedKind(kind) && !typedList)
        return 0;
    grid::CQbPCMaskedEdit* masked = PacketMaskedEdit();
    masked->SetOverwrite(!insertMode_);
    *edit = masked;
    std::string text;
    // After RestartEdit the text typed so far is used instead of the field's; otherwise the
    // restart would throw away what the user had entered.
    if (!TakeRestartText(&text))
        text = f->GetText(0);
    CPCCell cell;
    FetchCell(col, row, &cell);
    const std::string mask = searchpacket::EditMaskOf(*f, text);
    cell.SetMask(setup::GridEditMaskOf(mask));
    // The mask depends on the text, so its shape is remembered; OnEditUpdate compares later input
    // with it.
    editShape_ = setup::EditMaskShape(mask);
    cell.SetText(text);
    StoreCell(col, row, &cell);
    return 1;
}

void CSearchPacketCtrl::OnEditUpdate(const QString& typed)
{
    // The second test keeps text changes made by a restart from starting another one.
    if (!IsEditing() || IsRestartingEdit())
        return;
    const int col = Info()->editCol;
    const std::int32_t row = Info()->editRow;
    CSearchField* f = FieldAt(col, row);
    if (!f || setup::EditMaskShape(searchpacket::EditMaskOf(*f, typed.toStdString())) == editShape_)
        return;
    // The editor's restart request: editing starts again from its text.
    RestartEdit(col, row, typed);
}

bool CSearchPacketCtrl::IsOverwriteIndicatorOn()
{
    // The editor's own mode can change during an edit, so it is read back here. The query
    // therefore also updates insertMode_, which the next edit starts with.
    if (IsEditing())
        insertMode_ = !PacketMaskedEdit()->IsOverwrite();
    return !insertMode_;
}

void CSearchPacketCtrl::ApplyDisplayOptions(const DisplayOptions& options)
{
    // The font is kept in a member because SetDefaultFont is given its address, and a local copy
    // would be gone after the return.
    font_ = options.eventFont;
    SetDefaultFont(&font_);
    setFont(font_);
    fieldTooltips_ = options.fieldTooltips;
    const CModelDefinition* model = setup_ ? setup_->GetModelDefinition() : nullptr;
    for (std::int32_t row = 0; setup_ && row < GetRowCount(); ++row) {
        const CSearchEventPattern* p = setup_->GetPattern(row);
        if (!p)
            continue;
        const std::string key =
            setup::PacketCategoryOf(model ? model->GetPacketTypeName(p->GetPacketType(), 0) : std::string());
        const int entry = setup::PacketColourEntry(options.colourLists, key);
        // A packet category without an entry in the colour lists leaves the row's colours as they
        // are.
        if (entry < 0)
            continue;
        const auto at = static_cast<std::size_t>(entry);
        std::uint32_t text = 0;
        std::uint32_t back = 0;
        // The entry indexes both colour arrays. Each is checked by itself, so a short array or an
        // unreadable colour drops only the text or only the background colour.
        const bool hasText = at < options.textColours.size() && setup::PacketColourRgb(options.textColours[at], &text);
        const bool hasBack = at < options.backColours.size() && setup::PacketColourRgb(options.backColours[at], &back);
        for (int col = 0; col < GetRowColumnCount(row); ++col) {
            CPCCell cell;
            FetchCell(col, row, &cell);
            if (hasText)
                cell.SetTextColor(text);
            if (hasBack)
                cell.SetBackColor(back);
            StoreCell(col, row, &cell);
        }
    }
    RefreshAll();
}
