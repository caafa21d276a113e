// The trace window's commands reach it through the main frame's routing:
// their enabled and checked states follow the view type and the trace, each
// command changes the grid as it should, and the context menu offers them.

#include "app/ui/TraceWindowFixture.h"

#include "panes/ui/CInsertFieldColumnDlg.h"
#include "resources/MenuResources.h"
#include "trace/CTraceField.h"
#include "trace/ui/CDecodingAndFormattingDlg.h"
#include "trace/ui/CTraceOptionTimeUnitsPropPg.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/PropertySheet.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QMimeData>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QCheckBox>
#include <QShortcut>

namespace {

// Commands and their states go through the main frame, so a test must have its trace open as the
// active view before it uses the first two helpers. A typical test opens a small trace, runs a
// command, then compares what the grid reports with a list worked out by hand. Hidden lines and
// field names are compared as whole vectors, so a wrong order or an extra entry fails too. Tests
// that meet a dialog set modalAnswer before running the command and clear or replace it
// afterwards.
class TraceWindowCommands : public qbtest::TraceWindowFixture {
protected:
    // The result is a snapshot returned by value: ask again after a command, because an earlier
    // CmdUI does not change with the view.
    uikit::CmdUI State(res::Id id) { return Frame()->QueryCommand(id); }
    // True means the command was carried out, not that it changed something: Delete Field on the
    // bookmark column returns true and removes nothing, while a disabled Waveform View returns
    // false.
    bool Run(res::Id id) { return Frame()->ExecuteCommand(id); }
    // Asks the grid line by line and returns the numbers in ascending order, so the result can be
    // compared directly with a literal list. It suits the list view; in the waveform view the rows
    // are fields, not trace lines.
    static std::vector<std::int32_t> HiddenLines(CTraceGrid* g)
    {
        std::vector<std::int32_t> hidden;
        for (std::int32_t r = 0; r < g->GetNumberRows(); ++r)
            if (!g->IsLineShown(r))
                hidden.push_back(r);
        return hidden;
    }
    // The view's context menu, opened by a right click on a cell or heading.
    static QMenu* RightClick(CTraceView* view, int col, std::int32_t row)
    {
        // The cell must be in view, since its rectangle supplies the click point. Callers
        // therefore take the row from GetTopRow, or pass -1 for a heading.
        CTraceGrid* g = view->GetGrid();
        QRect rect;
        g->GetCellRect(col, row, &rect);
        const QPoint local = rect.center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, g->viewport()->mapToGlobal(local));
        // The position is relative to the viewport, so the event goes there and not to the grid
        // itself. sendEvent returns after the handler has run, so the menu can be read on the next
        // line.
        QApplication::sendEvent(g->viewport(), &event);
        return view->ContextMenu();
    }
    // Chooses the enabled item of the menu; the menu may go with its window.
    static bool ChooseFrom(QMenu* opened, res::Id id)
    {
        // The chosen command may close the trace window and destroy the menu with it. The QPointer
        // then turns null, where a plain pointer would dangle at the close call.
        const QPointer<QMenu> menu(opened);
        // A null menu gives an empty list, and the function returns false. An item with the right
        // id that is disabled is passed over, so that also ends in false.
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
            if (a->data().toUInt() == id && a->isEnabled()) {
                // Neither the action nor the list is touched after the trigger: the action may be
                // gone along with its menu, so the function returns from inside the loop.
                a->trigger();
                if (menu)
                    menu->close();
                return true;
            }
        if (menu)
            menu->close();
        return false;
    }
    // The order is that of the field set. In the list view column 0 holds the bookmarks, so the
    // name at index i belongs to column i + 1.
    static std::vector<std::string> FieldNames(const CTraceFieldSet& set)
    {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < set.GetCount(); ++i)
            names.push_back(set.GetAt(i)->GetName());
        return names;
    }
    // Lines r with r % 4 != 0 (every group closed, groups of four).
    static std::vector<std::int32_t> GroupTails(std::int32_t lines)
    {
        // With 40 lines this yields 30 numbers: 1, 2, 3, 5, 6, 7 and so on up to 39. The ten group
        // heads 0, 4, ..., 36 are left out because a closed group still shows its first line.
        std::vector<std::int32_t> v;
        for (std::int32_t r = 0; r < lines; ++r)
            if (r % 4 != 0)
                v.push_back(r);
        return v;
    }
};

using Lines = std::vector<std::int32_t>;

