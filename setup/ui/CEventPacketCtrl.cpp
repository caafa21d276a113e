/*
 * Shows the event patterns of one sub-setup as a packet grid and writes the user's edits back to
 * them. A row is an event, column 0 stands for the event itself and the later columns for its
 * fields. The patterns hold the data and the cells are built from them, so inserts and deletes
 * must change both at the same index. Typed text, arrows, spins and drop lists end in OnEndEdit,
 * which parses the text into the field and refreshes the cells that depend on it. A new value in a
 * packet type field can instead replace the whole event through RetypeEvent.
 */
#include "setup/ui/CEventPacketCtrl.h"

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
#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "setup/FieldPropertiesRules.h"
#include "setup/PacketEventRules.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/analyzer/CSequencerTextEditInterface.h"
#include "setup/analyzer/CSetupInterface.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CMnemonicConditionsDlg.h"
#include "setup/ui/CPayloadDlg.h"
#include "setup/ui/EventNameCommands.h"
#include "resources/ResourceIds.h"
#include "uikit/CmdUI.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridBitmaps.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMimeData>

#include <algorithm>
#include <stdexcept>

using grid::CPCCell;
using grid::CPacketEditRules;

namespace {

// Cell type indexes that need no registration here. Those of the spins and the ellipsis come from
// RegisterCellType in Setup.
constexpr int kPlainType = 0;
constexpr int kDropListType = 1;
constexpr int kArrowType = 3;
constexpr std::uint32_t kDirectionCellEx = 0x10200;
// Bit of CFieldDefinition::GetFlags, as are the flags below. A field that has it decides the
// event's packet type, so changing or clearing its value can retype the event.
constexpr std::uint32_t kPacketTypeFlag = 0x4;
// Lets a field with a mnemonic list be typed into as well; without it a typed key just beeps.
constexpr std::uint32_t kDropListEditFlag = 0x2000;
// On a mnemonic field, the key "!" switches the negation in place without opening the edit.
constexpr std::uint32_t kNegationToggleFlag = 0x80;
// Refuses "!" as the key that opens the edit.
constexpr std::uint32_t kNoNegationFlag = 0x20000;
// Such a field is cleared by parsing "xxxxxxxx" instead of the empty text.
constexpr std::uint32_t kAllDontCareFlag = 0x200000;
const char* const kFirstEventName = "Anything";

// Replaces the first %s and nothing else. A pattern without one comes back unchanged, and a
// percent sign inside the value is not interpreted.
std::string Format(const char* pattern, const std::string& value)
{
    std::string text = pattern;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

} // namespace

// The setup and the text interface may be null, as their uses check for it. The events interface
// is used unchecked and must be valid.
CEventPacketCtrl::CEventPacketCtrl(CSetupInterface* setup, CEventPatternInterface* events,
                                   CSequencerTextEditInterface* text, int subSetup, QWidget* parent)
    : CPacketEditorCtrl(parent), setup_(setup), events_(events), text_(text), sub_(subSetup)
{
    Setup();
}

CEventPacketCtrl::CEventPacketCtrl(CSetupDoc* doc, int subSetup, QWidget* parent)
    : CEventPacketCtrl(doc->GetSetupInterface(), doc->GetEventPatternInterface(),
                       doc->GetSequencerTextEditInterface(), subSetup, parent)
{
    // The callback holds the plain document pointer, so the document has to outlive every change
    // made through this control.
    modified_ = [doc] { doc->SetModifiedFlag(true); };
}

CEventPacketCtrl::~CEventPacketCtrl() = default;

void CEventPacketCtrl::Setup()
{
    PacketMaskedEdit()->setObjectName(QString::number(kEditId));
    connect(PacketMaskedEdit(), &QLineEdit::textChanged, this, [this](const QString& text) { OnEditUpdate(text); });
    bitSpin_ = std::make_unique<grid::CPCSpinButtonType>();
    edgeSpin_ = std::make_unique<grid::CPCSpinButtonType>();
    ellipsis_ = std::make_unique<grid::CPCEllipsisType>();
    // The types must be registered before kindTable_ is filled, because the table stores the
    // indexes returned here. The control keeps ownership of the three objects and passes on plain
    // pointers.
    bitSpinIndex_ = RegisterCellType(bitSpin_.get());
    edgeSpinIndex_ = RegisterCellType(edgeSpin_.get());
    ellipsisIndex_ = RegisterCellType(ellipsis_.get());
    // Hex, decimal and the binary and hex mnemonic lists draw as the text
    // cell and the grid's drop list.
    kindTable_ = {kPlainType, bitSpinIndex_, kPlainType, kDropListType, kDropListType,
                  kDropListType, edgeSpinIndex_, kPlainType, ellipsisIndex_};
    // BuildEventCell picks from this list by position, so the order counts: 0 to 2 are TLP, DLLP
    // and PLP, 3 is the link image and 4 is the image for other packets.
    for (int id : {uikit::kBitmapPacketTlp, uikit::kBitmapPacketDllp, uikit::kBitmapPacketPlp, uikit::kBitmapPacketLink,
                   uikit::kBitmapPacketOther})
        rowBitmaps_.push_back(LoadBitmapResource(id));
    EnableMultipleSelection(true);
    SetUniformLineHeight(false);
    EnableCellHints(true, true);
    EnableDropTarget(true);
}

// Looks the kind up in the table that Setup fills. Kind 1 gives the bit spin and kind 8 the
// ellipsis, for example. A kind outside the range throws, so the table is not read past its end.
int CEventPacketCtrl::GetCellTypeIndexForKind(int kind) const
{
    if (kind < 0 || kind >= setup::kDisplayKindCount)
        throw std::invalid_argument("display kind outside 0 to 8");
    return kindTable_[static_cast<std::size_t>(kind)];
}

grid::CPCCellType* CEventPacketCtrl::GetCellTypeForKind(int kind) const
{
    return GetCellTypeByIndex(GetCellTypeIndexForKind(kind));
}

// Looks the event up afresh on each call and gives null for a row outside the list or when the
// sub-setup has no list. Don't keep the pointer across a delete: RetypeEvent copies the event
// before it removes it.
CEventPattern* CEventPacketCtrl::Event(std::int32_t row) const
{
    const auto* list = events_->GetEventPatterns(sub_);
    if (!list || row < 0 || row >= static_cast<std::int32_t>(list->size()))
        return nullptr;
    return (*list)[static_cast<std::size_t>(row)];
}

// The column is checked against this event's own field count, since rows can differ in length.
// Column 0 also yields a field here, although the grid shows the event in that place.
CField* CEventPacketCtrl::FieldAt(int col, std::int32_t row) const
{
    CEventPattern* ev = Event(row);
    return ev && col >= 0 && col < ev->GetFieldCount() ? ev->GetField(col) : nullptr;
}

// Falls back to kKindBase when the cell has no field or the field has no definition, so callers
// can compare the result without a null check.
int CEventPacketCtrl::KindOf(int col, std::int32_t row) const
{
    CField* f = FieldAt(col, row);
    return f && f->GetDefinition() ? f->GetDefinition()->GetKind() : kKindBase;
}

// An option word of 0 marks a field as inactive. BuildFieldCell shows such a field with the
// read-only mark, and OnFieldProperties refuses it.
bool CEventPacketCtrl::IsActive(int col, std::int32_t row) const
{
    CField* f = FieldAt(col, row);
    return f && f->GetOptionWord() != 0;
}

std::string CEventPacketCtrl::LabelOf(int col, std::int32_t row) const
{
    return events_->GetFieldDisplayName(sub_, row, col);
}

std::string CEventPacketCtrl::FieldName(int col, std::int32_t row) { return LabelOf(col, row); }

std::string CEventPacketCtrl::FieldCopyText(int col, std::int32_t row)
{
    CField* f = FieldAt(col, row);
    return f ? f->GetText(5) : std::string();
}

// Null without a setup, so each caller has to check the result before it asks for type names or
// definitions.
const CModelDefinition* CEventPacketCtrl::Model() const { return setup_ ? setup_->GetModelDefinition() : nullptr; }

int CEventPacketCtrl::SamplingMode() const { return setup_ ? setup_->GetSamplingMode(sub_) : 0; }

// Reached by merely moving to another event too. That counts as a modification because the
// sequencer's expression is set to the name of the event moved to.
void CEventPacketCtrl::OnCurrentEventChanged(std::int32_t row)
{
    HandEventToSequencer(row);
    MarkModified();
}

std::string CEventPacketCtrl::EventInUseMessage(const std::string& name) const
{
    return Format("Cannot delete event %s since it is used by the sequencer!", name);
}

// Does nothing while no callback is set; the constructor that takes a document sets one.
void CEventPacketCtrl::MarkModified()
{
    if (modified_)
        modified_();
}

void CEventPacketCtrl::Message(const std::string& text) { uikit::MessageBox(text, {}, uikit::MB_OK, this); }

// ---- building cells ------------------------------------------------------------------------------

void CEventPacketCtrl::BuildFieldCell(int col, std::int32_t row, bool refresh)
{
    CField* f = FieldAt(col, row);
    // Column 0 belongs to BuildEventCell. A column past the event's last field has no field and is
    // left alone as well.
    if (!f || col < 1)
        return;
    CPCCell cell;
    // Starting from the stored cell keeps what is not set below, such as the colours given by
    // ApplyPacketColours.
    FetchCell(col, row, &cell);
    cell.SetAlignment(1);
    const int kind = KindOf(col, row);
    if (f->GetOptionWord() != 0) {
        if (col == 1) {
            cell.SetCellType(kArrowType);
            cell.SetCellTypeEx(kDirectionCellEx);
            // The arrow bits come from the field's text. Text that yields no arrow is drawn as
            // both directions, and the other bits of kDirectionCellEx stay as they are.
            const std::uint32_t arrow = setup::DirectionFlagsOf(f->GetText(0));
            cell.SetCellTypeEx((kDirectionCellEx & ~setup::kDirFlags) | (arrow ? arrow : setup::kDirBoth));
        } else {
            cell.SetCellType(GetCellTypeIndexForKind(kind));
            switch (kind) {
            case kKindBinaryBit:
            case kKindEllipsis:
                cell.SetCellTypeEx(setup::kSpinMark);
                break;
            case kKindMnemonic:
            case kKindMnemonicBin:
            case kKindMnemonicHex: {
                cell.SetCellTypeEx(setup::kSpinMark);
                std::vector<std::string> choices;
                f->GetChoiceList(choices);
                std::string list;
                // The drop list takes its choices as one string with a line break after each, the
                // last one included.
                for (const std::string& c : choices)
                    list += c + "\n";
                cell.SetChoiceText(list);
                break;
            }
            case kKindEdgeBit:
                break;
            default:
                cell.SetCellTypeEx(0);
                break;
            }
        }
    } else {
        // This mark is what OnBeginEdit, OnGridChar, OnCellTypeEvent and OnDoubleClick test before
        // they let a value change, so an inactive field must carry it.
        cell.SetCellTypeEx(setup::kReadOnlyMark);
        // On a refresh the cell may still have the spin or list type from when its field was
        // active, so it goes back to plain text. A newly built row passes false and skips this.
        if (refresh) {
            cell.SetCellType(kPlainType);
            cell.SetText("");
        }
    }
    cell.SetLabelText(LabelOf(col, row));
    const std::string text = f->GetText(0);
    cell.SetText(text);
    const setup::EditForm form = setup::EditFormOf(kind, f->GetDefinition() ? f->GetDefinition()->GetFlags() : 0);
    // Column 1 gets no mask: the direction is stepped with the arrows and is not typed.
    if (form.editable && f->GetOptionWord() != 0 && col != 1) {
        const std::uint32_t flags = f->GetDefinition()->GetFlags();
        // Some kinds are edited in the form the cell shows and others in a text form of their own.
        // OnBeginEdit makes the same choice, so the mask stored here fits the text the edit will
        // open with.
        const std::string editText = form.fromCellText ? text : f->GetText(form.textForm);
        cell.SetMask(setup::GridEditMaskOf(setup::BuildEditMask(
            editText, form.letter, kind == kKindHex && (flags & 0x200), kind == kKindHex || kind == kKindMnemonicHex)));
    }
    StoreCell(col, row, &cell);
}

void CEventPacketCtrl::BuildEventCell(std::int32_t row)
{
    CEventPattern* ev = Event(row);
    if (!ev)
        return;
    CPCCell cell;
    FetchCell(0, row, &cell);
    cell.SetAlignment(1);
    // The star marks an event that has some condition set: "Read" becomes "Read*" once it is no
    // longer all don't care. Methods that change a field therefore rebuild this cell too.
    cell.SetLabelText(ev->GetName() + (ev->IsDontCare() ? "" : "*"));
    const CModelDefinition* model = Model();
    const std::string typeName = model ? model->GetPacketTypeName(ev->GetPacketType(), 0) : std::string();
    cell.SetText(typeName);
    // TLP, DLLP and PLP images, then any other packet (the link image is
    // loaded but, as the packet names decide, not chosen).
    const int image = setup::RowBitmapOf(typeName);
    const int slot = image < 3 ? image : 4;
    if (slot < static_cast<int>(rowBitmaps_.size()))
        if (const QPixmap* bitmap = GetRegisteredBitmap(rowBitmaps_[static_cast<std::size_t>(slot)]))
            cell.SetBitmapRaw(bitmap);
    StoreCell(0, row, &cell);
}

// Column 0 is looked up by the category of its packet type and the other columns by field name.
// The entry found indexes both colour lists. A list that is too short, or a value that
// PacketColourRgb rejects, leaves that colour of the cell as it was.
void CEventPacketCtrl::ApplyPacketColours(const std::vector<std::vector<std::string>>& lists,
                                          const std::vector<std::uint32_t>& textColours,
                                          const std::vector<std::uint32_t>& backColours)
{
    const CModelDefinition* model = Model();
    for (std::int32_t row = 0; row < GetRowCount(); ++row) {
        CEventPattern* ev = Event(row);
        if (!ev)
            continue;
        // Takes the smaller of the two counts, so that neither the event nor the grid row is read
        // past its end if they differ for a while.
        for (int col = 0; col < ev->GetFieldCount() && col < GetRowColumnCount(row); ++col) {
            const std::string key = col == 0 ? setup::PacketCategoryOf(model ? model->GetPacketTypeName(ev->GetPacketType(), 0)
                                                                             : std::string())
                                             : ev->GetField(col)->GetName();
            const int entry = setup::PacketColourEntry(lists, key);
            if (entry < 0)
                continue;
            CPCCell cell;
            FetchCell(col, row, &cell);
            std::uint32_t rgb = 0;
            if (std::size_t(entry) < textColours.size() && setup::PacketColourRgb(textColours[std::size_t(entry)], &rgb))
                cell.SetTextColor(rgb);
            if (std::size_t(entry) < backColours.size() && setup::PacketColourRgb(backColours[std::size_t(entry)], &rgb))
                cell.SetBackColor(rgb);
            StoreCell(col, row, &cell);
        }
    }
}

// Rewrites the labels and leaves texts, types and colours alone. Column 0 is passed over because
// its label is the event's name, which BuildEventCell writes.
void CEventPacketCtrl::RefreshFieldLabels()
{
    for (std::int32_t row = 0; row < GetRowCount(); ++row)
        for (int col = 1; col < GetRowColumnCount(row); ++col) {
            CPCCell cell;
            FetchCell(col, row, &cell);
            cell.SetLabelText(LabelOf(col, row));
            StoreCell(col, row, &cell);
        }
    RefreshAll();
}

// The column count is set first so that the cells exist before they are filled. It comes from the
// event itself, which is why rows may differ in length.
void CEventPacketCtrl::BuildRow(std::int32_t row)
{
    CEventPattern* ev = Event(row);
    if (!ev)
        return;
    SetRowColumnCount(ev->GetFieldCount(), row, false);
    for (int c = 1; c < ev->GetFieldCount(); ++c)
        BuildFieldCell(c, row, false);
    BuildEventCell(row);
}

// Rebuilds the whole grid from the patterns. The row count has to be set before BuildRow stores
// cells in those rows.
void CEventPacketCtrl::Fill()
{
    const int count = events_->GetEventPatternCount(sub_);
    SetRowCount(count, false);
    for (std::int32_t r = 0; r < count; ++r)
        BuildRow(r);
    RefreshAll();
}

// Called after PropagateField reports that other fields changed. It starts at 2, so the event cell
// and the direction stay untouched, and it omits the edited column, which the caller updates
// itself.
void CEventPacketCtrl::RebuildOtherCells(int col, std::int32_t row)
{
    CEventPattern* ev = Event(row);
    for (int c = 2; ev && c < ev->GetFieldCount(); ++c)
        if (c != col)
            BuildFieldCell(c, row, true);
}

// A cell shows a label above a value, so the height is two text lines plus 14 pixels: a text
// height of 15 gives 44. Uniform height is on just while the default is set.
void CEventPacketCtrl::UpdateRowHeight()
{
    const QFontMetrics metrics(DefaultFont() ? *DefaultFont() : font());
    SetUniformLineHeight(true);
    SetDefaultLineHeight(2 * metrics.boundingRect(QStringLiteral("Wj")).height() + 14);
    SetUniformLineHeight(false);
}

// Gives the definitions allowed for the current event's packet type in the present sampling mode,
// or null without a current event or a model.
const std::vector<CFieldDefinition*>* CEventPacketCtrl::GetTypeFieldDefinitions()
{
    CEventPattern* ev = Event(CurrentRow());
    const CModelDefinition* model = Model();
    if (!ev || !model)
        return nullptr;
    return model->GetFieldDefinitions(0, SamplingMode(), ev->GetPacketType());
}

// ---- events and fields ---------------------------------------------------------------------------

void CEventPacketCtrl::HandEventToSequencer(std::int32_t row)
{
    CEventPattern* ev = Event(row);
    if (!ev || !text_)
        return;
    // The expression refers to the event by name, so OnRenameEvent has to write it again after a
    // rename.
    text_->SetSingleEventExpression(sub_, 0, ev->GetName());
    if (sequencerChanged_)
        sequencerChanged_();
}

// Returns false when the pattern list refuses the event; the grid has not been touched by then.
// RetypeEvent passes false for notify, because it does the refresh and the modified mark itself
// once the fields are restored.
bool CEventPacketCtrl::InsertEventRow(const std::string& name, int packetType, bool after, bool notify)
{
    // With row 2 current, the new event lands at 2, or at 3 when it goes after. An empty grid has
    // no current row, which gives 0.
    std::int32_t at = std::max<std::int32_t>(CurrentRow(), 0);
    if (after && GetRowCount() > 0)
        ++at;
    // Nothing goes before the first event ("Anything").
    if (at == 0 && GetRowCount() > 0 && HasAnythingRow())
        at = 1;
    if (!events_->InsertEventPattern(sub_, at, name, packetType))
        return false;
    EnablePainting(false);
    ClearSelection();
    // Inserting after the last row makes the index equal to the row count, and the row is then
    // appended.
    if (at >= GetRowCount())
        AppendRow();
    else
        InsertRowAt(at);
    // Reads the event back by its row, so the pattern must already stand at this index.
    BuildRow(at);
    SelectionFollowsColumn();
    EnablePainting(true);
    if (notify) {
        RefreshAll();
        HandEventToSequencer(at);
        MarkModified();
        OnEventsChanged();
    }
    return true;
}

// Adds the field to every event that shares the current event's packet type, so that events of one
// type keep the same fields. The position is at least 2, which keeps new fields behind the event
// and direction columns.
void CEventPacketCtrl::InsertFieldColumn(int position, CFieldDefinition* definition)
{
    CEventPattern* current = Event(CurrentRow());
    if (!current || !definition)
        return;
    const int type = current->GetPacketType();
    int pos = std::max(position, 2);
    for (std::int32_t r = FirstEventRow(); r < GetRowCount(); ++r) {
        CEventPattern* ev = Event(r);
        if (!ev || ev->GetPacketType() != type)
            continue;
        if (pos >= GetRowColumnCount(r)) {
            pos = GetRowColumnCount(r);
            AppendColumnTo(r);
        } else {
            InsertColumnAt(pos, r);
        }
        // Each event gets a field object of its own and takes ownership of it through the move.
        auto field = std::make_unique<CField>();
        field->SetDefinition(definition, 1);
        if (!ev->InsertField(pos, std::move(field))) {
            // The event refused the field, so the column just added is taken out again. Otherwise
            // the row would have one column more than the event has fields.
            DeleteColumnAt(pos, r);
            continue;
        }
        ev->PropagateField(2);
        BuildFieldCell(pos, r, false);
    }
    MarkModified();
}

void CEventPacketCtrl::OnDeleteEvents()
{
    const auto rows = GetSelectedRows();
    EnablePainting(false);
    bool firstReported = false;
    // Goes from the last selected row to the first. With rows 2 and 5 selected, 5 is deleted first
    // and 2 still means the same event.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const std::int32_t row = *it;
        if (row == 0 && HasAnythingRow()) {
            if (!firstReported)
                Message(Format("Not allowed to delete the %s event", kFirstEventName));
            firstReported = true;
            continue;
        }
        CEventPattern* ev = Event(row);
        if (!ev)
            continue;
        const std::string name = ev->GetName();
        // The pattern list decides first. The grid row goes only if the event was really deleted,
        // which keeps the row numbers of both in step.
        if (events_->DeleteEventPattern(sub_, row, true)) {
            DeleteRowAt(row);
            // Passing the same row twice hands the event that now stands there to the sequencer
            // and pulls the column back into range, but leaves the selection alone.
            OnRowChanged(CurrentRow(), CurrentRow());
            MarkModified();
            OnEventsChanged();
        } else {
            Message(EventInUseMessage(name));
        }
    }
    SelectionFollowsColumn();
    EnablePainting(true);
    RefreshAll();
}

