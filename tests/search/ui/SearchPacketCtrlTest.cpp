// The packet-pattern editor offscreen over a PCI Express search setup: the
// row layout, the ninth enable refused with its message, deleting all rows
// leaving one with the message once, Insert Event's classes, "!" twice in
// a negatable drop list, the edit restart on a new shape and the overwrite
// indicator.

#include "tests/search/SearchTestSupport.h"
#include "grid/CPCCell.h"
#include "search/ui/CSearchPacketCtrl.h"
#include "grid/ErrorBeep.h"
#include "grid/ui/CPCGrid.h"
#include "setup/PacketEventRules.h"
#include "model/CFieldDefinition.h"
#include "model/CMnemonicFieldDefinition.h"
#include "grid/ui/CQbPCMaskedEdit.h"
#include "uikit/ClipboardFormats.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <numeric>

#include <gtest/gtest.h>

namespace {

// Holds a PCI Express search setup and the editor that shows it, filled and visible, and collects
// the text of each message in messages. Tests work on both sides: they change the setup or drive
// the control, then compare the two. After inserting patterns straight into the setup, call Fill()
// before using the control, since the rows do not follow by themselves.
struct Editor {
    Editor()
    {
        ctrl.SetSetup(setup.get());
        // The hook captures this, so an Editor has to stay where it was built; its messages would
        // otherwise go to the wrong object.
        ctrl.SetMessageHook([this](const std::string& m) { messages.push_back(m); });
        // The drag test presses the mouse at the centre of cell rectangles, so the control needs a
        // size and has to be shown.
        ctrl.resize(800, 400);
        ctrl.show();
        ctrl.Fill();
    }
    // Reads a cell the way the grid does, through FetchCell, so it shows what the control would
    // display and not what the setup stores. The result is a temporary: callers that take its
    // texts in one expression turn them into std::string there, before the cell dies.
    grid::CPCCell Cell(int col, std::int32_t row)
    {
        grid::CPCCell cell;
        ctrl.FetchCell(col, row, &cell);
        return cell;
    }
    // A click on a check box: the box turns, then the editor hears code 53.
    void ClickCheck(std::int32_t row)
    {
        grid::CPCCell cell = Cell(0, row);
        // Any number other than 0 counts as checked, and the new state is stored as plain 0 or 1.
        cell.SetNumber(cell.GetNumberValue() != 0 ? 0 : 1);
        ctrl.StoreCell(0, row, &cell);
        // The turned box is stored before the event, so the handler finds the new state in the
        // cell. A handler that refuses the click therefore has to turn the box back itself.
        ctrl.OnCellTypeEvent(CSearchPacketCtrl::kCheckBoxType, 0, row, CSearchPacketCtrl::kCheckNotify, 0);
    }
    // Declared before ctrl, so it is destroyed after it: the control is given only the raw pointer
    // and must not outlive the setup.
    std::unique_ptr<CSearchSetup> setup = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    CSearchPacketCtrl ctrl;
    std::vector<std::string> messages;
};

} // namespace

TEST(SearchPacketCtrl, RowsShowPatterns)
{
    Editor e;
    ASSERT_EQ(e.ctrl.GetRowCount(), e.setup->GetPatternCount());
    // A row has at least two columns, the name with its check box and the direction. A pattern
    // with one field still gives 2, one with seven fields gives 7.
    for (int r = 0; r < e.setup->GetPatternCount(); ++r)
        EXPECT_EQ(e.ctrl.GetRowColumnCount(r), std::max(e.setup->GetPattern(r)->GetFieldCount(), 2)) << r;
    EXPECT_TRUE(e.ctrl.IsRowChecked(0));
    EXPECT_FALSE(e.ctrl.IsRowChecked(1));
    EXPECT_EQ(std::string(e.Cell(0, 0).GetLabelText()), "SearchPCIe0");
    // ParseText returns 0 when it accepts the text. This changes the setup behind the control, so
    // the Fill() below is what brings the new value into the cells.
    ASSERT_EQ(e.setup->GetField(0, 2)->ParseText("3A5"), 0);
    e.ctrl.Fill();
    // The star marks a pattern in which some field has a value. It goes away once the field is
    // don't care again, as the Delete key test shows.
    EXPECT_EQ(std::string(e.Cell(0, 0).GetLabelText()), "SearchPCIe0*");
    EXPECT_EQ(std::string(e.Cell(2, 0).GetText()), "3A5");
    EXPECT_EQ(std::string(e.Cell(1, 0).GetLabelText()), "  Dir  ");
}

TEST(SearchPacketCtrl, NinthEnableRefusedWithMessage)
{
    Editor e;
    // The count serves as both position and name, so each pattern goes to the end under a new
    // name: with 5 patterns the next is P5 at index 5. The loop ends with indices 0 to 8.
    while (e.setup->GetPatternCount() < 9)
        ASSERT_TRUE(e.setup->InsertPattern(e.setup->GetPatternCount(), "P" + std::to_string(e.setup->GetPatternCount()), 1));
    e.ctrl.Fill();
    // Row 0 is already checked, so turning on rows 1 to 7 makes exactly eight enabled patterns,
    // which is still allowed without a message.
    for (int r = 1; r < 8; ++r)
        e.ClickCheck(r);
    EXPECT_TRUE(e.messages.empty());
    EXPECT_TRUE(e.setup->IsPatternEnabled(7));
    e.ClickCheck(8);
    // ClickCheck had already stored a 1 in this cell, so an unchecked box here proves that the
    // control took it back, and the next line that the setup was not enabled either.
    EXPECT_FALSE(e.ctrl.IsRowChecked(8));
    EXPECT_FALSE(e.setup->IsPatternEnabled(8));
    ASSERT_EQ(e.messages.size(), 1u);
    EXPECT_NE(e.messages[0].find("are 8!"), std::string::npos);
}

