// The serial trace packet display, wired: File > Open of a trace stored in
// the packet display shows one row per packet; the link and split layers
// with their groups collapsed, box clicks and Ctrl+Right/Left expanding and
// collapsing them (the collapse commands' checks following); Escape during
// a build keeps the rows shown. The view's commands on the packet display.

#include "app/ui/SerialTraceWindowFixture.h"

#include "grid/CPCCell.h"
#include "grid/ui/CPCGrid.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/serial/SerialPacketLabels.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "trace/serial/ui/CTracePacketDataSource.h"
#include "platform/SettingsStore.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/ui/CJumpLineTimeDlg.h"
#include "panes/ui/CInsertFieldColumnDlg.h"
#include "trace/CTraceField.h"
#include "trace/serial/CSerialPacketLine.h"
#include "model/CFieldDefinition.h"
#include "grid/CPCGridInfo.h"
#include "grid/CPCMultiSelect.h"
#include "trace/ui/CDecodingAndFormattingDlg.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "trace/ui/CTraceOptionTimeUnitsPropPg.h"
#include "uikit/DockPane.h"
#include "uikit/MdiFrame.h"
#include "uikit/CmdUI.h"
#include "uikit/CommandTarget.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/StatusBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Opens a small trace of nine packets that is stored in the packet display and checks the rows,
// commands, dialogs and printing of that display. The fixtures build on each other: the first
// opens the trace and changes layers, the next runs commands through the frame, the last adds the
// field and cell helpers. A layer's rows are built in the background and swapped in when complete,
// so a test waits for the swap before it reads rows. Row numbers hold for one layer only, as the
// link and split layers add lines of their own; packet indexes connect the layers. Answers to
// modal dialogs are set before the command that opens them.
class SerialPacketDisplay : public qbtest::SerialTraceWindowFixture {
protected:
    // Returns the view with its rows built in the given layer, or null when a step fails, which
    // the tests assert on. The file's contents choose the display: view type 1 with the layer
    // stored beside it.
    CSerialTraceView* OpenInPacketDisplay(std::uint8_t layer)
    {
        qbtest::RegisterBusModels();
        qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
        golden.viewType = 1;
        golden.layerType = layer;
        const std::string path = env.Path("packets.str");
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with
        // a result cannot do.
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(golden)));
        if (!Start({}) || !OpenByFileMenu(path))
            return nullptr;
        const auto docs = DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE);
        if (docs.size() != 1)
            return nullptr;
        CSerialTraceView* view = docs[0]->GetSerialTraceView();
        if (!view || !WaitFor([&] { return view->AreDisplaysReady() && !view->GetPacketCtrl()->IsBuilding(); }))
            return nullptr;
        // The packet display's default columns, then the layer again.
        docs[0]->GetTrace().ResetPacketFields();
        // The control takes over the columns just reset in the trace; the build that follows in
        // Rebuilt then uses them for its rows.
        view->GetPacketCtrl()->LoadColumns();
        return Rebuilt(view, layer) ? view : nullptr;
    }
    // Changes the layer and waits until the new rows are in place. It also serves for the layer
    // already shown, as the opening helper does, so the layer number alone could not tell that a
    // build has finished.
    static bool Rebuilt(CSerialTraceView* view, int layer)
    {
        CTracePacketCtrl* ctrl = view->GetPacketCtrl();
        // Read before the layer change: the count must rise above this value, so an earlier
        // finished build is not taken for the new one.
        const std::size_t before = ctrl->GetBuildsSwapped();
        view->SetViewLayer(layer);
        return WaitFor([&] { return !ctrl->IsBuilding() && ctrl->GetBuildsSwapped() > before; }) &&
               ctrl->GetLayer() == layer;
    }
    // Clicks the expand box of a row with a real mouse event. Before the click it asks the control
    // which cell lies under the point, so a layout error is reported as such and not as a group
    // that failed to toggle. It asserts, so it returns nothing, and a fatal failure ends just this
    // helper, not the calling test.
    static void ClickBox(CTracePacketCtrl* ctrl, std::int32_t row, int level)
    {
        // A display tall enough for every row.
        if (ctrl->height() < 600) {
            ctrl->resize(900, 700);
            QApplication::processEvents();
        }
        // With row 0 at the top and the layout computed again, the row's offset can be turned into
        // a position in the window.
        ctrl->SetFirstRow(0);
        ctrl->RecalcLayout();
        const auto& rows = ctrl->Info()->Rows();
        const int top = static_cast<int>(rows.Offset(row) - rows.Offset(ctrl->Info()->firstRow));
        // Goes in as the rectangle of the row's left edge and comes back as the rectangle of the
        // box at the given level.
        QRect box(0, top, 10, ctrl->GetLineHeight(row));
        ASSERT_EQ(ctrl->GetGlyphBoxRect(row, level, &box), 0);
        // -2 is neither a column nor the margin, so a call that left the two results untouched
        // would fail the checks below.
        int col = -2;
        std::int32_t at = -2;
        ASSERT_EQ(ctrl->CellFromPointShort(box.center().x(), box.center().y(), &col, &at, nullptr), 0)
            << box.center().x() << "," << box.center().y() << " area " << ctrl->Info()->areaWidth << "x"
            << ctrl->Info()->areaHeight << " grid " << ctrl->GridWindow()->width() << "x" << ctrl->GridWindow()->height();
        // Column -1 is the margin left of the cells, where the boxes are drawn.
        ASSERT_EQ(col, -1);
        ASSERT_EQ(at, row);
        QTest::mouseClick(ctrl->GridWindow(), Qt::LeftButton, Qt::NoModifier, box.center());
    }
    // The state the view itself gives a command, without the frame's routing; a command the view
    // does not handle fails here with its number.
    static uikit::CmdUI State(CSerialTraceView* view, unsigned id)
    {
        uikit::CmdUI ui(id);
        EXPECT_TRUE(view->OnUpdateCmdUI(ui)) << id;
        return ui;
    }
    // One height per row, in row order. Rows hidden by a collapsed group or by a search keep their
    // place with height 0, so the row count alone does not show what is visible.
    static std::vector<int> Heights(CTracePacketCtrl* ctrl)
    {
        std::vector<int> h;
        for (std::int32_t r = 0; r < ctrl->GetRowCount(); ++r)
            h.push_back(ctrl->GetLineHeight(r));
        return h;
    }
};

