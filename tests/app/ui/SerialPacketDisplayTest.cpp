// The serial trace packet display, wired: File > Open of a trace stored in
// the packet display shows one row per packet; the link and split layers
// with their groups collapsed, box clicks and Ctrl+Right/Left expanding and
// collapsing them (the collapse commands' checks following); Escape during
// a build keeps the rows shown. The view's commands on the packet display.

#include "app/ui/AppFixture.h"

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
#include "uikit/CmdUI.h"
#include "uikit/CommandTarget.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/StatusBar.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QRadioButton>
#include <QTest>

#include <map>
#include <set>

namespace {

class SerialPacketDisplay : public qbtest::AppFixture {
protected:
    void TearDown() override
    {
        if (app)
            for (CSerialTraceDoc* doc : DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE))
                doc->OnCloseDocument();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        AppFixture::TearDown();
    }
    CSerialTraceView* OpenInPacketDisplay(std::uint8_t layer)
    {
        qbtest::RegisterBusModels();
        qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
        golden.viewType = 1;
        golden.layerType = layer;
        const std::string path = env.Path("packets.str");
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
        view->GetPacketCtrl()->LoadColumns();
        return Rebuilt(view, layer) ? view : nullptr;
    }
    static bool Rebuilt(CSerialTraceView* view, int layer)
    {
        CTracePacketCtrl* ctrl = view->GetPacketCtrl();
        const std::size_t before = ctrl->GetBuildsSwapped();
        view->SetViewLayer(layer);
        return WaitFor([&] { return !ctrl->IsBuilding() && ctrl->GetBuildsSwapped() > before; }) &&
               ctrl->GetLayer() == layer;
    }
    static void ClickBox(CTracePacketCtrl* ctrl, std::int32_t row, int level)
    {
        // A display tall enough for every row.
        if (ctrl->height() < 600) {
            ctrl->resize(900, 700);
            QApplication::processEvents();
        }
        ctrl->SetFirstRow(0);
        ctrl->RecalcLayout();
        const auto& rows = ctrl->Info()->Rows();
        const int top = static_cast<int>(rows.Offset(row) - rows.Offset(ctrl->Info()->firstRow));
        QRect box(0, top, 10, ctrl->GetLineHeight(row));
        ASSERT_EQ(ctrl->GetGlyphBoxRect(row, level, &box), 0);
        int col = -2;
        std::int32_t at = -2;
        ASSERT_EQ(ctrl->CellFromPointShort(box.center().x(), box.center().y(), &col, &at, nullptr), 0)
            << box.center().x() << "," << box.center().y() << " area " << ctrl->Info()->areaWidth << "x"
            << ctrl->Info()->areaHeight << " grid " << ctrl->GridWindow()->width() << "x" << ctrl->GridWindow()->height();
        ASSERT_EQ(col, -1);
        ASSERT_EQ(at, row);
        QTest::mouseClick(ctrl->GridWindow(), Qt::LeftButton, Qt::NoModifier, box.center());
    }
    static uikit::CmdUI State(CSerialTraceView* view, unsigned id)
    {
        uikit::CmdUI ui(id);
        EXPECT_TRUE(view->OnUpdateCmdUI(ui)) << id;
        return ui;
    }
    static std::vector<int> Heights(CTracePacketCtrl* ctrl)
    {
        std::vector<int> h;
        for (std::int32_t r = 0; r < ctrl->GetRowCount(); ++r)
            h.push_back(ctrl->GetLineHeight(r));
        return h;
    }
};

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
    ASSERT_TRUE(WaitFor([&] { return !ctrl->IsBuilding(); }));
    for (int h : Heights(ctrl))
        EXPECT_GT(h, 0);
    EXPECT_TRUE(State(view, CTracePacketCtrl::kExpandAllLink).checked);

    // The split layer: + the split lines (2) of the trace; its box expands the split.
    ASSERT_TRUE(Rebuilt(view, 1));
    ASSERT_EQ(ctrl->GetRowCount(), 14);
    std::int32_t split = -1;
    for (std::int32_t r = 0; r < 14 && split < 0; ++r)
        if (ctrl->GetSource()->GetRowKind(r) == 1)
            split = r;
    ASSERT_GE(split, 0);
    const int code = ctrl->GetRowGlyph(split, 0);
    ASSERT_TRUE(code == 2 || code == 6) << code;
    EXPECT_EQ(ctrl->GetLineHeight(split + 1), 0);
    EXPECT_TRUE(State(view, CTracePacketCtrl::kCollapseAllSplit).enabled);
    ClickBox(ctrl, split, 0);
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
        EXPECT_EQ(ctrl->RowToPacketIndex(static_cast<std::int32_t>(ctrl->PacketIndexToRow(p))), p);
    }
    EXPECT_GE(packets.size(), 8u);
}