TEST(SearchPacketCtrl, DeletingAllRowsLeavesOneMessageOnce)
{
    Editor e;
    // SelectWholeRow adds to the selection and does not replace it; the size check below depends
    // on that.
    for (std::int32_t r = 0; r < e.ctrl.GetRowCount(); ++r)
        e.ctrl.SelectWholeRow(r);
    ASSERT_EQ(int(e.ctrl.GetSelectedRows().size()), e.setup->GetPatternCount());
    e.ctrl.OnDeleteEvents();
    EXPECT_EQ(e.setup->GetPatternCount(), 1);
    EXPECT_EQ(e.ctrl.GetRowCount(), 1);
    // The refusal comes once for the whole command, not once for each selected row.
    ASSERT_EQ(e.messages.size(), 1u);
    EXPECT_EQ(e.messages[0], "The trace search setup must at least contain one event!");
}

TEST(SearchPacketCtrl, InsertEventClasses)
{
    Editor e;
    // cls is the event class handed to InsertEvent and type the packet type the new pattern must
    // get: class 0 gives 1, 1 gives 16 and 2 gives 21. The blanks around T are there to be
    // trimmed.
    const struct { const char* name; int cls; int type; } cases[] = {{" T ", 0, 1}, {"D", 1, 16}, {"L", 2, 21}};
    for (const auto& c : cases) {
        const int before = e.setup->GetPatternCount();
        // The last argument false inserts before the current row, true after it.
        ASSERT_TRUE(e.ctrl.InsertEvent(c.name, c.cls, false)) << c.name;
        EXPECT_EQ(e.ctrl.GetRowCount(), before + 1);
        EXPECT_EQ(e.setup->GetPattern(0)->GetPacketType(), c.type);   // before the current row 0
        EXPECT_EQ(std::string(e.Cell(0, 0).GetMask()).empty(), false);
    }
    // Each insert went in at row 0 and pushed the earlier ones down: T, then D T, then L D T. That
    // puts T at index 2.
    EXPECT_EQ(e.setup->GetPatternName(2), "T");   // trimmed
    // The name alone decides: D exists in class 1, and asking for it in class 0 is refused all the
    // same. The blank name below is refused because nothing is left of it after trimming.
    EXPECT_FALSE(e.ctrl.InsertEvent("D", 0, true));
    EXPECT_FALSE(e.ctrl.InsertEvent("  ", 0, true));
    ASSERT_EQ(e.messages.size(), 2u);
    EXPECT_EQ(e.messages[0], "Cannot insert a new event named\n\nD,\n\nsince an event with the same name exists");
    EXPECT_EQ(e.messages[1], "An event name must at least contain one character");
}

TEST(SearchPacketCtrl, TypeEditRebuildsRowKeepingNameCheckAndFields)
{
    Editor e;
    // Row 1 starts unchecked, so one click enables it. The check, the name and the Seq# value are
    // the three things that must survive the rebuild.
    e.ClickCheck(1);
    ASSERT_TRUE(e.setup->IsPatternEnabled(1));
    ASSERT_EQ(e.setup->GetField(1, 2)->ParseText("3A5"), 0);   // Seq#
    const int before = e.ctrl.GetRowColumnCount(1);
    // FinishEdit returns 1 when the text is taken and the edit may close, 0 when it has to stay
    // open. The text MRd stands for packet type 2, whose pattern has more fields than the old one.
    EXPECT_EQ(e.ctrl.FinishEdit(3, 1, "MRd", false), 1);        // FmtType
    EXPECT_EQ(e.setup->GetPattern(1)->GetPacketType(), 2);
    EXPECT_GT(e.ctrl.GetRowColumnCount(1), before);
    EXPECT_EQ(e.ctrl.GetRowColumnCount(1), e.setup->GetPattern(1)->GetFieldCount());
    // The star shows that the new pattern has a value: Seq# exists in both layouts, so its 3A5 was
    // carried over.
    EXPECT_EQ(std::string(e.Cell(0, 1).GetLabelText()), "SearchPCIe1*");
    EXPECT_TRUE(e.ctrl.IsRowChecked(1));
    EXPECT_EQ(std::string(e.Cell(2, 1).GetText()), "3A5");
    // A bad text keeps the edit open and changes nothing.
    EXPECT_EQ(e.ctrl.FinishEdit(2, 1, "!xxx", false), 0);
    EXPECT_EQ(e.setup->GetField(1, 2)->GetText(0), "3A5");
    ASSERT_FALSE(e.messages.empty());
    EXPECT_EQ(e.messages.back(), "Illegal don't care pattern!");
}