// Opens one trace per row of the table and checks the command states before it tries the waveform
// switch. The group and filter commands need both sampling mode 1 and the list view; the bus then
// decides which filters are offered.
TEST_F(TraceWindowCommands, StatesFollowTheViewTypeTheSamplingModeAndTheBus)
{
    struct Case {
        std::uint32_t bus, mode, viewType;
        bool idle, wait, idleWait, split, groups, fit, waveform, waveformChecked;
    };
    const Case cases[] = {
        {0, 0, 0, false, false, false, false, true, true, false, false},   // PCI, no waveforms
        {0, 1, 0, true, true, true, false, true, true, true, false},       // PCI list
        {1, 1, 0, true, true, true, true, true, true, true, false},        // PCI-X: split cycles too
        {2, 1, 0, true, false, false, false, true, true, true, false},     // VME: idle only
        {0, 1, 1, false, false, false, false, false, true, true, true},    // waveform view: it fits too
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each case its own file name. The earlier windows stay open, so the
        // check on the active view below makes sure the queries reach the new one.
        CTraceView* view = OpenTrace(Trace(c.bus, 40, c.mode, c.viewType), "states" + std::to_string(n++) + ".trc");
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(Frame()->ActiveView(), view);
        const std::string where = "bus " + std::to_string(c.bus) + " mode " + std::to_string(c.mode) + " view " +
                                  std::to_string(c.viewType);
        // The first nine entries vary with the case, the rest are the same for all five. Expand
        // Current and Collapse Current stay enabled even where Expand All and Collapse All are
        // not.
        const std::pair<res::Id, bool> enabled[] = {
            {res::ID_TRACE_FILTER_IDLE, c.idle},
            {res::ID_TRACE_FILTER_WAIT, c.wait},
            {res::ID_TRACE_FILTER_IDLE_WAIT, c.idleWait},
            {res::ID_TRACE_FILTER_SPLIT, c.split},
            {res::ID_TRACE_COLLAPSE_ALL, c.groups},
            {res::ID_TRACE_EXPAND_ALL, c.groups},
            {res::ID_TRACE_BEST_FIT, c.fit},
            {res::ID_TRACE_FIT_TO_WINDOW, c.fit},
            {res::ID_TRACE_WAVEFORM_VIEW, c.waveform},
            // Whatever the view: always, or as soon as the trace is ready.
            {res::ID_EDIT_COPY, true},
            {res::ID_EDIT_SELECT_ALL, true},
            {res::ID_EDIT_DELETE, true},
            {res::ID_TRACE_DELETE_FIELD, true},
            {res::ID_TRACE_OPTIONS, true},
            {res::ID_TOOLS_OPTIONS, true},
            {res::ID_TRACE_CUSTOMIZE, true},
            {res::ID_TRACE_INFO, true},
            {res::ID_TRACE_EXPAND_CURRENT, true},
            {res::ID_TRACE_COLLAPSE_CURRENT, true},
            // Synchronised scrolling is always on.
            {res::ID_TRACE_SYNC_VIEWS, false},
        };
        // These states must be read before Waveform View runs further down, because switching the
        // view changes which commands are enabled.
        for (const auto& [id, on] : enabled)
            EXPECT_EQ(State(id).enabled, on) << where << " command " << id;
        // Being checkable does not depend on being enabled: the first case has the command
        // disabled, yet it must still report itself as a check item.
        const uikit::CmdUI wave = State(res::ID_TRACE_WAVEFORM_VIEW);
        EXPECT_TRUE(wave.checkable) << where;
        EXPECT_EQ(wave.checked, c.waveformChecked) << where;
        // Waveform View switches the view when it is enabled.
        if (c.waveform) {
            // The command toggles, so the expected result is the opposite of the starting state:
            // the list cases end in the waveform view and the last case ends in the list.
            EXPECT_TRUE(Run(res::ID_TRACE_WAVEFORM_VIEW)) << where;
            EXPECT_EQ(view->GetGrid()->IsWaveformView(), !c.waveformChecked) << where;
            EXPECT_EQ(State(res::ID_TRACE_WAVEFORM_VIEW).checked, !c.waveformChecked) << where;
        } else {
            // A disabled command must be refused by the routing as well, not just shown grey: it
            // returns false and the grid stays a list.
            EXPECT_FALSE(Run(res::ID_TRACE_WAVEFORM_VIEW)) << where;
            EXPECT_FALSE(view->GetGrid()->IsWaveformView()) << where;
        }
    }
}

TEST_F(TraceWindowCommands, BeforeTheTraceIsReadyOnlyTheAlwaysCommandsAreEnabled)
{
    // The view is built directly, without a document or a frame, so it never becomes ready. For
    // the same reason the checks call its handlers themselves instead of using State and Run.
    CTraceView view(nullptr);
    ASSERT_FALSE(view.IsReady());
    const std::pair<res::Id, bool> cases[] = {
        {res::ID_EDIT_COPY, false},
        {res::ID_EDIT_SELECT_ALL, false},
        {res::ID_TRACE_DELETE_FIELD, false},
        {res::ID_TRACE_COLLAPSE_ALL, false},
        {res::ID_TRACE_FILTER_IDLE, false},
        {res::ID_TRACE_BEST_FIT, false},
        {res::ID_TRACE_WAVEFORM_VIEW, false},
        {res::ID_TRACE_INFO, false},
        {res::ID_TRACE_OPTIONS, true},
        {res::ID_TOOLS_OPTIONS, true},
        {res::ID_TRACE_CUSTOMIZE, true},
        {res::ID_TRACE_EXPAND_CURRENT, true},
        {res::ID_TRACE_COLLAPSE_CURRENT, true},
    };
    for (const auto& [id, on] : cases) {
        uikit::CmdUI ui(id);
        // The return value says whether the view answers for the command, not whether it is
        // enabled. It is true for the disabled entries as well, and false for File Open below,
        // which leaves that command to another handler.
        EXPECT_TRUE(view.OnUpdateCmdUI(ui)) << id;
        EXPECT_EQ(ui.enabled, on) << id;
    }
    // A grid command does not run before the trace is ready.
    EXPECT_FALSE(view.OnCmdMsg(res::ID_TRACE_COLLAPSE_ALL));
    uikit::CmdUI other(res::ID_FILE_OPEN);
    EXPECT_FALSE(view.OnUpdateCmdUI(other));   // not the view's
}