// Walks one view through the three layers. The row counts add up: 9 packets, then 3 link headers
// for 12, then 2 split lines for 14. In each grouped layer a group is found by its glyph or row
// kind, and its state is read from the glyph, the next row's height and the exceptions.
TEST_F(SerialPacketDisplay, FileOpenShowsOneRowPerPacketThenLinkAndSplitLayersWithBoxClicks)
{
    CSerialTraceView* view = OpenInPacketDisplay(0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    EXPECT_EQ(view->GetViewType(), CSerialTraceView::kPacketView);
    EXPECT_EQ(view->ActiveDisplay(), ctrl);
    EXPECT_TRUE(ctrl->isVisibleTo(view));
    // One row per packet; the trigger packet (4) carries marker 1 and "TRIG".
    ASSERT_EQ(ctrl->GetRowCount(), 9);
    EXPECT_FALSE(ctrl->Info()->Rows().HasOwnSizes()) << "the packet layer keeps no heights per row";
    // Without header lines a row and its packet have the same number. Column 0 must show the
    // number text as counted from the trigger packet 4.
    for (std::int32_t r = 0; r < 9; ++r) {
        EXPECT_EQ(ctrl->RowToPacketIndex(r), r);
        EXPECT_GT(ctrl->GetRowColumnCount(r), 1) << r;
        grid::CPCCell cell;
        ASSERT_EQ(ctrl->FetchCell(0, r, &cell), 0) << r;
        std::string text;
        cell.GetTextString(&text);
        EXPECT_EQ(text, serialpacketlabels::PacketNumberText(r, 4, true)) << r;
    }
    EXPECT_EQ(ctrl->GetMarkerRow(1), 4);
    EXPECT_EQ(ctrl->GetMarkerRow(0), -1);

    // The link layer: 9 packets + 3 link headers, the groups collapsed.
    ASSERT_TRUE(Rebuilt(view, 2));
    EXPECT_FALSE(ctrl->OnLayersChanged()) << "built from the whole layers: nothing to build again";
    ASSERT_EQ(ctrl->GetRowCount(), 12);
    std::int32_t header = -1;
    // Glyph 2 is a collapsed group and 3 the same group expanded. The search stops at the first
    // one.
    for (std::int32_t r = 0; r < 12 && header < 0; ++r)
        if (ctrl->GetRowGlyph(r, 0) == 2)
            header = r;
    ASSERT_GE(header, 0);
    EXPECT_EQ(ctrl->GetLineHeight(header + 1), 0) << "a collapsed group hides its members";
    EXPECT_TRUE(State(view, CTracePacketCtrl::kCollapseAllLink).checked);
    EXPECT_FALSE(State(view, CTracePacketCtrl::kCollapseAllSplit).enabled) << "split commands in the split layer only";
    EXPECT_TRUE(State(view, CTracePacketCtrl::kCollapseAllLink).enabled);
    // A box click expands the group: an exception, "Collapse All" no longer checked.
    ClickBox(ctrl, header, 0);
    EXPECT_EQ(ctrl->GetRowGlyph(header, 0), 3);
    EXPECT_GT(ctrl->GetLineHeight(header + 1), 0);
    // The exceptions hold the header rows whose state differs from the layer's general one. With
    // all groups collapsed, expanding one adds its row, and collapsing it again takes the row out.
    EXPECT_EQ(ctrl->LinkExceptions().count(header), 1u);
    EXPECT_FALSE(State(view, CTracePacketCtrl::kCollapseAllLink).checked);
    // Ctrl+Left on the header collapses it again, Ctrl+Right expands it.
    ctrl->MoveToRow(header);
    QTest::keyClick(ctrl->GridWindow(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(ctrl->GetRowGlyph(header, 0), 2);
    EXPECT_EQ(ctrl->GetLineHeight(header + 1), 0);
    EXPECT_TRUE(ctrl->LinkExceptions().empty());
    EXPECT_TRUE(State(view, CTracePacketCtrl::kCollapseAllLink).checked);
    QTest::keyClick(ctrl->GridWindow(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(ctrl->GetRowGlyph(header, 0), 3);
    // Expand All Link Transactions: every member shown.
    ASSERT_TRUE(view->OnCmdMsg(CTracePacketCtrl::kExpandAllLink));
    // Expand All may build the rows again, so the heights are read once no build is running.
    ASSERT_TRUE(WaitFor([&] { return !ctrl->IsBuilding(); }));
    for (int h : Heights(ctrl))
        EXPECT_GT(h, 0);
    EXPECT_TRUE(State(view, CTracePacketCtrl::kExpandAllLink).checked);

    // The split layer: + the split lines (2) of the trace; its box expands the split.
    ASSERT_TRUE(Rebuilt(view, 1));
    ASSERT_EQ(ctrl->GetRowCount(), 14);
    std::int32_t split = -1;
    // Row kind 1 marks a split line. The kind is used to find it since its glyph can be one of two
    // codes.
    for (std::int32_t r = 0; r < 14 && split < 0; ++r)
        if (ctrl->GetSource()->GetRowKind(r) == 1)
            split = r;
    ASSERT_GE(split, 0);
    const int code = ctrl->GetRowGlyph(split, 0);
    ASSERT_TRUE(code == 2 || code == 6) << code;
    EXPECT_EQ(ctrl->GetLineHeight(split + 1), 0);
    EXPECT_TRUE(State(view, CTracePacketCtrl::kCollapseAllSplit).enabled);
    ClickBox(ctrl, split, 0);
    // The expanded code follows the collapsed one: 2 becomes 3, and 6 becomes 7.
    EXPECT_EQ(ctrl->GetRowGlyph(split, 0), code + 1);
    EXPECT_GT(ctrl->GetLineHeight(split + 1), 0);
    EXPECT_EQ(ctrl->SplitExceptions().count(split), 1u);
    // The rows of a packet map back to it (lines of no packet are the layer's spare lines).
    std::set<std::int64_t> packets;
    for (std::int32_t r = 0; r < 14; ++r) {
        const std::int64_t p = ctrl->RowToPacketIndex(r);
        if (p < 0)
            continue;
        packets.insert(p);
        // Compares packets and not rows: a packet can have more than one row in this layer, and
        // the way back leads to one of them, which need not be r.
        EXPECT_EQ(ctrl->RowToPacketIndex(static_cast<std::int32_t>(ctrl->PacketIndexToRow(p))), p);
    }
    EXPECT_GE(packets.size(), 8u);
}

// Starts a build of the link layer, cancels it by key and checks that layer, rows and swap count
// are those from before. A search display built afterwards shows that the control still builds
// after a cancel.
TEST_F(SerialPacketDisplay, EscapeDuringABuildKeepsTheRowsShown)
{
    CSerialTraceView* view = OpenInPacketDisplay(0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    const std::size_t swaps = ctrl->GetBuildsSwapped();
    view->SetViewLayer(2);
    // The key is sent with no event loop run in between, so the build cannot have been swapped in
    // yet.
    ASSERT_TRUE(ctrl->IsBuilding());
    QTest::keyClick(ctrl->GridWindow(), Qt::Key_Escape);
    EXPECT_FALSE(ctrl->IsBuilding());
    // Gives a result that was already under way time to arrive; the swap count must still be the
    // old one after it.
    QTest::qWait(50);
    EXPECT_EQ(ctrl->GetBuildsSwapped(), swaps);
    EXPECT_EQ(ctrl->GetLayer(), 0);
    EXPECT_EQ(ctrl->GetRowCount(), 9);
    // A search display that shows only packets 2 and 5.
    ctrl->SetSearchDisplay(0, 0, {2, 5}, 0, false, true, true);
    ASSERT_TRUE(WaitFor([&] { return !ctrl->IsBuilding() && ctrl->GetBuildsSwapped() > swaps; }));
    const std::vector<int> h = Heights(ctrl);
    // The search display keeps all nine rows and hides the others by height, so row numbers stay
    // packet numbers here.
    for (std::int32_t r = 0; r < 9; ++r)
        EXPECT_EQ(h[std::size_t(r)] > 0, r == 2 || r == 5) << r;
    EXPECT_TRUE(ctrl->IsFoundPacket(5));
    EXPECT_FALSE(ctrl->IsFoundPacket(4));
}

// Copies the same block twice, once below the row limit for copying on the screen's side and once
// above it, and expects the same text. The first text is checked on its own too, so that two
// equally wrong copies are less likely to pass.
TEST_F(SerialPacketDisplay, ALargeCopyOnTheWorkerGivesWhatTheScreenCopyGives)
{
    CSerialTraceView* view = OpenInPacketDisplay(0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    ctrl->EnableMultipleSelection(true);
    // Columns 0 to 1 of rows 2 to 6: five rows, so four gaps between them.
    ctrl->SelectBlock(0, 2, 1, 6);
    ctrl->SetScreenCopyRows(1000);
    ctrl->CopySelection();
    const QString screen = QApplication::clipboard()->text();
    // Packet 4 is the trigger: its number "TRIG" under the kind label.
    EXPECT_TRUE(screen.contains(QStringLiteral("TRIG"))) << screen.toStdString();
    EXPECT_EQ(screen.count(QStringLiteral("\r\n\r\n")), 4) << "five rows apart by empty lines";
    // Cleared so that the second comparison cannot succeed with the text the first copy left
    // there.
    QApplication::clipboard()->clear();
    // Five rows exceed a limit of 2, so this copy takes the worker's path. The clipboard is read
    // straight after the call, so CopySelection must have finished the copy when it returns.
    ctrl->SetScreenCopyRows(2);
    ctrl->CopySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), screen);
}

} // namespace

// The view's commands through the main frame on the packet display.
namespace {

// Adds commands run through the main frame, which sends them to its active view. Run and Query
// therefore make the trace window active first; without that a command could miss the view under
// test.
class SerialPacketCommands : public SerialPacketDisplay {
protected:
    // The trace window active again (a cell hint shown meanwhile on the
    // offscreen platform takes the activation away from the frame).
    void Activate()
    {
        const auto docs = DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE);
        if (docs.empty() || !docs[0]->GetSerialTraceView())
            return;
        Frame()->activateWindow();
        Frame()->MdiArea()->setActiveSubWindow(uikit::MdiChildFrame::FrameOf(docs[0]->GetSerialTraceView()));
    }
    bool Run(res::Id id)
    {
        Activate();
        return Frame()->ExecuteCommand(id);
    }
    uikit::CmdUI Query(res::Id id)
    {
        Activate();
        return Frame()->QueryCommand(id);
    }
    std::string StatusText() const { return Frame()->GetStatusBar()->MessageText().toStdString(); }
    static std::int64_t Current(CSerialTraceView* view) { return view->GetPacketCtrl()->Info()->currentRow; }
    // Reads a bookmark set from the document's trace, not from the display, so the tests can check
    // sets that the current layer does not show. The bookmark texts are dropped.
    static std::vector<std::uint32_t> Set(CSerialTraceView* view, int s)
    {
        std::vector<std::uint32_t> list;
        std::map<std::uint32_t, std::string> texts;
        dynamic_cast<CSerialTraceDoc*>(view->GetDocument())->GetTrace().GetBookmarks(std::uint32_t(s), list, texts);
        return list;
    }
    // The rows of the bookmarks the display itself shows, for comparison with the stored sets.
    static std::vector<std::int32_t> Marks(CTracePacketCtrl* ctrl)
    {
        std::vector<std::int32_t> rows;
        for (const auto& [row, text] : ctrl->GetBookmarks())
            rows.push_back(row);
        return rows;
    }
};

// Moves by the jump commands, the line dialog and the markers, first where row and packet are the
// same and then in the link layer, where they are not and where the target can be hidden in a
// collapsed group.
TEST_F(SerialPacketCommands, NavigationMarkersAndTheJumpDialogMoveTheDisplayRevealingHiddenRows)
{
    CSerialTraceView* view = OpenInPacketDisplay(0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_LAST));
    EXPECT_EQ(Current(view), 8);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_FIRST));
    EXPECT_EQ(Current(view), 0);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_TRIGGER));
    EXPECT_EQ(Current(view), 4) << "the trigger packet";
    // Line/Time: absolute line -2 is packet 2.
    modalAnswer = [](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CJumpLineTimeDlg*>(&d);
        if (!dlg)
            return QDialog::Rejected;
        dlg->KindButton(0)->setChecked(true);
        // Line numbers count from the trigger packet 4, so packet 2 has the number 2 - 4 = -2.
        dlg->AbsLineEdit()->setText(QStringLiteral("-2"));
        dlg->accept();
        return QDialog::Accepted;
    };
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_LINE_TIME));
    EXPECT_EQ(Current(view), 2);
    // Markers: the current row carries the active marker X; Z unset goes to the first row.
    ctrl->MoveToRow(6);
    EXPECT_EQ(ctrl->GetMarkerRow(4), 6);
    // Marker 2 is Z, and row -1 unsets it.
    ctrl->SetMarker(2, -1);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_MARKER_Z));
    // The active marker is an index and not the marker's number: index k stands for marker 4 - k,
    // so Z (marker 2) has index 2 and X (marker 4) has index 0.
    EXPECT_EQ(view->GetActiveMarker(), 2);
    EXPECT_EQ(Current(view), 0);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_MARKER_X));
    EXPECT_EQ(view->GetActiveMarker(), 0);
    // X is still on row 6: the jump to Z made Z the active marker before it moved, so the move did
    // not take X along.
    EXPECT_EQ(Current(view), 6);
    EXPECT_TRUE(Query(res::ID_TRACE_MARKER_X_ACTIVE).checked);

    // The link layer, groups collapsed: the trigger packet's row and a hidden member.
    ASSERT_TRUE(Rebuilt(view, 2));
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_TRIGGER));
    // The link headers above a packet shift its row, so the expected row comes from the display's
    // own mapping.
    EXPECT_EQ(Current(view), ctrl->PacketIndexToRow(4));
    EXPECT_EQ(ctrl->RowToPacketIndex(Current(view)), 4);
    std::int32_t hidden = -1;
    // Any row of height 0 will do: it is a member of a collapsed group.
    for (std::int32_t r = 0; r < ctrl->GetRowCount() && hidden < 0; ++r)
        if (ctrl->GetRowHeight(r) == 0)
            hidden = r;
    ASSERT_GE(hidden, 0);
    const std::size_t exceptions = ctrl->LinkExceptions().size();
    view->GoToRow(hidden);
    EXPECT_EQ(Current(view), hidden);
    EXPECT_GT(ctrl->GetRowHeight(hidden), 0) << "its transaction expanded";
    // Exactly one more exception: only the group holding the row is opened, and the others stay
    // collapsed.
    EXPECT_EQ(ctrl->LinkExceptions().size(), exceptions + 1);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_LAST));
    EXPECT_EQ(Current(view), ctrl->GetRowCount() - 1);
}

