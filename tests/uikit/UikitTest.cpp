/*
 * Checks the widget toolkit through its public calls: command routing, toolbar hover texts, status
 * bar panes, the link from the message bus to the Qt loop, and saved window layouts. Each test
 * builds its own frame, bar, target or bus, and reads the outcome from return values, widget texts
 * or local counters that its handler lambdas change. The two pump tests must also run the Qt loop
 * themselves, because messages arrive only while it turns. Their waits have a time limit, so a
 * lost message fails the test instead of hanging it.
 */
#include "app/TestEnv.h"
#include "platform/MessageBus.h"
#include "resources/ResourceIds.h"
#include "uikit/DockPane.h"
#include "uikit/MdiFrame.h"
#include "uikit/MessagePump.h"
#include "uikit/StatusBar.h"
#include "uikit/ToolBar.h"
#include "uikit/WindowPlacement.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QAction>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTimer>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// The handlers add different amounts, so the counter tells which one ran: the range handler of a
// adds 10 * 100 = 1000 for id 10, then b's handler adds 1 and makes 1001. Id 11 would fit a's
// range, but only b is asked, so the call returns false.
TEST(CommandTarget, RoutesToTheFirstHandlerAndUpdates) {
    uikit::CommandTarget a, b;
    int hits = 0;
    b.OnCommand(10, [&] { hits += 1; });
    a.OnCommandRange(5, 20, [&](res::Id id) { hits += static_cast<int>(id) * 100; });
    EXPECT_TRUE(a.OnCmdMsg(10));
    EXPECT_EQ(hits, 1000);
    EXPECT_TRUE(b.OnCmdMsg(10));
    EXPECT_EQ(hits, 1001);
    EXPECT_FALSE(b.OnCmdMsg(11));
    b.OnUpdate(10, [](uikit::CmdUI& ui) { ui.Enable(false, "busy"); });
    uikit::CmdUI ui(10);
    EXPECT_TRUE(b.OnUpdateCmdUI(ui));
    EXPECT_FALSE(ui.enabled);
    EXPECT_EQ(ui.reason, "busy");
    uikit::CmdUI other(12);
    EXPECT_FALSE(b.OnUpdateCmdUI(other));
}

// Having a handler is what enables a command, so an empty lambda is enough for Run All. The query
// and the execution must agree: without a handler the first reports disabled and the second
// returns false.
TEST(MdiFrame, CommandsWithoutHandlerAreDisabled) {
    uikit::MdiFrame frame;
    frame.OnCommand(res::ID_RUN_ALL, [] {});
    EXPECT_TRUE(frame.QueryCommand(res::ID_RUN_ALL).enabled);
    EXPECT_FALSE(frame.QueryCommand(res::ID_RUN_ANALYZER).enabled);
    EXPECT_FALSE(frame.ExecuteCommand(res::ID_RUN_ANALYZER));
    EXPECT_TRUE(frame.ExecuteCommand(res::ID_RUN_ALL));
}