// Follows two separate things: the Collapse setting, and which groups are really open. Opening or
// closing a single group leaves the setting alone, so the check marks cannot be derived from the
// setting by itself.
TEST_F(TraceWindowCommands, GroupCommandsOpenAndCloseTheGroups)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 0), "groups.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    ASSERT_TRUE(g->Filters().collapse);
    ASSERT_EQ(HiddenLines(g), GroupTails(40));
    // One command and the complete state expected after it. Each step starts from where the one
    // before ended, so the order of the table matters and a step cannot be moved or removed alone.
    struct Step {
        res::Id command;
        std::int32_t row;   // current row before the command (-1 unchanged)
        bool collapse;
        Lines hidden;
        bool collapseChecked, expandChecked;
    };
    // Collapse All is checked when Collapse is on and every group is closed, Expand All when no
    // line is hidden. With one group differing from the rest, neither is checked, as after the
    // second step and the sixth.
    const Step steps[] = {
        {res::ID_TRACE_EXPAND_ALL, -1, false, {}, false, true},
        {res::ID_TRACE_COLLAPSE_CURRENT, 9, false, {9, 10, 11}, false, false},   // the group of line 9
        {res::ID_TRACE_COLLAPSE_CURRENT, 8, false, {9, 10, 11}, false, false},   // closed already
        {res::ID_TRACE_EXPAND_CURRENT, 8, false, {}, false, true},
        {res::ID_TRACE_COLLAPSE_ALL, -1, true, GroupTails(40), true, false},
        {res::ID_TRACE_EXPAND_CURRENT, 4, true, [] {
             Lines h = GroupTails(40);
             h.erase(std::remove_if(h.begin(), h.end(), [](std::int32_t r) { return r >= 5 && r <= 7; }), h.end());
             return h;
         }(), false, false},
        // One group open: Collapse All closes it and keeps Collapse on; again, it toggles to all open.
        {res::ID_TRACE_COLLAPSE_ALL, -1, true, GroupTails(40), true, false},
        {res::ID_TRACE_COLLAPSE_ALL, -1, false, {}, false, true},
    };
    int i = 0;
    for (const Step& s : steps) {
        if (s.row >= 0)
            g->GotoRow(s.row);
        EXPECT_TRUE(Run(s.command)) << "step " << i;
        EXPECT_EQ(g->Filters().collapse, s.collapse) << "step " << i;
        // The whole list is compared, so a command that also touched a neighbouring group would
        // fail here.
        EXPECT_EQ(HiddenLines(g), s.hidden) << "step " << i;
        EXPECT_EQ(State(res::ID_TRACE_COLLAPSE_ALL).checked, s.collapseChecked) << "step " << i;
        EXPECT_EQ(State(res::ID_TRACE_EXPAND_ALL).checked, s.expandChecked) << "step " << i;
        ++i;
    }
    // The window's keys run the same commands: Ctrl+Left closes the current group, Ctrl+Right opens it.
    const auto press = [&](QKeySequence key) {
        // Finds the shortcut by its key among the view's children and emits its activated signal
        // directly, so the result does not depend on keyboard focus. It returns false when no
        // shortcut has that key.
        for (QShortcut* s : view->findChildren<QShortcut*>())
            if (s->key() == key)
                return QMetaObject::invokeMethod(s, "activated");
        return false;
    };
    // The last step left all groups open, so the lines hidden after Ctrl+Left come from this one
    // group.
    g->GotoRow(8);
    ASSERT_TRUE(press(QKeySequence(Qt::CTRL | Qt::Key_Left)));
    EXPECT_EQ(HiddenLines(g), (Lines{9, 10, 11}));
    ASSERT_TRUE(press(QKeySequence(Qt::CTRL | Qt::Key_Right)));
    EXPECT_EQ(HiddenLines(g), Lines{});
}