void CEventPacketCtrl::OnDeleteFields()
{
    const auto cols = GetSelectedFieldColumns();
    // Column 0 is the event itself, so a selection that includes it deletes events instead of
    // fields.
    if (std::find(cols.begin(), cols.end(), 0) != cols.end()) {
        OnDeleteEvents();
        return;
    }
    CEventPattern* current = Event(CurrentRow());
    if (!current)
        return;
    const int type = current->GetPacketType();
    EnablePainting(false);
    // Like InsertFieldColumn, this works on every event of the current event's type, not just on
    // the selected one.
    for (std::int32_t r = FirstEventRow(); r < GetRowCount(); ++r) {
        CEventPattern* ev = Event(r);
        if (!ev || ev->GetPacketType() != type)
            continue;
        // Columns go from right to left, so that a removal does not shift those still to be
        // removed.
        for (auto it = cols.rbegin(); it != cols.rend(); ++it) {
            const int col = *it;
            const std::string name = LabelOf(col, r);
            if (col < 1 || col >= ev->GetFieldCount())
                continue;
            if (!ev->RemoveField(col)) {
                // A required field is refused in each event of the type; reporting it for the
                // current row alone avoids one message per event.
                if (r == CurrentRow())
                    Message(Format("Cannot delete field %s since it is always required by the event!", name));
                continue;
            }
            DeleteColumnAt(col, r);
            // If column 5 of 6 was current and is removed, 5 columns remain and the current one
            // becomes 4.
            if (r == CurrentRow() && CurrentCol() >= GetRowColumnCount(r))
                MoveToColumn(GetRowColumnCount(r) - 1);
            MarkModified();
            BuildEventCell(r);
        }
    }
    SelectionFollowsColumn();
    EnablePainting(true);
    RefreshAll();
}

