// The command windows through their widgets on the offscreen platform: the
// push-pin frame's pin, buttons and status, a master page used by typing,
// the VME interrupt window and the retrain dialog.
#include "exerciser/frame/ExerciserFrameRules.h"
#include "exerciser/pages/MasterPage.h"
#include "exerciser/pages/ui/CCommandSheet.h"
#include "exerciser/pages/ui/CPushPinFrame.h"
#include "exerciser/pages/ui/CRetrainDlg.h"
#include "uikit/PushPinButton.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace exer::pages;

// Clicks and types into the command windows and checks what reaches the page sink. A status record
// passed to SetStatus() decides which buttons, tabs and fields are enabled; a click then ends
// either as a command line or as a numbered step with text, and Spy records both. The sink is
// attached to the sheet before the sheet is moved into its frame, and the spy has to outlive both.
// Commands arrive through the event loop, so a short wait comes between a click and the check of
// its result.
struct Spy : IPageSink {
    std::vector<std::string> lines;
    std::vector<std::pair<std::uint32_t, std::string>> steps;
    void ExecuteCommandLine(const std::string& line) override { lines.push_back(line); }
    void SendStepCommand(std::uint32_t code, const std::string& text) override { steps.emplace_back(code, text); }
    void ShowMessage(const std::string&, const std::string&, unsigned) override {}
};

class PushPinFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        MasterSheetMode mode;   // PCI
        auto sheet = MakeMasterSheet(mode, [] { return MasterBus{0, false}; }, "");
        sheet->SetSink(&spy);
        frame = std::make_unique<CPushPinFrame>(std::move(sheet), QStringLiteral("Exerciser Master Commands"), nullptr);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    QPushButton* B(const char* name) const { return frame->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QLineEdit* Edit(int page, int id) const {
        return frame->Sheet()->CommandPage(page)->findChild<QLineEdit*>(QStringLiteral("c%1").arg(id));
    }
    // Puts the frame in the state in which Execute is enabled. Before a first status the five
    // command buttons are disabled, so a test that clicks Execute calls this first.
    void Ready() {
        PushPinRecord r;
        r.ready = true;
        r.dma1 = r.dma2 = 2;
        frame->SetStatus(r, false);
    }
    // Selecting everything first makes the typed text replace the old value. The closing Tab moves
    // the focus away, which is what triggers the field's rules, such as filling in the end
    // address.
    void Type(QLineEdit* e, const QString& text) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
    }
    Spy spy;
    std::unique_ptr<CPushPinFrame> frame;
};

TEST_F(PushPinFrameTest, LayoutAndTitle) {
    EXPECT_TRUE(frame->Pin()->IsPinned());
    EXPECT_TRUE(frame->windowFlags() & Qt::Tool);
    EXPECT_EQ(frame->Sheet()->PageCount(), 13);
    const QStringList names = {"Prev", "Same", "Next", "Quit", "Execute", "Close"};
    // Starts below any valid position, so the first button passes even at the left edge.
    int x = -1;
    for (const QString& n : names) {
        QPushButton* b = B(n.toLatin1().constData());
        ASSERT_TRUE(b) << n.toStdString();
        EXPECT_EQ(b->size(), QSize(60, 24));
        const int bx = b->mapTo(frame.get(), QPoint(0, 0)).x();
        EXPECT_GT(bx, x) << n.toStdString();   // in this order from left to right
        x = bx;
    }
    // All disabled until the first status; the sheet right of the pin column.
    for (const QString& n : names.mid(0, 5)) EXPECT_FALSE(B(n.toLatin1().constData())->isEnabled());
    EXPECT_GE(frame->Sheet()->mapTo(frame.get(), QPoint(0, 0)).x(), CPushPinFrame::kPinColumn);
    // A picture is saved only when the environment variable names a folder; the test result does
    // not depend on it.
    if (const char* dir = std::getenv("QB_SCREENSHOT_DIR")) frame->grab().save(QString::fromLatin1(dir) + "/pushpin.png");
}