// Each filter that is switched on replaces the one before, both in the check marks and in the
// lines it hides.
TEST_F(TraceWindowCommands, FiltersExcludeOneAnother)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 0), "filters.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    // The trace opens with its groups closed. Those hidden lines would mix with the filtered ones,
    // so the groups are opened first and the lists below hold the filter's effect alone.
    ASSERT_TRUE(Run(res::ID_TRACE_EXPAND_ALL));   // every line shown
    ASSERT_EQ(HiddenLines(g), Lines{});
    // The pattern repeats every ten lines: lines ending in 1 or 2 are idle, those ending in 5 are
    // wait states. The third list is the union of the two, 8 + 4 = 12 lines.
    const Lines idle = {1, 2, 11, 12, 21, 22, 31, 32};
    const Lines wait = {5, 15, 25, 35};
    const Lines both = {1, 2, 5, 11, 12, 15, 21, 22, 25, 31, 32, 35};
    struct Step {
        res::Id command;
        bool idle, wait, idleWait;
        Lines hidden;
    };
    const Step steps[] = {
        {res::ID_TRACE_FILTER_IDLE, true, false, false, idle},
        {res::ID_TRACE_FILTER_WAIT, false, true, false, wait},        // Idle goes off
        {res::ID_TRACE_FILTER_IDLE_WAIT, false, false, true, both},   // Wait goes off
        {res::ID_TRACE_FILTER_IDLE, true, false, false, idle},
        {res::ID_TRACE_FILTER_IDLE, false, false, false, {}},         // toggles off
    };
    int i = 0;
    for (const Step& s : steps) {
        EXPECT_TRUE(Run(s.command)) << "step " << i;
        EXPECT_EQ(State(res::ID_TRACE_FILTER_IDLE).checked, s.idle) << "step " << i;
        EXPECT_EQ(State(res::ID_TRACE_FILTER_WAIT).checked, s.wait) << "step " << i;
        EXPECT_EQ(State(res::ID_TRACE_FILTER_IDLE_WAIT).checked, s.idleWait) << "step " << i;
        EXPECT_EQ(HiddenLines(g), s.hidden) << "step " << i;
        ++i;
    }
}

// Compares the field set before and after each deletion, then checks that the grid's layout
// follows it. Positions without a field must leave both the fields and the document's modified
// flag as they were.
TEST_F(TraceWindowCommands, DeleteFieldRemovesTheCurrentField)
{
    struct Case {
        std::uint32_t viewType;
        res::Id command;
        int position;        // list: the current column; waveform: the current row
        int removedIndex;    // index in the view's field set; -1 nothing
    };
    // The list has one column before the fields and the waveform view two rows, so list column 2
    // and waveform row 3 both mean the field at index 1.
    const Case cases[] = {
        {0, res::ID_TRACE_DELETE_FIELD, 2, 1},
        {0, res::ID_EDIT_DELETE, 1, 0},
        {0, res::ID_TRACE_DELETE_FIELD, 0, -1},   // the bookmark column has no field
        {1, res::ID_TRACE_DELETE_FIELD, 3, 1},    // two fixed rows
        {1, res::ID_EDIT_DELETE, 1, -1},          // the clock row
    };
    int n = 0;
    for (const Case& c : cases) {
        CTraceView* view = OpenTrace(Trace(0, 40, 1, c.viewType), "delete" + std::to_string(n++) + ".trc");
        ASSERT_NE(view, nullptr);
        CTraceGrid* g = view->GetGrid();
        const bool wave = c.viewType == 1;
        // The set number below relies on this: list and waveform view keep separate field sets, 0
        // and 1, and reading the wrong one would miss the deletion.
        ASSERT_EQ(g->IsWaveformView(), wave);
        const int set = wave ? 1 : 0;
        std::vector<std::string> before;
        for (std::size_t i = 0; i < g->FieldSet(set).GetCount(); ++i)
            before.push_back(g->FieldSet(set).GetAt(i)->GetName());
        ASSERT_GT(before.size(), 3u);
        // Stays empty for the waveform view, where the loop condition fails at once; the widths
        // are used in the list branch alone.
        std::vector<int> widths;
        for (int col = 0; col < g->GetNumberCols() && !wave; ++col)
            widths.push_back(g->GetColWidth(col));
        // The arguments are column, then row. The field lies along the rows in the waveform view
        // and along the columns in the list, so the position changes places with the fixed 20.
        if (wave)
            g->GotoCell(20, c.position);
        else
            g->GotoCell(c.position, 20);
        uikit::Document* doc = view->GetDocument();
        // The flag must be clear at the start, or the check after the command could not tell
        // whether the deletion set it.
        ASSERT_FALSE(doc->IsModified());
        EXPECT_TRUE(Run(c.command));
        std::vector<std::string> expected = before;
        if (c.removedIndex >= 0)
            expected.erase(expected.begin() + c.removedIndex);
        std::vector<std::string> after;
        for (std::size_t i = 0; i < g->FieldSet(set).GetCount(); ++i)
            after.push_back(g->FieldSet(set).GetAt(i)->GetName());
        // The counter was already advanced when the trace was opened, so the number in these
        // messages counts cases from 1.
        EXPECT_EQ(after, expected) << n;
        EXPECT_EQ(doc->IsModified(), c.removedIndex >= 0) << n;
        if (wave) {
            EXPECT_EQ(g->GetNumberRows(), int(expected.size()) + 2) << n;
            // Row 3 holds the second field, after the two fixed rows. Once index 1 is deleted, the
            // field that followed it must have moved up into this row.
            EXPECT_EQ(Text(g, -2, 2 + 1).toStdString(), expected[1]) << n;
        } else {
            // This has to stop the test on a mismatch, because the loop below uses the column
            // number to index the expected names and the saved widths.
            ASSERT_EQ(g->GetNumberCols(), int(expected.size()) + 1) << n;
            EXPECT_EQ(g->GetColWidth(0), 28) << n;
            // The columns after the deleted one keep their fields' widths and headings.
            for (int col = 1; col < g->GetNumberCols(); ++col) {
                // Maps a column to its number before the deletion. With index 1 removed, old
                // column 2 is gone: column 1 maps to 1, column 2 to 3 and column 3 to 4. With
                // nothing removed, each column maps to itself.
                const int old = c.removedIndex >= 0 && col >= c.removedIndex + 1 ? col + 1 : col;
                EXPECT_EQ(g->GetColWidth(col), widths[std::size_t(old)]) << n << " column " << col;
                EXPECT_EQ(Text(g, col, -1).toStdString(), expected[std::size_t(col - 1)]) << n << " column " << col;
            }
        }
        doc->SetModifiedFlag(false);
    }
}