TEST_F(SerialPacketDisplay, EscapeDuringABuildKeepsTheRowsShown)
{
    CSerialTraceView* view = OpenInPacketDisplay(0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    const std::size_t swaps = ctrl->GetBuildsSwapped();
    view->SetViewLayer(2);
    ASSERT_TRUE(ctrl->IsBuilding());
    QTest::keyClick(ctrl->GridWindow(), Qt::Key_Escape);
    EXPECT_FALSE(ctrl->IsBuilding());
    QTest::qWait(50);
    EXPECT_EQ(ctrl->GetBuildsSwapped(), swaps);
    EXPECT_EQ(ctrl->GetLayer(), 0);
    EXPECT_EQ(ctrl->GetRowCount(), 9);
    // A search display that shows only packets 2 and 5.
    ctrl->SetSearchDisplay(0, 0, {2, 5}, 0, false, true, true);
    ASSERT_TRUE(WaitFor([&] { return !ctrl->IsBuilding() && ctrl->GetBuildsSwapped() > swaps; }));
    const std::vector<int> h = Heights(ctrl);
    for (std::int32_t r = 0; r < 9; ++r)
        EXPECT_EQ(h[std::size_t(r)] > 0, r == 2 || r == 5) << r;
    EXPECT_TRUE(ctrl->IsFoundPacket(5));
    EXPECT_FALSE(ctrl->IsFoundPacket(4));
}

TEST_F(SerialPacketDisplay, ALargeCopyOnTheWorkerGivesWhatTheScreenCopyGives)
{
    CSerialTraceView* view = OpenInPacketDisplay(0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    ctrl->EnableMultipleSelection(true);
    ctrl->SelectBlock(0, 2, 1, 6);
    ctrl->SetScreenCopyRows(1000);
    ctrl->CopySelection();
    const QString screen = QApplication::clipboard()->text();
    // Packet 4 is the trigger: its number "TRIG" under the kind label.
    EXPECT_TRUE(screen.contains(QStringLiteral("TRIG"))) << screen.toStdString();
    EXPECT_EQ(screen.count(QStringLiteral("\r\n\r\n")), 4) << "five rows apart by empty lines";
    QApplication::clipboard()->clear();
    ctrl->SetScreenCopyRows(2);
    ctrl->CopySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), screen);
}

} // namespace