// Both commands have a handler, so the analyzer is disabled by its update handler alone, and the
// reason given there must reach the status bar.
TEST(MdiFrame, HoveringADisabledButtonShowsTheReason) {
    uikit::MdiFrame frame;
    frame.OnCommand(res::ID_RUN_ANALYZER, [] {});
    frame.OnUpdate(res::ID_RUN_ANALYZER, [](uikit::CmdUI& ui) { ui.Enable(false, "Analyzer already sampling"); });
    frame.OnCommand(res::ID_RUN_ALL, [] {});
    uikit::ToolBar* bar = frame.CreateToolBar(res::IDR_TB_RUN, res::AFX_IDW_TOOLBAR_FIRST + 7, "Run");
    ASSERT_NE(bar, nullptr);
    frame.addToolBar(bar);
    frame.resize(600, 400);
    frame.show();
    // Carries the update handlers' answers over to the actions at once, so the checks below need
    // no turn of the event loop.
    frame.UpdateCommandUI();
    QAction* run = frame.CommandAction(res::ID_RUN_ANALYZER);
    EXPECT_FALSE(run->isEnabled());
    EXPECT_EQ(run->toolTip().toStdString(), "Run Analyzer");

    QWidget* button = bar->widgetForAction(run);
    ASSERT_NE(button, nullptr);
    // geometry() is relative to the button's parent, which gives the point in the bar's
    // coordinates. The event goes to the bar because a disabled QWidget does not handle mouse
    // moves itself.
    const QPoint inBar = button->geometry().center();
    QMouseEvent move(QEvent::MouseMove, inBar, bar->mapToGlobal(inBar), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    EXPECT_EQ(frame.GetStatusBar()->MessageText().toStdString(), "Disabled: Analyzer already sampling");

    // Moves from one button straight to the next with no Leave between them: the description of
    // the enabled command must replace the reason.
    const QPoint allPos = bar->widgetForAction(frame.CommandAction(res::ID_RUN_ALL))->geometry().center();
    QMouseEvent moveAll(QEvent::MouseMove, allPos, bar->mapToGlobal(allPos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &moveAll);
    EXPECT_EQ(frame.GetStatusBar()->MessageText().toStdString(),
              "Run the analyzer, statistics, protocol checker and exerciser script");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bar, &leave);
    EXPECT_EQ(frame.GetStatusBar()->MessageText().toStdString(), "Ready");
}

TEST(MdiFrame, ToolbarResourceMustExist) {
    uikit::MdiFrame frame;
    EXPECT_EQ(frame.CreateToolBar(9999, res::AFX_IDW_TOOLBAR_FIRST, "None"), nullptr);
    uikit::ToolBar* bar = frame.CreateToolBar(res::IDR_TB_FILE_EDIT, res::AFX_IDW_TOOLBAR_FIRST, "File/Edit");
    ASSERT_NE(bar, nullptr);
    int buttons = 0, separators = 0;
    // The conditional yields the counter itself, not a copy, so the increment lands in the chosen
    // variable.
    for (QAction* a : bar->actions()) (a->isSeparator() ? separators : buttons)++;
    EXPECT_EQ(buttons, 12);
    EXPECT_EQ(separators, 3);
}

TEST(StatusBar, PanesTextsWidthsAndProgress) {
    uikit::StatusBar bar(nullptr);
    EXPECT_EQ(bar.PaneCount(), 1);   // the message pane
    // Index 0 belongs to the message pane, so the first added pane gets 1.
    EXPECT_EQ(bar.AddPane(34262, "", true, "999"), 1);
    EXPECT_EQ(bar.CommandToIndex(34262), 1);
    EXPECT_EQ(bar.CommandToIndex(1), -1);
    bar.SetPaneText(1, "x4");
    EXPECT_EQ(bar.PaneText(1), "x4");
    // Width 0 is how a pane is hidden; it keeps its index, and the calls below still reach it.
    bar.SetPaneWidth(1, 0);
    EXPECT_FALSE(bar.IsPaneVisible(1));
    EXPECT_NE(bar.CreateProgress(1), nullptr);
    // A second call must hand back the existing progress bar, not stack another one in the pane.
    EXPECT_EQ(bar.CreateProgress(1), bar.Progress(1));
    bar.RemoveProgress(1);
    EXPECT_EQ(bar.Progress(1), nullptr);
    EXPECT_EQ(bar.CreateProgress(7), nullptr);
    bar.SetPaneText(7, "ignored");   // out of range: nothing happens
}

TEST(StatusBar, AFixedPaneGrowsToALongerTextAndNeverCutsItOff) {
    uikit::StatusBar bar(nullptr);
    ASSERT_EQ(bar.AddPane(34261, "Bus Speed", true, "250 MHz"), 1);
    const QFontMetrics metrics(bar.font());
    const int sized = bar.PaneWidth(1);
    // The starting width comes from the sample text in the last argument, not from the shown "Bus
    // Speed". The 8 pixels on top are padding, which the loop below takes off again before
    // comparing.
    EXPECT_EQ(sized, metrics.horizontalAdvance("250 MHz") + 8);
    // Each text, in order, with the width the pane must have at least after it.
    struct Case { const char* text; bool grows; };
    // The order matters, as each case starts from the width the one before left: "No Clk" comes
    // after the widest text and must keep the width that text forced.
    for (const Case& c : {Case{"33.0MHz", false}, Case{"2.50GBit/s", true}, Case{"No Clk", false}}) {
        const int before = bar.PaneWidth(1);
        bar.SetPaneText(1, c.text);
        const int text = metrics.horizontalAdvance(QString::fromUtf8(c.text));
        EXPECT_GE(bar.PaneWidth(1) - 8, text) << c.text;
        EXPECT_GE(bar.PaneWidth(1), before) << c.text << ": a pane never shrinks by its text";
        EXPECT_EQ(bar.PaneWidth(1) > before, c.grows) << c.text;
    }
    // A hidden pane stays hidden, whatever its text.
    bar.SetPaneWidth(1, 0);
    bar.SetPaneText(1, "a much longer text than any before it");
    EXPECT_FALSE(bar.IsPaneVisible(1));
}

TEST(MessagePump, DispatchesPostedMessagesFromTheQtLoop) {
    plat::MessageBus bus;
    uikit::MessagePump pump(bus);
    int seen = 0;
    bus.AddHandler(0, [&](plat::BusMessage& m) {
        // Returning false leaves messages with other ids unhandled, so only the two posted below
        // count.
        if (m.id != plat::WM_APP + 7) return false;
        seen += static_cast<int>(m.wParam);
        return true;
    });
    // The parameters differ, so the sum 3 + 4 = 7 is reached only when both messages arrive.
    bus.Post(plat::WM_APP + 7, 3);
    bus.Post(plat::WM_APP + 7, 4);
    QDeadlineTimer deadline(30000);
    while (seen < 7 && !deadline.hasExpired()) qbtest::PumpEvents(10);
    EXPECT_EQ(seen, 7);
}

// GUI code sets a bus timer from inside the Qt loop and calls nothing else:
// the pump must notice the new due time by itself.
TEST(MessagePump, TimerSetFromGuiCodeFiresWithoutFurtherCalls) {
    plat::MessageBus bus;
    uikit::MessagePump pump(bus);
    int ticks = 0;
    bus.AddHandler(0, [&](plat::BusMessage& m) {
        if (m.id != plat::WM_TIMER || m.wParam != 77) return false;
        ++ticks;
        return true;
    });
    // Let the pump settle with no timer: its own Qt timer is stopped.
    for (int i = 0; i < 5; ++i) QApplication::processEvents(QEventLoop::AllEvents);
    // The zero delay defers SetTimer until the loop below runs, so it is called from within Qt's
    // event dispatch and not from the test body.
    QTimer::singleShot(0, [&] { bus.SetTimer(77, 10); });
    QElapsedTimer waited;
    waited.start();
    while (ticks < 2 && waited.elapsed() < 10000) qbtest::PumpEvents(50);
    // Two ticks are asked for, since one would not show that the timer repeats.
    EXPECT_GE(ticks, 2);
    bus.KillTimer(77);
}

TEST(WindowPlacement, RoundTripAndDamagedValuesRefused) {
    qbtest::TestEnv env;
    uikit::MdiFrame frame;
    frame.CreateDockPane(34015, "Status", Qt::BottomDockWidgetArea);
    const std::string key = "Software\\TRELAX\\Quorbit5\\CustomizeWorkspaceState";
    // Nothing has been saved under the key yet, so the restore must report failure.
    EXPECT_FALSE(uikit::RestoreWindowPlacement(frame, env.Store(), key));
    ASSERT_TRUE(uikit::SaveWindowPlacement(frame, env.Store(), key));
    uikit::MdiFrame other;
    // The second frame needs a pane with the same id, so that the saved layout has something to
    // apply to.
    other.CreateDockPane(34015, "Status", Qt::BottomDockWidgetArea);
    EXPECT_TRUE(uikit::RestoreWindowPlacement(other, env.Store(), key));
    // Overwrites one saved value with 7 bytes that are no layout; the restore has to refuse it
    // although the rest of the key is still there.
    env.Store().SetBinary(key, "BarState", "garbage", 7);
    EXPECT_FALSE(uikit::RestoreWindowPlacement(other, env.Store(), key));
}

} // namespace