// Sets a bookmark in the packet layer and follows it into the other stored sets, then changes the
// layer and checks that each display finds the same row. Set 0 belongs to the link layer, 1 to the
// packet layer, 2 to the split layer and 3 to the data rows.
TEST_F(SerialPacketCommands, BookmarksMirrorIntoTheLinkAndSplitSetsAndShowInEachLayer)
{
    CSerialTraceView* view = OpenInPacketDisplay(0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    EXPECT_EQ(view->ActiveBookmarkSet(), 1);
    ASSERT_TRUE(Run(res::ID_TRACE_CLEAR_BOOKMARKS));
    for (int s = 0; s < 5; ++s)
        EXPECT_TRUE(Set(view, s).empty()) << s;
    EXPECT_TRUE(ctrl->GetBookmarks().empty());
    ASSERT_TRUE(Run(res::ID_TRACE_NEXT_BOOKMARK));
    EXPECT_EQ(StatusText(), "Warning: No bookmarks defined");
    // Packet 6 (a posted write, kind 0 in the packet layer): link row n = 1, split row n = 2.
    ctrl->MoveToRow(6);
    ASSERT_TRUE(Run(res::ID_TRACE_TOGGLE_BOOKMARK));
    EXPECT_EQ(Marks(ctrl), (std::vector<std::int32_t>{6}));
    EXPECT_EQ(Set(view, 1), (std::vector<std::uint32_t>{6u}));
    EXPECT_EQ(Set(view, 3), (std::vector<std::uint32_t>{1u})) << "packet 6 is data row 1";
    EXPECT_EQ(Set(view, 4).size(), 1u);
    // Kept from before any change of layer, so that the rows stored now can be compared with the
    // rows those layers show later.
    const std::vector<std::uint32_t> link = Set(view, 0), split = Set(view, 2);
    ASSERT_EQ(link.size(), 1u);
    ASSERT_EQ(split.size(), 1u);
    ctrl->MoveToRow(2);
    ASSERT_TRUE(Run(res::ID_TRACE_TOGGLE_BOOKMARK));
    // With bookmarks on 2 and 6 and the current row 2, going forward gives 6, then 2 again, and
    // going back from there gives 6.
    ASSERT_TRUE(Run(res::ID_TRACE_NEXT_BOOKMARK));
    EXPECT_EQ(Current(view), 6);
    ASSERT_TRUE(Run(res::ID_TRACE_NEXT_BOOKMARK));
    EXPECT_EQ(Current(view), 2) << "wraps to the first";
    ASSERT_TRUE(Run(res::ID_TRACE_PREVIOUS_BOOKMARK));
    EXPECT_EQ(Current(view), 6) << "wraps to the last";

    // The link layer: its set shows, and its row of packet 6 is the one
    // the display itself finds (the mirror was read from the trace's layer).
    ASSERT_TRUE(Rebuilt(view, 2));
    EXPECT_EQ(view->ActiveBookmarkSet(), 0);
    EXPECT_EQ(std::int64_t(link[0]), ctrl->PacketIndexToRow(6, 1));
    EXPECT_EQ(ctrl->RowToPacketIndex(link[0]), 6);
    EXPECT_EQ(ctrl->GetBookmarks().count(std::int32_t(link[0])), 1u);
    // The bookmarks of packets 2 and 6 are both carried over, each on its row of this layer.
    EXPECT_EQ(ctrl->GetBookmarks().size(), 2u);
    ASSERT_TRUE(Rebuilt(view, 1));
    EXPECT_EQ(std::int64_t(split[0]), ctrl->PacketIndexToRow(6, 2));
    EXPECT_EQ(ctrl->RowToPacketIndex(split[0]), 6);
    EXPECT_EQ(ctrl->GetBookmarks().count(std::int32_t(split[0])), 1u);
    // Removing it in the split layer removes the packet layer's and the link layer's mirrors.
    view->GoToRow(split[0]);
    ASSERT_EQ(Current(view), std::int64_t(split[0]));
    ASSERT_TRUE(Run(res::ID_TRACE_TOGGLE_BOOKMARK));
    // Packet 6 was removed by its split row; packet 2, bookmarked on its own, has to remain.
    EXPECT_EQ(Set(view, 1), (std::vector<std::uint32_t>{2u}));
    EXPECT_EQ(Set(view, 3), std::vector<std::uint32_t>{}) << "packet 2 has no data row";
    ASSERT_TRUE(Run(res::ID_TRACE_CLEAR_BOOKMARKS));
    EXPECT_TRUE(ctrl->GetBookmarks().empty());
    for (int s = 0; s < 5; ++s)
        EXPECT_TRUE(Set(view, s).empty()) << s;
}

// Runs the view's commands in the split layer and goes on to the lane display, where the wrap and
// collapse commands are no longer available and the fit commands work on the grid's columns. The
// order counts: the packet display's checks come before the lane display is shown.
TEST_F(SerialPacketCommands, ZoomAbsTimeWrapSplitCompletionsAndTheFitCommands)
{
    CSerialTraceView* view = OpenInPacketDisplay(1);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    // Zoom: the packet display's rows follow the font.
    const int height = ctrl->GetShownLineHeight();
    const std::size_t swaps = ctrl->GetBuildsSwapped();
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Run(res::ID_TRACE_ZOOM_IN));
    EXPECT_EQ(view->GetZoom(), 180);
    // A new font size means new row heights, so the zoom builds the rows again; the height is read
    // after the swap.
    ASSERT_TRUE(WaitFor([&] { return !ctrl->IsBuilding() && ctrl->GetBuildsSwapped() > swaps; }));
    EXPECT_GT(ctrl->GetShownLineHeight(), height);
    EXPECT_EQ(ctrl->GetLayer(), 1) << "the layer stays";
    // Absolute time zero reaches the packet display's rows.
    const std::int64_t row = ctrl->PacketIndexToRow(6);
    view->GoToRow(row);
    ASSERT_TRUE(Run(res::Id(34312)));
    // The reference is the packet's index, not its row in the split layer. The second command puts
    // it back to -2, the value for no chosen packet.
    EXPECT_EQ(ctrl->GetSource()->Line().GetTimeReference(), 6);
    ASSERT_TRUE(Run(res::Id(34313)));
    EXPECT_EQ(ctrl->GetSource()->Line().GetTimeReference(), -2);
    // Split completions: from the read request to its completion, then none further.
    view->GoToRow(ctrl->PacketIndexToRow(2));
    ASSERT_EQ(ctrl->RowToPacketIndex(Current(view)), 2);
    ASSERT_TRUE(Run(res::ID_TRACE_NEXT_SPLIT));
    EXPECT_EQ(ctrl->RowToPacketIndex(Current(view)), 4);
    EXPECT_TRUE(boxes.empty());
    // The completion is the last one, so this run shows a message box and leaves the current row
    // where it is.
    ASSERT_TRUE(Run(res::ID_TRACE_NEXT_SPLIT));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No next split completion!");
    EXPECT_EQ(ctrl->RowToPacketIndex(Current(view)), 4);
    view->GoToRow(ctrl->PacketIndexToRow(6));
    // From packet 6, which lies after the completion, the search backwards stops at packet 4.
    ASSERT_TRUE(Run(res::ID_TRACE_PREVIOUS_SPLIT));
    EXPECT_EQ(ctrl->RowToPacketIndex(Current(view)), 4);
    // Wrap toggles the packet display's word wrap, stored; checked with it.
    const bool wrap = ctrl->IsWrapMode();
    EXPECT_TRUE(Query(res::Id(CSerialTraceView::kWrapCommand)).enabled);
    EXPECT_EQ(Query(res::Id(CSerialTraceView::kWrapCommand)).checked, wrap);
    ASSERT_TRUE(Run(res::Id(CSerialTraceView::kWrapCommand)));
    EXPECT_EQ(ctrl->IsWrapMode(), !wrap);
    EXPECT_EQ(Query(res::Id(CSerialTraceView::kWrapCommand)).checked, !wrap);
    // The default of 7 is neither 0 nor 1, so a value that was not stored fails in both
    // directions.
    EXPECT_EQ(plat::SettingsStore::User().GetDword(CSerialTraceView::kCustomizeTraceKey, "Wordwrap", 7), wrap ? 0u : 1u);
    // Best Fit and Fit to Window leave the packet display alone, fit the lane display's columns.
    EXPECT_TRUE(Query(res::ID_TRACE_BEST_FIT).enabled);
    ASSERT_TRUE(Run(res::ID_TRACE_BEST_FIT));
    ASSERT_TRUE(Run(CSerialTraceView::kLaneDisplayCommand));
    EXPECT_FALSE(Query(res::Id(CSerialTraceView::kWrapCommand)).enabled);
    EXPECT_FALSE(Query(res::Id(CSerialTraceView::kWrapCommand)).checked);
    EXPECT_FALSE(State(view, CTracePacketCtrl::kCollapseAllSplit).enabled) << "collapse commands: packet display only";
    EXPECT_FALSE(State(view, CTracePacketCtrl::kCollapseAllSplit).checked);
    CSerialTraceGrid* grid = view->GetGrid();
    if (grid->GetNumberCols() < 3)
        grid->SetNumberCols(3);   // (the fixture's trace brings no lane columns)
    // Squeezed to 3 pixels first, so a wider column afterwards is the work of Best Fit.
    grid->SetColWidth(1, 3);
    ASSERT_TRUE(Run(res::ID_TRACE_BEST_FIT));
    EXPECT_GT(grid->GetColWidth(1), 3);
    uikit::MdiChildFrame::FrameOf(view)->resize(1000, 600);
    QApplication::processEvents();
    // Fit to Window: columns 1 to last fill what the window leaves, whatever they show.
    const auto fitted = [&] {
        for (int col = 0; col < grid->GetNumberCols(); ++col)
            grid->SetColWidth(col, 3);
        EXPECT_TRUE(Run(res::ID_TRACE_FIT_TO_WINDOW));
        int sum = 0;
        for (int col = 1; col < grid->GetNumberCols(); ++col)
            sum += grid->GetColWidth(col);
        return std::pair<int, int>(sum, grid->viewport()->width());
    };
    const auto wide = fitted();
    uikit::MdiChildFrame::FrameOf(view)->resize(800, 600);
    QApplication::processEvents();
    const auto narrow = fitted();
    ASSERT_NE(wide.second, narrow.second);
    // With the least number of three columns, columns 1 and 2 at 3 pixels each give 6, so a sum
    // above 6 means they were widened.
    EXPECT_GT(narrow.first, 6);
    // Comparing the differences leaves out column 0 and other fixed widths. If the viewport loses
    // 200 pixels, the columns must lose 200 as well.
    EXPECT_EQ(wide.first - narrow.first, wide.second - narrow.second) << "the columns fill the window";
}

} // namespace