void CEventPacketCtrl::OnDelete()
{
    QWidget* edit = PacketMaskedEdit();
    // While the user types in a cell, the command belongs to the edit's text and must not remove
    // events or fields.
    if (IsEditing() && edit && edit->hasFocus()) {
        OnEditClear();
        return;
    }
    // Whole columns delete fields and whole rows delete events. A selection of everything takes
    // the field path, which turns to the events itself once it finds column 0. Loose cells are
    // left alone.
    switch (GetSelectionShape()) {
    case CPacketEditRules::kOneColumn:
    case CPacketEditRules::kColumns:
    case CPacketEditRules::kAll:
        OnDeleteFields();
        break;
    case CPacketEditRules::kOneRow:
    case CPacketEditRules::kRows:
        OnDeleteEvents();
        break;
    default:
        break;
    }
}

// The lambda renames the pattern and, if that succeeds, writes the new name into the sequencer's
// expression. The cell, the modified mark and the callbacks follow after the rename dialog has
// returned, and just when something changed.
bool CEventPacketCtrl::OnRenameEvent()
{
    const std::int32_t row = CurrentRow();
    if (row < 0 || row >= events_->GetEventPatternCount(sub_))
        return false;
    const setupui::EventCommandResult result =
        setupui::RenameEvent(this, NameRules(), events_->GetEventPatternName(sub_, row), row, [&](const std::string& name) {
            if (!events_->RenameEventPattern(sub_, row, name))
                return false;
            if (text_)
                text_->SetSingleEventExpression(sub_, 0, name);
            return true;
        });
    setFocus();
    if (!result.changed)
        return false;
    BuildEventCell(row);
    RefreshAll();
    MarkModified();
    if (text_ && sequencerChanged_)
        sequencerChanged_();
    OnEventsChanged();
    return true;
}

