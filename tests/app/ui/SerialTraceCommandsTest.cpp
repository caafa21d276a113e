// The serial trace window's position commands, wired: File > Open of a
// golden .str, then the commands through the main frame on the data and
// lane displays: the jump dialog with the view's memory, the move to a
// clicked time, trigger, first, last and marker jumps, zoom, absolute time
// zero, bookmarks mirrored over the five sets, split completions, the
// automatic CRC check with its test trace and the frame's close of an
// open check dialog.

#include "app/ui/AppFixture.h"

#include "appbase/FrameServices.h"
#include "grid/CBookmarkList.h"
#include "platform/Files.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/TraceMessages.h"
#include "trace/serial/SerialTraceFormat.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTraceCheckDlg.h"
#include "trace/ui/CJumpLineTimeDlg.h"
#include "uikit/StatusBar.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <cstring>
#include <map>
#include <vector>

namespace {

// Drives a serial trace window through the main frame's commands and checks the outcome in the
// grid's current row, the status bar, message boxes and the trace's bookmark sets. OpenGolden
// writes a golden file, starts the application and opens the file through the menu; a null view
// means a step failed, so the tests assert on it before going on. Run and Query then go through
// the frame as a menu would, while Current and RowOf tell where the grid stands. AnswerJump must
// be called before the jump command, because the dialog is answered while that command runs.
class SerialTraceCommands : public qbtest::AppFixture {
protected:
    void TearDown() override
    {
        // The application is missing when a test failed before Start succeeded, and then there are
        // no documents to walk.
        if (app) {
            // Every save has to end before the first document closes. The automatic CRC check, for
            // one, leaves a second window, so a single document is not enough. The list is fetched
            // again for the closing loop.
            for (CSerialTraceDoc* doc : SerialDocs())
                WaitFor([doc] { return !doc->GetTrace().IsSaving(); });
            for (CSerialTraceDoc* doc : SerialDocs())
                doc->OnCloseDocument();
        }
        // Closing leaves deletions queued as deferred events. They are flushed here, while the
        // application still exists, and not during the base fixture's teardown.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        AppFixture::TearDown();
    }
    std::vector<CSerialTraceDoc*> SerialDocs() const { return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE); }
    // Opens a golden trace (first saved packet 30, trigger 4) and waits for the data display.
    CSerialTraceView* OpenGolden(const std::string& name, std::uint32_t triggerPosition = 34)
    {
        // The default trigger position 34 counts from the same origin as the first saved packet
        // 30, so the trigger is packet 34 - 30 = 4 of the opened trace. The checks on content use
        // EXPECT because ASSERT cannot be used in a function that returns a value; failures to
        // open return null instead.
        qbtest::RegisterBusModels();
        qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace(30);
        golden.triggerPosition = triggerPosition;
        const std::string path = env.Path(name);
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(golden)));
        if (!Start({}) || !OpenByFileMenu(path) || SerialDocs().size() != 1)
            return nullptr;
        CSerialTraceView* view = SerialDocs()[0]->GetSerialTraceView();
        if (!view || !WaitFor([&] { return view->AreDisplaysReady(); }))
            return nullptr;
        return view;
    }
    bool Run(res::Id id) { return Frame()->ExecuteCommand(id); }
    uikit::CmdUI Query(res::Id id) { return Frame()->QueryCommand(id); }
    std::string StatusText() const { return Frame()->GetStatusBar()->MessageText().toStdString(); }
    static std::uint64_t PacketTime(CSerialTraceView* view, std::int64_t packet, CSerialTraceCache::PacketData* out = nullptr)
    {
        // The buffer starts zeroed and has room for the largest packet record, so a failed read
        // yields time 0 along with the failed expectation.
        std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
        CSerialTraceCache::PacketData data;
        auto* doc = dynamic_cast<CSerialTraceDoc*>(view->GetDocument());
        EXPECT_TRUE(doc->GetTrace().GetPacketData(std::uint32_t(packet), 0, buffer.data(), data));
        if (out)
            *out = data;
        // The time is the first 6 bytes of the record. Copying them into a zeroed 64-bit value
        // leaves the top two bytes 0, which gives the right number on a little-endian machine. The
        // result is in clock ticks, not seconds.
        std::uint64_t t = 0;
        std::memcpy(&t, buffer.data(), 6);
        return t;
    }
    std::int64_t Current(CSerialTraceView* view) const { return view->GetGrid()->GetCurrentRow(); }
    std::int64_t RowOf(CSerialTraceView* view, std::int64_t packet) const
    {
        // The row depends on the display in use: packet 6 is row 1 in the data display but row 6
        // in the packet display.
        return view->GetGridSource()->PacketToRow(packet, false, view->GetViewType());
    }
    // Answers the jump dialog with a kind and its text and unit; records what it showed.
    struct Shown {
        // The -1 values mean nothing was recorded, so a jump command that never opened its dialog
        // fails the checks on kind and unit.
        int kind = -1;
        QString absLine, relLine, absTime, relTime, eighthUnit, absLineLabel;
        int absUnit = -1, relUnit = -1;
    };
    void AnswerJump(int kind, const QString& text, int unit, Shown* shown)
    {
        // The lambda runs later, inside the command, and writes through the pointer, so the Shown
        // object must outlive that call. Any dialog other than the jump dialog is rejected.
        modalAnswer = [kind, text, unit, shown](QDialog& d) -> std::optional<int> {
            auto* dlg = dynamic_cast<CJumpLineTimeDlg*>(&d);
            if (!dlg)
                return QDialog::Rejected;
            // What the dialog shows is recorded before the answer is typed in; afterwards the
            // remembered values could no longer be told from the new ones.
            for (int k = 0; k < 4; ++k)
                if (dlg->KindButton(k)->isChecked())
                    shown->kind = k;
            shown->absLine = dlg->AbsLineEdit()->text();
            shown->relLine = dlg->RelLineEdit()->text();
            shown->absTime = dlg->AbsTimeEdit()->text();
            shown->relTime = dlg->RelTimeEdit()->text();
            shown->absUnit = dlg->AbsUnitCombo()->currentIndex();
            shown->relUnit = dlg->RelUnitCombo()->currentIndex();
            shown->eighthUnit = dlg->AbsUnitCombo()->itemText(7);
            shown->absLineLabel = dlg->KindButton(0)->text();
            dlg->KindButton(kind)->setChecked(true);
            // The order follows the kind numbers: 0 absolute line, 1 relative line, 2 absolute
            // time, 3 relative time. A kind outside 0 to 3 would index past the array.
            QLineEdit* edits[4] = {dlg->AbsLineEdit(), dlg->RelLineEdit(), dlg->AbsTimeEdit(), dlg->RelTimeEdit()};
            edits[kind]->setText(text);
            // A unit of -1 leaves both combo boxes alone, which is what the line jumps pass. Only
            // kind 2 uses the absolute unit; any other kind sets the relative one.
            if (unit >= 0)
                (kind == 2 ? dlg->AbsUnitCombo() : dlg->RelUnitCombo())->setCurrentIndex(unit);
            dlg->accept();
            // The result is read back after accept, so a dialog that did not take the input counts
            // as rejected.
            return dlg->result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
        };
    }
};

