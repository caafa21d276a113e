// The "Windows" dialog over an MDI area offscreen: its buttons by selection,
// activation, cascading with the others minimised, and closing that stops at
// a window that refuses.

#include "panes/dialogs/ui/CWindowDlg.h"

#include "appbase/FrameServices.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QHelpEvent>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// A window whose save prompt the user cancels.
class RefusingWindow : public QMdiSubWindow {
protected:
    // An ignored close event makes close() return false and leaves the window open. The base class
    // handler is not called, so nothing accepts the event afterwards.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

class WindowDlg : public ::testing::Test {
protected:
    // The area gets a fixed size and is shown, so that its subwindows can become visible and
    // tiling has a real viewport to divide.
    void SetUp() override {
        area_.resize(800, 600);
        area_.show();
    }
    // Adds a titled window to the area, which becomes its owner, so a test must not delete it. A
    // caller may pass its own subclass, such as RefusingWindow. The returned pointer is good only
    // until the window is closed, because closing deletes it.
    QMdiSubWindow* Add(const QString& title, QMdiSubWindow* window = nullptr) {
        if (!window) window = new QMdiSubWindow;
        window->setWidget(new QWidget);
        window->setWindowTitle(title);
        // An accepted close then destroys the window and does not merely hide it, so it leaves the
        // area's window list.
        window->setAttribute(Qt::WA_DeleteOnClose);
        area_.addSubWindow(window);
        window->show();
        return window;
    }
    // Finds an entry by title, because the list is sorted and positions do not follow the order of
    // Add. It gives -1 for an unknown title, which must not be passed on to item().
    static int Row(CWindowDlg& d, const QString& text) {
        for (int r = 0; r < d.List()->count(); ++r)
            if (d.List()->item(r)->text() == text) return r;
        return -1;
    }
    QMdiArea area_;
};

TEST_F(WindowDlg, NoWindowOnlyOk) {
    CWindowDlg d(&area_);
    EXPECT_EQ(d.windowTitle(), "Windows");
    EXPECT_EQ(d.List()->count(), 0);
    // Comparing with b == kOk checks both sides in one loop: OK must be enabled and each other
    // button disabled.
    for (int b = 0; b < CWindowDlg::kButtonCount; ++b)
        EXPECT_EQ(d.GetButton(static_cast<CWindowDlg::Button>(b))->isEnabled(), b == CWindowDlg::kOk) << b;
}

TEST_F(WindowDlg, SortedActiveSelectedAndActivate) {
    Add("beta");
    QMdiSubWindow* alpha = Add("alpha");
    QMdiSubWindow* gamma = Add("gamma");
    // Sets the active window explicitly, so the preselected entry does not depend on which window
    // was shown last.
    area_.setActiveSubWindow(gamma);
    CWindowDlg d(&area_);
    ASSERT_EQ(d.List()->count(), 3);
    EXPECT_EQ(d.List()->item(0)->text(), "alpha");
    EXPECT_EQ(d.List()->item(2)->text(), "gamma");
    EXPECT_TRUE(d.List()->item(2)->isSelected()) << "the active window";
    EXPECT_TRUE(d.GetButton(CWindowDlg::kActivate)->isEnabled());
    EXPECT_FALSE(d.GetButton(CWindowDlg::kCascade)->isEnabled());
    // Minimised first, so that Activate has to restore the window as well as make it active.
    alpha->showMinimized();
    // The entry of the active window, "gamma", is selected from the start. Left in place it would
    // make two selected, and Activate needs exactly one.
    d.List()->clearSelection();
    d.List()->item(Row(d, "alpha"))->setSelected(true);
    d.GetButton(CWindowDlg::kActivate)->click();
    EXPECT_EQ(area_.activeSubWindow(), alpha);
    EXPECT_FALSE(alpha->isMinimized());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(WindowDlg, TwoSelectedCascadeMinimisesTheOthers) {
    QMdiSubWindow* a = Add("a");
    QMdiSubWindow* b = Add("b");
    QMdiSubWindow* c = Add("c");
    CWindowDlg d(&area_);
    // Drops the initial selection of the active window, so that only "a" and "b" are chosen and
    // "c" counts as one of the others.
    d.List()->clearSelection();
    d.List()->item(Row(d, "a"))->setSelected(true);
    d.List()->item(Row(d, "b"))->setSelected(true);
    EXPECT_FALSE(d.GetButton(CWindowDlg::kActivate)->isEnabled());
    EXPECT_TRUE(d.GetButton(CWindowDlg::kCascade)->isEnabled());
    EXPECT_TRUE(d.GetButton(CWindowDlg::kTileHorizontal)->isEnabled());
    EXPECT_TRUE(d.GetButton(CWindowDlg::kTileVertical)->isEnabled());
    d.GetButton(CWindowDlg::kCascade)->click();
    EXPECT_TRUE(c->isMinimized());
    EXPECT_FALSE(a->isMinimized());
    EXPECT_FALSE(b->isMinimized());
    EXPECT_EQ(d.List()->count(), 3) << "the dialog stays with its list";
    // The selection is not set again: "a" and "b" are still selected after the cascade, so the
    // next buttons act on the same pair and leave the minimised "c" out of the tiling.
    d.GetButton(CWindowDlg::kTileHorizontal)->click();
    // Tiled horizontally, the two windows lie one above the other: each takes the full width of
    // the viewport, and their heights add up to its height.
    EXPECT_EQ(a->width(), area_.viewport()->width());
    EXPECT_EQ(a->height() + b->height(), area_.viewport()->height());
    d.GetButton(CWindowDlg::kTileVertical)->click();
    // Tiled vertically they stand side by side, so each takes the full height.
    EXPECT_EQ(a->height(), area_.viewport()->height());
    d.GetButton(CWindowDlg::kMinimize)->click();
    EXPECT_TRUE(a->isMinimized());
    EXPECT_TRUE(b->isMinimized());
}

TEST_F(WindowDlg, CloseStopsAtARefusal) {
    Add("a");
    // Its title sorts between the other two, so the refusal comes after one window has closed and
    // before the next is tried.
    Add("b", new RefusingWindow);
    Add("c");
    CWindowDlg d(&area_);
    for (int r = 0; r < 3; ++r) d.List()->item(r)->setSelected(true);
    d.GetButton(CWindowDlg::kClose)->click();
    // Qt puts off the deletion of a window closed with WA_DeleteOnClose until the event loop runs.
    // The wait lets that happen before the windows are counted.
    QTest::qWait(50);
    // Closing runs from the last entry: c goes, b refuses, a stays.
    QStringList left;
    // The area's own order is not by title, so the titles are collected and sorted before the
    // comparison.
    for (QMdiSubWindow* w : area_.subWindowList()) left << w->windowTitle();
    left.sort();
    EXPECT_EQ(left, (QStringList{"a", "b"}));
    // The dialog's list has dropped the closed window although the run was stopped.
    EXPECT_EQ(d.List()->count(), 2);
}

} // namespace

namespace {

// Supplies only the tooltip option. The test flips tips on the registered object, so it need not
// register another one for the second pass.
class TipServices : public appbase::IFrameServices {
public:
    bool GetDialogToolTips() override { return tips; }
    bool tips = true;
};

// The tooltip a user sees when the mouse rests on the control.
QString HoverTip(QWidget* w, QPoint at = {-1, -1}) {
    // A negative x, as in the default argument, stands for the centre of the control.
    if (at.x() < 0) at = QPoint(w->width() / 2, w->height() / 2);
    QTest::mouseMove(w, at);
    // The help event is sent directly, so the tip is handled at once and the test need not wait
    // for the hover delay.
    QHelpEvent help(QEvent::ToolTip, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &help);
    // The text is read before the tip is hidden. It may be rich text, so it goes through fromHtml
    // to lose its markup; no visible tip gives an empty string.
    const QString text = QToolTip::isVisible() ? QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText() : QString();
    QToolTip::hideText();
    // Runs of white space become single spaces, so line breaks put in for wrapping do not affect
    // the comparison.
    return text.simplified();
}

} // namespace

// With the dialog tooltip option on, every control has its own text; off,
// none shows.
TEST_F(WindowDlg, EveryControlHasItsTooltip) {
    TipServices services;
    // Must be set before the dialogs are built, as they are made without any tooltip argument.
    appbase::SetFrameServices(&services);
    struct Case {
        // The object name under which findChild looks up the control.
        const char* control;
        const char* text;
    };
    const Case cases[] = {
        {"1003", "Lists all of the currently open windows. You can activate a window by either double-clicking your "
                 "selection in the Select Window box, or by selecting a window and then clicking the Activate button. "
                 "If you select a single window, you can choose Activate, Save, Close Window or Minimize. If you select "
                 "multiple windows, you can choose Save, Close Window, Tile Vertically, Tile Horizontally or Minimize."},
        {"1000", "Activates the currently selected file in the Select Window list."},
        {"1", "Processes your input and carries out any default action, such as closing the dialog box."},
        {"1001", "Saves the currently selected files in the Select Window list."},
        {"1002", "Closes the window and file of each file currently selected in the Select Window list."},
        {"1006", "Cascade the currently selected file in the Select Window list."},
        {"1004", "Tile currently selected file in the Select Window list horizontally."},
        {"1007", "Tile currently selected file in the Select Window list vertically."},
        {"1005", "Minimize the currently selected file in the Select Window list."},
    };
    // One window is enough, but the list needs an entry for the mouse to rest on.
    Add("alpha");
    for (bool on : {true, false}) {
        services.tips = on;
        CWindowDlg d(&area_);
        d.show();
        // Waits until the dialog is really on screen, since a hover position needs laid-out
        // controls.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        for (const Case& c : cases) {
            auto* w = d.findChild<QWidget*>(QString::fromLatin1(c.control));
            ASSERT_NE(w, nullptr) << c.control;
            // The list: the mouse rests on its window's entry.
            const bool list = w == d.List();
            // An item view gets its mouse and help events through its viewport, and visualItemRect
            // is in viewport coordinates. The flag is taken before w changes, because the
            // comparison with List() would fail afterwards.
            if (list) w = d.List()->viewport();
            const QPoint at = list ? d.List()->visualItemRect(d.List()->item(0)).center() : QPoint(-1, -1);
            EXPECT_EQ(HoverTip(w, at), on ? QString::fromLatin1(c.text) : QString()) << c.control << " tips " << on;
        }
    }
    // services is a local of this test, so the global pointer to it is withdrawn before it goes
    // out of scope.
    appbase::SetFrameServices(nullptr);
}
