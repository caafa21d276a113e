// The main frame carries out its workers' messages as they arrive on the
// message bus: status log line and kind, Current Status, progress and box;
// the heap texts that travel with them are freed (LeakSanitizer).

#include "app/ui/AppFixture.h"
#include "app/WorkerProgress.h"
#include "panes/logs/ui/CStatusLog.h"
#include "grid/ui/CHistoryCtrl.h"
#include "platform/MessageBus.h"
#include "trace/TraceMessages.h"
#include "uikit/StatusBar.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

using qbtest::AppFixture;

class WorkerProgressFrameTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        log = dynamic_cast<CStatusLog*>(Frame()->GetStatusLog());
        ASSERT_NE(log, nullptr);
    }
    // Posts from another thread, as a worker does, and waits until the frame took it.
    void PostFromWorker(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam, const char* text) {
        const int before = log->LogPage()->GetCount();
        const std::size_t boxesBefore = boxes.size();
        std::thread worker([=] {
            plat::BusMessage m;
            m.id = id;
            m.wParam = wParam;
            m.lParam = lParam;
            if (text) m.text = std::make_unique<std::string>(text);
            plat::MessageBus::Main().Post(std::move(m));
        });
        worker.join();
        // The frame handles it on the next turn of the loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline && log->LogPage()->GetCount() == before && boxes.size() == boxesBefore)
            qbtest::PumpEvents(20);
        qbtest::PumpEvents(20);
    }
    std::string LastLine(int* kind) const { return log->LastLine(kind).mid(11).toStdString(); }
    CStatusLog* log = nullptr;
};

TEST_F(WorkerProgressFrameTest, MessagesBecomeLinesProgressAndBoxes) {
    int kind = -1;
    PostFromWorker(WM_TRACE_LOAD_PROGRESS, 0, 0, nullptr);
    EXPECT_EQ(LastLine(&kind), "Loading trace...");
    EXPECT_EQ(kind, 0);
    EXPECT_TRUE(Frame()->IsStatusProgressShown());

    Frame()->SetMessageText("Processing trace data...");   // as a trace download shows it
    PostFromWorker(WM_TRACE_LOADED, 0, 0, nullptr);
    EXPECT_EQ(LastLine(&kind), "Trace loaded");
    EXPECT_FALSE(Frame()->IsStatusProgressShown());
    EXPECT_EQ(Frame()->GetStatusBar()->MessageText().toStdString(), "Ready");
    // The other ends of a load too; a search's end leaves the message pane alone.
    for (std::uint32_t end : {WM_TRACE_EMPTY, WM_TRACE_LOAD_ABORTED}) {
        Frame()->SetMessageText("Processing trace data...");
        PostFromWorker(end, 0, 0, nullptr);
        EXPECT_EQ(Frame()->GetStatusBar()->MessageText().toStdString(), "Ready") << end;
    }
    Frame()->SetMessageText("Search passed the end of the trace and went on at its beginning");
    PostFromWorker(WM_TRACE_SEARCH_DONE, 0, 1, nullptr);
    EXPECT_EQ(Frame()->GetStatusBar()->MessageText().toStdString(),
              "Search passed the end of the trace and went on at its beginning");
    boxes.clear();

    PostFromWorker(WM_TRACE_LOAD_FAILED, reinterpret_cast<std::uintptr_t>(nullptr), 1, "the file is cut");
    EXPECT_EQ(LastLine(&kind), "Trace load failed: the file is cut");
    EXPECT_EQ(kind, 2);

    PostFromWorker(WM_TRACE_SAVE_ABORTED, 0, 0, nullptr);
    EXPECT_EQ(LastLine(&kind), "Trace save aborted");
    EXPECT_EQ(kind, 1);

    PostFromWorker(WM_TRACE_SEARCH_DONE, 0, 1, nullptr);
    EXPECT_EQ(LastLine(&kind), "Search completed with 1 match");
    EXPECT_TRUE(boxes.empty());

    PostFromWorker(WM_TRACE_SEARCH_DONE, 0, 0, nullptr);
    EXPECT_EQ(LastLine(&kind), "Search completed with 0 matches");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No match found!");
    EXPECT_EQ(boxes[0].type, static_cast<unsigned>(uikit::MB_OK));

    PostFromWorker(app::kMsgUploadFailed, 2, 3, nullptr);
    EXPECT_EQ(LastLine(&kind), "Firmware Upgrade Failed (Programming error: 0x3)");
    EXPECT_EQ(kind, 2);

    PostFromWorker(WM_TRACE_SEARCH_PROGRESS, 30, 0, nullptr);
    EXPECT_TRUE(Frame()->IsStatusProgressShown());
    PostFromWorker(WM_TRACE_SEARCH_ABORTED, 0, 0, nullptr);
    EXPECT_EQ(LastLine(&kind), "Search aborted");
    EXPECT_FALSE(Frame()->IsStatusProgressShown());
}

TEST_F(WorkerProgressFrameTest, SavedFileOpensAsATraceWindow) {
    // A save of a file that cannot be read: the open is tried and refused
    // with its box; bit 31 (closing) opens nothing.
    const std::string missing = env.Path("gone.trc");
    PostFromWorker(WM_TRACE_SAVE_DONE, 0x80000001u, 0, missing.c_str());
    int kind = -1;
    EXPECT_EQ(LastLine(&kind), "Trace saved to " + missing);
    EXPECT_TRUE(boxes.empty());
    PostFromWorker(WM_TRACE_SAVE_DONE, 1, 0, missing.c_str());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(missing), std::string::npos) << boxes[0].text;
}

// The message pane shows a menu item's prompt while the item is hovered, and
// "Ready" again once the menu closes.
TEST_F(WorkerProgressFrameTest, AMenuItemsPromptGoesWhenItsMenuCloses) {
    std::vector<QMenu*> opened;
    QAction* item = MenuItem({"File", "New..."}, &opened);
    ASSERT_NE(item, nullptr);
    ASSERT_FALSE(opened.empty());
    QMenu* menu = opened[0];
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // The pointer comes to rest on the item.
    QTest::mouseMove(menu, menu->actionGeometry(item).center());
    QApplication::processEvents();
    EXPECT_EQ(Frame()->GetStatusBar()->MessageText().toStdString(), "Create a new document or workspace");
    QTest::keyClick(menu, Qt::Key_Escape);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(Frame()->GetStatusBar()->MessageText().toStdString(), "Ready");
}

} // namespace
