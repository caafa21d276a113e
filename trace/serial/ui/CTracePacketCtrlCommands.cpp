// The packet display's own commands: the context menu, inserting and
// deleting fields, Select All, the decoding and trace options dialogs, the
// double click.
#include "trace/serial/ui/CTracePacketCtrl.h"

#include "grid/CPCGridInfo.h"
#include "grid/CPCMultiSelect.h"
#include "grid/ui/CPCGrid.h"
#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "panes/ui/CInsertFieldColumnDlg.h"
#include "resources/MenuResources.h"
#include "resources/ResourceIds.h"
#include "trace/CTraceField.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketDataSource.h"
#include "trace/ui/CDecodingAndFormattingDlg.h"
#include "trace/ui/CTraceOptionPropSheet.h"
#include "trace/ui/CTraceOptionTimeUnitsPropPg.h"
#include "uikit/DockPane.h"
#include "uikit/MdiFrame.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QPointer>
#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>
#include <set>

namespace {

// Selects the field table that GetFieldDefinitions asks the model for; sampling mode and packet
// type then pick the list inside it.
constexpr int kPacketFieldTable = 1;
constexpr int kFixedColumns = 2;   // "Packet" and "  Dir  " stay first

// The index of a definition in a type's available list (by the definition,
// else by its name); -1 when the type does not offer it.
int IndexIn(const CFieldDefinitionArray& available, const CFieldDefinition* definition)
{
    // The whole list is searched by pointer before any name is compared, so an earlier entry that
    // merely shares the name cannot win over the exact definition.
    for (std::size_t i = 0; i < available.size(); ++i)
        if (available[i] == definition)
            return static_cast<int>(i);
    // The name pass lets a definition taken from one packet type's list be found in another type's
    // list, where a different object may stand for the same field.
    const std::string name = definition ? definition->GetName() : std::string();
    for (std::size_t i = 0; i < available.size(); ++i)
        if (available[i] && available[i]->GetName() == name)
            return static_cast<int>(i);
    return -1;
}

} // namespace

void CTracePacketCtrl::RegisterCommands()
{
    // Menu ids and key ids for inserting and deleting are separate commands bound to the same
    // method, so both routes behave alike.
    commands_.OnCommand(kCopy, [this] { CopySelection(); });
    commands_.OnCommand(kInsertFields, [this] { InsertFields(); });
    commands_.OnCommand(kInsertKey, [this] { InsertFields(); });
    commands_.OnCommand(kDeleteField, [this] { DeleteFields(); });
    commands_.OnCommand(kDeleteKey, [this] { DeleteFields(); });
    commands_.OnCommand(kSelectAll, [this] { SelectAll(); });
    commands_.OnCommand(kDecoding, [this] { DecodingAndFormatting(); });
    commands_.OnCommand(kTraceOptions, [this] { TraceOptions(); });
    // These commands work from the current row, so they share one update handler that greys them
    // with a reason while rows are being built or when there is no current row. The trace options
    // need no row and stay enabled.
    for (unsigned id : {kCopy, kInsertFields, kInsertKey, kDeleteField, kDeleteKey, kSelectAll, kDecoding})
        commands_.OnUpdate(id, [this](uikit::CmdUI& ui) {
            if (IsBuilding())
                ui.Enable(false, "the packet display is building its rows");
            else if (GetRowCount() == 0 || Info()->currentRow < 0)
                ui.Enable(false, "the packet display shows no rows");
            else
                ui.Enable(true);
        });
    commands_.OnUpdate(kTraceOptions, [](uikit::CmdUI& ui) { ui.Enable(true); });
}