// The packet display's own commands: its context menu, fields, dialogs,
// double click, Select All and printing.
namespace {

// Helpers for the fields and cells of the packet display. Each packet type has a column list of
// its own, so a field is looked for by name in all of them.
class SerialPacketOwnCommands : public SerialPacketCommands {
protected:
    void TearDown() override
    {
        // The responder belongs to the class and not to a view, and the printing test's one refers
        // to that test's local variables, so it is removed before another test can meet it.
        CSerialTraceView::SetPrintDialogResponder({});
        SerialPacketCommands::TearDown();
    }
    static std::vector<std::string> Names(CTracePacketCtrl* ctrl, int type)
    {
        std::vector<std::string> names;
        // A column without a definition gives an empty name and keeps its place, so an index into
        // the names is also the column number.
        for (const CTraceField* f : ctrl->Columns()[std::size_t(type)])
            names.push_back(f && f->GetDefinition() ? f->GetDefinition()->GetName() : std::string());
        return names;
    }
    // The number of packet types that show the field, not the number of its columns: a type
    // showing it twice still counts once.
    static int Shows(CTracePacketCtrl* ctrl, const std::string& name)
    {
        int types = 0;
        for (int t = 0; t < CSerialPacketLine::kTypeCount; ++t) {
            const auto names = Names(ctrl, t);
            types += std::count(names.begin(), names.end(), name) > 0;
        }
        return types;
    }
    // The centre of a cell of the display, in its grid window.
    static QPoint CellCentre(CTracePacketCtrl* ctrl, int col, std::int32_t row)
    {
        // Large enough for the cells the tests use, with row 0 at the top. The layout is brought
        // up to date before the rectangle is read, so the point fits the window as it is when the
        // click follows.
        ctrl->resize(1200, 700);
        QApplication::processEvents();
        ctrl->SetFirstRow(0);
        ctrl->RecalcLayout();
        QRect rect;
        EXPECT_EQ(ctrl->GetCellRect(col, row, &rect), 0) << col << "," << row;
        return rect.center();
    }
    static QPoint MarginCentre(CTracePacketCtrl* ctrl, std::int32_t row)
    {
        const QPoint cell = CellCentre(ctrl, 0, row);
        // Four pixels from the left edge lies in the margin; the height is taken from the row's
        // first cell.
        return QPoint(4, cell.y());
    }
};

// Opens the menu by a real right click and compares its texts in order, then triggers Delete Field
// from it. The field that goes is the one under the click, as the click has moved the current
// column there.
TEST_F(SerialPacketOwnCommands, TheRightButtonShowsTheSerialTracePacketMenuWhoseCommandsReachTheDisplay)
{
    CSerialTraceView* view = OpenInPacketDisplay(0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    // Taken before the window is activated, as it resizes the display and pumps events.
    const QPoint at = CellCentre(ctrl, 3, 2);
    Activate();
    QTest::mouseClick(ctrl->GridWindow(), Qt::RightButton, Qt::NoModifier, at);
    QMenu* menu = ctrl->GetContextMenu();
    ASSERT_NE(menu, nullptr) << "a right click shows the context menu";
    EXPECT_EQ(menu->objectName().toStdString(), "SerialTracePacket");
    std::vector<std::string> texts;
    std::map<std::string, QAction*> actions;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) {
            // The part after the tab is the shortcut shown in the menu; it is cut off from both
            // the text and the key used to find the action.
            texts.push_back(a->text().section('\t', 0, 0).toStdString());
            actions[a->text().section('\t', 0, 0).toStdString()] = a;
        }
    const std::vector<std::string> expected = {
        "&Copy", "Insert &Field(s)...", "Delete F&ield", "To&ggle Bookmark", "&Bookmarks...",
        "Clear All Boo&kmarks", "&Next Bookmark", "Pre&vious Bookmark",
        "Collapse &All Link Transactions", "E&xpand All Link Transactions", "Colla&pse All Split Transactions",
        "Expan&d All Split Transactions", "&Synchronize Views", "AbsTi&me", "D&ecoding && Formatting...",
        "&Options...", "C&ustomize..."};
    EXPECT_EQ(texts, expected);
    // The right click moved the current column only.
    EXPECT_EQ(ctrl->Info()->currentCol, 3);
    EXPECT_TRUE(actions["Delete F&ield"]->isEnabled());
    EXPECT_FALSE(actions["Colla&pse All Split Transactions"]->isEnabled()) << "the packet layer";
    // Delete Field through the menu: the current column's field leaves every type.
    const int type = ctrl->RowPacketType(ctrl->Info()->currentRow);
    ASSERT_GE(type, 0);
    const std::string name = Names(ctrl, type).at(3);
    ASSERT_GT(Shows(ctrl, name), 0);
    actions["Delete F&ield"]->trigger();
    menu->close();
    EXPECT_EQ(Shows(ctrl, name), 0) << name;
    EXPECT_TRUE(view->GetDocument()->IsModified());
}

// Deletes and inserts through the frame, comparing the names of one type and, for the other types,
// how many of them show a field. Neither refused deletes nor a selection over several columns may
// change any field but the current one.
TEST_F(SerialPacketOwnCommands, DeleteKeepsPacketAndDirAndRemovesOnlyTheCurrentFieldThenInsertPutsItBackInOrder)
{
    CSerialTraceView* view = OpenInPacketDisplay(0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    ASSERT_EQ(ctrl->MoveToCell(1, 2), 0);
    const int type = ctrl->RowPacketType(2);
    ASSERT_GE(type, 0);
    const std::vector<std::string> before = Names(ctrl, type);
    ASSERT_GE(before.size(), 5u);
    // Table: the key and the menu command on the fixed columns.
    for (unsigned id : {CTracePacketCtrl::kDeleteKey, CTracePacketCtrl::kDeleteField}) {
        for (int col : {0, 1}) {
            ASSERT_EQ(ctrl->MoveToCell(col, 2), 0);
            // Emptied for each run, so that the single box found afterwards belongs to this
            // command and column.
            boxes.clear();
            ASSERT_TRUE(Run(id)) << id;
            ASSERT_EQ(boxes.size(), 1u) << id << " col " << col;
            EXPECT_EQ(boxes[0].text, "Packet and Dir fields can not be deleted\n");
            EXPECT_EQ(Names(ctrl, type), before);
        }
    }
    // Several columns selected: only the current column's field goes, from every type showing it.
    ASSERT_EQ(ctrl->MoveToCell(3, 2), 0);
    ctrl->EnableMultipleSelection(true);
    ctrl->SelectBlock(2, 1, 4, 3);
    const std::string gone = before[3];
    // The neighbours lie inside the selected block as well; their counts show that the selection
    // does not widen the delete.
    std::map<std::string, int> others = {{before[2], Shows(ctrl, before[2])}, {before[4], Shows(ctrl, before[4])}};
    const int types = Shows(ctrl, gone);
    ASSERT_GT(types, 0);
    ASSERT_TRUE(Run(CTracePacketCtrl::kDeleteField));
    EXPECT_EQ(Shows(ctrl, gone), 0);
    for (const auto& [n, count] : others)
        EXPECT_EQ(Shows(ctrl, n), count) << n;
    EXPECT_FALSE(ctrl->IsMultipleSelection());
    EXPECT_EQ(ctrl->GetRowColumnCount(2), int(before.size()) - 1) << "the source follows";
    // Insert Field(s) (the Insert key): the dialog offers the field again; it
    // returns at its place in every type that offers it.
    ASSERT_EQ(ctrl->MoveToCell(2, 2), 0);
    // -1 until the dialog opens and 0 once it is open, so a missing dialog can be told from one
    // that does not offer the field.
    int offered = -1;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CInsertFieldColumnDlg*>(&d);
        if (!dlg)
            return QDialog::Rejected;
        offered = 0;
        dlg->List()->clearSelection();
        for (int i = 0; i < dlg->List()->count(); ++i) {
            const std::string text = dlg->List()->item(i)->text().toStdString();
            // The list may offer fields that were not shown before. Of those that were, only the
            // deleted one may appear, and once.
            EXPECT_EQ(std::count(before.begin(), before.end(), text), text == gone ? 1 : 0) << text << " is shown";
            if (text == gone) {
                dlg->List()->item(i)->setSelected(true);
                ++offered;
            }
        }
        dlg->accept();
        return QDialog::Accepted;
    };
    ASSERT_TRUE(Run(CTracePacketCtrl::kInsertKey));
    // The answer refers to local variables, so it is taken back as soon as the command has run.
    modalAnswer = {};
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(Names(ctrl, type), before) << "back at its place";
    EXPECT_EQ(Shows(ctrl, gone), types);
    EXPECT_EQ(ctrl->GetRowColumnCount(2), int(before.size()));
}

// Runs the decoding dialog cancelled and then accepted, then changes the time unit by the options
// sheet. The field's flag is checked in the column lists of all types, the general flags in the
// control, and the time unit in the data grid too.
TEST_F(SerialPacketOwnCommands, DecodingSetsTheFieldInEveryTypeAndOptionsTheTimeUnitOfAllDisplays)
{
    CSerialTraceView* view = OpenInPacketDisplay(0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    ASSERT_EQ(ctrl->MoveToCell(2, 2), 0);
    const int type = ctrl->RowPacketType(2);
    const std::string name = Names(ctrl, type).at(2);
    // True when no column of that name differs from the wanted state. The name comes from a type's
    // own list, so there is at least one column to compare.
    const auto decoded = [&](bool on) {
        int wrong = 0;
        for (const auto& set : ctrl->Columns())
            for (const CTraceField* f : set)
                if (f && f->GetDefinition() && f->GetDefinition()->GetName() == name)
                    wrong += ((f->GetFlags() & CTraceField::kFlagDecode) != 0) != on;
        return wrong == 0;
    };
    ASSERT_TRUE(decoded(true));
    const std::uint32_t flags = ctrl->GetDecodeFlags();
    struct Case {
        bool global, field, mnemonics, accept;
    };
    // The first two cases give the same answers, first cancelled and then accepted, so the change
    // seen in the second is due to the acceptance. The third turns the general and the field's
    // decoding on again.
    const Case cases[] = {{false, false, true, false}, {false, false, true, true}, {true, true, false, true}};
    for (const Case& c : cases) {
        bool shown = false;
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            auto* dlg = dynamic_cast<CDecodingAndFormattingDlg*>(&d);
            if (!dlg)
                return QDialog::Rejected;
            shown = true;
            EXPECT_EQ(dlg->fieldName.toStdString(), name);
            // Switched on while the other two boxes are set, and given its own value for the case
            // last.
            dlg->GlobalBox()->setChecked(true);
            dlg->FieldBox()->setChecked(c.field);
            dlg->MnemonicsBox()->setChecked(c.mnemonics);
            dlg->GlobalBox()->setChecked(c.global);
            if (!c.accept)
                return QDialog::Rejected;
            dlg->accept();
            return QDialog::Accepted;
        };
        const std::uint32_t was = ctrl->GetDecodeFlags();
        ASSERT_TRUE(Run(CTracePacketCtrl::kDecoding));
        modalAnswer = {};
        EXPECT_TRUE(shown);
        if (!c.accept) {
            EXPECT_EQ(ctrl->GetDecodeFlags(), was);
            EXPECT_TRUE(decoded(true));
            continue;
        }
        // Bit 0 is the general decoding, 0x20 the mnemonics and bit 1 the time unit, which this
        // dialog leaves as it is.
        EXPECT_EQ((ctrl->GetDecodeFlags() & 1) != 0, c.global);
        EXPECT_EQ((ctrl->GetDecodeFlags() & 0x20) != 0, c.mnemonics);
        EXPECT_EQ(ctrl->GetDecodeFlags() & 2, flags & 2) << "the time unit stays";
        EXPECT_TRUE(decoded(c.field)) << name << " in every type";
    }
    // Options: the time unit to Time, then back to Symbols; the data grid follows.
    for (int button : {1208, 1207}) {
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            auto* page = d.findChild<CTraceOptionTimeUnitsPropPg*>();
            if (!page)
                return QDialog::Rejected;
            page->Button(button)->setChecked(true);
            d.accept();
            return d.result();
        };
        ASSERT_TRUE(Run(CTracePacketCtrl::kTraceOptions));
        modalAnswer = {};
        const bool time = button == 1208;
        EXPECT_EQ(ctrl->GetTimeUnit(), time ? 1 : 0) << button;
        EXPECT_EQ((view->GetGrid()->GetDecodeFlags() & 2) != 0, time) << button;
    }
}