TEST_F(SerialTraceCommands, JumpDialogWithItsMemoryAndTheClickedTime)
{
    CSerialTraceView* view = OpenGolden("jump.str");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Query(res::ID_TRACE_JUMP_LINE_TIME).enabled);
    Shown first;
    AnswerJump(0, "-2", -1, &first);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_LINE_TIME));
    EXPECT_EQ(first.kind, 0) << "the memory starts with kind 0";
    EXPECT_EQ(first.absLine, "0");
    EXPECT_EQ(first.relLine, "100");
    EXPECT_EQ(first.absUnit, 3) << "seconds";
    EXPECT_EQ(first.relUnit, 3);
    EXPECT_EQ(first.eighthUnit, "symbols");
    EXPECT_EQ(first.absLineLabel, "Absolute &Packet");
    // Packet 4 - 2 = 2 has no row of its own in the data display, whose row 0 is already packet 4,
    // so the expected row is asked of the source.
    EXPECT_EQ(Current(view), RowOf(view, 2)) << "line -2 is two packets before the trigger packet 4";

    // The data display holds packets 4 (row 0) and 6 (row 1): relative +1
    // from packet 4 is packet 5, shown at row 1.
    ASSERT_EQ(view->GetGridSource()->RowToPacketIndex(0), 4);
    ASSERT_EQ(view->GetGridSource()->RowToPacketIndex(1), 6);
    Shown second;
    AnswerJump(1, "1", -1, &second);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_LINE_TIME));
    EXPECT_EQ(second.kind, 0);
    EXPECT_EQ(second.absLine, "-2") << "reopening shows the last answer";
    EXPECT_EQ(Current(view), 1);
    // Absolute time 0 symbols with time zero at the trigger: the trigger packet.
    Shown third;
    // Unit 7 is the eighth entry of the combo box, the one read above as "symbols".
    AnswerJump(2, "0", 7, &third);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_LINE_TIME));
    EXPECT_EQ(third.kind, 1);
    EXPECT_EQ(third.relLine, "1");
    EXPECT_EQ(Current(view), 0);
    EXPECT_EQ(view->GetJumpMemory().kind, 2);
    EXPECT_EQ(view->GetJumpMemory().absTimeUnit, 7);
    // Packet 6's time in seconds after the trigger (the clock period is 4000 ps).
    const double seconds = double(PacketTime(view, 6) - PacketTime(view, 4)) * 4000e-12;
    Shown fourth;
    AnswerJump(2, QString::number(seconds, 'g', 17), 3, &fourth);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_LINE_TIME));
    EXPECT_EQ(fourth.kind, 2);
    EXPECT_EQ(fourth.absUnit, 7);
    EXPECT_EQ(Current(view), 1);

    // A click in the time distribution pane: off packets, at packet 6's time.
    const std::uint64_t zero = PacketTime(view, 0);
    view->GetGrid()->GotoRow(0);
    view->GoToTime(std::int64_t(PacketTime(view, 6) - zero), false, 0);
    EXPECT_EQ(Current(view), 1);
    view->GoToTime(-5, false, 0);
    EXPECT_EQ(Current(view), 0) << "before the first packet: the first row";
    // Time 0 alone would lead to the first row. Ending on row 1 shows that the packet number
    // decides when the click is on a packet.
    view->GoToTime(0, true, 6);
    EXPECT_EQ(Current(view), 1) << "on a drawn packet: its row";
}

