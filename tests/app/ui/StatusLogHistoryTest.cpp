// The status log of the running program shows its lines in the output
// history control: they are selected with the mouse and Shift+arrows and
// copied; the status panes are sized to their texts.

#include "app/ui/AppFixture.h"
#include "panes/logs/ui/CStatusLog.h"
#include "grid/ui/CHistoryCtrl.h"
#include "grid/ErrorBeep.h"
#include "grid/ui/CHexEdit.h"
#include "grid/ui/StatusPaneFit.h"
#include "uikit/StatusBar.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

namespace {

using qbtest::AppFixture;

class StatusLogHistoryTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        bar = Frame()->GetStatusLog();
        ASSERT_NE(bar, nullptr);
        log = bar->LogPage();
    }
    // The viewport point inside a character of a line, just right of its start.
    QPoint At(int line, int character) const {
        return QPoint(log->CharX(line, character) + 1 - log->horizontalScrollBar()->value(),
                      line * log->LineHeight() + log->LineHeight() / 2 - log->verticalScrollBar()->value());
    }
    void Mouse(QEvent::Type type, const QPoint& p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, log->viewport()->mapToGlobal(p), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(log->viewport(), &e);
    }
    void Key(int key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(log, &e);
    }
    CStatusLog* bar = nullptr;
    grid::CHistoryCtrl* log = nullptr;
};

TEST_F(StatusLogHistoryTest, LoggedLinesAreSelectedAndCopied) {
    log->ClearHistory();
    Frame()->AddStatusLog(0, "Bus mode changed to PCI");
    Frame()->AddStatusLog(1, "Please wait");
    Frame()->AddStatusLog(2, "Search failed");
    QApplication::processEvents();
    ASSERT_EQ(log->GetCount(), 3);
    int kind = -1;
    EXPECT_EQ(bar->LastLine(&kind).mid(11), "Search failed");
    EXPECT_EQ(kind, 2);
    log->resize(600, 300);

    // Press on "Bus" (after the 11 characters of the time stamp), drag to the
    // end of "Please", then Shift+Down takes the third line up to there.
    Mouse(QEvent::MouseButtonPress, At(0, 11), Qt::LeftButton);
    Mouse(QEvent::MouseMove, At(1, 17), Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, At(1, 17), Qt::NoButton);
    EXPECT_EQ(log->GetSelectedText().toStdString(), "Bus mode changed to PCI\r\n" + log->Lines().LineText(1).substr(0, 17) + "\r\n");
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    const std::string third = log->Lines().LineText(2);
    const std::string expected = "Bus mode changed to PCI\r\n" + log->Lines().LineText(1) + "\r\n" + third.substr(0, 16) + "\r\n";
    EXPECT_EQ(log->GetSelectedText().toStdString(), expected);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected);
    EXPECT_NE(expected.find(" Searc\r\n"), std::string::npos);
    log->grab();
}

// The beeps of the controls reach the hook the application installed: a
// counting hook in front of it sees one beep for each character a hex field
// of the main window refuses as the user types, and passes it on.
int gBeeps = 0;
grid::ErrorBeepHook gAppHook = nullptr;
void CountingHook(int kind) {
    ++gBeeps;
    EXPECT_EQ(kind, 0);
    gAppHook(kind);   // follows the BeepChar option; must not fail without a sound device
}

TEST_F(StatusLogHistoryTest, ControlsBeepThroughTheApplication) {
    gAppHook = grid::GetErrorBeepHook();
    ASSERT_NE(gAppHook, nullptr);
    gBeeps = 0;
    grid::SetErrorBeepHook(&CountingHook);
    auto* edit = new grid::CHexEdit(Frame());
    edit->show();
    edit->setFocus();
    QTest::keyClicks(edit, "1f");
    EXPECT_EQ(gBeeps, 0) << "hex digits pass";
    QTest::keyClicks(edit, "g");
    EXPECT_EQ(gBeeps, 1);
    QTest::keyClicks(edit, "x2z");
    EXPECT_EQ(gBeeps, 3);
    EXPECT_EQ(edit->text().toStdString(), "1F2");
    grid::SetErrorBeepHook(gAppHook);
    delete edit;
}

TEST_F(StatusLogHistoryTest, StatusPanesFitTheirTexts) {
    uikit::StatusBar* bar = Frame()->GetStatusBar();
    Frame()->ShowLinkWidth(4);
    EXPECT_EQ(bar->PaneText(7), "x4");
    EXPECT_EQ(bar->PaneWidth(7), grid::FittedPaneWidth(*bar, "x4", 1, 6));
    Frame()->ShowStatusProgress(10, "Uploading the trace data");
    EXPECT_EQ(bar->PaneWidth(3), grid::FittedPaneWidth(*bar, "Uploading the trace data", 1, 6));
    Frame()->HideStatusProgress();
}

} // namespace