bool CEventPacketCtrl::OnInsertEvent()
{
    const setupui::EventCommandResult result = setupui::InsertPacketEvent(
        this, CurrentRow(), insertAfter_, packetKind_, [this](const std::string& name, int kind, bool after) {
            // The command works with packet kinds and the pattern list with packet types, hence
            // the conversion.
            return InsertEventRow(name, setup::PacketTypeOfKind(kind), after, true);
        },
        NameRules());
    setFocus();
    return result.changed;
}

void CEventPacketCtrl::OnInsert()
{
    grid::CQbPCMaskedEdit* edit = PacketMaskedEdit();
    if (IsEditing() && edit->hasFocus()) {
        edit->OnCommand(grid::CQbPCMaskedEdit::kInsertCommand);
        // Copies the edit's mode after the command, so that the next OnBeginEdit opens in the same
        // mode and the overwrite indicator agrees.
        insertMode_ = !edit->IsOverwrite();
        return;
    }
    if (CurrentCol() == 0)
        OnInsertEvent();
    else if (hostCommand_)
        hostCommand_(kCmdInsertFields);
}

void CEventPacketCtrl::InsertFields(const std::vector<CFieldDefinition*>& chosen)
{
    CEventPattern* ev = Event(CurrentRow());
    const auto* model = GetTypeFieldDefinitions();
    if (!ev || !model)
        return;
    EnablePainting(false);
    const std::vector<const CFieldDefinition*> modelList(model->begin(), model->end());
    CFieldDefinitionArray present;
    ev->GetFieldDefinitions(present);
    // A running copy of the current event's fields. Each position is worked out against the fields
    // already put in during this loop, so the list has to grow along with the event.
    std::vector<const CFieldDefinition*> working(present.begin(), present.end());
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        const int position = setup::FieldInsertPosition(modelList, working, *it);
        working.insert(working.begin() + std::min<std::size_t>(std::size_t(position), working.size()), *it);
        InsertFieldColumn(position, *it);
    }
    MarkModified();
    EnablePainting(true);
    RefreshAll();
}

