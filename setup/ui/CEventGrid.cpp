/*
 * Shows the event patterns of a sub-setup as a table, a row per event and a column per field, and
 * turns user actions into changes of the event model. Cell texts are not stored here: OnGetCell
 * asks CEventPatternInterface when a cell is drawn, while SetupRow prepares cell types, alignment
 * and choice labels. Typed, spun, picked, pasted and dropped values go through ParseIntoCell,
 * which lets the model parse them. Insert, delete and paste commands change the model first, then
 * bring the rows and columns into line with it, refresh the sequencer where events changed, and
 * mark the document modified.
 */
#include "setup/ui/CEventGrid.h"

#include "grid/CDropText.h"
#include "grid/CGridDragRules.h"
#include "grid/ErrorBeep.h"
#include "grid/ui/CMaskedEdit.h"
#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "platform/Text.h"
#include "model/CField.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/analyzer/CSequencerTextEditInterface.h"
#include "setup/analyzer/CSetupInterface.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "setup/ui/EventNameCommands.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridCell.h"
#include "uikit/GridMarkedTypes.h"
#include "uikit/GridSpinType.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <set>

using namespace setup;

namespace {
constexpr const char* kAnything = "Anything";
// The dialogs are plain function pointers shared by every grid. While one is null, the command
// that needs it returns without doing anything.
CEventGrid::InsertFieldsDialog g_insertFields = nullptr;
CEventGrid::FieldPropertiesDialog g_fieldProperties = nullptr;

// The default branch serves the cell kind. SelectionData returns before it gets here when there is
// nothing to copy, so kClipNone is not turned into a format there.
uikit::ClipFormat FormatOf(int clipKind)
{
    switch (clipKind) {
    case kClipRow: return uikit::ClipFormat::EventRow;
    case kClipColumn: return uikit::ClipFormat::EventColumn;
    default: return uikit::ClipFormat::EventCell;
    }
}

// Switches painting off for a change of many cells and on again after it.
class PaintingOff {
public:
    // The earlier state is remembered instead of assumed to be on, so guards may nest. When
    // PasteRows holds one and calls Fill, the guard inside Fill ends by restoring "off", and
    // painting resumes only when the outer one ends.
    explicit PaintingOff(QAbstractScrollArea* w) : w_(w), was_(w->updatesEnabled()) { w_->setUpdatesEnabled(false); }
    ~PaintingOff()
    {
        // The flag must be restored before the update request, because Qt ignores update() on a
        // widget whose painting is switched off.
        w_->setUpdatesEnabled(was_);
        w_->viewport()->update();
    }

private:
    QAbstractScrollArea* w_;
    bool was_;
};

// A Delete key press and release to the cell editor.
void SendDeleteKey(QWidget* edit)
{
    // sendEvent delivers synchronously, so both events may live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &press);
    QCoreApplication::sendEvent(edit, &release);
}
} // namespace

void CEventGrid::SetInsertFieldsDialog(InsertFieldsDialog dialog) { g_insertFields = dialog; }
CEventGrid::InsertFieldsDialog CEventGrid::GetInsertFieldsDialog() { return g_insertFields; }
void CEventGrid::SetFieldPropertiesDialog(FieldPropertiesDialog dialog) { g_fieldProperties = dialog; }
CEventGrid::FieldPropertiesDialog CEventGrid::GetFieldPropertiesDialog() { return g_fieldProperties; }

CEventGrid::CEventGrid(CEventView* view, QWidget* parent) : uikit::GridDragCtrl(parent), view_(view)
{
    OnSetup();
}

CEventGrid::~CEventGrid()
{
    // The six cell types are allocated in OnSetup and released here. The editor is not in the
    // list: it is a child of the viewport, and Qt deletes it with its parent.
    delete hexA_;
    delete hexB_;
    delete spinA_;
    delete spinB_;
    delete binList_;
    delete hexList_;
}

void CEventGrid::OnSetup()
{
    // An existing editor means the setup has run. A second pass would allocate the cell types
    // again and lose the first pointers.
    if (edit_)
        return;
    edit_ = new grid::CMaskedEdit(viewport());
    edit_->setObjectName(QStringLiteral("EventCellEdit"));
    edit_->setProperty("controlId", kEditId);
    edit_->hide();
    SetEditWidget(edit_);
    // textEdited fires for changes made by the user and not for setText, so loading a cell's text
    // into the editor does not reach OnEditTextEdited.
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) { OnEditTextEdited(text); });
    hexA_ = new uikit::CUGHexType;
    hexB_ = new uikit::CUGHexType;
    spinA_ = new uikit::GridSpinType;
    spinB_ = new uikit::GridSpinType;
    binList_ = new uikit::CUGBinDropListType;
    hexList_ = new uikit::CUGHexDropListType;
    const int a = AddCellType(hexA_), b = AddCellType(hexB_), sa = AddCellType(spinA_), sb = AddCellType(spinB_),
              bl = AddCellType(binList_), hl = AddCellType(hexList_);
    // The position in this table is the field kind, which CellTypeOfKind uses as index, so the
    // order must agree with the kind ids and with the cases in EditorOf. Kinds 0 and 8, and those
    // outside 0 to 8, get the normal type.
    const int table[9] = {kTypeNormal, sa, a, kTypeDropList, bl, hl, sb, b, kTypeNormal};
    std::copy(std::begin(table), std::end(table), types_);
    SetUniformRowHeight(true);
    UseHints(true);
    SetMultiSelectMode(true);
    EnableGridDropTarget(true);
    EnableSideHeadingDropTarget(true);
}

CSetupDoc* CEventGrid::Doc() const { return view_ ? view_->GetSetupDoc() : nullptr; }
// Null while there is no view or no document, which is why the methods below test the result
// before they use it.
CEventPatternInterface* CEventGrid::Events() const { return Doc() ? Doc()->GetEventPatternInterface() : nullptr; }
int CEventGrid::Sub() const { return view_ ? view_->GetSubSetupIndex() : 0; }

int CEventGrid::CellTypeOfKind(int kind) const { return kind >= 0 && kind < 9 ? types_[kind] : kTypeNormal; }

// A cell counts as applicable when its option word is not zero. The range check comes first, so
// callers may pass headings (-1) or a missing current cell and simply get false; a missing event
// interface gives false as well.
bool CEventGrid::Applicable(int col, std::int32_t row) const
{
    CEventPatternInterface* ev = Events();
    if (!ev || col < 0 || row < 0 || col >= GetNumberCols() || row >= GetNumberRows())
        return false;
    return ev->GetFieldOptionWord(Sub(), row, col) != 0;
}

// The kind is read from event 0 and taken for the whole column, so a column must hold the same
// field definition in every event.
EventCellEditor CEventGrid::EditorOf(int col) const
{
    CEventPatternInterface* ev = Events();
    const int kind = ev ? ev->GetFieldDefinitionId(Sub(), 0, col) : 0;
    switch (kind) {
    case kKindBinaryBit: return EventCellEditor::SpinA;
    case kKindEdgeBit: return EventCellEditor::SpinB;
    case kKindHex: return EventCellEditor::HexA;
    case kKindDecimal: return EventCellEditor::HexB;
    case kKindMnemonic: return EventCellEditor::KitDropList;
    case kKindMnemonicBin: return EventCellEditor::BinDropList;
    case kKindMnemonicHex: return EventCellEditor::HexDropList;
    default: return EventCellEditor::Plain;
    }
}