TEST_F(TraceWindowCommands, SelectAllCopyAndTheColumnFits)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 0), "select.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    ASSERT_TRUE(Run(res::ID_EDIT_SELECT_ALL));
    EXPECT_EQ(g->GetSelectionType(), 6);
    ASSERT_TRUE(Run(res::ID_EDIT_COPY));
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const auto row = uikit::ClipFormatFromName("TVCT_QUORBIT_TRACE_ROW");
    // The lookup returns an optional, which is dereferenced in the next check, so a missing format
    // has to end the test here.
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE(data->hasFormat(uikit::ClipFormatMime(*row)));
    EXPECT_TRUE(data->text().contains(Text(g, 1, 0)));

    const int cols = g->GetNumberCols();
    ASSERT_GT(cols, 3);
    // A width of 3 is far too narrow for the contents, so Best Fit has to widen the column for the
    // check to pass. The bookmark column must keep its 28.
    g->SetColWidth(1, 3);
    ASSERT_TRUE(Run(res::ID_TRACE_BEST_FIT));
    EXPECT_GT(g->GetColWidth(1), 3);
    EXPECT_EQ(g->GetColWidth(0), 28);
    ASSERT_TRUE(Run(res::ID_TRACE_FIT_TO_WINDOW));
    int total = 0;
    for (int col = 0; col < cols; ++col)
        total += g->GetColWidth(col);
    // The two heading columns, -1 and -2, take up part of the viewport as well, so they are
    // subtracted before the data columns are compared with what is left.
    const int room = g->viewport()->width() - g->GetColWidth(-1) - g->GetColWidth(-2);
    EXPECT_LE(total, room);
    // Allows up to one pixel per column to be lost in rounding: with 7 columns and 500 pixels of
    // room, a total from 493 to 500 passes.
    EXPECT_GE(total, room - cols);
}