namespace {

// Counts the beeps reported to CountBeep. Tests either reset it or compare it with an earlier
// reading, since it keeps its value from test to test.
int g_beeps = 0;
void CountBeep(int) { ++g_beeps; }

// The first field of row with display kind (and flags, when given) that can be edited.
int FieldOfKind(const CSearchSetup& s, int row, int kind, std::uint32_t flags = 0)
{
    const CSearchEventPattern* p = s.GetPattern(row);
    // Starts at 2 because columns 0 and 1 are the name and the direction. A null pattern ends the
    // loop at once and gives -1, like a row without a match.
    for (int c = 2; p && c < p->GetFieldCount(); ++c) {
        const CSearchField* f = p->GetField(c);
        // An option word of 0 marks a read-only field, which is passed over. With flags left at 0
        // the mask test holds for every definition, so only the kind decides.
        if (f->GetOptionWord() != 0 && f->GetDisplayKind() == kind && f->GetFieldDefinition(0) &&
            (f->GetFieldDefinition(0)->GetFlags() & flags) == flags)
            return c;
    }
    return -1;
}

// Dialog answers that need no user. The functions are handed over without an object, so their
// answers and records are static and last from one test to the next; a test has to set the answers
// it relies on.
struct Dialogs {
    static inline std::vector<std::string> renames;   // answers in turn
    static inline std::vector<std::string> chosenNames;
    static inline int fieldsShown = 0;
    static inline setup::FieldPropertiesChoice seen;
    static inline int setRange = 1;
    static bool Rename(QWidget*, std::string& name)
    {
        // With no answers left this acts as Cancel, which ends a control that keeps asking for a
        // better name.
        if (renames.empty())
            return false;
        name = renames.front();
        renames.erase(renames.begin());
        return true;
    }
    static bool Fields(QWidget*, const CFieldDefinitionArray& all, const CFieldDefinitionArray& shown, int&, int&,
                       CFieldDefinitionArray& chosen)
    {
        fieldsShown = int(shown.size());
        // Picks from the offered definitions by name, in the order of all. A name that is not
        // offered is ignored, and when nothing matches the dialog counts as cancelled.
        for (CFieldDefinition* d : all)
            if (std::find(chosenNames.begin(), chosenNames.end(), d->GetName()) != chosenNames.end())
                chosen.push_back(d);
        return !chosen.empty();
    }
    static bool Properties(QWidget*, setup::FieldPropertiesChoice& choice)
    {
        // The offer is recorded before the answers overwrite it, so seen holds what the control
        // proposed.
        seen = choice;
        choice.range = setRange;
        // Not is always answered; with setRange at 0 this becomes the answer Not without Range.
        choice.negate = 1;
        return true;
    }
};

} // namespace

TEST(SearchPacketCtrl, CellTypesByDisplayKindAndTheirStyles)
{
    Editor e;
    EXPECT_THROW(e.ctrl.GetCellTypeIndexForKind(9), std::invalid_argument);
    EXPECT_THROW(e.ctrl.GetCellTypeIndexForKind(-1), std::invalid_argument);
    // Spins and the ellipsis are registered types of their own; the other
    // kinds draw as text (0) or the grid's drop list (1).
    const int expected[] = {0, -1, 0, 1, 1, 1, -1, 0, -1};
    // Kinds 0 to 8 are the valid ones. An expected -1 means a registered type whose index is not
    // fixed and only has to lie above 3: kind 2 must give exactly 0, kind 8 just something over 3.
    for (int kind = 0; kind < 9; ++kind)
        if (expected[kind] >= 0)
            EXPECT_EQ(e.ctrl.GetCellTypeIndexForKind(kind), expected[kind]) << kind;
        else
            EXPECT_GT(e.ctrl.GetCellTypeIndexForKind(kind), 3) << kind;
    // Kinds 1 and 6 each passed the loose check above, so this makes sure that they do not share
    // one type.
    EXPECT_NE(e.ctrl.GetCellTypeIndexForKind(1), e.ctrl.GetCellTypeIndexForKind(6));
    int seen = 0;
    for (int r = 0; r < e.setup->GetPatternCount(); ++r)
        for (int c = 2; c < e.setup->GetPattern(r)->GetFieldCount(); ++c) {
            CSearchField* f = e.setup->GetField(r, c);
            const grid::CPCCell cell = e.Cell(c, r);
            const int kind = f->GetDisplayKind();
            // A read-only field has this style whatever its kind, so the checks by kind do not
            // apply to it.
            if (f->GetOptionWord() == 0) {
                EXPECT_EQ(cell.GetCellTypeEx(), 0x80000000u) << r << "," << c;
                continue;
            }
            ++seen;
            EXPECT_EQ(cell.GetCellType(), e.ctrl.GetCellTypeIndexForKind(kind)) << r << "," << c;
            // The kinds that show a button in the cell carry style 512, the others 0. Kind 6 is
            // left out of the style check below.
            const bool button = kind == 1 || kind == 3 || kind == 4 || kind == 5 || kind == 8;
            if (kind != 6) {
                EXPECT_EQ(cell.GetCellTypeEx(), button ? 512u : 0u) << r << "," << c << " kind " << kind;
            }
            if (kind >= 3 && kind <= 5) {
                std::vector<std::string> choices;
                f->GetChoiceList(choices, false);
                ASSERT_FALSE(choices.empty());
                // The choices are joined with line breaks. Comparing the break as well keeps a
                // longer first entry from passing: for Mem the first four characters must be Mem
                // and the break.
                EXPECT_EQ(std::string(cell.GetChoiceText()).substr(0, choices[0].size() + 1), choices[0] + "\n");
            }
        }
    // Keeps the loops from passing without having met enough editable fields.
    EXPECT_GT(seen, 4);
}