// Returns true for each command it knows. The four passed to the host count as handled even when
// no host callback is set.
bool CEventPacketCtrl::OnCommand(int id)
{
    switch (id) {
    case res::ID_EDIT_DELETE: OnDelete(); return true;
    case res::ID_EDIT_INSERT: OnInsert(); return true;
    case kCmdInsertEvent: OnInsertEvent(); return true;
    case kCmdDeleteFields: OnDeleteFields(); return true;
    case kCmdDeleteEvents: OnDeleteEvents(); return true;
    case kCmdRenameEvent: OnRenameEvent(); return true;
    case res::ID_EDIT_COPY: OnCopy(); return true;
    case res::ID_EDIT_CUT: OnCut(); return true;
    case res::ID_EDIT_PASTE: OnPaste(); return true;
    case res::ID_EDIT_CLEAR: OnEditClear(); return true;
    case kCmdInsertFields:
    case kCmdFieldProperties:
    case kCmdOptions:
    case kCmdCustomize:
        if (hostCommand_)
            hostCommand_(id);
        return true;
    default:
        return false;
    }
}

void CEventPacketCtrl::OnUpdateCommand(uikit::CmdUI& cmd)
{
    switch (cmd.id) {
    case res::ID_EDIT_PASTE:
        OnUpdateEditPaste(&cmd);
        break;
    case kCmdFieldProperties: {
        grid::CPCCell cell;
        // Properties exist for field cells alone, and the read-only mark rules out inactive ones.
        // Outside the fields the cell stays unfetched and the command is disabled.
        const bool inside = CurrentCol() > 0 && CurrentRow() >= 0;
        if (inside)
            FetchCell(CurrentCol(), CurrentRow(), &cell);
        cmd.Enable(inside && !(cell.GetCellTypeEx() & setup::kReadOnlyMark));
        break;
    }
    case res::ID_INDICATOR_OVR:
        cmd.Enable(!insertMode_);
        break;
    default:
        cmd.Enable(true);
        break;
    }
}

// ---- clipboard -----------------------------------------------------------------------------------

void CEventPacketCtrl::CutCells() { OnEditClear(); }

void CEventPacketCtrl::OnPaste() { PasteClipboard(true); }

void CEventPacketCtrl::OnTextPasted() { MarkModified(); }

// ---- moves and clicks ----------------------------------------------------------------------------

int CEventPacketCtrl::CanMoveTo(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow)
{
    // A real move with Shift held leaves row selection mode, whichever column it starts from.
    if ((QApplication::keyboardModifiers() & Qt::ShiftModifier) && (oldCol != newCol || oldRow != newRow))
        SetRowSelectionMode(false);
    return 1;
}