// Builds the menu from the second popup of the resource, hence the size check. Returns nullptr
// when the window is not an MdiFrame. popup() does not wait for a choice, so the returned menu is
// still open when the caller gets it.
QMenu* CTracePacketCtrl::ShowContextMenu(const QPoint& globalPos)
{
    auto* frame = dynamic_cast<uikit::MdiFrame*>(window());
    const auto popups = res::ContextMenu(res::IDR_TRACE_CONTEXT_MENU);
    if (!frame || popups.size() < 2)
        return nullptr;
    QMenu* menu =
        frame->CreateContextMenu(popups[1].children, this, contextMenu_, QStringLiteral("SerialTracePacket"));
    menu->popup(globalPos);
    return menu;
}

void CTracePacketCtrl::OnRightButton(int col, std::int32_t row, int pressed, const QRect& rect, const QPoint& point,
                                     int handled)
{
    (void)col, (void)row, (void)rect;
    // Acts on the press alone, and not when the click was already handled, so one right click
    // gives one menu.
    if (handled || !pressed)
        return;
    ShowContextMenu(GridWindow() ? GridWindow()->mapToGlobal(point) : mapToGlobal(point));
}

void CTracePacketCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // Mouse requests are left to OnRightButton; answering them here too would open a second menu.
    // Keyboard requests pass through, and accepting the event in both cases keeps it from going on
    // to the parent widget.
    if (event->reason() != QContextMenuEvent::Mouse)
        ShowContextMenu(event->globalPos());
    event->accept();
}

void CTracePacketCtrl::OnDoubleClick(int col, std::int32_t row, const QRect& rect, const QPoint& point, int handled)
{
    (void)rect, (void)point, (void)handled;
    if (row < 0)
        return;
    // Column -1 is the area left of the first column. The toggle command carries no row, so the
    // clicked row must be made current first; if MoveToRow does not return 0, no bookmark is
    // toggled.
    if (col == -1) {
        // The bookmark of the clicked row.
        if (view_ && (Info()->currentRow == row || MoveToRow(row) == 0))
            view_->OnCmdMsg(kToggleBookmark);
        return;
    }
    if (auto* frame = dynamic_cast<uikit::MdiFrame*>(window()))
        if (uikit::DockPane* pane = frame->FindDockPane(res::ID_VIEW_PACKET_DETAILS)) {
            pane->show();
            pane->raise();
        }
}

// ---- Columns -------------------------------------------------------------------------

const CFieldDefinitionArray* CTracePacketCtrl::GetFieldDefinitions(int type) const
{
    // The list depends on the trace's sampling mode as well as the packet type. Returns nullptr
    // without a trace or model and for a type out of range, so callers may pass the -1 of
    // RowPacketType straight in.
    CModelDefinition* model = trace_ ? trace_->GetModelDefinition() : nullptr;
    if (!model || type < 0 || type >= CSerialPacketLine::kTypeCount)
        return nullptr;
    return model->GetFieldDefinitions(kPacketFieldTable, int(trace_->GetTraceInfo().samplingMode), type);
}

// On success the column set takes over the field; on false the caller still owns it and must
// delete it. An index equal to the set's size appends.
bool CTracePacketCtrl::InsertColumn(int index, CTraceField* field, int type)
{
    if (type < 0 || type >= CSerialPacketLine::kTypeCount)
        return false;
    auto& set = columns_[std::size_t(type)];
    if (index < 0 || std::size_t(index) > set.size())
        return false;
    set.insert(set.begin() + index, field);
    return true;
}

// Deletes the field object as well as its slot, so a pointer to that CTraceField is dead after a
// true return. Unlike InsertColumn, an index equal to the size is refused.
bool CTracePacketCtrl::RemoveColumn(int index, int type)
{
    if (type < 0 || type >= CSerialPacketLine::kTypeCount)
        return false;
    auto& set = columns_[std::size_t(type)];
    if (index < 0 || std::size_t(index) >= set.size())
        return false;
    delete set[std::size_t(index)];
    set.erase(set.begin() + index);
    return true;
}