// Options in either display copy decode bits 0, 1 and 5 (decoding, time
// unit, mnemonics) to the other display, leave the other bits, and pass the
// time unit to the time bar.
TEST_F(SerialPacketOwnCommands, OptionsInEitherDisplayCopyTheSharedDecodeBitsToTheOtherAndTheTimeBar)
{
    CSerialTraceView* view = OpenInPacketDisplay(0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    CSerialTraceGrid* grid = view->GetGrid();
    // 0x23 covers bits 0, 1 and 5; what is left are the grid's own bits, which the copy has to
    // keep.
    const std::uint32_t gridOwn = grid->GetDecodeFlags() & ~0x23u;
    ASSERT_NE(gridOwn, 0u) << "the grid's symbol format bits";
    const CMainFrame::SerialPaneInput& pane = Frame()->GetSerialPaneInput();
    // The display in use wins. In the second case its 0x21 plus the time bit 0x02 gives 0x23 and
    // the grid's 0x00 is lost; in the last the grid's 0x01 becomes 0x03 and the packet display's
    // 0x20 is lost.
    const struct {
        int display;
        std::uint32_t packetBefore, gridBefore;   // bits 0 and 5 set first in each display
        int button;                               // 1207 Symbols, 1208 Time
        std::uint32_t shared;                     // bits 0, 1 and 5 of both displays after
    } cases[] = {
        {CSerialTraceView::kPacketView, 0x00, 0x21, 1207, 0x00},
        {CSerialTraceView::kPacketView, 0x21, 0x00, 1208, 0x23},
        {CSerialTraceView::kDataView, 0x00, 0x21, 1207, 0x21},
        {CSerialTraceView::kDataView, 0x20, 0x01, 1208, 0x03},
    };
    for (const auto& c : cases) {
        view->SwitchDisplay(c.display);
        ASSERT_EQ(view->GetViewType(), c.display);
        // The first argument is set and the second cleared. For 0x20 the second is 0x21 & ~0x20 =
        // 0x01, so bits 0 and 5 are both fixed and the time unit stays as the last case left it.
        ctrl->ChangeDecodeFlags(c.packetBefore, 0x21 & ~c.packetBefore);
        grid->SetDecodeFlags(c.gridBefore, 0x21 & ~c.gridBefore);
        const int decodeCount = pane.timeDecodeCount;
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            auto* page = d.findChild<CTraceOptionTimeUnitsPropPg*>();
            if (!page)
                return QDialog::Rejected;
            page->Button(c.button)->setChecked(true);
            d.accept();
            return d.result();
        };
        ASSERT_TRUE(Run(CTracePacketCtrl::kTraceOptions));
        modalAnswer = {};
        EXPECT_EQ(ctrl->GetDecodeFlags() & 0x23u, c.shared) << c.display << " " << c.button;
        EXPECT_EQ(grid->GetDecodeFlags() & 0x23u, c.shared) << c.display << " " << c.button;
        EXPECT_EQ(grid->GetDecodeFlags() & ~0x23u, gridOwn) << "the grid's other bits stay";
        // The flag alone can already have the right value from an earlier case; the growing count
        // shows that it was passed on this time.
        EXPECT_GT(pane.timeDecodeCount, decodeCount) << c.display << " " << c.button;
        EXPECT_EQ(pane.timeDecodeFlag, c.button == 1208 ? 1 : 0) << c.display << " " << c.button;
    }
}