// Ignores moves from or to no row. Both rows may be equal, as after a delete; the sequencer is
// still told, but selection and mode stay.
void CEventPacketCtrl::OnRowChanged(std::int32_t oldRow, std::int32_t newRow)
{
    if (oldRow < 0 || newRow < 0)
        return;
    OnCurrentEventChanged(newRow);
    if (CurrentCol() >= 0 && oldRow != newRow) {
        // Shift and Ctrl extend a selection, so it is dropped only without them.
        if (!(QApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
            ClearSelection();
        SetRowSelectionMode(CurrentCol() == 0);
        RefreshAll();
        if (CurrentCol() == 0)
            SelectWholeRow(newRow);
    }
    // Rows can differ in length: coming from column 7 into a row with 5 columns moves the current
    // cell to column 4.
    const int last = GetRowColumnCount(newRow) - 1;
    if (CurrentCol() > last && last >= 0)
        MoveToColumn(last);
}

void CEventPacketCtrl::OnLeftButton(int col, std::int32_t row, int pressed, const QRect&, const QPoint& point, int)
{
    DisarmSelectionDrag();
    if (!pressed || row < 0 || col < 0)
        return;
    const int type = KindOf(col, row);
    // Spin and ellipsis cells use the press for their buttons, so no drag is armed there. Column 0
    // is exempt, since the kind found for it is that of a field the cell does not show.
    if (col > 0 && (type == kKindBinaryBit || type == kKindEdgeBit || type == kKindEllipsis))
        return;
    ArmSelectionDrag(col, row, point);
}

void CEventPacketCtrl::OnMouseOverCell(int, std::int32_t, const QPoint& point, int, int)
{
    // The drag of the selection starts once the pressed mouse has moved.
    DragOnMove(point, (QApplication::mouseButtons() & Qt::LeftButton) != 0);
}

void CEventPacketCtrl::OnRightButton(int, std::int32_t, int pressed, const QRect&, const QPoint& point, int handled)
{
    // A press that something else has already handled opens no menu.
    if (pressed && !handled && contextMenu_)
        contextMenu_(point);
}

void CEventPacketCtrl::OnDoubleClick(int col, std::int32_t row, const QRect& rect, const QPoint& point, int)
{
    if (row < 0 || col < 0)
        return;
    if (col == 0) {
        OnRenameEvent();
        return;
    }
    CPCCell cell;
    FetchCell(col, row, &cell);
    const bool readOnly = (cell.GetCellTypeEx() & setup::kReadOnlyMark) != 0;
    // The upper half of a cell is its label and the lower half its value. With top 20 and bottom
    // 59 the border is 39: y 38 asks for the field properties and y 39 starts the edit. A
    // read-only cell takes the value path in both halves.
    if (readOnly || point.y() >= (rect.top() + rect.bottom()) / 2) {
        const int kind = KindOf(col, row);
        CField* f = FieldAt(col, row);
        // Kinds that accept typed text. Fields with a mnemonic list count only if their definition
        // allows typing as well.
        const bool editable = kind == kKindBinary || kind == kKindHex || kind == kKindDecimal || kind == kKindBinaryBit ||
                              kind == kKindEdgeBit ||
                              ((kind >= kKindMnemonic && kind <= kKindMnemonicHex) && f && f->GetDefinition() &&
                               (f->GetDefinition()->GetFlags() & kDropListEditFlag));
        if (!editable || col == 1)
            return;
        if (readOnly)
            grid::ErrorBeep(1);
        else
            StartEditAtCurrent();
    } else if (hostCommand_) {
        hostCommand_(kCmdFieldProperties);
    }
}

void CEventPacketCtrl::OnGridKeyDown(int* key, int)
{
    if (!key || *key != Qt::Key_Delete)
        return;
    const int shape = GetSelectionShape();
    EnablePainting(false);
    ClearSelectedCells();
    // After clearing whole rows or columns the current row is selected again; a selection of loose
    // cells is not replaced.
    if (shape != CPacketEditRules::kCells)
        SelectWholeRow(CurrentRow());
    EnablePainting(true);
    RefreshAll();
}

// Resets a field to its empty pattern in the way its kind needs, then treats the result like an
// edit: the event may change its type, and dependent cells are rebuilt.
void CEventPacketCtrl::ClearCell(int col, std::int32_t row)
{
    CField* f = FieldAt(col, row);
    if (!f || !f->GetDefinition())
        return;
    const int kind = f->GetDefinition()->GetKind();
    // The 64-bit choice survives clearing (the parser would set it from the
    // empty text), except that "xxxxxxxx" is the 32-bit form.
    const int width = f->GetWidthFlag();
    const int sequence = f->GetSequenceWord();
    const auto parseEmpty = [f, width, sequence] {
        f->ParseText("");
        // The sequence word goes with the width: kept as well.
        f->SetWidthFlag(width);
        f->SetSequenceWord(sequence);
    };
    if (col == 1) {
        parseEmpty();
    } else if (kind == kKindEllipsis) {
        std::vector<std::string> choices;
        f->GetChoiceList(choices);
        // An ellipsis field without choices holds a payload, whose values and masks are zeroed at
        // their present length. One with choices gets value 1 and mask 0 and keeps the other parts
        // of its pattern.
        if (choices.empty()) {
            std::vector<std::uint64_t> values, masks;
            f->GetPayloadPattern(values, masks);
            std::fill(values.begin(), values.end(), 0);
            std::fill(masks.begin(), masks.end(), 0);
            f->SetPayloadPattern(values, masks);
        } else {
            std::uint64_t value = 0, mask = 0, high = 0;
            int negate = 0, range = 0, extra = 0, compare = 0;
            f->GetPattern(value, mask, high, negate, range, extra, &compare);
            f->SetPattern(1, 0, high, negate, range, extra, compare);
        }
    } else if (f->GetDefinition()->GetFlags() & kAllDontCareFlag) {
        f->ParseText("xxxxxxxx");
        f->SetWidthFlag(0);
    } else {
        parseEmpty();
    }
    if (f->GetDefinition()->GetFlags() & kPacketTypeFlag) {
        std::uint64_t value = 0, mask = 0, high = 0;
        int negate = 0, range = 0, extra = 0;
        f->GetPattern(value, mask, high, negate, range, extra);
        CEventPattern* ev = Event(row);
        const CModelDefinition* model = Model();
        if (ev && model) {
            const int type = setup::ClassifyPacketTypeField(*model, ev->GetPacketType(), value, mask,
                                                            f->GetDefinition()->GetBitCount());
            // RetypeEvent deletes the event that owns this field, so f must not be used after it
            // succeeds. It has rebuilt the row and set the modified mark by then.
            if (type != ev->GetPacketType() && RetypeEvent(col, row, type))
                return;
        }
    }
    CEventPattern* ev = Event(row);
    if (ev && ev->PropagateField(col))
        RebuildOtherCells(col, row);
    BuildFieldCell(col, row, true);
    BuildEventCell(row);
    MarkModified();
}

// Handles a key typed on a cell that is not being edited. The key either opens the edit as its
// first character, toggles a negation, or is refused with a beep.
void CEventPacketCtrl::OnGridChar(QChar* character, int)
{
    const int col = CurrentCol();
    const std::int32_t row = CurrentRow();
    CField* f = FieldAt(col, row);
    if (!character || !f || col < 1 || !f->GetDefinition())
        return;
    const int kind = f->GetDefinition()->GetKind();
    const std::uint32_t flags = f->GetDefinition()->GetFlags();
    CPCCell cell;
    FetchCell(col, row, &cell);
    const bool readOnly = (cell.GetCellTypeEx() & setup::kReadOnlyMark) != 0;
    const char16_t key = character->unicode();
    // The direction is changed by its arrows and an ellipsis field by its dialog, so typing does
    // nothing in either.
    if (col == 1 || kind == kKindEllipsis)
        return;
    if (kind == kKindMnemonic || kind == kKindMnemonicBin || kind == kKindMnemonicHex) {
        if (key == u'!' && (flags & kNegationToggleFlag) && !readOnly) {
            // A negative result means the toggled text was not accepted, and nothing is redrawn or
            // marked.
            if (f->ParseText(setup::ToggleNegation(f->GetText(0))) < 0)
                return;
            MarkModified();
            CEventPattern* ev = Event(row);
            if (ev && ev->PropagateField(col))
                RebuildOtherCells(col, row);
            BuildFieldCell(col, row, true);
            BuildEventCell(row);
            RefreshRow(row);
            return;
        }
        if ((flags & kDropListEditFlag) && !readOnly)
            StartEditAtCurrent(key);
        else
            grid::ErrorBeep(0);
        return;
    }
    if (readOnly || (key == u'!' && (flags & kNoNegationFlag))) {
        grid::ErrorBeep(0);
        return;
    }
    StartEditAtCurrent(key);
}

// Handles what the user does with the arrows, spins, buttons and lists inside cells. It returns 0
// for an event dealt with here, even if the new value was refused, and 1 for everything else.
int CEventPacketCtrl::OnCellTypeEvent(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& parameter)
{
    CField* f = FieldAt(col, row);
    if (!f)
        return 1;
    CPCCell cell;
    FetchCell(col, row, &cell);
    if (cell.GetCellTypeEx() & setup::kReadOnlyMark)
        return 1;
    if (typeIndex == kArrowType && (code == 16 || code == 17)) {
        // Works out the next direction from the arrow bits the cell shows now; the code sets which
        // way it steps.
        const setup::DirectionStep step = setup::StepDirection(cell.GetCellTypeEx(), code == 16);
        if (Commit(col, row, step.text)) {
            // Commit may have rewritten the stored cell, so it is fetched again before its arrow
            // bits are replaced. Storing the earlier copy would undo that.
            FetchCell(col, row, &cell);
            cell.SetCellTypeEx((cell.GetCellTypeEx() & ~setup::kDirFlags) | step.flags);
            StoreCell(col, row, &cell);
            RefreshCell(col, row);
        }
        return 0;
    }
    if ((typeIndex == bitSpinIndex_ || typeIndex == edgeSpinIndex_) && (code == 16 || code == 17)) {
        // The spin steps from the text the cell shows, and a cell without text counts as empty.
        const std::string now = cell.GetText() ? cell.GetText() : "";
        const std::string next =
            typeIndex == bitSpinIndex_ ? setup::SpinBit(now, code == 16) : setup::SpinEdge(now, code == 16);
        if (Commit(col, row, next)) {
            SetCellText(col, row, next);
            RefreshCell(col, row);
        }
        return 0;
    }
    if (typeIndex == ellipsisIndex_ && code == 100) {
        OpenEllipsisDialog(col, row);
        return 0;
    }
    const QString* item = parameter.Text();
    if (typeIndex == kDropListType && code == grid::CPCLstBox::kNotifyChoiceText && item) {
        const std::string value = setup::DropListValue(item->toStdString());
        if (Commit(col, row, value))
            SetCellText(CurrentCol(), row, value);
        return 0;
    }
    return 1;
}

// Fields with a choice list open the conditions dialog and the others the payload dialog. The
// result goes straight into the field without text parsing, so the cells and the modified mark are
// updated here and not by OnEndEdit.
void CEventPacketCtrl::OpenEllipsisDialog(int col, std::int32_t row)
{
    CField* f = FieldAt(col, row);
    if (!f || !f->GetDefinition())
        return;
    std::vector<std::string> choices;
    f->GetChoiceList(choices);
    bool changed = false;
    if (choices.empty()) {
        CPayloadDlg dialog(this);
        f->GetPayloadPattern(dialog.values, dialog.masks);
        dialog.fieldName = f->GetName();
        // The dialog counts in words of 32 bits: a field of 128 bits shows 4.
        dialog.dwordCount = f->GetDefinition()->GetBitCount() / 32;
        if (dialog.DoModal() == uikit::IDOK) {
            f->SetPayloadPattern(dialog.values, dialog.masks);
            changed = true;
        }
    } else {
        std::uint64_t value = 0, mask = 0, high = 0;
        int negate = 0, range = 0, extra = 0, compare = 0;
        f->GetPattern(value, mask, high, negate, range, extra, &compare);
        CMnemonicConditionsDlg dialog(this);
        dialog.fieldName = f->GetName();
        dialog.conditions = choices;
        // Splits the value with its low half first: 0x0000000200000001 becomes 1 and 2.
        dialog.conditionWord = {static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)};
        if (dialog.DoModal() == uikit::IDOK) {
            // The high word is widened before the shift, as shifting a 32-bit number by 32 is
            // undefined in C++.
            value = dialog.conditionWord[0] | (std::uint64_t(dialog.conditionWord[1]) << 32);
            f->SetPattern(value, mask, high, negate, range, extra, compare);
            changed = true;
        }
    }
    if (changed) {
        SetCellText(col, row, f->GetText(0));
        BuildEventCell(row);
        RefreshRow(row);
        MarkModified();
    }
    if (parentWidget())
        parentWidget()->activateWindow();
    setFocus();
}

// The dialog comes from the caller and edits a copy of the properties. The state before is kept,
// so that ApplyFieldProperties can compare the two. True means that the field was changed;
// cancelling leaves it as it was.
bool CEventPacketCtrl::OnFieldProperties(const std::function<bool(setup::FieldPropertiesChoice&)>& dialog)
{
    const int col = CurrentCol();
    const std::int32_t row = CurrentRow();
    CField* f = col > 0 && IsActive(col, row) ? FieldAt(col, row) : nullptr;
    if (!f || !f->GetDefinition() || !dialog)
        return false;
    const int kind = f->GetDefinition()->GetKind();
    const setup::FieldPropertiesChoice before =
        setup::FieldPropertiesOf(*f, kind == kKindHex || kind == kKindBinary, true);
    setup::FieldPropertiesChoice after = before;
    const bool accepted = dialog(after);
    setFocus();
    if (!accepted || !setup::ApplyFieldProperties(*f, before, after))
        return false;
    SetCellText(col, row, f->GetText(0));
    BuildEventCell(row);
    RefreshRow(row);
    MarkModified();
    return true;
}

// Sends a value chosen without the edit through the same parsing and refresh as typed text. False
// means that the text was refused.
bool CEventPacketCtrl::Commit(int col, std::int32_t row, const std::string& text)
{
    int cancel = 0;
    return OnEndEdit(col, row, nullptr, text, &cancel) != 0;
}

// ---- in-cell editing -----------------------------------------------------------------------------

int CEventPacketCtrl::OnBeginEdit(int col, std::int32_t row, grid::CPCEditBase** edit)
{
    CField* f = FieldAt(col, row);
    // Returning 0 refuses the edit. This happens for the direction, for kinds that cannot be typed
    // and for read-only cells.
    if (!f || !f->GetDefinition() || col == 1)
        return 0;
    const setup::EditForm form = setup::EditFormOf(f->GetDefinition()->GetKind(), f->GetDefinition()->GetFlags());
    if (!form.editable)
        return 0;
    CPCCell cell;
    FetchCell(col, row, &cell);
    if (cell.GetCellTypeEx() & setup::kReadOnlyMark)
        return 0;
    grid::CQbPCMaskedEdit* masked = PacketMaskedEdit();
    masked->SetOverwrite(!insertMode_);
    *edit = masked;
    std::string text;
    // When OnEditUpdate has restarted the edit, the text typed so far takes the place of the
    // field's own. Loading the field again would lose it.
    if (!TakeRestartText(&text))
        text = form.fromCellText ? (cell.GetText() ? cell.GetText() : "") : f->GetText(form.textForm);
    const std::uint32_t flags = f->GetDefinition()->GetFlags();
    const int kind = f->GetDefinition()->GetKind();
    const std::string mask = setup::BuildEditMask(text, form.letter, kind == kKindHex && (flags & 0x200),
                                                  kind == kKindHex || kind == kKindMnemonicHex);
    cell.SetMask(setup::GridEditMaskOf(mask));
    // Kept so that OnEditUpdate can tell whether the typed text still fits the mask in use.
    editShape_ = setup::EditMaskShape(mask);
    if (text != (cell.GetText() ? cell.GetText() : "") || kind == kKindBinary)
        cell.SetText(text);
    StoreCell(col, row, &cell);
    return 1;
}

void CEventPacketCtrl::OnEditUpdate(const QString& typed)
{
    // Starting an edit again changes its text, which signals this method once more. Without the
    // second check that could set off a further restart.
    if (!IsEditing() || IsRestartingEdit())
        return;
    const int col = Info()->editCol;
    const std::int32_t row = Info()->editRow;
    CField* f = FieldAt(col, row);
    if (!f || !f->GetDefinition())
        return;
    const std::uint32_t flags = f->GetDefinition()->GetFlags();
    const int kind = f->GetDefinition()->GetKind();
    const setup::EditForm form = setup::EditFormOf(kind, flags);
    const std::string mask = setup::BuildEditMask(typed.toStdString(), form.letter, kind == kKindHex && (flags & 0x200),
                                                  kind == kKindHex || kind == kKindMnemonicHex);
    // Most of the cost is a restart, so it happens just when the mask's shape differs from the one
    // the edit was opened with.
    if (setup::EditMaskShape(mask) == editShape_)
        return;
    // The edit's rebuild request: editing starts again from the edit's text.
    RestartEdit(col, row, typed);
}

int CEventPacketCtrl::OnEditKey(int col, std::int32_t row, grid::CPCEditBase*, int*)
{
    // Gives 0 outside the grid and for the direction and ellipsis cells, the ones not typed into.
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetRowColumnCount(row) || col == 1)
        return 0;
    return KindOf(col, row) == kKindEllipsis ? 0 : 1;
}