// Returns the columns in ascending order without duplicates, which the std::set provides: blocks
// over columns 2 to 4 and 3 to 6 give 2, 3, 4, 5, 6. DeleteFields relies on that order when it
// walks the result backwards.
std::vector<int> CTracePacketCtrl::GetSelectedColumns() const
{
    std::set<int> cols;
    grid::CPCMultiSelect* selection = Selection();
    int left = 0, right = 0;
    std::int32_t top = 0, bottom = 0;
    if (IsMultipleSelection() && selection->GetBlockCount() > 0 &&
        selection->EnumFirstBlock(&left, &top, &right, &bottom) == 0) {
        const int last = std::max(0, GetColumnCount() - 1);
        do {
            // Block edges are clamped to the existing columns, so a block reaching past either
            // side adds no invalid index.
            for (int c = std::max(0, left); c <= std::min(right, last); ++c)
                cols.insert(c);
        } while (selection->EnumNextBlock(&left, &top, &right, &bottom) == 0);
    }
    // Without a selected block the current column stands in; the result is empty only when there
    // is no current column either.
    if (cols.empty() && Info()->currentCol >= 0)
        cols.insert(Info()->currentCol);
    return {cols.begin(), cols.end()};
}

// Loads the row into the line shared with the data source, so a call replaces the row held there.
// Returns -1 when the row cannot be loaded, and callers must test for that before indexing
// columns_.
int CTracePacketCtrl::RowPacketType(std::int32_t row)
{
    CSerialPacketLine& line = source_->Line();
    return line.LoadRow(row) ? line.RowPacketType() : -1;
}

void CTracePacketCtrl::ColumnsChanged()
{
    // Hands the source its own layer, tables and row count again: the rows stay the same, but the
    // line is set up anew after its columns changed. Layout and repaint come after that.
    source_->SetLayer(GetLayer(), source_->GetRemap(), source_->GetIndex(), source_->Line().GetRowCount());
    RecalcLayout();
    RefreshAll();
}

// The current row's packet type decides which fields the dialog offers, but a chosen field is
// added to every type whose list has it. A type that already shows the field is left as it is.
void CTracePacketCtrl::InsertFields()
{
    const std::int32_t row = Info()->currentRow;
    const int type = RowPacketType(row);
    const CFieldDefinitionArray* available = GetFieldDefinitions(type);
    // This also covers a row that failed to load, so the type is a valid index into columns_ from
    // here on.
    if (!available)
        return;
    CFieldDefinitionArray shown;
    for (const CTraceField* f : columns_[std::size_t(type)])
        if (f && f->GetDefinition())
            shown.push_back(f->GetDefinition());
    CSerialTrace* trace = trace_;
    CInsertFieldColumnDlg dialog(
        this, panes::FieldNameSource::SetupInterface,
        [trace](const std::string& name) { return trace->ExpandExtFieldName(name); }, *available, shown, insertMode_,
        hideInserted_);
    dialog.SetHideOptions(true);
    if (uikit::RunModal(dialog) != QDialog::Accepted)
        return;
    const CFieldDefinitionArray chosen = dialog.GetSelectedFields();   // the last chosen first
    bool changed = false;
    // Painting stays off while the column sets are changed one by one; the loop has no early
    // return, so the matching call below is reached.
    EnablePainting(false);
    for (CFieldDefinition* definition : chosen) {
        for (int t = 0; t < CSerialPacketLine::kTypeCount; ++t) {
            const CFieldDefinitionArray* list = GetFieldDefinitions(t);
            const int order = list ? IndexIn(*list, definition) : -1;
            if (order < 0)
                continue;
            auto& set = columns_[std::size_t(t)];
            // IndexIn may have matched by name, so the type's own definition is used from here on,
            // both for the duplicate test and for the new field.
            CFieldDefinition* own = (*list)[std::size_t(order)];
            if (std::any_of(set.begin(), set.end(), [own](const CTraceField* f) { return f && f->GetDefinition() == own; }))
                continue;   // the type shows it already
            // Before the first column (from column 2) that comes later in the type's list.
            int at = int(set.size());
            // Keeps the columns in list order. With order 4 and columns 2, 3 and 4 at list
            // positions 1, 3 and 6, the search stops at column 4 and the field goes in there. A
            // column without a definition, or not in the list, yields -1 and is passed over.
            for (int c = kFixedColumns; c < int(set.size()); ++c) {
                const int k = set[std::size_t(c)] ? IndexIn(*list, set[std::size_t(c)]->GetDefinition()) : -1;
                if (k > order) {
                    at = c;
                    break;
                }
            }
            // Keeps the position behind the fixed columns; in a set with fewer than two columns it
            // is the end of the set.
            at = std::max(at, std::min(kFixedColumns, int(set.size())));
            auto* field = new CTraceField;
            field->Init(own, 0);
            if (!InsertColumn(at, field, t))
                delete field;
            else
                changed = true;
        }
    }
    EnablePainting(true);
    if (changed) {
        ColumnsChanged();
        if (view_)
            view_->SetModified();
    }
}