TEST(SearchPacketCtrl, TypedCharactersSpinsAndEditMasks)
{
    Editor e;
    g_beeps = 0;
    // The hook is set through a free function and not on the control, so it is taken off again at
    // the end of the test.
    grid::SetErrorBeepHook(&CountBeep);
    // Find a hexadecimal field and a single-bit field in some row.
    std::int32_t row = -1;
    int hex = -1;
    // row is set only when the search succeeds, so row and hex belong together; without a match
    // hex stays -1 and the assertion below stops the test.
    for (std::int32_t r = 0; r < e.setup->GetPatternCount() && hex < 0; ++r)
        if ((hex = FieldOfKind(*e.setup, r, 2)) >= 0)
            row = r;
    ASSERT_GE(hex, 0);
    e.ctrl.MoveToCell(hex, row);
    // A digit starts editing with the field's mask ("x" per character).
    QChar digit('5');
    e.ctrl.OnGridChar(&digit, 0);
    EXPECT_TRUE(e.ctrl.IsEditing());
    const std::string mask = e.Cell(hex, row).GetMask() ? e.Cell(hex, row).GetMask() : "";
    // Seq# "xxx": three hexadecimal places (the grid's letter for "x").
    EXPECT_EQ(mask, setup::GridEditMaskOf("xxx"));
    // The qualified name is needed because the editor's own FinishEdit, which takes a cell and a
    // text, hides this one. It ends the open edit before the spin is used.
    e.ctrl.grid::CPacketCtrl::FinishEdit("", true, false, 0, 0);
    // The direction spin: up "01", "10", "xx", "01".
    const char* ups[] = {"01", "10", "xx", "01"};
    // The direction has three values, so the fourth step is there to show that going up from xx
    // wraps round to 01.
    for (const char* expected : ups) {
        const int type = e.Cell(1, row).GetCellType();
        // Code 16 is the spin's step up, sent with the cell type the direction cell has, since the
        // handler is told both.
        EXPECT_EQ(e.ctrl.OnCellTypeEvent(type, 1, row, 16, 0), 0);
        EXPECT_EQ(e.setup->GetField(row, 1)->GetText(0), expected);
    }
    // A read-only field beeps at a typed character and starts no edit.
    for (int c = 2; c < e.setup->GetPattern(row)->GetFieldCount(); ++c)
        if (e.setup->GetField(row, c)->GetOptionWord() == 0) {
            e.ctrl.MoveToCell(c, row);
            QChar x('1');
            // Compared with an earlier reading, so beeps from the steps above do not matter.
            const int before = g_beeps;
            e.ctrl.OnGridChar(&x, 0);
            EXPECT_EQ(g_beeps, before + 1);
            EXPECT_FALSE(e.ctrl.IsEditing());
            break;
        }
    grid::SetErrorBeepHook(nullptr);
}

TEST(SearchPacketCtrl, CopyAndPasteOfRowsAndTheirRefusals)
{
    Editor e;
    const int seq = 2;
    ASSERT_EQ(e.setup->GetField(0, seq)->ParseText("3A5"), 0);
    e.ctrl.Fill();
    e.ctrl.MoveToCell(0, 0);
    // The selection is cleared after the move, so that only the whole row selected next goes into
    // the copy.
    e.ctrl.ClearSelection();
    e.ctrl.SelectWholeRow(0);
    e.ctrl.CopySelection(false);
    // The caller owns the data that is built, hence the unique_ptr. Its private event row format
    // is the one checked below.
    std::unique_ptr<QMimeData> data(e.ctrl.BuildSelectionData());
    ASSERT_TRUE(data);
    EXPECT_TRUE(uikit::PrivateText(data.get(), uikit::ClipFormat::EventRow).has_value());
    // Another row of the same type takes the values.
    std::int32_t same = -1;
    // A paste target needs the same packet type, and the same field count so that the columns
    // match. If the setup has no such row, one is inserted at index 1.
    for (std::int32_t r = 1; r < e.setup->GetPatternCount() && same < 0; ++r)
        if (e.setup->GetPattern(r)->GetPacketType() == e.setup->GetPattern(0)->GetPacketType() &&
            e.setup->GetPattern(r)->GetFieldCount() == e.setup->GetPattern(0)->GetFieldCount())
            same = r;
    if (same < 0) {
        ASSERT_TRUE(e.setup->InsertPattern(1, "Same", e.setup->GetPattern(0)->GetPacketType()));
        e.ctrl.Fill();
        same = 1;
    }
    e.ctrl.MoveToCell(0, same);
    e.ctrl.ClearSelection();
    e.ctrl.SelectWholeRow(same);
    // 57637 is Paste; it writes the copied values into the selected row.
    e.ctrl.OnCommand(57637);
    EXPECT_EQ(e.setup->GetField(same, seq)->GetText(0), "3A5");
    EXPECT_TRUE(e.messages.empty());
    // A row of another type refuses them with the message.
    ASSERT_TRUE(e.setup->InsertPattern(0, "Other", 16));
    e.ctrl.Fill();
    e.ctrl.MoveToCell(0, 0);
    e.ctrl.ClearSelection();
    e.ctrl.SelectWholeRow(0);
    e.ctrl.OnCommand(57637);
    ASSERT_EQ(e.messages.size(), 1u);
    EXPECT_EQ(e.messages[0], "The fields in current event are not the same as the fields in the clipboard");
    // Cut of the row deletes it.
    const int count = e.setup->GetPatternCount();
    // 57635 is Cut. It removes Other, and SearchPCIe0, which the insert had moved to row 1,
    // becomes row 0 again.
    e.ctrl.OnCommand(57635);
    EXPECT_EQ(e.setup->GetPatternCount(), count - 1);
    EXPECT_EQ(e.setup->GetPatternName(0), "SearchPCIe0");
}