TEST_F(TraceWindowCommands, TraceOptionsChangeTheUnitsOnlyWhenChosen)
{
    // The first four members are what the answer does in the sheet, the others what must hold
    // afterwards. Accepting the buttons as they already stand must not mark the document modified,
    // and neither must cancelling after both were changed.
    struct Case {
        res::Id command;
        int time;    // button to check: 1207 clocks, 1208 time
        int ruler;   // 1209 samples, 1210 time
        bool accept;
        std::uint32_t timeBit, rulerBit;
        bool modified;
        const char* deltaEnd;
    };
    // The trace was saved with time units and a time ruler.
    const Case cases[] = {
        {res::ID_TRACE_OPTIONS, 1208, 1210, true, 0x2, 0, false, "s"},
        {res::ID_TRACE_OPTIONS, 1207, 1210, true, 0, 0, true, "clks"},
        {res::ID_TOOLS_OPTIONS, 1208, 1209, true, 0x2, 0x1000, true, "s"},
        {res::ID_TRACE_OPTIONS, 1207, 1209, false, 0x2, 0, false, "s"},
    };
    int n = 0;
    for (const Case& c : cases) {
        CTraceView* view = OpenTrace(Trace(0, 40, 1, 0), "options" + std::to_string(n++) + ".trc");
        ASSERT_NE(view, nullptr);
        CTraceGrid* g = view->GetGrid();
        // Bit 0x2 stands for time units and bit 0x1000 for a ruler in samples. A mask of 0x1002
        // that yields 0x2 therefore means time units with a time ruler, the start each case
        // assumes.
        ASSERT_EQ(g->GetDecodeFlags() & 0x1002, 0x2u);
        g->GotoRow(12);   // marker X follows: its delta to the trigger in the current units
        ASSERT_FALSE(view->GetMarkerDelta(0).isEmpty());
        std::string sheetCaption;
        ASSERT_EQ(Frame()->ActiveView(), view) << n;
        // Has to be set before the command runs, since Run returns after the sheet has been
        // answered. It captures locals of this loop by reference and is therefore cleared right
        // after the call.
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            sheetCaption = d.windowTitle().toStdString();
            auto* page = d.findChild<CTraceOptionTimeUnitsPropPg*>();
            EXPECT_NE(page, nullptr);
            // EXPECT_NE reports a missing page but carries on, and ASSERT cannot be used in a
            // lambda that returns a value. This test keeps the null page from being used.
            if (!page)
                return QDialog::Rejected;
            // The sheet must open with the trace's own settings, so both time buttons are checked
            // before the answer changes anything.
            EXPECT_TRUE(page->Button(1208)->isChecked());
            EXPECT_TRUE(page->Button(1210)->isChecked());
            page->Button(c.time)->setChecked(true);
            page->Button(c.ruler)->setChecked(true);
            // The buttons have been changed by now, so cancelling also shows that the sheet's
            // contents are dropped unless it is accepted.
            if (!c.accept) {
                d.reject();
                return d.result();
            }
            d.accept();
            return d.result();
        };
        EXPECT_TRUE(Run(c.command));
        modalAnswer = {};
        // The window system gives the main window back its activation once
        // the sheet has closed; the offscreen platform leaves that to us.
        Frame()->activateWindow();
        EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == Frame(); }));
        EXPECT_EQ(sheetCaption, "Trace Options") << n;
        // The two bits are checked separately, so a change of units that also altered the ruler
        // would be noticed, and the reverse too.
        EXPECT_EQ(g->GetDecodeFlags() & 0x2, c.timeBit) << n;
        EXPECT_EQ(g->GetDecodeFlags() & 0x1000, c.rulerBit) << n;
        EXPECT_EQ(g->GetTimeUnits(), c.timeBit != 0) << n;
        EXPECT_EQ(view->GetDocument()->IsModified(), c.modified) << n;
        EXPECT_TRUE(view->GetMarkerDelta(0).endsWith(QString::fromLatin1(c.deltaEnd)))
            << n << " " << view->GetMarkerDelta(0).toStdString();
        view->GetDocument()->SetModifiedFlag(false);
    }
}

// Tools > Options... while the trace window closes (as a device event
// closes it) during the sheet's run: the sheet, over the main window, ends
// unharmed and its answer goes nowhere.
TEST_F(TraceWindowCommands, TraceOptionsSheetOutlivesItsWindowClosingMeanwhile)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 0), "closing.trc");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Frame()->ActiveView(), view);
    // Shows that the answer got as far as the page; otherwise the test could pass without the
    // window ever closing during the sheet.
    bool asked = false;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* page = d.findChild<CTraceOptionTimeUnitsPropPg*>();
        if (!page)
            return QDialog::Rejected;
        asked = true;
        // The page and the sheet are still used after this call, so neither may be destroyed along
        // with the trace window.
        CloseDocumentsOf(res::IDR_TRACE);   // during the sheet's run
        page->Button(1207)->setChecked(true);
        page->Button(1209)->setChecked(true);
        d.accept();
        return d.result();
    };
    ASSERT_TRUE(ChooseMenu({"Tools", "Options..."}));
    modalAnswer = {};
    EXPECT_TRUE(asked);
    EXPECT_TRUE(TraceDocs().empty());
    // Objects released with deleteLater stay alive until their deferred delete events are handled.
    // Sending those now lets the next check see the MDI area without the closed window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Frame()->MdiArea()->subWindowList().isEmpty());
}

TEST_F(TraceWindowCommands, TraceInfoIsInTheViewMenuAndEnabledOnceReady)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 0), "info.trc");
    ASSERT_NE(view, nullptr);
    QAction* info = nullptr;
    // Menu bar entries without a submenu are skipped. The texts include the ampersand of the
    // mnemonic, so changing a mnemonic breaks the match.
    for (QAction* top : Frame()->menuBar()->actions())
        if (top->menu() && top->text() == "&View")
            for (QAction* a : top->menu()->actions())
                if (a->data().toUInt() == res::ID_TRACE_INFO)
                    info = a;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), "Trace &Info...");
    // Brings the enabled state up to date first: triggering a QAction that is disabled does
    // nothing, and the dialog would not open.
    Frame()->UpdateCommandUI();
    EXPECT_TRUE(info->isEnabled());
    info->trigger();
    EXPECT_NE(std::find(dialogs.begin(), dialogs.end(), "CTraceInfoDlg"), dialogs.end());
}