// Replaces an event by one of another packet type under the same name in the same row. Fields that
// the new type also knows are added, and the values of fields found in both are carried over by
// name.
bool CEventPacketCtrl::RetypeEvent(int col, std::int32_t row, int newType)
{
    CEventPattern* old = Event(row);
    if (!old)
        return false;
    EnablePainting(false);
    // A full copy is needed, because the delete below ends the life of the event that old points
    // to.
    const CEventPattern copy(*old);
    const std::string name = copy.GetName();
    const bool wasLast = row == GetRowCount() - 1;
    events_->DeleteEventPattern(sub_, row, false);
    DeleteRowAt(row);
    // Sets up the insert so that the event returns to its row. Of 5 rows, row 4 is the last: row 3
    // becomes current and the event goes after it. Row 2 would stay current and the event go
    // before it.
    MoveToCell(0, wasLast ? row - 1 : row);
    if (!InsertEventRow(name, newType, wasLast, false)) {
        EnablePainting(true);
        return false;
    }
    CEventPattern* ev = Event(row);
    const auto* model = GetTypeFieldDefinitions();
    // Old fields that the new type knows too, in the model's order.
    if (model) {
        std::vector<const CFieldDefinition*> modelList(model->begin(), model->end());
        for (int i = copy.GetFieldCount() - 1; i >= 3; --i) {
            CField* oldField = copy.GetField(i);
            const std::string fieldName = oldField->GetName();
            CFieldDefinition* match = nullptr;
            for (std::size_t m = 2; m < model->size(); ++m)
                if ((*model)[m]->GetName() == fieldName)
                    match = (*model)[m];
            bool present = false;
            for (int k = 0; k < ev->GetFieldCount(); ++k)
                present = present || ev->GetField(k)->GetName() == fieldName;
            // Skips fields the new type lacks and those it already contains, so no field appears
            // twice.
            if (!match || present)
                continue;
            CFieldDefinitionArray defs;
            ev->GetFieldDefinitions(defs);
            std::vector<const CFieldDefinition*> presentList(defs.begin(), defs.end());
            InsertFieldColumn(setup::FieldInsertPosition(modelList, presentList, match), match);
        }
    }
    // Done after the fields are inserted, so that added ones receive their old contents too. This
    // includes the packet type field, which keeps the value that caused the change. Fields new to
    // the event keep their defaults.
    for (int k = 0; k < ev->GetFieldCount(); ++k) {
        CField* nf = ev->GetField(k);
        for (int i = 0; i < copy.GetFieldCount(); ++i)
            if (copy.GetField(i)->GetName() == nf->GetName()) {
                *nf = *copy.GetField(i);
                break;
            }
        if (k >= 1)
            BuildFieldCell(k, row, true);
    }
    BuildEventCell(row);
    const int last = GetRowColumnCount(row) - 1;
    // The row may now be shorter than the old column, so the column is limited to the last one.
    // Ordered set types go to the last column.
    MoveToCell(setup::IsOrderedSetType(newType) ? last : std::min(col, last), row);
    EnablePainting(true);
    RefreshAll();
    MarkModified();
    return true;
}