TEST(SearchPacketCtrl, InsertAndDeleteFieldsInEveryPatternOfTheType)
{
    Editor e;
    // Two memory reads (type 2, whose default fields leave some out) and a DLLP.
    ASSERT_TRUE(e.setup->InsertPattern(0, "Rd", 2));
    ASSERT_TRUE(e.setup->InsertPattern(1, "Twin", 2));
    ASSERT_TRUE(e.setup->InsertPattern(2, "Dllp", 16));
    e.ctrl.Fill();
    CSearchPacketCtrl::SetInsertFieldsDialog(&Dialogs::Fields);
    // A column of the type that the pattern lacks.
    const CFieldDefinitionArray* all = e.setup->GetModelDefinition()->GetFieldDefinitions(
        1, e.setup->GetSamplingMode(), e.setup->GetPattern(0)->GetPacketType());
    ASSERT_TRUE(all);
    std::string missing;
    // Takes the first column that the pattern lacks and that the model can also look up by name
    // for this packet type; the empty check keeps later matches from replacing it.
    for (CFieldDefinition* d : *all)
        if (missing.empty() && searchtest::FieldIndex(*e.setup->GetPattern(0), d->GetName()) < 0 &&
            e.setup->GetModelDefinition()->FindFieldDefinition(0, 0, d->GetName(), e.setup->GetPattern(0)->GetPacketType()))
            missing = d->GetName();
    ASSERT_FALSE(missing.empty());
    Dialogs::chosenNames = {missing};
    const int before = e.setup->GetPattern(0)->GetFieldCount();
    const int dllpBefore = e.setup->GetPattern(2)->GetFieldCount();
    e.ctrl.MoveToCell(2, 0);
    e.ctrl.OnCommand(CSearchPacketCtrl::kCmdInsertFields);
    // The dialog is told of all fields of the current pattern, the name and direction columns
    // included.
    EXPECT_EQ(Dialogs::fieldsShown, before);
    // The command ran in row 0 only, yet Twin in row 1 gains the field too because it has the same
    // packet type. The DLLP in row 2 must stay as it was.
    for (std::int32_t r : {0, 1}) {
        EXPECT_EQ(e.setup->GetPattern(r)->GetFieldCount(), before + 1) << r;
        EXPECT_EQ(e.ctrl.GetRowColumnCount(r), before + 1) << r;
        const int at = searchtest::FieldIndex(*e.setup->GetPattern(r), missing);
        ASSERT_GE(at, 2) << r;
        EXPECT_EQ(std::string(e.Cell(at, r).GetLabelText()), e.setup->ExpandExtFieldName(missing));
    }
    EXPECT_EQ(e.setup->GetPattern(2)->GetFieldCount(), dllpBefore);
    // Delete Field(s) takes it out of both again.
    const int at = searchtest::FieldIndex(*e.setup->GetPattern(0), missing);
    e.ctrl.ClearSelection();
    // With no selection, the current cell names the field to delete.
    e.ctrl.MoveToCell(at, 0);
    e.ctrl.OnCommand(CSearchPacketCtrl::kCmdDeleteFields);
    for (std::int32_t r : {0, 1})
        EXPECT_EQ(e.setup->GetPattern(r)->GetFieldCount(), before) << r;
    EXPECT_TRUE(e.messages.empty());
    // A required field stays and is named, in the current row only.
    int required = -1;
    // Flag 0x100 marks a field that the pattern always requires.
    for (int c = 2; c < e.setup->GetPattern(0)->GetFieldCount() && required < 0; ++c)
        if (e.setup->GetField(0, c)->GetFieldDefinition(0)->GetFlags() & 0x100)
            required = c;
    if (required >= 0) {
        e.ctrl.MoveToCell(required, 0);
        e.ctrl.OnCommand(CSearchPacketCtrl::kCmdDeleteFields);
        EXPECT_EQ(e.setup->GetPattern(0)->GetFieldCount(), before);
        ASSERT_EQ(e.messages.size(), 1u);
        EXPECT_EQ(e.messages[0], "Cannot delete field " + e.setup->ExpandExtFieldName(e.setup->GetField(0, required)->GetName()) +
                                     " since it is always required by the search pattern!");
    }
    CSearchPacketCtrl::SetInsertFieldsDialog(nullptr);
}

TEST(SearchPacketCtrl, RenameComesBackUntilTheNameFits)
{
    Editor e;
    CSearchPacketCtrl::SetRenameEventDialog(&Dialogs::Rename);
    // A name already in use, a blank one and a good one with blanks around it. Each refusal shows
    // its message and asks again, so three answers give two messages and the trimmed name Fresh.
    Dialogs::renames = {"SearchPCIe1", "   ", "  Fresh "};
    e.ctrl.MoveToCell(0, 0);
    e.ctrl.OnCommand(CSearchPacketCtrl::kCmdRenameEvent);
    EXPECT_EQ(e.setup->GetPatternName(0), "Fresh");
    EXPECT_EQ(std::string(e.Cell(0, 0).GetLabelText()), "Fresh");
    ASSERT_EQ(e.messages.size(), 2u);
    EXPECT_EQ(e.messages[0], "Cannot rename event to\n\nSearchPCIe1,\n\nsince an event with the same name exists");
    EXPECT_EQ(e.messages[1], "An event name must at least contain one character");
    CSearchPacketCtrl::SetRenameEventDialog(nullptr);
}