TEST_F(SerialTraceCommands, TriggerMarkersZoomAndAbsoluteTimeZero)
{
    CSerialTraceView* view = OpenGolden("moves.str");
    ASSERT_NE(view, nullptr);
    CSerialTraceGrid* grid = view->GetGrid();
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_LAST));
    EXPECT_EQ(Current(view), grid->GetNumberRows() - 1);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_FIRST));
    EXPECT_EQ(Current(view), 0);
    // Leaves row 0 first, so that the trigger jump has a move to show.
    grid->GotoRow(1);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_TRIGGER));
    EXPECT_EQ(Current(view), view->GetGridSource()->GetTriggerRow());
    EXPECT_EQ(Current(view), 0) << "the trigger packet 4 is data row 0";
    // Jump to marker Y while it is unset: Y becomes active, the first row.
    grid->SetMarker(3, -1);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_MARKER_Y));
    EXPECT_EQ(view->GetActiveMarker(), 1);
    EXPECT_EQ(Current(view), 0);
    EXPECT_TRUE(Query(res::ID_TRACE_MARKER_Y_ACTIVE).checked);
    // The grid's marker index and the view's active marker number are separate: Y is index 3 in
    // the grid and active marker 1, while Z is 2 in both.
    grid->SetMarker(2, 1);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_MARKER_Z));
    EXPECT_EQ(Current(view), 1);
    EXPECT_EQ(view->GetActiveMarker(), 2);
    // Zoom: out to 40 (then disabled), in to 180 (then disabled).
    for (int i = 0; i < 10; ++i)
        Run(res::ID_TRACE_ZOOM_OUT);
    EXPECT_EQ(view->GetZoom(), 40);
    EXPECT_FALSE(Query(res::ID_TRACE_ZOOM_OUT).enabled);
    EXPECT_TRUE(Query(res::ID_TRACE_ZOOM_IN).enabled);
    // Taken at the smallest zoom, 40, to be compared with the font at 180.
    const int small = grid->font().pixelSize();
    // Ten steps are more than enough to reach the limit. The results of Run are not checked, since
    // the command becomes disabled on the way.
    for (int i = 0; i < 10; ++i)
        Run(res::ID_TRACE_ZOOM_IN);
    EXPECT_EQ(view->GetZoom(), 180);
    EXPECT_FALSE(Query(res::ID_TRACE_ZOOM_IN).enabled);
    EXPECT_GT(grid->font().pixelSize(), small) << "the font follows the zoom";
    EXPECT_TRUE(view->GetDocument()->IsModified());
    // Absolute time zero and its checks.
    EXPECT_TRUE(Query(res::Id(34311)).checked) << "initially at the trigger";
    ASSERT_TRUE(Run(res::Id(34309)));
    EXPECT_EQ(view->GetAbsTimeZero(), 0);
    EXPECT_TRUE(Query(res::Id(34309)).checked);
    EXPECT_FALSE(Query(res::Id(34311)).checked);
    // The next command takes the current row's packet as time zero. Row 1 holds packet 6, so the
    // stored value is 6, a packet index and not a row.
    grid->GotoRow(1);
    ASSERT_TRUE(Run(res::Id(34312)));
    EXPECT_EQ(view->GetAbsTimeZero(), 6);
    ASSERT_TRUE(Run(res::Id(34313)));
    EXPECT_TRUE(Query(res::Id(34313)).checked);
    EXPECT_FALSE(Query(res::ID_TRACE_NEXT_EDGE).enabled);
    // The command is disabled for this trace, so it is sent to the view directly to reach the
    // handler's own message box.
    ASSERT_TRUE(view->OnCmdMsg(res::ID_TRACE_NEXT_EDGE));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Search for next edge is only valid for paralell busses!");
}