// Answers 0 when the field or its definition is missing, so that every test of a single flag then
// fails.
unsigned CEventGrid::FlagsOf(int col) const
{
    CEventPatternInterface* ev = Events();
    CField* f = ev ? ev->GetField(Sub(), 0, col) : nullptr;
    return f && f->GetDefinition() ? f->GetDefinition()->GetFlags() : 0;
}

// An event that is not wholly don't care gets a "*" after its name: "Read" with a condition set is
// shown as "Read*". The heading can therefore change width when a cell is edited, which
// ParseIntoCell takes care of.
std::string CEventGrid::RowHeading(std::int32_t row) const
{
    CEventPatternInterface* ev = Events();
    if (!ev || row < 0 || row >= ev->GetEventPatternCount(Sub()))
        return {};
    return ev->GetEventPatternName(Sub(), row) + (ev->IsDontCare(Sub(), row) ? "" : "*");
}

// A column out of range, such as -1 for no current column, gives an empty name. The names come
// from event 0, as all events share the same columns.
std::string CEventGrid::ColumnName(int col) const
{
    CEventPatternInterface* ev = Events();
    if (!ev || col < 0 || col >= ev->GetFieldCount(Sub(), 0))
        return {};
    return ev->GetFieldDisplayName(Sub(), 0, col);
}

std::vector<std::string> CEventGrid::AllColumnNames() const
{
    std::vector<std::string> names;
    for (int c = 0; c < GetNumberCols(); ++c)
        names.push_back(ColumnName(c));
    return names;
}

// Rebuilds the cells of one row from the model. It has to run again whenever an edit may have
// changed which fields of the row apply or which choices they offer; a redraw alone fetches new
// text but keeps the old cell type.
void CEventGrid::SetupRow(std::int32_t row)
{
    CEventPatternInterface* ev = Events();
    if (!ev)
        return;
    const int sub = Sub();
    for (int col = 0; col < GetNumberCols(); ++col) {
        uikit::GridCell cell;
        cell.SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        const int kind = ev->GetFieldDefinitionId(sub, 0, col);
        if (ev->GetFieldOptionWord(sub, row, col) != 0) {
            cell.SetCellType(CellTypeOfKind(kind));
            switch (kind) {
            case kKindBinaryBit:
            case kKindEdgeBit: cell.SetCellTypeEx(kStyleButtonOnCurrent); break;
            case kKindHex:
                cell.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
                cell.SetCellTypeEx(0);
                break;
            case kKindMnemonic:
            case kKindMnemonicBin:
            case kKindMnemonicHex: {
                std::vector<std::string> choices;
                // The choices are stored as one label, each followed by a line break.
                // OnCellTypeNotify later gets only the index of the picked entry and reads the
                // list again, so the order here must stay that of GetFieldChoiceList.
                ev->GetFieldChoiceList(sub, row, col, choices);
                QString label;
                for (const std::string& c : choices)
                    label += QString::fromStdString(c) + QLatin1Char('\n');
                cell.SetLabelText(label);
                cell.SetCellTypeEx(kStyleButtonOnCurrent);
                break;
            }
            case kKindEllipsis: break;
            default: cell.SetCellTypeEx(0); break;
            }
        } else {
            // A hex field keeps its right alignment even where it does not apply, so the column
            // looks even. Such a cell is also made read-only and loses its special editor.
            if (kind == kKindHex)
                cell.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cell.SetCellType(kTypeNormal);
            cell.SetCellTypeEx(kStyleNotApplicable);
            cell.SetReadOnly(true);
        }
        SetCell(col, row, cell);
    }
    uikit::GridCell heading;
    heading.SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetCell(-1, row, heading);
}

// Brings the grid's size and all its cells into line with the model after events or fields were
// added or removed. The column count comes from event 0, so a sub-setup without events has no
// columns either. Column widths, the sequencer and the modified flag are left to the caller.
void CEventGrid::Fill()
{
    CEventPatternInterface* ev = Events();
    if (!ev)
        return;
    const int sub = Sub();
    const int rows = ev->GetEventPatternCount(sub);
    const int cols = rows > 0 ? ev->GetFieldCount(sub, 0) : 0;
    PaintingOff off(this);
    // The selection is dropped before the counts change, since its rows and columns may no longer
    // exist afterwards.
    ClearSelections();
    SetNumberCols(cols, false);
    SetNumberRows(rows, false);
    for (std::int32_t row = 0; row < rows; ++row)
        SetupRow(row);
}

// Supplies texts on demand: column -1 is the event heading, row -1 the field heading, and both
// together the corner. Cells are checked against the model's counts and not the grid's, because
// the two can differ for a moment while a command is changing the model.
void CEventGrid::OnGetCell(int col, std::int32_t row, uikit::GridCell* cell)
{
    CEventPatternInterface* ev = Events();
    if (!ev)
        return;
    if (col == -1 && row == -1) {
        cell->SetText(QStringLiteral("Event:"));
    } else if (row == -1 && col >= 0) {
        cell->SetText(QString::fromStdString(ColumnName(col)));
    } else if (col == -1 && row >= 0) {
        cell->SetText(QString::fromStdString(RowHeading(row)));
    } else if (col >= 0 && row >= 0 && row < ev->GetEventPatternCount(Sub()) && col < ev->GetFieldCount(Sub(), row)) {
        // Only while OnDClicked is starting an edit does a cell match these two members. It then
        // gets the text form its editor needs; at other times variant 0, the displayed form, is
        // used.
        const bool editing = col == editVariantCol_ && row == editVariantRow_;
        int variant = 0;
        if (editing)
            variant = EventEditVariant(EditorOf(col));
        if (variant < 0)
            return;   // the cell's own text is kept
        cell->SetText(QString::fromStdString(ev->GetFieldText(Sub(), row, col, variant)));
    }
}

// ---- selection ---------------------------------------------------------------

int CEventGrid::GetSelectionType()
{
    std::vector<std::uint32_t> rows, cols;
    GetSelectedRows(&rows);
    GetSelectedColumns(&cols);
    return EventSelectionKind(GetNumberRows(), GetNumberCols(), static_cast<int>(rows.size()),
                              static_cast<int>(cols.size()), !rows.empty());
}

// Selects whole rows the way a list does. A plain click replaces the selection, Ctrl adds to it,
// and Shift selects from the anchor to the clicked row. With the anchor at 5, a Shift click on row
// 2 gives min(2,5)=2 to max(2,5)=5, so rows 2 to 5; the anchor stays at 5 for the next Shift
// click.
void CEventGrid::SelectRows(std::int32_t first, std::int32_t last)
{
    if (GetNumberCols() <= 0)
        return;
    if (!(mouseModifiers_ & (Qt::ControlModifier | Qt::ShiftModifier)))
        ClearSelections();
    if ((mouseModifiers_ & Qt::ShiftModifier) && anchorRow_ >= 0) {
        ClearSelections();
        first = std::min(first, anchorRow_);
        last = std::max(last, anchorRow_);
    } else {
        // Only a click that does not extend a range moves the anchor.
        anchorRow_ = first;
    }
    // Moving the current row can reach OnRowChange, which puts that event into the sequencer, so
    // selecting a row heading is more than a visual change.
    GotoRow(first);
    SelectRange(0, first, GetNumberCols() - 1, last);
    RedrawAll();
}