TEST(SearchPacketCtrl, FieldPropertiesAndHints)
{
    Editor e;
    ASSERT_TRUE(e.setup->InsertPattern(0, "Rd", 2));
    e.ctrl.Fill();
    const int address = searchtest::FieldIndex(*e.setup->GetPattern(0), "Address");
    ASSERT_GE(address, 2);
    CSearchPacketCtrl::SetFieldPropertiesDialog(&Dialogs::Properties);
    ASSERT_EQ(e.setup->GetField(0, address)->ParseText("12"), 0);
    e.ctrl.Fill();
    // Column 1 is the direction, which has no field properties.
    e.ctrl.MoveToCell(1, 0);
    EXPECT_FALSE(e.ctrl.IsFieldPropertiesEnabled());
    e.ctrl.MoveToCell(address, 0);
    EXPECT_TRUE(e.ctrl.IsFieldPropertiesEnabled());
    // Address (flags 0x40 and 0x20000): 64 Bit is never offered here, no
    // range, and Not needs one (the field refuses negation).
    // The answer Not without Range is dropped: nothing changes.
    Dialogs::setRange = 0;
    const std::string before = e.setup->GetField(0, address)->GetText(0);
    EXPECT_FALSE(e.ctrl.OnFieldProperties());
    EXPECT_TRUE(Dialogs::seen.hide64Bit);
    EXPECT_TRUE(Dialogs::seen.hideRange);
    EXPECT_TRUE(Dialogs::seen.notNeedsRange);
    EXPECT_EQ(e.setup->GetField(0, address)->GetText(0), before);
    // Gives the choice the dialog would start from, without opening it.
    const setup::FieldPropertiesChoice start = e.ctrl.FieldPropertiesStart();
    EXPECT_EQ(start.description.empty(), false);
    // Hints: the field's description, none when switched off.
    int described = -1;
    for (int c = 2; c < e.setup->GetPattern(0)->GetFieldCount() && described < 0; ++c)
        if (!e.setup->GetPattern(0)->GetFieldDescription(c).empty())
            described = c;
    ASSERT_GE(described, 2) << "a field with a description";
    QString hint;
    EXPECT_EQ(e.ctrl.GetHintText(described, 0, 0, 0, &hint, nullptr, nullptr), 1);
    EXPECT_EQ(hint.toStdString(), e.setup->GetPattern(0)->GetFieldDescription(described));
    e.ctrl.EnableHints(false);
    // Emptied first, so that the text of the earlier hint cannot be taken for a new one.
    hint.clear();
    EXPECT_EQ(e.ctrl.GetHintText(described, 0, 0, 0, &hint, nullptr, nullptr), 0);
    EXPECT_TRUE(hint.isEmpty());
    CSearchPacketCtrl::SetFieldPropertiesDialog(nullptr);
}

TEST(SearchPacketCtrl, DeleteKeyClearsAndCommandsRouteByShape)
{
    Editor e;
    ASSERT_EQ(e.setup->GetField(0, 2)->ParseText("3A5"), 0);
    e.ctrl.Fill();
    e.ctrl.ClearSelection();
    e.ctrl.MoveToCell(2, 0);
    int key = Qt::Key_Delete;
    // With a single current cell and no selection, the key makes the field don't care, and the
    // star leaves the label.
    e.ctrl.OnGridKeyDown(&key, 0);
    EXPECT_TRUE(e.setup->GetField(0, 2)->IsDontCare());
    EXPECT_EQ(std::string(e.Cell(0, 0).GetLabelText()), "SearchPCIe0");
    // 34009 on whole rows deletes events; Insert at column 0 asks Insert Event.
    const int count = e.setup->GetPatternCount();
    e.ctrl.MoveToCell(0, 1);
    e.ctrl.ClearSelection();
    e.ctrl.SelectWholeRow(1);
    EXPECT_TRUE(e.ctrl.OnCommand(34009));
    EXPECT_EQ(e.setup->GetPatternCount(), count - 1);
    // An unknown command returns false, which tells it from one that was handled.
    EXPECT_FALSE(e.ctrl.OnCommand(12345));
}

TEST(SearchPacketCtrl, LeftPressAndMoveDragsTheSelection)
{
    Editor e;
    QWidget* port = e.ctrl.GridWindow();
    ASSERT_TRUE(port);
    auto pressAndMove = [&](int c, std::int32_t r) {
        e.ctrl.MoveToCell(c, r);
        e.ctrl.repaint();
        QRect rect;
        e.ctrl.GetCellRect(c, r, &rect);
        const QPoint at = rect.center();
        QTest::mousePress(port, Qt::LeftButton, {}, at);
        // The pointer has to travel further than Qt's drag distance. With a distance of 10 pixels
        // it moves 14 down.
        const QPoint to = at + QPoint(0, QApplication::startDragDistance() + 4);
        // A move has no button of its own, so the held left button is passed as the button state;
        // without it this would be plain hovering.
        QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    };
    pressAndMove(0, 0);
    EXPECT_EQ(e.ctrl.DragsStarted(), 1);
    // The direction spin starts none.
    pressAndMove(1, 0);
    // DragsStarted is a running total, so an unchanged 1 means that this press started nothing.
    EXPECT_EQ(e.ctrl.DragsStarted(), 1);
    // Drop targets: not the pressed cell, column 0 and editable fields.
    pressAndMove(0, 1);
    // Row 1 was pressed last, so it refuses the drop with 0, while row 0 takes it with 1.
    EXPECT_EQ(e.ctrl.OnDragOverCell(nullptr, 0, 1), 0);
    EXPECT_EQ(e.ctrl.OnDragOverCell(nullptr, 0, 0), 1);
}