// The trace window closes while its trace options sheet asks (as a device
// event closes it): the sheet, over the main window, ends its run unharmed
// and the answer changes nothing of the window that went. In either display.
class SerialOptionsWhileClosing : public SerialPacketOwnCommands,
                                  public ::testing::WithParamInterface<int> {};

// Closes the document from inside the modal answer and then still accepts the sheet. The view
// pointer is dead after that, so the checks that follow use only the frame and the document list.
TEST_P(SerialOptionsWhileClosing, TheSheetOutlivesTheWindowThatWent)
{
    CSerialTraceView* view = OpenInPacketDisplay(0);
    ASSERT_NE(view, nullptr);
    view->SwitchDisplay(GetParam());
    ASSERT_EQ(view->GetViewType(), GetParam());
    bool asked = false;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* page = d.findChild<CTraceOptionTimeUnitsPropPg*>();
        if (!page)
            return QDialog::Rejected;
        asked = true;
        CloseDocumentsOf(res::IDR_SERIAL_TRACE);   // during the sheet's run
        // Picks the button that is not checked, so the accepted answer is a change that the code
        // behind the sheet would want to apply.
        page->Button(page->Button(1208)->isChecked() ? 1207 : 1208)->setChecked(true);
        d.accept();
        return d.result();
    };
    // The packet display has its options command under its own number; the data display uses the
    // general one.
    const res::Id command = GetParam() == CSerialTraceView::kPacketView ? res::Id(CTracePacketCtrl::kTraceOptions)
                                                                       : res::ID_TRACE_OPTIONS;
    ASSERT_TRUE(Run(command));
    modalAnswer = {};
    EXPECT_TRUE(asked);
    EXPECT_TRUE(DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE).empty());
    // Windows closed with a deferred delete are destroyed here, so a late access by the sheet's
    // code would show, and the list of subwindows is read after it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Frame()->MdiArea()->subWindowList().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Displays, SerialOptionsWhileClosing,
                         ::testing::Values(int(CSerialTraceView::kPacketView), int(CSerialTraceView::kDataView)));