// The column counterpart of SelectRows, with its own anchor so that row and column ranges do not
// disturb each other.
void CEventGrid::SelectColumns(int first, int last)
{
    if (GetNumberRows() <= 0)
        return;
    if (!(mouseModifiers_ & (Qt::ControlModifier | Qt::ShiftModifier)))
        ClearSelections();
    if ((mouseModifiers_ & Qt::ShiftModifier) && anchorCol_ >= 0) {
        ClearSelections();
        first = std::min(first, anchorCol_);
        last = std::max(last, anchorCol_);
    } else {
        anchorCol_ = first;
    }
    GotoCol(first);
    SelectRange(first, 0, last, GetNumberRows() - 1);
    RedrawAll();
}

void CEventGrid::mousePressEvent(QMouseEvent* event)
{
    // The click handlers called from the base class do not receive the modifier keys, so they are
    // kept here for the length of the press. They are cleared on both ways out, otherwise a later
    // selection made without the mouse would act as if Shift or Ctrl were still held.
    mouseModifiers_ = event->modifiers();
    if (event->button() == Qt::RightButton) {
        int col = 0;
        std::int32_t row = 0;
        const QPoint point = event->position().toPoint();
        if (GetCellFromPoint(point.x(), point.y(), &col, &row) == 0 && col > -3 && row > -3 && (col < 0 || row < 0)) {
            // The kit reports right clicks on cells only: headings and the corner here.
            OnRClicked(col, row, 1, QRect(), point, 0);
            mouseModifiers_ = {};
            return;
        }
    }
    uikit::GridDragCtrl::mousePressEvent(event);
    mouseModifiers_ = {};
}

// An empty grid has no valid range, as the last index would be -1, so only the redraw is done
// then.
void CEventGrid::SelectAll()
{
    if (GetNumberCols() > 0 && GetNumberRows() > 0)
        SelectRange(0, 0, GetNumberCols() - 1, GetNumberRows() - 1);
    RedrawAll();
}

void CEventGrid::OnTH_LClicked(int col, std::int32_t, int updn, const QRect&, const QPoint&, int)
{
    if (updn && col >= 0)
        SelectColumns(col, col);
}

void CEventGrid::OnSH_LClicked(int, std::int32_t row, int updn, const QRect&, const QPoint&, int)
{
    if (updn && row >= 0)
        SelectRows(row, row);
}

void CEventGrid::OnCB_LClicked(int updn, const QRect&, const QPoint&, int)
{
    if (updn)
        SelectAll();
}

void CEventGrid::OnSH_DClicked(int, std::int32_t, const QRect&, const QPoint&, int) { OnRenameEvent(); }

void CEventGrid::ShowMenu(const QPoint& point, int kind)
{
    if (view_)
        view_->ShowContextMenu(point, kind);
}

// Opens the context menu of the clicked area: 3 for the corner, 2 for a field heading, 1 for an
// event heading, 0 for a cell. The selection is settled first, because the menu's commands work on
// it.
void CEventGrid::OnRClicked(int col, std::int32_t row, int updn, const QRect&, const QPoint& point, int processed)
{
    if (!updn || processed)
        return;
    if (col < 0 && row < 0)
        return ShowMenu(point, 3);
    const int kind = GetSelectionType();
    if (row < 0) {
        std::vector<std::uint32_t> cols;
        GetSelectedColumns(&cols);
        // A selection of several columns is kept, so a menu command can act on all of them. In
        // other cases the clicked column becomes the selection. Event headings below follow the
        // same rule with rows.
        if (!(cols.size() > 1 && (kind == kSelColumns || kind == kSelEverything)))
            SelectColumns(col, col);
        return ShowMenu(point, 2);
    }
    if (col < 0) {
        std::vector<std::uint32_t> rows;
        GetSelectedRows(&rows);
        if (!(rows.size() > 1 && (kind == kSelRows || kind == kSelEverything)))
            SelectRows(row, row);
        return ShowMenu(point, 1);
    }
    ClearSelections();
    ShowMenu(point, 0);
}