TEST_F(PushPinFrameTest, ExecuteThroughTheWidgetsPinnedAndUnpinned) {
    Ready();
    ASSERT_TRUE(B("Execute")->isEnabled());
    Type(Edit(0, 1604), QStringLiteral("1000"));
    // 1000 plus FF gives 10FF in hexadecimal. The end stays out of the command line checked below,
    // which holds just the start.
    EXPECT_EQ(Edit(0, 1608)->text(), QStringLiteral("10FF"));   // the end rule ran on leaving the start
    QTest::mouseClick(B("Execute"), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(spy.lines, std::vector<std::string>{"d 1000"});
    EXPECT_TRUE(frame->isVisible());
    // Unpinned: Execute posts its command and the window closes.
    QTest::mouseClick(frame->Pin(), Qt::LeftButton);
    EXPECT_FALSE(frame->Pin()->IsPinned());
    QTest::mouseClick(B("Execute"), Qt::LeftButton);
    QTest::qWait(20);
    // The spy is not cleared between the clicks, so the count covers the pinned and the unpinned
    // run.
    EXPECT_EQ(spy.lines.size(), 2u);
    EXPECT_FALSE(frame->isVisible());
    // Close hides and keeps the values.
    frame->show();
    QTest::mouseClick(B("Close"), Qt::LeftButton);
    EXPECT_FALSE(frame->isVisible());
    frame->show();
    EXPECT_EQ(Edit(0, 1604)->text(), QStringLiteral("1000"));
    // Closing the window itself must also just hide it: the fixture's unique_ptr still owns the
    // frame and deletes it later.
    frame->close();
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(PushPinFrameTest, DmaPageWithBothChannelsActive) {
    Ready();
    frame->SetActivePage(4);
    PushPinRecord r;
    r.ready = true;
    r.lastCommand = 516;
    r.dma1 = 0;
    r.dma2 = 1;
    // The record is ready, yet these two channel values on the DMA page block Execute and the tabs
    // and leave Quit as the way out.
    frame->SetStatus(r, false);
    EXPECT_FALSE(B("Execute")->isEnabled());
    EXPECT_FALSE(frame->Sheet()->TabsEnabled());
    EXPECT_TRUE(B("Quit")->isEnabled());
    EXPECT_EQ(frame->GetActiveIndex(), 4);
    QTest::mouseClick(B("Quit"), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(spy.lines, std::vector<std::string>{"dma_abort"});
    // Ready again: the four answers off, Execute and the tabs on.
    r.dma1 = r.dma2 = 2;
    // All four answers are requested on purpose: a ready record has to override them, so the
    // buttons stay disabled.
    r.prev = r.same = r.next = r.quit = true;
    frame->SetStatus(r, false);
    for (const char* n : {"Prev", "Same", "Next", "Quit"}) EXPECT_FALSE(B(n)->isEnabled()) << n;
    EXPECT_TRUE(B("Execute")->isEnabled());
    EXPECT_TRUE(frame->Sheet()->TabsEnabled());
}

TEST_F(PushPinFrameTest, RunningDisplayShowsItsAddressWithTheFocus) {
    Ready();
    frame->SetActivePage(5);
    frame->activateWindow();
    PushPinRecord r;
    r.lastCommand = 503;
    r.prev = r.same = r.next = r.quit = true;
    r.addressPrompt = true;
    r.addressText = "2000";
    r.dma1 = r.dma2 = 2;
    frame->SetStatus(r, false);
    // Page 5 was active before; the status for command 503 alone switched the sheet to the page
    // that shows the address.
    EXPECT_EQ(frame->GetActiveIndex(), 0);
    EXPECT_EQ(Edit(0, 1604)->text(), QStringLiteral("2000"));
    EXPECT_TRUE(Edit(0, 1604)->isEnabled());
    EXPECT_FALSE(frame->Sheet()->CommandPage(0)->findChild<QComboBox*>(QStringLiteral("c1602"))->isEnabled());
    // Any one of the three signs is enough, because keyboard focus depends on whether the platform
    // really activated the window.
    EXPECT_TRUE(Edit(0, 1604)->hasFocus() || QApplication::focusWidget() == Edit(0, 1604) ||
                Edit(0, 1604)->hasSelectedText());
    for (const char* n : {"Prev", "Same", "Next", "Quit"}) EXPECT_TRUE(B(n)->isEnabled()) << n;
    QTest::mouseClick(B("Next"), Qt::LeftButton);
    QTest::qWait(20);
    ASSERT_EQ(spy.steps.size(), 1u);
    EXPECT_EQ(spy.steps[0].first, 525u);
    // Return in the start edit answers with the address.
    Edit(0, 1604)->setText(QStringLiteral("2040"));
    // Unlike the Next button, which sends code 525, Return sends code 528 together with the text
    // of the edit, here 2040.
    QTest::keyClick(Edit(0, 1604), Qt::Key_Return);
    QTest::qWait(20);
    ASSERT_EQ(spy.steps.size(), 2u);
    EXPECT_EQ(spy.steps[1], (std::pair<std::uint32_t, std::string>{528, "2040"}));
}

TEST(VmeInterruptWindow, ShowsOnlyExecuteAndClose) {
    Spy spy;
    auto sheet = MakeInterruptVmeSheet();
    sheet->SetSink(&spy);
    CPushPinFrame frame(std::move(sheet), QStringLiteral("Exerciser Interrupt Commands"), nullptr);
    frame.show();
    PushPinRecord r;
    r.ready = true;
    frame.SetStatus(r, false);
    for (const char* n : {"Prev", "Same", "Next", "Quit"})
        EXPECT_FALSE(frame.findChild<QPushButton*>(QString::fromLatin1(n))->isVisible()) << n;
    for (const char* n : {"Execute", "Close"})
        EXPECT_TRUE(frame.findChild<QPushButton*>(QString::fromLatin1(n))->isVisible()) << n;
    EXPECT_EQ(frame.Sheet()->PageCount(), 2);
    QTest::mouseClick(frame.findChild<QPushButton*>(QStringLiteral("Execute")), Qt::LeftButton);
    QTest::qWait(20);
    // Nothing was typed, so this line comes entirely from the page's initial values.
    EXPECT_EQ(spy.lines, std::vector<std::string>{"int 0 1234567"});
}

TEST(RetrainDialog, MasksAndLines) {
    CRetrainDlg d;
    d.SetValues(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), false);
    d.show();
    d.activateWindow();
    // Focus changes reach the edits only in an active window, and the masks below are applied when
    // an edit loses the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.DeviceEdit()->setFocus();
    d.DeviceEdit()->selectAll();
    QTest::keyClicks(d.DeviceEdit(), QStringLiteral("3F"));
    d.FunctionEdit()->setFocus();
    // The device is cut to its low five bits: 3F is 11 1111 in binary, which leaves 1 1111, or 1F.
    EXPECT_EQ(d.Device(), QStringLiteral("1F"));
    d.FunctionEdit()->selectAll();
    QTest::keyClicks(d.FunctionEdit(), QStringLiteral("9"));
    d.BusEdit()->setFocus();
    // The function keeps three bits: 9 is 1001 in binary, which leaves 001.
    EXPECT_EQ(d.Function(), QStringLiteral("1"));
    EXPECT_EQ(d.DeviceEdit()->maxLength(), 2);
    EXPECT_EQ(d.FunctionEdit()->maxLength(), 1);
    // A function of 0 is left out when nothing follows it. With the last argument true it has to
    // be written, so that the closing 1 stays in fourth place.
    EXPECT_EQ(exer::RetrainLine("0", "3", "0", false), "retrain 0 3");
    EXPECT_EQ(exer::RetrainLine("0", "3", "0", true), "retrain 0 3 0 1");
}

} // namespace