// Parses the text into the field and brings the row up to date. It returns 0 when the text is
// refused and 1 otherwise. On return, a set cancel flag goes with a cell whose text has already
// been settled here.
int CEventPacketCtrl::OnEndEdit(int col, std::int32_t row, grid::CPCEditBase*, const std::string& text, int* cancel)
{
    CField* f = FieldAt(col, row);
    if (!f || !f->GetDefinition())
        return 1;
    // An abandoned edit leaves the field alone and puts its own text back into the cell.
    if (*cancel) {
        const std::string shown = f->GetText(0);
        if (shown != text)
            SetCellText(col, row, shown);
        *cancel = 1;
        return 1;
    }
    if (f->GetDefinition()->GetFlags() & kPacketTypeFlag) {
        CEventPattern* ev = Event(row);
        const CModelDefinition* model = Model();
        const int result = f->ParseText(text);
        // All three results refuse the text; -1 does so without a message.
        if (result == -3 || result == -2 || result == -1) {
            if (result == -3)
                Message("Illegal don't care pattern!");
            else if (result == -2)
                Message("High value less than Low value in range!");
            return 0;
        }
        std::uint64_t value = 0, mask = 0, high = 0;
        int negate = 0, range = 0, extra = 0;
        f->GetPattern(value, mask, high, negate, range, extra);
        // Without an event or a model the type is -1, which the test below takes as no change.
        const int type = ev && model ? setup::ClassifyPacketTypeField(*model, ev->GetPacketType(), value, mask,
                                                                      f->GetDefinition()->GetBitCount())
                                     : -1;
        if (ev && type >= 0 && type != ev->GetPacketType()) {
            // The old event and its field are gone after this call, hence the immediate return
            // without touching f or ev.
            RetypeEvent(col, row, type);
            *cancel = 1;
            return 1;
        }
    } else {
        const int result = f->ParseText(text);
        if (result == -3) {
            Message("Illegal don't care pattern!");
            return 0;
        }
        if (result == -2) {
            Message("High value less than Low value in range!");
            return 0;
        }
        if (result == -1)
            return 0;
    }
    MarkModified();
    *cancel = 0;
    const int last = GetRowColumnCount(row) - 1;
    if (CurrentCol() > last && last >= 0)
        MoveToColumn(last);
    CEventPattern* ev = Event(row);
    // Some fields affect others in the same event. When that happened, the other cells are rebuilt
    // from the fields.
    if (ev && ev->PropagateField(col)) {
        RebuildOtherCells(col, row);
        RefreshRow(row);
    }
    const std::string shown = f->GetText(0);
    // Parsing can bring the text into another form, and the cell must show the field's version.
    // With a restart pending, the typed text is left for the new edit.
    if (shown != text && !IsRestartPending()) {
        SetCellText(col, row, shown);
        *cancel = 1;
    }
    // The edit may have set or removed the event's last condition, which decides the star after
    // its name.
    BuildEventCell(row);
    return 1;
}

int CEventPacketCtrl::GetHintText(int col, std::int32_t row, int labelHalf, int, QString* text, QRect* rect,
                                  QPoint* point)
{
    // Returns 1 with the text filled in, or 0 for no hint.
    if (!hints_ || !text || row < 0)
        return 0;
    if (col == -1) {
        // The row's note, over its mark only.
        std::string note;
        QRect mark = rect ? *rect : QRect();
        // The two bookmark calls report success with 0, so any other result means there is no note
        // or no mark to point at.
        if (!rect || !point || GetBookmarkText(row, &note) != 0 || GetBookmarkIconRect(row, &mark) != 0 ||
            !mark.contains(*point))
            return 0;
        *text = QString::fromStdString(note);
        return 1;
    }
    if (col < 0)
        return 0;
    CEventPattern* ev = Event(row);
    if (!ev || col >= ev->GetFieldCount())
        return 0;
    // The label half of a cell explains the field and the value half its present contents, each
    // with its own text from the event.
    const std::string hint = labelHalf ? ev->GetFieldHeaderText(col) : ev->GetFieldTooltipText(col, nullptr);
    if (hint.empty())
        return 0;
    *text = QString::fromStdString(hint);
    return 1;
}