// Removes the current column's field by name from every packet type, not just from the type of the
// current row.
void CTracePacketCtrl::DeleteFields()
{
    const int current = Info()->currentCol;
    const std::int32_t row = Info()->currentRow;
    // A current column of -1 also lands here and gets the message.
    if (current < kFixedColumns) {
        uikit::MessageBox(kNoDeleteText, {}, uikit::MB_OK, this);
        return;
    }
    const int type = RowPacketType(row);
    if (type < 0)
        return;
    if (IsMultipleSelection()) {
        ClearSelection();
        EnableMultipleSelection(false);
    }
    EnablePainting(false);
    const std::vector<int> cols = GetSelectedColumns();   // the current column alone after the clearing
    bool removed = false;
    // Runs from right to left, so removing a column does not shift the indexes still to be
    // handled.
    for (auto it = cols.rbegin(); it != cols.rend(); ++it) {
        const CTraceField* field = source_->Line().Column(type, *it);
        if (*it < kFixedColumns || !field || !field->GetDefinition())
            continue;
        // The name is copied because RemoveColumn may delete the very field it was read through.
        const std::string name = field->GetDefinition()->GetName();
        for (int t = 0; t < CSerialPacketLine::kTypeCount; ++t) {
            auto& set = columns_[std::size_t(t)];
            // Takes the first match behind the fixed columns and leaves the loop at once, as the
            // erase has shifted the columns after it.
            for (int c = kFixedColumns; c < int(set.size()); ++c)
                if (set[std::size_t(c)] && set[std::size_t(c)]->GetDefinition() &&
                    set[std::size_t(c)]->GetDefinition()->GetName() == name) {
                    // RemoveColumn stands left of the ||; the other way round it would be skipped
                    // once removed is true.
                    removed = RemoveColumn(c, t) || removed;
                    break;
                }
        }
    }
    EnablePainting(true);
    if (!removed) {
        RefreshAll();
        return;
    }
    ColumnsChanged();
    // A column at or after the old one, else the last.
    const int count = GetRowColumnCount(row);
    // With column 5 current and 5 columns left, min(5, 4) moves to column 4. A count of 0 means
    // the row shows nothing to move to.
    if (count > 0)
        MoveToColumn(std::min(current, count - 1));
    if (view_)
        view_->SetModified();
    RefreshAll();
}

void CTracePacketCtrl::SelectAll()
{
    EnableMultipleSelection(true);
    ClearSelection();
    const std::int32_t rows = GetRowCount();
    const int cols = GetColumnCount();
    // Block corners are inclusive, hence the minus ones; an empty grid would otherwise give a
    // corner of -1.
    if (rows > 0 && cols > 0)
        SelectBlock(0, 0, cols - 1, rows - 1);
    RefreshAll();
}