TEST_F(TraceWindowCommands, TheContextMenuOffersTheCommandsAndRunsThem)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 0), "menu.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    ASSERT_TRUE(g->Filters().collapse);
    const auto rightClick = [&](int col, std::int32_t row) { return RightClick(view, col, row); };
    // Column -1 is the heading beside a line and row -1 the heading above a column. The grid
    // reports 1 for the first, 2 for the second, 3 for both at once and 0 for a cell.
    struct Where {
        int col;
        std::int32_t row;
        int context;
    };
    // A cell, the top heading, the side heading and the corner in view.
    const std::int32_t top = g->GetTopRow();
    const int left = g->GetLeftCol();
    // Groups start closed, so many lines have no place on screen; the row that is clicked must be
    // one that is shown.
    ASSERT_TRUE(g->IsLineShown(top));
    for (const Where w : {Where{left, top, 0}, Where{-1, top, 1}, Where{left, -1, 2}, Where{-1, -1, 3}}) {
        QMenu* menu = rightClick(w.col, w.row);
        ASSERT_NE(menu, nullptr) << w.context;
        EXPECT_EQ(g->GetMenuContext(), w.context);
        menu->close();
        // Handles any deletion queued when the menu closed, so that the next right click starts
        // without leftovers of this one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QMenu* menu = rightClick(g->GetLeftCol(), g->GetTopRow());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // Items, separators as "-", and which are enabled here (PCI, sampling mode 1, list view).
    const std::vector<std::pair<std::string, bool>> expected = {
        {"&Copy", true},
        {"-", false},
        {"Insert &Field(s)...", true},
        {"Delete F&ield", true},
        {"-", false},
        {"&Bookmarks...", true},   // the bookmark dialog
        {"&Toggle Bookmark", true},
        {"C&lear Bookmarks", true},
        {"&Next Bookmark", true},
        {"&Previous Bookmark", true},
        {"-", false},
        {"Best Fi&t", true},
        {"Fit to Win&dow", true},
        {"-", false},
        {"Collapse &All", true},
        {"E&xpand All", true},
        {"Filter &Wait States", true},
        {"Filter Id&le", true},
        {"Filter Wait a&nd Idle", true},
        {"Filter N&one Split Cycles", false},
        {"-", false},
        {"Wa&veform", true},
        {"&Synchronize Views", false},
        {"Decoding && &Formatting...", true},
        {"Search && Filter &Patterns...", true},
        {"-", false},
        {"&Options...", true},
        {"C&ustomize...", true},
    };
    // Collects the real menu in the same form as the expected list, so one comparison covers
    // order, texts, separators and enabled states. Apart from separators, two entries are expected
    // to be disabled: the split filter, which bus 0 does not offer, and Synchronize Views.
    std::vector<std::pair<std::string, bool>> items;
    QAction* expandAll = nullptr;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            items.push_back({"-", false});
            continue;
        }
        items.push_back({a->text().toStdString(), a->isEnabled()});
        if (a->data().toUInt() == res::ID_TRACE_EXPAND_ALL)
            expandAll = a;
    }
    EXPECT_EQ(items, expected);
    ASSERT_NE(expandAll, nullptr);
    EXPECT_TRUE(expandAll->isCheckable());
    // The trace opened with its groups closed, so the item starts unchecked. Triggering it must
    // then clear Collapse and show every line, which proves that the menu item runs the command.
    EXPECT_FALSE(expandAll->isChecked());
    expandAll->trigger();
    menu->close();
    EXPECT_FALSE(g->Filters().collapse);
    EXPECT_EQ(HiddenLines(g), Lines{});
}