TEST_F(SerialTraceCommands, TriggerOutsideTheTraceWarnsAndStays)
{
    // Position 80 is packet 80 - 30 = 50, beyond the end of the golden trace.
    CSerialTraceView* view = OpenGolden("outside.str", 30 + 50);
    ASSERT_NE(view, nullptr);
    // Starting on row 1 tells staying put from a jump to the first row.
    view->GetGrid()->GotoRow(1);
    ASSERT_TRUE(Run(res::ID_TRACE_JUMP_TRIGGER));
    EXPECT_EQ(StatusText(), "Warning: Trigger line is outside trace");
    EXPECT_EQ(Current(view), 1);
}

TEST_F(SerialTraceCommands, BookmarksMirrorOverTheSetsAndWrap)
{
    CSerialTraceView* view = OpenGolden("marks.str");
    ASSERT_NE(view, nullptr);
    auto* doc = dynamic_cast<CSerialTraceDoc*>(view->GetDocument());
    CSerialTrace& trace = doc->GetTrace();
    // Returns a fresh copy of one set on each call, so every check sees the state after the latest
    // command. The entries are rows of that set's display, not packets.
    auto set = [&](int s) {
        std::vector<std::uint32_t> list;
        std::map<std::uint32_t, std::string> texts;
        trace.GetBookmarks(std::uint32_t(s), list, texts);
        return list;
    };
    // The file brings bookmarks; Clear All Bookmarks empties every set.
    ASSERT_FALSE(set(3).empty());
    ASSERT_TRUE(Run(res::ID_TRACE_CLEAR_BOOKMARKS));
    for (int s = 0; s < 5; ++s)
        EXPECT_TRUE(set(s).empty()) << "set " << s;
    EXPECT_TRUE(view->GetGrid()->Bookmarks().All().empty());
    ASSERT_TRUE(Run(res::ID_TRACE_NEXT_BOOKMARK));
    EXPECT_EQ(StatusText(), "Warning: No bookmarks defined");
    // Packet 6 (data row 1), then packet 4 (data row 0), in the data display.
    ASSERT_EQ(view->GetGridSource()->RowToPacketIndex(1), 6);
    // The sets are numbered like the view types: 1 is the packet display, 3 the data display and 4
    // the lane display. Asking for type 4 gives the lane row without switching to that display.
    const std::uint32_t lane6 = std::uint32_t(view->GetGridSource()->PacketToRow(6, false, 4));
    view->GetGrid()->GotoRow(1);
    ASSERT_TRUE(Run(res::ID_TRACE_TOGGLE_BOOKMARK));
    EXPECT_EQ(set(3), (std::vector<std::uint32_t>{1u}));
    EXPECT_EQ(set(1), (std::vector<std::uint32_t>{6u})) << "the packet layer's row is the packet";
    EXPECT_EQ(set(4), (std::vector<std::uint32_t>{lane6}));
    view->GetGrid()->GotoRow(0);
    ASSERT_TRUE(Run(res::ID_TRACE_TOGGLE_BOOKMARK));
    // Row 1 was marked before row 0, yet the set comes back in ascending order, the order in which
    // the next and previous commands walk it.
    EXPECT_EQ(set(3), (std::vector<std::uint32_t>{0u, 1u}));
    EXPECT_EQ(set(1), (std::vector<std::uint32_t>{4u, 6u}));
    ASSERT_TRUE(Run(res::ID_TRACE_NEXT_BOOKMARK));
    EXPECT_EQ(Current(view), 1);
    ASSERT_TRUE(Run(res::ID_TRACE_NEXT_BOOKMARK));
    EXPECT_EQ(Current(view), 0) << "past the last bookmark it wraps to the first";
    ASSERT_TRUE(Run(res::ID_TRACE_PREVIOUS_BOOKMARK));
    EXPECT_EQ(Current(view), 1) << "before the first it wraps to the last";
    // The lane display shows them from its set.
    ASSERT_TRUE(Run(CSerialTraceView::kLaneDisplayCommand));
    // The same grid now shows another display, so it must hold the lane row of packet 6 and no
    // longer the data row 1.
    EXPECT_TRUE(view->GetGrid()->Bookmarks().Contains(std::int32_t(lane6)));
    ASSERT_TRUE(Run(CSerialTraceView::kDataDisplayCommand));
    EXPECT_EQ(view->GetGrid()->Bookmarks().All().size(), 2u);
    // Removing packet 6's bookmark in the data display removes its mirrors.
    view->GetGrid()->GotoRow(1);
    ASSERT_TRUE(Run(res::ID_TRACE_TOGGLE_BOOKMARK));
    EXPECT_EQ(set(3), (std::vector<std::uint32_t>{0u}));
    EXPECT_EQ(set(1), (std::vector<std::uint32_t>{4u}));
}