// The view's commands through the main frame on the packet display.
namespace {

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
    static std::vector<std::uint32_t> Set(CSerialTraceView* view, int s)
    {
        std::vector<std::uint32_t> list;
        std::map<std::uint32_t, std::string> texts;
        dynamic_cast<CSerialTraceDoc*>(view->GetDocument())->GetTrace().GetBookmarks(std::uint32_t(s), list, texts);
        return list;
    }
    static std::vector<std::int32_t> Marks(CTracePacketCtrl* ctrl)
    {
        std::vector<std::int32_t> rows;
        for (const auto& [row, text] : ctrl->GetBookmarks())
            rows.push_back(row);
        return rows;
    }
};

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
        dlg->AbsLineEdit()->setText(QStringLiteral("-2"));
        dlg->accept();
        return QDialog::Accepted;
    };
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_LINE_TIME));
    EXPECT_EQ(Current(view), 2);
    // Markers: the current row carries the active marker X; Z unset goes to the first row.
    ctrl->MoveToRow(6);
    EXPECT_EQ(ctrl->GetMarkerRow(4), 6);
    ctrl->SetMarker(2, -1);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_MARKER_Z));
    EXPECT_EQ(view->GetActiveMarker(), 2);
    EXPECT_EQ(Current(view), 0);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_MARKER_X));
    EXPECT_EQ(view->GetActiveMarker(), 0);
    EXPECT_EQ(Current(view), 6);
    EXPECT_TRUE(Query(res::ID_TRACE_MARKER_X_ACTIVE).checked);

    // The link layer, groups collapsed: the trigger packet's row and a hidden member.
    ASSERT_TRUE(Rebuilt(view, 2));
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_TRIGGER));
    EXPECT_EQ(Current(view), ctrl->PacketIndexToRow(4));
    EXPECT_EQ(ctrl->RowToPacketIndex(Current(view)), 4);
    std::int32_t hidden = -1;
    for (std::int32_t r = 0; r < ctrl->GetRowCount() && hidden < 0; ++r)
        if (ctrl->GetRowHeight(r) == 0)
            hidden = r;
    ASSERT_GE(hidden, 0);
    const std::size_t exceptions = ctrl->LinkExceptions().size();
    view->GoToRow(hidden);
    EXPECT_EQ(Current(view), hidden);
    EXPECT_GT(ctrl->GetRowHeight(hidden), 0) << "its transaction expanded";
    EXPECT_EQ(ctrl->LinkExceptions().size(), exceptions + 1);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_LAST));
    EXPECT_EQ(Current(view), ctrl->GetRowCount() - 1);
}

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
    const std::vector<std::uint32_t> link = Set(view, 0), split = Set(view, 2);
    ASSERT_EQ(link.size(), 1u);
    ASSERT_EQ(split.size(), 1u);
    ctrl->MoveToRow(2);
    ASSERT_TRUE(Run(res::ID_TRACE_TOGGLE_BOOKMARK));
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
    EXPECT_EQ(ctrl->GetBookmarks().size(), 2u);
    ASSERT_TRUE(Rebuilt(view, 1));
    EXPECT_EQ(std::int64_t(split[0]), ctrl->PacketIndexToRow(6, 2));
    EXPECT_EQ(ctrl->RowToPacketIndex(split[0]), 6);
    EXPECT_EQ(ctrl->GetBookmarks().count(std::int32_t(split[0])), 1u);
    // Removing it in the split layer removes the packet layer's and the link layer's mirrors.
    view->GoToRow(split[0]);
    ASSERT_EQ(Current(view), std::int64_t(split[0]));
    ASSERT_TRUE(Run(res::ID_TRACE_TOGGLE_BOOKMARK));
    EXPECT_EQ(Set(view, 1), (std::vector<std::uint32_t>{2u}));
    EXPECT_EQ(Set(view, 3), std::vector<std::uint32_t>{}) << "packet 2 has no data row";
    ASSERT_TRUE(Run(res::ID_TRACE_CLEAR_BOOKMARKS));
    EXPECT_TRUE(ctrl->GetBookmarks().empty());
    for (int s = 0; s < 5; ++s)
        EXPECT_TRUE(Set(view, s).empty()) << s;
}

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
    ASSERT_TRUE(WaitFor([&] { return !ctrl->IsBuilding() && ctrl->GetBuildsSwapped() > swaps; }));
    EXPECT_GT(ctrl->GetShownLineHeight(), height);
    EXPECT_EQ(ctrl->GetLayer(), 1) << "the layer stays";
    // Absolute time zero reaches the packet display's rows.
    const std::int64_t row = ctrl->PacketIndexToRow(6);
    view->GoToRow(row);
    ASSERT_TRUE(Run(res::Id(34312)));
    EXPECT_EQ(ctrl->GetSource()->Line().GetTimeReference(), 6);
    ASSERT_TRUE(Run(res::Id(34313)));
    EXPECT_EQ(ctrl->GetSource()->Line().GetTimeReference(), -2);
    // Split completions: from the read request to its completion, then none further.
    view->GoToRow(ctrl->PacketIndexToRow(2));
    ASSERT_EQ(ctrl->RowToPacketIndex(Current(view)), 2);
    ASSERT_TRUE(Run(res::ID_TRACE_NEXT_SPLIT));
    EXPECT_EQ(ctrl->RowToPacketIndex(Current(view)), 4);
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(Run(res::ID_TRACE_NEXT_SPLIT));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No next split completion!");
    EXPECT_EQ(ctrl->RowToPacketIndex(Current(view)), 4);
    view->GoToRow(ctrl->PacketIndexToRow(6));
    ASSERT_TRUE(Run(res::ID_TRACE_PREVIOUS_SPLIT));
    EXPECT_EQ(ctrl->RowToPacketIndex(Current(view)), 4);
    // Wrap toggles the packet display's word wrap, stored; checked with it.
    const bool wrap = ctrl->IsWrapMode();
    EXPECT_TRUE(Query(res::Id(CSerialTraceView::kWrapCommand)).enabled);
    EXPECT_EQ(Query(res::Id(CSerialTraceView::kWrapCommand)).checked, wrap);
    ASSERT_TRUE(Run(res::Id(CSerialTraceView::kWrapCommand)));
    EXPECT_EQ(ctrl->IsWrapMode(), !wrap);
    EXPECT_EQ(Query(res::Id(CSerialTraceView::kWrapCommand)).checked, !wrap);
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
    EXPECT_GT(narrow.first, 6);
    EXPECT_EQ(wide.first - narrow.first, wide.second - narrow.second) << "the columns fill the window";
}

} // namespace