namespace {
int g_insertCalls = 0;
bool AnswerInsert(QWidget*, int, int& position, int& packetClass,
                  const std::function<bool(const std::string&, int, bool)>& insert)
{
    ++g_insertCalls;
    // The first call must offer class 0. The answer 1 given there has to come back as the offer of
    // the second call. The counter also makes the names Dl1 and Dl2 differ.
    EXPECT_EQ(packetClass, g_insertCalls == 1 ? 0 : 1) << "the last class is remembered";
    packetClass = 1;
    position = 1;
    // The control's callback does the insert while the dialog is still open, and its result
    // becomes the dialog's answer. Position 1 means after the current row.
    return insert("Dl" + std::to_string(g_insertCalls), packetClass, position == 1);
}
} // namespace

TEST(SearchPacketCtrl, InsertEventThroughItsDialogRemembersTheClass)
{
    Editor e;
    CSearchPacketCtrl::SetInsertEventDialog(&AnswerInsert);
    e.ctrl.MoveToCell(0, 0);
    const int count = e.setup->GetPatternCount();
    EXPECT_TRUE(e.ctrl.OnCommand(CSearchPacketCtrl::kCmdInsertEvent));
    EXPECT_TRUE(e.ctrl.OnCommand(CSearchPacketCtrl::kCmdInsertEvent));
    EXPECT_EQ(g_insertCalls, 2);
    ASSERT_EQ(e.setup->GetPatternCount(), count + 2);
    // Each after the current row 0, a DLLP.
    EXPECT_EQ(e.setup->GetPatternName(1), "Dl2");
    EXPECT_EQ(e.setup->GetPatternName(2), "Dl1");
    EXPECT_EQ(e.setup->GetPattern(1)->GetPacketType(), 16);
    EXPECT_EQ(e.setup->GetPattern(2)->GetPacketType(), 16);
    EXPECT_EQ(e.ctrl.GetRowCount(), count + 2);
    CSearchPacketCtrl::SetInsertEventDialog(nullptr);

}

namespace {
bool AnswerSequence(QWidget*, setup::FieldPropertiesChoice& choice)
{
    // For a field with the flag the group must be offered, with its first option preset.
    EXPECT_FALSE(choice.hideGroups);
    EXPECT_EQ(choice.dwordIndex, 0);
    choice.dwordIndex = 1;
    choice.sequenceIndex = 1;
    return true;
}
bool AnswerNoGroups(QWidget*, setup::FieldPropertiesChoice& choice)
{
    EXPECT_TRUE(choice.hideGroups);
    // Gives the same answers as AnswerSequence although the group is hidden, to show that the
    // control ignores them.
    choice.dwordIndex = 1;
    choice.sequenceIndex = 1;
    return true;
}
} // namespace

TEST(SearchPacketCtrl, FieldPropertiesSequenceGroupOnlyWithFlag0x200000)
{
    Editor e;
    // A memory write (type 3) with its payload field, which carries the flag.
    ASSERT_TRUE(e.setup->InsertPattern(0, "Wr", 3));
    e.ctrl.Fill();
    int payload = searchtest::FieldIndex(*e.setup->GetPattern(0), "Payload");
    // The default fields of the type may leave Payload out. It is then inserted, and its index
    // looked up again.
    if (payload < 0) {
        CFieldDefinition* column = e.setup->GetModelDefinition()->FindFieldDefinition(1, 0, "Payload", 3);
        ASSERT_NE(column, nullptr);
        e.ctrl.MoveToCell(2, 0);
        e.ctrl.InsertFields({column});
        payload = searchtest::FieldIndex(*e.setup->GetPattern(0), "Payload");
    }
    ASSERT_GE(payload, 2);
    // Fetched only after the possible insert, which changes the fields of the pattern.
    CSearchField* f = e.setup->GetField(0, payload);
    ASSERT_TRUE(f->GetFieldDefinition(0)->GetFlags() & 0x200000);
    ASSERT_NE(f->GetOptionWord(), 0u);
    e.ctrl.MoveToCell(payload, 0);
    CSearchPacketCtrl::SetFieldPropertiesDialog(&AnswerSequence);
    EXPECT_TRUE(e.ctrl.OnFieldProperties());
    EXPECT_EQ(f->Pattern().seqCode, 4);   // option 1 times 3 plus value 1
    // Seq# has no such flag: the group is disabled and nothing is stored.
    CSearchField* seq = e.setup->GetField(0, 2);
    const int word = seq->Pattern().seqCode;
    e.ctrl.MoveToCell(2, 0);
    CSearchPacketCtrl::SetFieldPropertiesDialog(&AnswerNoGroups);
    // False means that no property changed; the stored code compared below confirms it.
    EXPECT_FALSE(e.ctrl.OnFieldProperties());
    EXPECT_EQ(seq->Pattern().seqCode, word);
    CSearchPacketCtrl::SetFieldPropertiesDialog(nullptr);
}