TEST_F(SerialTraceCommands, SplitCompletionsMoveOrSayThereIsNone)
{
    CSerialTraceView* view = OpenGolden("split.str");
    ASSERT_NE(view, nullptr);
    // Data rows: 0 the completion (packet 4, back 2 to its read request 2),
    // 1 a posted write (packet 6, no split); no split after packet 4.
    view->GetGrid()->GotoRow(1);
    ASSERT_TRUE(Run(res::ID_TRACE_PREVIOUS_SPLIT));
    EXPECT_EQ(Current(view), 0) << "back to the completion, the first split TLP before";
    EXPECT_TRUE(boxes.empty());
    ASSERT_TRUE(Run(res::ID_TRACE_NEXT_SPLIT));
    // A search without a result reports in a message box and leaves the current row alone, unlike
    // the missing bookmark, which warns in the status bar.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No next split completion!");
    EXPECT_EQ(Current(view), 0);
}

TEST_F(SerialTraceCommands, AutomaticCrcCheckSavesATestTrace)
{
    CSerialTraceView* view = OpenGolden("auto.str");
    ASSERT_NE(view, nullptr);
    const std::string folder = env.Path("docs");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // Set before the check starts, because the test trace's path is built from this folder.
    appbase::FrameServices().SetDocumentsFolder(folder);
    ASSERT_TRUE(view->RunAutomaticCrcCheck());
    // The check goes on after RunAutomaticCrcCheck returns, and the path is read only once it has
    // ended.
    ASSERT_TRUE(WaitFor([&] { return !view->IsVerifying(); }));
    const std::string path = view->GetLastCrcTestPath();
    // rfind with position 0 matches only at the start of the string, so this is a prefix test.
    ASSERT_EQ(path.rfind(folder + "/CrcTest", 0), 0u) << path;
    EXPECT_EQ(path.size(), folder.size() + std::string("/CrcTest").size() + 17 + 4) << path;
    auto* doc = dynamic_cast<CSerialTraceDoc*>(view->GetDocument());
    // Both conditions are needed: the file can exist while it is still being written.
    ASSERT_TRUE(WaitFor([&] { return !doc->GetTrace().IsSaving() && plat::FileExists(path); }));
    // The saved test trace opens in a window of its own, complete.
    ASSERT_TRUE(WaitFor([&] {
        // The documents are listed anew on each poll, since the new window may appear only after
        // the waiting has begun.
        for (CSerialTraceDoc* d : SerialDocs())
            if (d->GetPathName() == path)
                return d->GetTrace().IsComplete();
        return false;
    }));
}

TEST_F(SerialTraceCommands, TheFrameClosesAnOpenCheckDialogAndKeepsAWindowOpenedFromAFile)
{
    CSerialTraceView* view = OpenGolden("close.str");
    ASSERT_NE(view, nullptr);
    // The frame closes the trace tools (a device event) while the check dialog is open.
    bool closedFlag = false;
    // Queued before the command because the command does not return until the dialog is done; the
    // timer fires in the event loop that runs meanwhile. The flag stays false if no check dialog
    // was open at that moment.
    QTimer::singleShot(0, [&] {
        if (view->GetCheckDialog())
            closedFlag = Frame()->CloseTraceToolDialogs();
    });
    view->OnCmdMsg(CSerialTraceView::kTraceVerificationCommand);
    EXPECT_TRUE(closedFlag);
    EXPECT_TRUE(WaitFor([&] { return view->GetCheckDialog() == nullptr; }));
    // Pumps events for a while, so that a wrongly scheduled close of the window would have
    // happened before the documents are counted.
    for (int i = 0; i < 20; ++i)
        qbtest::PumpEvents(10);
    EXPECT_EQ(SerialDocs().size(), 1u) << "a window opened from a file is not the device's to close";
}

} // namespace