// One trace goes through deletion, insertion and decoding in turn. The expected list carries over
// from stage to stage, so a failure early on affects the checks after it.
TEST_F(TraceWindowCommands, InsertFieldsAndDecodingOpenTheirDialogsFromTheMenuAndTheHeading)
{
    CTraceView* view = OpenTrace(Trace(0, 40, 1, 0), "fields.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* g = view->GetGrid();
    auto* doc = dynamic_cast<CTraceDoc*>(view->GetDocument());
    std::vector<std::string> before = FieldNames(g->FieldSet(0));
    ASSERT_GE(before.size(), 4u);

    // Delete Field on column 3 takes the third field away.
    g->GotoCell(3, g->GetTopRow());
    // Column 3 shows the field at index 2, as column 0 holds the bookmarks. The name is kept so
    // that the same field can be found again in the insertion dialog.
    const std::string gone = before[2];
    ASSERT_TRUE(ChooseFrom(RightClick(view, 3, g->GetTopRow()), res::ID_TRACE_DELETE_FIELD));
    std::vector<std::string> expected = before;
    expected.erase(expected.begin() + 2);
    ASSERT_EQ(FieldNames(g->FieldSet(0)), expected);

    // A double click on the heading of column 1 opens the insertion dialog,
    // which offers the field again; it goes in before column 1.
    int offered = 0;
    int shown = 0;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CInsertFieldColumnDlg*>(&d);
        if (!dlg)
            return QDialog::Rejected;
        ++shown;
        // Drops whatever the dialog may have selected by itself, so that exactly the deleted field
        // goes in.
        dlg->List()->clearSelection();
        for (int i = 0; i < dlg->List()->count(); ++i)
            if (dlg->List()->item(i)->text().toStdString() == gone) {
                dlg->List()->item(i)->setSelected(true);
                ++offered;
            }
        dlg->accept();
        return QDialog::Accepted;
    };
    // The deletion above changed the document. Clearing the flag here means the later check is met
    // by the insertion itself.
    doc->SetModifiedFlag(false);
    g->GotoCell(1, g->GetTopRow());
    QRect heading;
    // The rectangle is used as the target of the double click, so the call must succeed, which it
    // reports with 0.
    ASSERT_EQ(g->GetCellRect(1, -1, &heading), 0);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, heading.center());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(offered, 1);
    // Starting from fields A, B, C, D, the deletion leaves A, B, D and the insertion before column
    // 1 gives C, A, B, D: the field returns at the front, not to its old place.
    expected.insert(expected.begin(), gone);
    EXPECT_EQ(FieldNames(g->FieldSet(0)), expected);
    EXPECT_EQ(g->GetNumberCols(), int(expected.size()) + 1);
    EXPECT_TRUE(doc->IsModified());

    // Insert Field(s) from the context menu opens it too (Cancel: nothing changes).
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        // The comparison adds 1 for the insertion dialog and 0 for another one, so the total of 2
        // below counts the double click and this menu choice.
        shown += dynamic_cast<CInsertFieldColumnDlg*>(&d) != nullptr;
        return QDialog::Rejected;
    };
    ASSERT_TRUE(ChooseFrom(RightClick(view, 2, g->GetTopRow()), res::ID_TRACE_INSERT_FIELDS));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(FieldNames(g->FieldSet(0)), expected);

    // Decoding & Formatting of column 2's field: its name in the dialog;
    // global decoding off and the field's own decoding off.
    g->GotoCell(2, g->GetTopRow());
    const std::string name = expected[1];
    // Global decoding must be on beforehand, or finding it off at the end would prove nothing.
    ASSERT_TRUE(g->GetDecodeFlags() & CTraceGrid::kDecodeGlobal);
    std::string named;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CDecodingAndFormattingDlg*>(&d);
        if (!dlg)
            return QDialog::Rejected;
        // Copied while the dialog exists; the comparison with the field's name happens after it
        // has closed.
        named = dlg->fieldName.toStdString();
        dlg->GlobalBox()->setChecked(false);
        dlg->FieldBox()->setChecked(false);
        dlg->accept();
        return QDialog::Accepted;
    };
    doc->SetModifiedFlag(false);
    ASSERT_TRUE(ChooseFrom(RightClick(view, 2, g->GetTopRow()), res::ID_TRACE_DECODING));
    modalAnswer = {};
    EXPECT_EQ(named, name);
    // The two boxes end up in different places: the global one in the grid's decode flags, the
    // other in the flags of the field at index 1, which is column 2.
    EXPECT_FALSE(g->GetDecodeFlags() & CTraceGrid::kDecodeGlobal);
    EXPECT_FALSE(g->FieldSet(0).GetAt(1)->GetFlags() & CTraceField::kFlagDecode);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(TraceWindowCommands, TheWindowClosedDuringAFieldDialogLeavesNothingBehind)
{
    // A device event inside the dialog's loop closes the trace window; the
    // dialog's OK then changes nothing of the gone grid.
    for (res::Id id : {res::ID_TRACE_INSERT_FIELDS, res::ID_TRACE_DECODING}) {
        CTraceView* view = OpenTrace(Trace(0, 40, 1, 0), "closing" + std::to_string(id) + ".trc");
        ASSERT_NE(view, nullptr);
        auto* doc = dynamic_cast<CTraceDoc*>(view->GetDocument());
        bool shown = false;
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            auto* insert = dynamic_cast<CInsertFieldColumnDlg*>(&d);
            auto* decoding = dynamic_cast<CDecodingAndFormattingDlg*>(&d);
            if (!insert && !decoding)
                return QDialog::Rejected;
            shown = true;
            // With an item selected, OK has something to insert, so the dialog's result would
            // reach the grid if the command did not notice that the window is gone.
            if (insert && insert->List()->count() > 0)
                insert->List()->item(0)->setSelected(true);
            // Closing alone may leave objects waiting for deferred deletion. Handling those events
            // here, inside the dialog, makes the window disappear before OK is given and not some
            // time after.
            doc->OnCloseDocument();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            d.accept();
            return QDialog::Accepted;
        };
        view->GetGrid()->GotoCell(1, view->GetGrid()->GetTopRow());
        // The trigger returns after the window has closed, so this call relies on the guarded menu
        // pointer in ChooseFrom. From here on view and doc must not be used.
        ASSERT_TRUE(ChooseFrom(RightClick(view, 1, view->GetGrid()->GetTopRow()), id));
        modalAnswer = {};
        QApplication::processEvents();
        // Without this check the test could pass although neither dialog had opened.
        EXPECT_TRUE(shown) << id;
        EXPECT_TRUE(TraceDocs().empty()) << id;
    }
}

} // namespace