TEST(SearchPacketCtrl, BangTwiceInANegatableDropListCellGivesItsTextBack)
{
    // No PCI Express definition is negatable: one field gets a drop list
    // that is (flag 0x80).
    CMnemonicFieldDefinition negatable;
    std::vector<std::uint16_t> bits(2);
    std::iota(bits.begin(), bits.end(), std::uint16_t(0));
    negatable.Init(0x80 | 1, "Kind", "kind", bits, {{"Mem", 1, 3}, {"IO", 2, 3}});
    // Built after the definition and so destroyed before it, because the setup is handed its
    // address below.
    Editor e;
    int col = -1;
    for (int c = 2; c < e.setup->GetPattern(0)->GetFieldCount(); ++c)
        if (e.setup->GetField(0, c)->GetName() == "PChkErr")
            col = c;
    ASSERT_GE(col, 2);
    CSearchField* f = e.setup->GetField(0, col);
    // Only the first definition is replaced; the second is passed back as it was.
    f->SetDefinition(&negatable, f->GetFieldDefinition(1), 1);
    ASSERT_EQ(f->ParseText("IO"), 0);
    e.ctrl.Fill();
    ASSERT_EQ(f->GetDisplayKind(), 3);
    g_beeps = 0;
    grid::SetErrorBeepHook(&CountBeep);
    e.ctrl.MoveToCell(col, 0);
    // The first mark negates the value and the second takes the negation back. Both times the
    // pattern still has a value, so the star stays.
    for (const char* expected : {"!IO", "IO"}) {
        QChar bang('!');
        e.ctrl.OnGridChar(&bang, 0);
        EXPECT_EQ(f->GetText(0), expected);
        EXPECT_EQ(std::string(e.Cell(col, 0).GetText()), expected);
        EXPECT_EQ(std::string(e.Cell(0, 0).GetLabelText()), "SearchPCIe0*");
    }
    // The mark acts on the value at once: it opens no edit and counts as a valid key, so nothing
    // beeps.
    EXPECT_FALSE(e.ctrl.IsEditing());
    EXPECT_EQ(g_beeps, 0);
    grid::SetErrorBeepHook(nullptr);
}

TEST(SearchPacketCtrl, TypingAnotherShapeRestartsTheEditWithItsMask)
{
    Editor e;
    std::int32_t row = -1;
    int hex = -1;
    for (std::int32_t r = 0; r < e.setup->GetPatternCount() && hex < 0; ++r)
        if ((hex = FieldOfKind(*e.setup, r, 2)) >= 0)
            row = r;
    ASSERT_GE(hex, 0);
    ASSERT_EQ(e.ctrl.StartEdit(hex, row), 0);
    ASSERT_TRUE(e.ctrl.IsEditing());
    grid::CQbPCMaskedEdit* edit = e.ctrl.PacketMaskedEdit();
    edit->setFocus();
    // With everything selected the first key replaces the whole text, which leaves just 1.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("1"));
    EXPECT_EQ(e.ctrl.GetEditRestarts(), 0);
    // A nibble group changes the value's shape: the edit goes on with the
    // editor's text, a mask of that shape and the caret where it was.
    QTest::keyClicks(edit, QStringLiteral("("));
    EXPECT_EQ(e.ctrl.GetEditRestarts(), 1);
    EXPECT_TRUE(e.ctrl.IsEditing());
    EXPECT_EQ(edit->text(), QStringLiteral("1("));
    EXPECT_EQ(edit->cursorPosition(), 2);
    const std::string mask = e.Cell(hex, row).GetMask() ? e.Cell(hex, row).GetMask() : "";
    // The bracket has to be part of the new mask, otherwise the masked editor could not hold the
    // typed group.
    EXPECT_NE(mask.find('('), std::string::npos) << mask;
    // Typing of the same shape asks for nothing.
    QTest::keyClicks(edit, QStringLiteral("0"));
    EXPECT_EQ(e.ctrl.GetEditRestarts(), 1);
    e.ctrl.grid::CPacketCtrl::FinishEdit("", true, false, 0, 0);
}

TEST(SearchPacketCtrl, InsertWhileEditingTurnsTheOverwriteIndicatorOff)
{
    Editor e;
    e.ctrl.activateWindow();
    // A widget gets the keyboard focus only in an active window, and command 34010 below depends
    // on the editor having it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e.ctrl));
    std::int32_t row = -1;
    int hex = -1;
    for (std::int32_t r = 0; r < e.setup->GetPatternCount() && hex < 0; ++r)
        if ((hex = FieldOfKind(*e.setup, r, 2)) >= 0)
            row = r;
    ASSERT_GE(hex, 0);
    // Insert mode starts at 0: the indicator shows overwrite.
    EXPECT_TRUE(e.ctrl.IsOverwriteIndicatorOn());
    ASSERT_EQ(e.ctrl.StartEdit(hex, row), 0);
    grid::CQbPCMaskedEdit* edit = e.ctrl.PacketMaskedEdit();
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_TRUE(edit->IsOverwrite());
    // 34010 with the editor focused toggles it and stores the mode.
    EXPECT_TRUE(e.ctrl.OnCommand(34010));
    EXPECT_FALSE(edit->IsOverwrite());
    EXPECT_TRUE(e.ctrl.GetInsertMode());
    EXPECT_FALSE(e.ctrl.IsOverwriteIndicatorOn());
    // The editor's own Insert key counts too.
    QTest::keyClick(edit, Qt::Key_Insert);
    EXPECT_TRUE(edit->IsOverwrite());
    EXPECT_TRUE(e.ctrl.IsOverwriteIndicatorOn());
    EXPECT_FALSE(e.ctrl.GetInsertMode());
    // The Insert key had gone back to overwrite, so this third switch leaves insert mode stored
    // for the next edit.
    EXPECT_TRUE(e.ctrl.OnCommand(34010));
    e.ctrl.grid::CPacketCtrl::FinishEdit("", true, false, 0, 0);
    // The next edit starts in the stored (insert) mode.
    EXPECT_FALSE(e.ctrl.IsOverwriteIndicatorOn());
    ASSERT_EQ(e.ctrl.StartEdit(hex, row), 0);
    // Uses the pointer from the first edit, so the test relies on the control keeping one editor
    // widget for successive edits.
    EXPECT_FALSE(edit->IsOverwrite());
    e.ctrl.grid::CPacketCtrl::FinishEdit("", true, false, 0, 0);
}