// ---- Decoding and options ------------------------------------------------------------

std::uint32_t CTracePacketCtrl::GetDecodeFlags() const { return source_->Line().GetDecodeFlags(); }

// Clearing is applied last, so a bit given in both arguments ends up off.
void CTracePacketCtrl::ChangeDecodeFlags(std::uint32_t set, std::uint32_t clear)
{
    source_->Line().SetDecodeFlags((GetDecodeFlags() | set) & ~clear);
}

// Edits two kinds of setting at once: global and mnemonics are flags of the whole display, while
// the field setting is a flag on each column with the same field name, in every packet type.
void CTracePacketCtrl::DecodingAndFormatting()
{
    const std::int32_t row = Info()->currentRow;
    const int col = Info()->currentCol;
    const int type = RowPacketType(row);
    if (type < 0 || col < 0 || std::size_t(col) >= columns_[std::size_t(type)].size())
        return;
    CTraceField* field = columns_[std::size_t(type)][std::size_t(col)];
    if (!field || !field->GetDefinition())
        return;
    // Name and flags are copied before the dialog runs; the field pointer is not used afterwards,
    // as the columns may change meanwhile.
    const std::string name = field->GetDefinition()->GetName();
    const std::uint32_t flags = GetDecodeFlags();
    // Over the main window, the control checked after the run: the trace
    // window may close meanwhile.
    CDecodingAndFormattingDlg dialog(window());
    dialog.global = (flags & kDecodeGlobal) ? 1 : 0;
    dialog.mnemonics = (flags & kDecodeMnemonics) ? 1 : 0;
    dialog.field = (field->GetFlags() & CTraceField::kFlagDecode) ? 1 : 0;
    dialog.fieldName = QString::fromStdString(name);
    const QPointer<CTracePacketCtrl> self(this);
    // The QPointer turns null if the control was destroyed during the dialog, so it must be tested
    // before any member is touched.
    if (dialog.DoModal() != uikit::IDOK || !self)
        return;
    // Replaces just the two bits the dialog edits and carries the other decode flags over.
    const std::uint32_t newFlags = (flags & ~(kDecodeGlobal | kDecodeMnemonics)) |
                                   (dialog.global ? kDecodeGlobal : 0) | (dialog.mnemonics ? kDecodeMnemonics : 0);
    bool changed = newFlags != flags;
    const bool decode = dialog.field != 0;
    for (auto& set : columns_)
        for (CTraceField* f : set) {
            if (!f || !f->GetDefinition() || f->GetDefinition()->GetName() != name)
                continue;
            const std::uint32_t before = f->GetFlags();
            const std::uint32_t after =
                decode ? (before | CTraceField::kFlagDecode) : (before & ~CTraceField::kFlagDecode);
            // Comparing first means that pressing OK without a change does not mark the document
            // as modified.
            if (after != before) {
                f->SetFlags(after);
                changed = true;
            }
        }
    source_->Line().SetDecodeFlags(newFlags);
    if (changed && view_)
        view_->SetModified();
    RefreshAll();
}

void CTracePacketCtrl::TraceOptions()
{
    const int before = GetTimeUnit();
    int time = before;
    // A cancelled dialog, a negative unit and an unchanged unit all leave the flags and the
    // document alone.
    if (!CTraceOptionPropSheet::AskTimeUnits(*this, CTraceOptionTimeUnitsPropPg::kSerialPage, time) || time < 0 ||
        time == before)
        return;
    // The time unit is stored as a single decode flag: unit 1 sets it and the other units clear
    // it.
    if (time == 1)
        ChangeDecodeFlags(kDecodeTime, 0);
    else
        ChangeDecodeFlags(0, kDecodeTime);
    MoveMarkers(Info()->currentRow);
    RefreshAll();
    if (view_) {
        view_->SetModified();
        view_->SyncDecodeFlags();   // the data and lane displays and the time bar follow
    }
}