// The same double click does two things, depending on where it lands: in the margin it toggles the
// row's bookmark, on a cell it shows the details pane. Select All is then checked in the selection
// itself and in the copied text.
TEST_F(SerialPacketOwnCommands, DoubleClickTogglesABookmarkOrShowsTheDetailsPaneAndSelectAllCopiesEveryRow)
{
    CSerialTraceView* view = OpenInPacketDisplay(0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    ASSERT_TRUE(Run(res::ID_TRACE_CLEAR_BOOKMARKS));
    ASSERT_TRUE(Marks(ctrl).empty());
    // The row margin: the bookmark of the row on, then off.
    for (bool on : {true, false}) {
        const QPoint margin = MarginCentre(ctrl, 3);
        Activate();
        QTest::mouseDClick(ctrl->GridWindow(), Qt::LeftButton, Qt::NoModifier, margin);
        EXPECT_EQ(Marks(ctrl), on ? std::vector<std::int32_t>{3} : std::vector<std::int32_t>{}) << on;
    }
    // A data cell: the packet details pane shows.
    uikit::DockPane* pane = Frame()->FindDockPane(res::ID_VIEW_PACKET_DETAILS);
    ASSERT_NE(pane, nullptr);
    // Hidden first, so that its being visible afterwards comes from the double click.
    pane->hide();
    QTest::mouseDClick(ctrl->GridWindow(), Qt::LeftButton, Qt::NoModifier, CellCentre(ctrl, 2, 5));
    EXPECT_TRUE(pane->isVisibleTo(Frame()));
    EXPECT_TRUE(Marks(ctrl).empty());
    // Select All (34011): every column of every row; a copy on the worker holds all nine rows.
    ASSERT_TRUE(Run(CTracePacketCtrl::kSelectAll));
    EXPECT_TRUE(ctrl->IsMultipleSelection());
    // The column count is asked for each row, since it depends on the row's packet type.
    for (std::int32_t r = 0; r < ctrl->GetRowCount(); ++r)
        for (int c = 0; c < ctrl->GetRowColumnCount(r); ++c)
            EXPECT_TRUE(ctrl->Selection()->IsSelected(c, r)) << c << "," << r;
    // Nine rows are more than 2, so the copy goes to the worker; nine rows have eight gaps.
    ctrl->SetScreenCopyRows(2);
    QApplication::clipboard()->clear();
    ASSERT_TRUE(Run(CTracePacketCtrl::kCopy));
    const QString text = QApplication::clipboard()->text();
    EXPECT_EQ(text.count(QStringLiteral("\r\n\r\n")), 8) << "nine rows apart by empty lines";
    EXPECT_TRUE(text.contains(QStringLiteral("TRIG")));
}

// Prints to PDF once for the rows in view and once for a range of packet numbers. The expected
// first and last rows are worked out here from offsets and packet indexes, independently of the
// print code, and compared with what the view reports.
TEST_F(SerialPacketOwnCommands, PrintingThePacketDisplayToPdfCoversTheRangesRows)
{
    CSerialTraceView* view = OpenInPacketDisplay(2);   // the link layer: rows and packets differ
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    // With all groups expanded the rows have a height, so the rows in view can be counted from
    // their offsets.
    ASSERT_TRUE(Run(CTracePacketCtrl::kExpandAllLink));
    ASSERT_TRUE(WaitFor([&] { return !ctrl->IsBuilding(); }));
    // A display showing some of the rows, from row 1 on; the painter tells the last one in view.
    ctrl->resize(1200, 5 * ctrl->GetShownLineHeight());
    QApplication::processEvents();
    // Starting at row 1 and not 0 makes the view's range differ from one that starts at the
    // beginning of the trace.
    ctrl->SetFirstRow(1);
    ctrl->RecalcLayout();
    const std::int64_t rows = ctrl->GetRowCount();
    ASSERT_GT(rows, 9);
    // The rows in view: those whose top lies inside the display's area.
    const auto& axis = ctrl->Info()->Rows();
    // Counted from row 1, the top one. With rows of 20 pixels and an area of 90, the tops of rows
    // 1 to 5 lie at 0 to 80 and row 6 would start at 100, so the last is 5, even though it is cut
    // off.
    std::int64_t inView = 1;
    while (inView + 1 < rows && axis.Offset(inView + 1) - axis.Offset(1) < ctrl->Info()->areaHeight)
        ++inView;
    ASSERT_LT(inView, rows - 1) << "not every row in view, area " << ctrl->Info()->areaHeight;
    struct Case {
        const char* name;
        int kind, from, to;
    };
    const Case cases[] = {{"current view", 1, 0, 0}, {"from/to", 2, -1, 1}};
    for (const Case& c : cases) {
        // An empty range to begin with: if no row is found, first stays above last and the check
        // after the search stops the test.
        std::int64_t first = 0, last = -1;
        if (c.kind == 1) {
            first = 1;
            last = inView;
        } else {
            // Packets 3 to 5 (numbers -1..1 around the trigger 4): the first row of 3 to the last of 5.
            first = rows;
            for (std::int64_t r = 0; r < rows; ++r) {
                const std::int64_t p = ctrl->RowToPacketIndex(r);
                // Numbers -1 to 1 around packet 4 are packets 3 to 5. Lines that belong to no
                // packet have a negative index and do not widen the range.
                if (p >= 3 && p <= 5) {
                    first = std::min(first, r);
                    last = std::max(last, r);
                }
            }
        }
        ASSERT_LE(first, last) << c.name;
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            auto* dlg = dynamic_cast<CSaveTraceLinesDlg*>(&d);
            if (!dlg)
                return QDialog::Rejected;
            (c.kind == 1 ? dlg->CurrentViewButton() : dlg->FromButton())->click();
            if (c.kind == 2) {
                dlg->FromEdit()->setText(QString::number(c.from));
                dlg->ToEdit()->setText(QString::number(c.to));
            }
            dlg->accept();
            return std::nullopt;
        };
        // The case's position in the table goes into the name, so each print has its own file and
        // the second cannot be passed by the first one's output.
        const std::string pdf = env.Path(std::string("packets") + std::to_string(&c - cases) + ".pdf");
        // Answers in place of the print dialog: it directs the printer to the PDF file and returns
        // true to go on with the print.
        CSerialTraceView::SetPrintDialogResponder([&](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(pdf));
            return true;
        });
        ASSERT_TRUE(Query(res::ID_FILE_PRINT).enabled) << c.name;
        ASSERT_TRUE(Run(res::ID_FILE_PRINT)) << c.name;
        modalAnswer = {};
        EXPECT_EQ(view->GetPrintFirstRow(), first) << c.name;
        EXPECT_EQ(view->GetPrintLastRow(), last) << c.name;
        // The print goes on after the command has returned, so the page count and the file are
        // looked at only when it has ended.
        ASSERT_TRUE(WaitFor([&] { return !view->IsPrinting(); })) << c.name;
        EXPECT_GT(view->GetPrintedPageCount(), 0) << c.name;
        QFile file(QString::fromStdString(pdf));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        // A PDF file begins with this signature, so the file was really written by the PDF output.
        EXPECT_TRUE(file.read(5).startsWith("%PDF")) << c.name;
    }
}

} // namespace