void CEventGrid::OnLClicked(int col, std::int32_t row, int updn, const QRect&, const QPoint& point, int)
{
    // A drag armed by an earlier press must not survive into this one, whichever way this method
    // ends.
    DisarmDrag();
    // With Shift or Ctrl held the click selects, as the kit does.
    if (updn != 1 || row < (HasAnythingRow() ? 1 : 0) || !Applicable(col, row) || (mouseModifiers_ & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    // Presses on spin cells belong to their up and down buttons and do not arm a drag. The test
    // above likewise excludes the "Anything" row and cells that do not apply.
    const EventCellEditor editor = EditorOf(col);
    if (editor == EventCellEditor::SpinA || editor == EventCellEditor::SpinB)
        return;
    // The drag carries the pressed cell; it starts once the mouse moves on.
    ClearSelections();
    ArmDrag(point);
}

void CEventGrid::OnMouseMove(int, std::int32_t, const QPoint& point, Qt::MouseButtons buttons, int)
{
    // The data is handed over as a function, so it is built from the selection at the moment
    // ContinueDrag asks for it and not on each mouse move here.
    ContinueDrag(point, buttons, [this] { return SelectionData(nullptr); });
}

// Ignores rows that the model does not have, which can occur while the grid is being emptied or
// refilled.
void CEventGrid::OnRowChange(std::int32_t, std::int32_t newRow)
{
    CEventPatternInterface* ev = Events();
    if (!ev || newRow < 0 || newRow >= ev->GetEventPatternCount(Sub()))
        return;
    OnCurrentEventChanged(newRow);
}

// Making another event current is itself a change to the document: the event's name becomes the
// sequencer's expression, and the modified flag is set although no cell was edited.
void CEventGrid::OnCurrentEventChanged(std::int32_t row)
{
    RefreshSequencer(row, false);
    SetModified();
}

// Refreshes the sequencer but leaves the modified flag alone; the commands that call this set it
// themselves.
void CEventGrid::OnEventsChanged(std::int32_t row) { RefreshSequencer(row, true); }

std::string CEventGrid::EventInUseMessage(const std::string& name) const
{
    return plat::Format("Cannot delete event %s since it is used by the sequencer!", name.c_str());
}

std::string CEventGrid::FieldRequiredMessage(const std::string& name) const
{
    return plat::Format("Cannot delete field %s since it is always required by the event!", name.c_str());
}

// The fields on offer depend on the sampling mode of the sub-setup. Null without a document or a
// model, which callers must handle.
const CFieldDefinitionArray* CEventGrid::AvailableFieldDefinitions() const
{
    CSetupDoc* doc = Doc();
    if (!doc)
        return nullptr;
    CSetupInterface* si = doc->GetSetupInterface();
    CModelDefinition* model = si->GetModelDefinition();
    return model ? model->GetFieldDefinitions(0, si->GetSamplingMode(Sub()), 0) : nullptr;
}

void CEventGrid::RefreshSequencer(std::int32_t row, bool)
{
    CSetupDoc* doc = Doc();
    if (!doc)
        return;
    // The expression is written before the pane is refreshed, so the pane shows the new event
    // name. The row must be a valid event, as its name is read without a check here.
    doc->GetSequencerTextEditInterface()->SetSingleEventExpression(Sub(), 0,
                                                                   Events()->GetEventPatternName(Sub(), row));
    if (CSetupView* sv = view_ ? view_->GetParentSetupView() : nullptr)
        sv->RefreshSequencerPane(Sub());
}

void CEventGrid::SetModified()
{
    if (CSetupDoc* doc = Doc())
        doc->SetModifiedFlag(true);
}

void CEventGrid::Message(const std::string& text) { uikit::MessageBox(text, {}, uikit::MB_OK, window()); }

// ---- editing -----------------------------------------------------------------

void CEventGrid::OnKeyDown(int* key, int)
{
    HandleDeleteKey(*key);
}

// Decides what a typed character does on a cell that is not being edited: start an edit, toggle a
// leading "!", or beep. Control characters and DEL are ignored without a beep, because they are
// not meant as text.
void CEventGrid::OnCharDown(QChar* character, int)
{
    const int col = GetCurrentCol();
    const std::int32_t row = GetCurrentRow();
    const QChar c = *character;
    if (c.unicode() < 0x20 || c.unicode() == 0x7f)
        return;
    if (!Applicable(col, row)) {
        grid::ErrorBeep(0);
        return;
    }
    const EventCellEditor editor = EditorOf(col);
    const unsigned flags = FlagsOf(col);
    const bool dropList = editor == EventCellEditor::KitDropList || editor == EventCellEditor::BinDropList ||
                          editor == EventCellEditor::HexDropList;
    if (dropList) {
        // On a list cell "!" toggles the negation at once and opens no editor: "Read" becomes
        // "!Read", and "!Read" becomes "Read". The result goes through the parser like typed text,
        // so the model can still refuse it.
        if (c == QLatin1Char('!') && (flags & 0x80)) {
            std::string text = Events()->GetFieldText(Sub(), row, col, 0);
            text = !text.empty() && text[0] == '!' ? text.substr(1) : "!" + text;
            ParseIntoCell(col, row, text);
            return;
        }
        // Other characters open the editor only if the field's flags permit free typing; otherwise
        // the value can be picked from the list but not typed.
        if (c != QLatin1Char('!') && (flags & kFieldFlagFreeTyping)) {
            StartEdit(c.unicode());
            return;
        }
        grid::ErrorBeep(0);
        return;
    }
    if (c == QLatin1Char('!') && (flags & 0x20000)) {
        grid::ErrorBeep(0);
        return;
    }
    StartEdit(c.unicode());
}

void CEventGrid::OnDClicked(int col, std::int32_t row, const QRect&, const QPoint&, int)
{
    if (!Applicable(col, row)) {
        grid::ErrorBeep(1);
        return;
    }
    const EventCellEditor editor = EditorOf(col);
    const bool dropList = editor == EventCellEditor::KitDropList || editor == EventCellEditor::BinDropList ||
                          editor == EventCellEditor::HexDropList;
    if (dropList && !(FlagsOf(col) & kFieldFlagFreeTyping)) {
        grid::ErrorBeep(1);
        return;
    }
    // These members make OnGetCell answer with the edit form of this cell while StartEdit loads
    // it. They must be reset straight after, or later redraws of the cell would go on showing the
    // edit form.
    editVariantCol_ = col;
    editVariantRow_ = row;
    StartEdit();
    editVariantCol_ = -1;
    editVariantRow_ = -1;
}

// Hands the shared editor to the kit, or refuses the edit with 0 for a cell that does not apply.
// Editors with a negative variant have no edit form of their own and use the displayed text.
int CEventGrid::OnEditStart(int col, std::int32_t row, QLineEdit** edit)
{
    if (!Applicable(col, row))
        return 0;
    const EventCellEditor editor = EditorOf(col);
    const int variant = EventEditVariant(editor);
    const std::string text =
        variant < 0 ? Events()->GetFieldText(Sub(), row, col, 0) : Events()->GetFieldText(Sub(), row, col, variant);
    // Kept so that OnEditTextEdited can tell whether typing has changed the shape of the value.
    lastMask_ = EventEditMask(editor, FlagsOf(col), text);
    // The kit's masked edit knows other mask letters: the field's parser
    // checks the text instead.
    edit_->SetMask({});
    // The choice between insert and overwrite outlives a single edit: OnEditInsert stores it, and
    // each new edit starts with it.
    edit_->SetOverwrite(!insertMode_);
    *edit = edit_;
    return 1;
}

void CEventGrid::OnEditTextEdited(const QString& text)
{
    if (!IsEditing())
        return;
    const int col = GetCurrentCol();
    if (col < 0 || col >= GetNumberCols())
        return;
    const std::string mask = EventEditMask(EditorOf(col), FlagsOf(col), text.toStdString());
    // Masks are compared by shape and not letter by letter, so a change of digits within the same
    // shape does not count as a restart.
    if (setup::EditMaskShape(mask) == setup::EditMaskShape(lastMask_)) {
        lastMask_ = mask;
        return;
    }
    // The user changed the value's shape: the edit goes on with the new
    // shape's mask and keeps the typed text, selection and caret.
    lastMask_ = mask;
    ++restarts_;
}

// Fits columns first to last, where -1 stands for the column of event headings, so a call with
// (-1, -1) fits only that one. An empty range does nothing.
void CEventGrid::FitColumns(int first, int last, int rowsToScan)
{
    if (last < first)
        return;
    BestFit(first, last, rowsToScan);
    // The fit takes whole pixels of a text's advance; a heading is drawn
    // with its exact width and would end in an ellipsis: it gets the pixels
    // it lacks (also where it lies outside the window now).
    const QFontMetricsF metrics(font());
    // The width needed is rounded up, plus a margin on both sides and one spare pixel: a text 40.2
    // pixels wide needs 41 + 2 * kCellMargin + 1.
    const auto need = [&](int col, std::int32_t row) {
        uikit::GridCell cell;
        GetCell(col, row, &cell);
        return static_cast<int>(std::ceil(metrics.horizontalAdvance(cell.GetText()))) + 2 * kCellMargin + 1;
    };
    // This pass only widens. A column that the fit made wide enough for its cells keeps that
    // width.
    for (int col = std::max(first, 0); col <= last; ++col)
        SetColWidth(col, std::max(GetColWidth(col), need(col, -1)));
    if (first < 0) {
        int width = GetColWidth(-1);
        for (std::int32_t row = 0; row < std::min<std::int32_t>(GetNumberRows(), rowsToScan); ++row)
            width = std::max(width, need(-1, row));
        SetColWidth(-1, width);
    }
}

// The common way in for new cell values. It answers 0 when the model accepted the text and the
// parser's code otherwise; -3 and -2 are explained to the user, other codes are returned without a
// message. The caller must have made sure that the cell exists and that there is an event
// interface.
int CEventGrid::ParseIntoCell(int col, std::int32_t row, const std::string& text)
{
    CEventPatternInterface* ev = Events();
    const int sub = Sub();
    // Text and don't care state are taken before parsing, since they are needed below to see what
    // the edit changed.
    const std::string before = ev->GetFieldText(sub, row, col, 0);
    const bool dontCare = ev->IsDontCare(sub, row);
    const int r = ev->ParseFieldText(sub, row, col, text);
    if (r == -3) {
        Message("Illegal don't care pattern!");
        return r;
    }
    if (r == -2) {
        Message("High value less than Low value in range!");
        return r;
    }
    if (r != 0)
        return r;
    // Two tests are joined: the stored text changed, or the entered text differs from what was
    // shown. If "0F" was shown, "F" was typed and the field still reads "0F", the document counts
    // as modified all the same.
    if (ev->GetFieldText(sub, row, col, 0) != before || text != before)
        SetModified();
    // A true result means that related fields of the event were affected, so the row's cell types
    // must be set up again. During a paste the row is only noted, and PasteCellsText does this
    // once at the end.
    if (ev->PropagateField(sub, row, col)) {
        if (deferRows_)
            deferRows_->insert(row);
        else
            SetupRow(row);
    }
    // Fitting and redrawing are skipped during a paste, where PasteCellsText redraws the whole
    // grid after the last value.
    if (!deferRows_) {
        // The heading gained or lost its "*".
        if (ev->IsDontCare(sub, row) != dontCare)
            FitColumns(-1, -1, std::max(GetNumberRows(), 1));
        RedrawRow(row);
    }
    return 0;
}

// Answers 1 when the edit was cancelled or its text accepted, and 0 when the parser refused the
// text or the cell is no longer in the grid. A cancelled edit does not touch the model.
int CEventGrid::OnEditFinish(int col, std::int32_t row, QLineEdit*, const QString& text, bool cancelled)
{
    if (col < 0 || row < 0 || col >= GetNumberCols() || row >= GetNumberRows())
        return 0;
    if (cancelled)
        return 1;
    return ParseIntoCell(col, row, text.toStdString()) == 0 ? 1 : 0;
}

int CEventGrid::OnCellTypeNotify(int typeIndex, int col, std::int32_t row, int code, const uikit::CellTypeParam& param)
{
    if (!Applicable(col, row))
        return 0;
    uikit::GridCellType* type = GetCellType(typeIndex);
    if (type == spinA_ || type == spinB_) {
        if (code != uikit::GridSpinType::kNotifyUp && code != uikit::GridSpinType::kNotifyDown)
            return 1;
        // A spin cell holds a single character. The step is computed from the first character of
        // its text, with '0' standing in for an empty one, and the result is parsed like typed
        // input.
        const std::string text = Events()->GetFieldText(Sub(), row, col, 0);
        const char next =
            EventSpinStep(type == spinB_, text.empty() ? '0' : text[0], code == uikit::GridSpinType::kNotifyUp);
        ParseIntoCell(col, row, std::string(1, next));
        return 1;
    }
    if (code == uikit::GridDropListType::kNotifySelected) {
        // The list is read again from the model and the index checked against it, because the
        // index refers to the labels built in SetupRow and the choices may have changed since.
        std::vector<std::string> choices;
        Events()->GetFieldChoiceList(Sub(), row, col, choices);
        const long long index = param.Number();
        if (index < 0 || index >= static_cast<long long>(choices.size()))
            return 0;
        const std::string& entry = choices[static_cast<std::size_t>(index)];
        // The last blank splits an entry. "Read  01" is cut before that blank and trimmed to
        // "Read". An entry containing "<clear>" works the other way round, so "<clear> X" yields
        // "X". Without a blank the whole entry is taken.
        const auto blank = entry.find_last_of(' ');
        std::string text;
        if (entry.find("<clear>") != std::string::npos) {
            text = blank == std::string::npos ? entry : entry.substr(blank + 1);
            text.erase(0, text.find_first_not_of(' '));
        } else {
            text = blank == std::string::npos ? entry : entry.substr(0, blank);
        }
        // For a text of blanks only, find_last_not_of gives npos, and adding 1 wraps to 0, so the
        // whole text is erased as wanted.
        text.erase(text.find_last_not_of(' ') + 1);
        ParseIntoCell(col, row, text);
        return 1;
    }
    return 1;
}

void CEventGrid::ClearSelectedCells()
{
    CEventPatternInterface* ev = Events();
    if (!ev)
        return;
    PaintingOff off(this);
    int col = 0;
    std::int32_t row = 0;
    // The cells are collected before any of them is changed, so the enumeration of the selection
    // is finished when SetupRow begins to rewrite cells. With nothing selected, the current cell
    // is cleared.
    std::vector<std::pair<int, std::int32_t>> cells;
    for (bool more = EnumFirstSelected(&col, &row) == 0; more; more = EnumNextSelected(&col, &row) == 0)
        cells.push_back({col, row});
    if (cells.empty() && GetCurrentCol() >= 0 && GetCurrentRow() >= 0)
        cells.push_back({GetCurrentCol(), GetCurrentRow()});
    const int sub = Sub();
    for (const auto& [c, r] : cells) {
        if (!Applicable(c, r))
            continue;
        const std::string before = ev->GetFieldText(sub, r, c, 0);
        // An empty text is don't care of the full width: a field of the
        // short form stays short ("x" is don't care of that form).
        CField* field = ev->GetField(sub, r, c);
        // The width form is noted before the empty text is parsed. If parsing changed it, "x" is
        // parsed next to bring back don't care in the short form.
        const int width = field ? field->GetWidthFlag() : 0;
        if (ev->ParseFieldText(sub, r, c, std::string()) != 0)
            continue;
        if (field && field->GetWidthFlag() != width && ev->ParseFieldText(sub, r, c, "x") != 0)
            continue;
        if (ev->PropagateField(sub, r, c))
            SetupRow(r);
        if (ev->GetFieldText(sub, r, c, 0) != before)
            SetModified();
    }
}

void CEventGrid::OnEditClear()
{
    // While the cell editor has the focus, the command means the text being edited and not the
    // selected cells, so it is passed on as a Delete key.
    if (edit_->hasFocus()) {
        SendDeleteKey(edit_);
        return;
    }
    ClearSelectedCells();
}

// ---- delete and insert -------------------------------------------------------

void CEventGrid::OnEditDelete()
{
    if (edit_->hasFocus()) {
        SendDeleteKey(edit_);
        return;
    }
    // Selected rows delete events and selected columns delete fields. The comparison with
    // kSelOneColumn relies on the numeric order of the selection kinds, so a new kind must be
    // placed with care.
    const int kind = GetSelectionType();
    if (kind == kSelOneRow || kind == kSelRows)
        OnDeleteEvents();
    else if (kind >= kSelOneColumn)
        OnDeleteFields();
}

// Deletes the selected events, or the current one if no row is selected. A refused event gives a
// message and the loop goes on, so some of the events may be deleted and others kept.
void CEventGrid::OnDeleteEvents()
{
    CEventPatternInterface* ev = Events();
    if (!ev)
        return;
    std::vector<std::uint32_t> rows;
    GetSelectedRows(&rows);
    if (rows.empty() && GetCurrentRow() >= 0)
        rows.push_back(static_cast<std::uint32_t>(GetCurrentRow()));
    PaintingOff off(this);
    bool deleted = false;
    // Going from the last row to the first keeps the remaining indexes valid: with rows 2 and 5
    // selected, deleting 5 first leaves row 2 where it was.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        const int row = static_cast<int>(*it);
        if (row == 0 && HasAnythingRow()) {
            Message(plat::Format("Not allowed to delete the %s event", kAnything));
            continue;
        }
        // The name is read before the deletion, because the message needs it and the row may be
        // gone afterwards.
        const std::string name = ev->GetEventPatternName(Sub(), row);
        if (!ev->DeleteEventPattern(Sub(), row, true)) {
            Message(EventInUseMessage(name));
            continue;
        }
        deleted = true;
    }
    ClearSelections();
    if (deleted) {
        // The new current row is worked out before Fill resets the grid. With 5 events, row 4
        // current and two events deleted, min(4, 2) gives row 2; the max below covers a grid left
        // empty.
        const std::int32_t current = std::min<std::int32_t>(GetCurrentRow(), ev->GetEventPatternCount(Sub()) - 1);
        Fill();
        GotoRow(std::max<std::int32_t>(current, 0));
        // Called directly because the row number may be the same as before while a different event
        // now stands there, in which case GotoRow would have no change to report.
        OnRowChange(-1, GetCurrentRow());
        OnEventsChanged(GetCurrentRow());
        SetModified();
    }
}

// Removes the selected fields, or the current one, from all events of the sub-setup. As with
// events, it works from the last column back so that indexes stay valid, and required fields are
// reported and skipped. The sequencer is not refreshed, since no event name changes.
void CEventGrid::OnDeleteFields()
{
    CEventPatternInterface* ev = Events();
    if (!ev)
        return;
    std::vector<std::uint32_t> cols;
    GetSelectedColumns(&cols);
    if (cols.empty() && GetCurrentCol() >= 0)
        cols.push_back(static_cast<std::uint32_t>(GetCurrentCol()));
    PaintingOff off(this);
    bool removed = false;
    for (auto it = cols.rbegin(); it != cols.rend(); ++it) {
        const int col = static_cast<int>(*it);
        const std::string name = ColumnName(col);
        if (!ev->RemoveFieldFromAll(Sub(), col)) {
            Message(FieldRequiredMessage(name));
            continue;
        }
        removed = true;
    }
    ClearSelections();
    if (removed) {
        Fill();
        SetModified();
    }
}

void CEventGrid::OnEditInsert()
{
    if (edit_->hasFocus()) {
        // Inside the editor, Insert toggles between inserting and overwriting. The new state is
        // stored so that the next edit opens in the same mode.
        edit_->OnCommand(grid::CMaskedEdit::kInsertCommand);
        insertMode_ = !edit_->IsOverwrite();
        return;
    }
    if (GetSelectionType() == kSelOneRow)
        OnInsertEvent();
    else
        OnInsertFields();
}

// Adds one field to every event, beside the current column. Fitting the widths and setting the
// modified flag are left to the callers, which may insert several fields in a row.
bool CEventGrid::InsertFieldColumn(CFieldDefinition* definition, bool after)
{
    CEventPatternInterface* ev = Events();
    if (!ev || !definition)
        return false;
    const int cols = GetNumberCols();
    // With no current column the count starts from 0, and the result is limited to the number of
    // columns. Column 3 and "after" give index 4; in an empty grid "after" gives min(1, 0) = 0.
    const int index = std::min(std::max(GetCurrentCol(), 0) + (after ? 1 : 0), cols);
    if (!ev->InsertFieldIntoAll(Sub(), index, definition))
        return false;
    PaintingOff off(this);
    SetNumberCols(ev->GetFieldCount(Sub(), 0), false);
    for (std::int32_t row = 0; row < GetNumberRows(); ++row)
        SetupRow(row);
    return true;
}

void CEventGrid::OnInsertFields()
{
    if (!Events() || !g_insertFields)
        return;
    const CFieldDefinitionArray* all = AvailableFieldDefinitions();
    if (!all)
        return;
    CFieldDefinitionArray shown, chosen;
    Events()->GetFieldDefinitions(Sub(), 0, shown);
    if (!g_insertFields(window(), *all, shown, insertFieldsPosition_, insertFieldsHide_, chosen))
        return;
    bool inserted = false;
    // The insertion stands on the left of || on purpose. With the operands swapped, evaluation
    // would stop after the first success and the remaining fields would not be inserted.
    for (CFieldDefinition* d : chosen)
        inserted = InsertFieldColumn(d, insertFieldsPosition_ == 1) || inserted;
    if (!inserted)
        return;
    BestFit(0, GetNumberCols() - 1, 50);
    SetModified();
    RedrawAll();
}

bool CEventGrid::InsertEvent(const std::string& name, bool after)
{
    CEventPatternInterface* ev = Events();
    if (!ev)
        return false;
    const int index = std::max<std::int32_t>(GetCurrentRow(), 0) + (after ? 1 : 0);
    if (!ev->InsertEventPattern(Sub(), index, name, 0))
        return false;
    {
        // The inner block ends the painting guard before the heading column is fitted. Only rows
        // from the new one down are set up again, because those above it have not moved.
        PaintingOff off(this);
        SetNumberRows(ev->GetEventPatternCount(Sub()), false);
        for (std::int32_t row = index; row < GetNumberRows(); ++row)
            SetupRow(row);
    }
    FitColumns(-1, -1, std::max(GetNumberRows(), 1));   // the new names wholly shown
    OnEventsChanged(index);
    SetModified();
    return true;
}

void CEventGrid::OnInsertEvent()
{
    CEventPatternInterface* ev = Events();
    if (!ev)
        return;
    const std::int32_t row = std::max<std::int32_t>(GetCurrentRow(), 0);
    const int sub = Sub();
    const setupui::EventCommandResult r =
        setupui::InsertEvent(window(), NameRules(), row, lastInsertPosition_, [&](const std::string& name, bool after) {
            // The position is limited to the row count, so that "after" on the last event appends
            // and an empty grid gets its first event at 0.
            return ev->InsertEventPattern(sub, std::min<std::int32_t>(row + (after ? 1 : 0), GetNumberRows()), name, 0);
        });
    // The command may have shown a dialog, so the focus is brought back to the grid even when
    // nothing was changed.
    setFocus();
    if (!r.changed)
        return;
    Fill();
    FitColumns(-1, -1, std::max(GetNumberRows(), 1));   // the new names wholly shown
    GotoRow(std::min<std::int32_t>(r.row, GetNumberRows() - 1));
    OnEventsChanged(GetCurrentRow());
    SetModified();
}

void CEventGrid::OnRenameEvent()
{
    CEventPatternInterface* ev = Events();
    const std::int32_t row = GetCurrentRow();
    const int sub = Sub();
    if (!ev || row < 0 || row >= ev->GetEventPatternCount(sub))
        return;
    // The dialog side calls back into the model for the actual renaming. The lambda's result tells
    // it whether the model accepted the name.
    const setupui::EventCommandResult r =
        setupui::RenameEvent(window(), NameRules(), ev->GetEventPatternName(sub, row), row,
                             [&](const std::string& name) { return ev->RenameEventPattern(sub, row, name); });
    setFocus();
    if (!r.changed)
        return;
    BestFit(-1, -1, 0);
    RedrawAll();
    OnEventsChanged(r.row);
    SetModified();
}

bool CEventGrid::IsFieldPropertiesEnabled() { return Applicable(GetCurrentCol(), GetCurrentRow()); }

// Lets the user change how the current field is shown or stored, and answers true only if
// something was applied. Nothing is touched without an applicable current cell or a registered
// dialog.
bool CEventGrid::OnFieldProperties()
{
    const int col = GetCurrentCol();
    const std::int32_t row = GetCurrentRow();
    CEventPatternInterface* ev = Events();
    CField* field = ev && Applicable(col, row) ? ev->GetField(Sub(), row, col) : nullptr;
    if (!field || !g_fieldProperties)
        return false;
    const EventCellEditor editor = EditorOf(col);
    const setup::FieldPropertiesChoice before =
        setup::FieldPropertiesOf(*field, editor == EventCellEditor::HexA || editor == EventCellEditor::Plain, false);
    // The dialog works on a copy. ApplyFieldProperties gets both versions, so it can tell which
    // choices the user changed.
    setup::FieldPropertiesChoice after = before;
    const bool accepted = g_fieldProperties(window(), after);
    setFocus();
    if (!accepted || !setup::ApplyFieldProperties(*field, before, after))
        return false;
    // The cell reads its text from the field when drawn.
    SetModified();
    BestFit(col, col, 0);
    RedrawRow(row);
    return true;
}

// Asked by the kit before a column is dragged to a new place. The field is moved in every event
// first, and 1 permits the move on screen, so the grid's column order and the model's stay the
// same.
int CEventGrid::OnCanColSwap(int fromCol, int toCol)
{
    CEventPatternInterface* ev = Events();
    if (!ev || !ev->MoveFieldInAll(Sub(), fromCol, toCol))
        return 0;
    SetModified();
    return 1;
}

// ---- hints -------------------------------------------------------------------

int CEventGrid::OnHint(int col, std::int32_t row, int, QString* text)
{
    if (!tooltips_ || !Events() || col < 0 || row < 0 || col >= GetNumberCols() || row >= GetNumberRows())
        return 0;
    *text = QString::fromStdString(Events()->GetFieldTooltipText(Sub(), row, col, Mnemonics()));
    return text->isEmpty() ? 0 : 1;
}

int CEventGrid::OnTH_Hint(int col, std::int32_t, int, QString* text)
{
    // The field of event 0 stands for the whole column here, as it does for the column's name.
    if (!tooltips_ || !Events() || col < 0 || col >= GetNumberCols())
        return 0;
    *text = QString::fromStdString(Events()->GetFieldHeaderText(Sub(), 0, col));
    return text->isEmpty() ? 0 : 1;
}

// ---- clipboard ---------------------------------------------------------------

QMimeData* CEventGrid::SelectionData(int* clipKind)
{
    CEventPatternInterface* ev = Events();
    const int clip = EventClipKindOfSelection(GetSelectionType());
    // The kind is reported even if no data follows, so a caller sees kClipNone together with a
    // null result.
    if (clipKind)
        *clipKind = clip;
    if (!ev || clip == kClipNone)
        return nullptr;
    std::vector<std::uint32_t> rows, cols;
    GetSelectedRows(&rows);
    GetSelectedColumns(&cols);
    std::vector<std::string> fieldNames, eventNames;
    for (std::uint32_t c : cols)
        fieldNames.push_back(ColumnName(static_cast<int>(c)));
    for (std::uint32_t r : rows)
        eventNames.push_back(ev->GetEventPatternName(Sub(), static_cast<int>(r)));
    const grid::CGridDragRules::EnumFn first = [this](int* c, std::int32_t* r) { return EnumFirstSelected(c, r); };
    const grid::CGridDragRules::EnumFn next = [this](int* c, std::int32_t* r) { return EnumNextSelected(c, r); };
    // Copies take text variant 1, whereas the grid draws variant 0, so the copied text may differ
    // from what the cell shows.
    const std::string cells = grid::CGridDragRules::CellsText(
        first, next, [&](int c, std::int32_t r) { return ev->GetFieldText(Sub(), r, c, 1); });
    return uikit::NewClipData(FormatOf(clip), EventClipText(clip, fieldNames, eventNames, cells), cells);
}

// Copies the selection, and for a cut removes it afterwards. Without data the method returns
// early, so a cut does not delete what could not be copied.
void CEventGrid::CopyToClipboard(bool cut)
{
    int clip = kClipNone;
    QMimeData* data = SelectionData(&clip);
    if (!data)
        return;
    uikit::PutOnClipboard(data);
    if (!cut)
        return;
    if (clip == kClipCell)
        ClearSelectedCells();
    else if (clip == kClipColumn)
        OnDeleteFields();
    else
        OnDeleteEvents();
}

int CEventGrid::ReadClipboard(std::string* text)
{
    const QMimeData* data = uikit::ClipboardData();
    // The first format found wins, in the order cells, rows, columns. If none is present, the
    // caller's text is left as it was.
    const int kinds[] = {kClipCell, kClipRow, kClipColumn};
    for (const int k : kinds)
        if (std::optional<std::string> t = uikit::PrivateText(data, FormatOf(k))) {
            *text = std::move(*t);
            return k;
        }
    return kClipNone;
}

bool CEventGrid::OnUpdateEditPaste()
{
    std::string text;
    const int clip = ReadClipboard(&text);
    return EventPasteEnabled(GetSelectionType(), clip, GetNumberCols(),
                             std::string(grid::CGridDragRules::FirstField(text)), ColumnName(GetCurrentCol()));
}

// Writes clipboard values into the grid, starting at the given cell. Each piece carries its row
// and column offset, and pieces that fall on a missing or inapplicable cell are skipped. Each
// value is parsed on its own, so one that is refused does not stop the rest.
void CEventGrid::PasteCellsText(int startCol, std::int32_t startRow, const std::string& text,
                                const std::vector<std::int32_t>* rowMap)
{
    // Rows whose related fields changed are set up once, after every value.
    std::set<std::int32_t> rows;
    // ParseIntoCell sees this pointer and then only notes the row. It points to a local set, so it
    // must be cleared before the method ends; an early return added in between would leave it
    // dangling.
    deferRows_ = &rows;
    for (const grid::CDropText::Piece& piece : grid::CDropText::Pieces(text)) {
        std::int32_t row = startRow + piece.rowOffset;
        if (rowMap) {
            // Pasted rows: each line of values goes to its row; a refused row drops its line.
            if (piece.rowOffset < 0 || static_cast<std::size_t>(piece.rowOffset) >= rowMap->size())
                continue;
            // The map translates a line of values into a grid row. With {1, -1, 2} the first line
            // goes to row 1, the second is dropped because row -1 is not applicable, and the third
            // goes to row 2.
            row = (*rowMap)[static_cast<std::size_t>(piece.rowOffset)];
        }
        const int col = startCol + piece.colOffset;
        if (Applicable(col, row))   // pieces outside the grid are dropped
            ParseIntoCell(col, row, piece.value);
    }
    deferRows_ = nullptr;
    for (const std::int32_t row : rows)
        SetupRow(row);
    RedrawAll();
}

// Inserts the events held on the clipboard, with their values. All checks on the selection, the
// fields and the number of names come before the first change, so a paste refused by them leaves
// the grid as it was.
void CEventGrid::PasteRows(const std::string& text)
{
    CEventPatternInterface* ev = Events();
    const int kind = GetSelectionType();
    if (kind == kSelOneColumn || kind == kSelColumns) {
        Message("The clipboard does not contain field columns");
        return;
    }
    if (kind == kSelNothing && GetCurrentRow() < 0)
        return;
    if (!grid::CDropText::RowsFit(text, AllColumnNames())) {
        Message("The fields in current event are not the same as the fields in the clipboard");
        return;
    }
    // The text has two header lines, the field names and then the event names. The first Values
    // call steps over the field line, and the one near the end steps over the event line to reach
    // the cell values.
    const std::string_view afterFields = grid::CDropText::Values(text);
    const std::vector<std::string> names = EventClipNames(std::string(grid::CDropText::HeaderLine(afterFields)));
    if (names.size() > static_cast<std::size_t>(kMaxPastedNames)) {
        Message(plat::Format("The clipboard holds more than %d events", kMaxPastedNames));
        return;
    }
    // Selected rows are replaced: they are deleted here, before the insertion place is worked out,
    // since deleting changes the current row.
    if (kind != kSelCells && kind != kSelNothing)
        OnDeleteEvents();
    // The events go after the first row (into an empty grid at 0), else
    // before the current one.
    std::int32_t row = std::max<std::int32_t>(GetCurrentRow(), 0);
    // Row 0 keeps its place when the grid is not empty: current row 0 gives 1, while current row 3
    // stays 3.
    if (row == 0 && GetNumberRows() > 0)
        row = 1;
    const std::int32_t firstRow = row;
    std::vector<std::int32_t> pastedRows;
    PaintingOff off(this);
    for (const std::string& raw : names) {
        // A name that is refused still adds -1 to the list. There must be one entry per clipboard
        // line, or the values of later events would land in the wrong rows.
        const PastedNameCheck check = CheckPastedEventName(raw, NameRules().sequencerWords);
        if (!check.message.empty()) {
            Message(check.message);
            pastedRows.push_back(-1);
            continue;
        }
        bool inserted = false;
        // Attempt 0 is followed by up to kMaxPastedCopies further names for the same event, until
        // the model accepts one.
        for (int attempt = 0; !inserted && attempt <= kMaxPastedCopies; ++attempt)
            inserted = ev->InsertEventPattern(Sub(), row, PastedEventName(check.name, attempt), 0);
        if (!inserted)
            Message(plat::Format("Cannot insert a new event named\n\n%s,\n\n%s an event with the same name exists",
                                 check.name.c_str(), NameRules().takenConjunction));
        pastedRows.push_back(inserted ? row : -1);
        if (inserted)
            ++row;
    }
    // The grid must know the new rows before the values are pasted, because Applicable checks each
    // cell against the grid's own counts.
    Fill();
    FitColumns(-1, -1, std::max(GetNumberRows(), 1));   // the new names wholly shown
    PasteCellsText(0, 0, std::string(grid::CDropText::Values(afterFields)), &pastedRows);
    GotoCell(0, std::min<std::int32_t>(firstRow, GetNumberRows() - 1));
    OnEventsChanged(GetCurrentRow());
    SetModified();
}

void CEventGrid::PasteColumns(const std::string& text)
{
    const int kind = GetSelectionType();
    // In a grid with a single column, one selected row is the same as one selected cell, so it
    // does not rule out pasting fields.
    if (kind == kSelRows || (kind == kSelOneRow && GetNumberCols() > 1)) {
        Message("The clipboard does not contain event patterns");
        return;
    }
    const std::vector<std::string> names = EventClipNames(std::string(grid::CDropText::HeaderLine(text)));
    if (names.size() > static_cast<std::size_t>(kMaxPastedNames)) {
        Message(plat::Format("The clipboard holds more than %d fields", kMaxPastedNames));
        return;
    }
    // Selected fields are replaced by the pasted ones. The start column is read only after this,
    // since deleting fields can change the current column.
    if (kind >= kSelOneColumn)
        OnDeleteFields();
    int col = std::max(GetCurrentCol(), 0);
    const int startCol = col;
    const CFieldDefinitionArray* available = AvailableFieldDefinitions();
    PaintingOff off(this);
    for (const std::string& name : names) {
        if (available)
            for (CFieldDefinition* d : *available)
                if (d && d->GetName() == name) {
                    // InsertFieldColumn works from the current column, so that is moved first.
                    // Past the end it goes to the last column and inserts after it: with 3 columns
                    // and col 3, GotoCol(2) and "after" give index 3.
                    GotoCol(std::min(col, std::max(GetNumberCols() - 1, 0)));
                    if (col >= GetNumberCols())
                        InsertFieldColumn(d, true);
                    else
                        InsertFieldColumn(d, false);
                    break;
                }
        ++col;
    }
    // Column data has only one header line, the field names, so a single Values call reaches the
    // cells, where row data needs two.
    PasteCellsText(startCol, 0, std::string(grid::CDropText::Values(text)));
    GotoCell(startCol, 0);
    SetModified();
}

void CEventGrid::OnEditPaste()
{
    std::string text;
    switch (ReadClipboard(&text)) {
    case kClipCell:
        // A cell value is pasted only if it suits the field of the current column, so a value
        // copied from one field does not end up in an unrelated one.
        if (Applicable(GetCurrentCol(), GetCurrentRow()) && grid::CDropText::CellsFit(text, ColumnName(GetCurrentCol())))
            ParseIntoCell(GetCurrentCol(), GetCurrentRow(), std::string(grid::CDropText::Values(text)));
        RedrawAll();
        break;
    case kClipRow: PasteRows(text); break;
    case kClipColumn: PasteColumns(text); break;
    default: break;
    }
}

// Serves both the question whether a drop fits and the drop itself. With apply 0 nothing is
// changed and only the answer counts; 1 means that the text suits the target, 0 that it does not.
int CEventGrid::OnDropText(int col, std::int32_t row, int kind, const std::string& text, int apply)
{
    if (kind == grid::CGridDragRules::kDropCells) {
        if (!grid::CDropText::CellsFit(text, ColumnName(GetCurrentCol())))
            return 0;
        if (apply && Applicable(GetCurrentCol(), GetCurrentRow())) {
            ParseIntoCell(GetCurrentCol(), GetCurrentRow(), std::string(grid::CDropText::Values(text)));
            RedrawAll();
        }
        return 1;
    }
    if (kind == grid::CGridDragRules::kDropRows) {
        if (!grid::CDropText::RowsFit(text, AllColumnNames()))
            return 0;
        if (apply) {
            // Dropped rows write their values over existing events from the target row down and
            // create no new ones, unlike PasteRows. Both header lines are stepped over by the
            // nested Values calls.
            PasteCellsText(std::max(col, 0), row, std::string(grid::CDropText::Values(grid::CDropText::Values(text))));
            SetModified();
        }
        return 1;
    }
    return 0;
}
