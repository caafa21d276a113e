// The frame's View and Window menus without an instrument: the numbered
// window list, its check mark and activation, the Windows dialog, Full
// Screen's refusal and rectangle, the Toolbars toggle and the docking
// commands of the panes' menus.

#include "app/ui/AppFixture.h"

#include "panes/dialogs/ui/CWindowDlg.h"
#include "resources/ResourceIds.h"
#include "uikit/DocTemplate.h"
#include "uikit/DockPane.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/ToolBar.h"
#include "uikit/Document.h"
#include "uikit/View.h"

#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>

#include <QToolBar>

#include <algorithm>

namespace {

// Drives the main frame's View and Window menus in a started application and checks the outcome on
// the real widgets. A test opens plain documents through one shared template, chooses menu items
// by their path of captions, then reads back titles, geometry, visibility or check marks. Menu
// state is read only after the menu's about-to-show signal has been sent, as happens when a user
// opens it. Message boxes and modal dialogs are observed through the fixture's own hooks. Teardown
// removes the windows first, then the template, then the application.
class ViewWindowMenus : public qbtest::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
    }
    void OpenWindows(int n) {
        // The template is built on the first call and reused, so a test can call this again to add
        // windows. An ASSERT in this helper ends only the helper, not the calling test.
        if (!tmpl_)
            tmpl_ = std::make_unique<uikit::DocTemplate>(
                res::IDR_SETUP, [] { return std::make_unique<uikit::Document>(); },
                [](uikit::Document* d) -> uikit::View* { return new uikit::View(d); });
        for (int i = 0; i < n; ++i) ASSERT_NE(tmpl_->OpenDocumentFile("", true), nullptr);
    }
    void TearDown() override {
        // The list is a copy, so deleting windows while looping over it is fine. The null check
        // covers a start that failed before a frame existed: the loop then runs over an empty
        // list. The template is still alive while its windows go.
        for (QMdiSubWindow* w : Frame() ? Frame()->MdiArea()->subWindowList() : QList<QMdiSubWindow*>()) delete w;
        tmpl_.reset();
        AppFixture::TearDown();
    }
    std::unique_ptr<uikit::DocTemplate> tmpl_;
    // The Window menu's items after its separator, as the user sees them on opening it.
    std::vector<QAction*> ListItems() {
        QMenu* menu = MenuItem({"Window"})->menu();
        // Sending the signal by hand lets the frame bring the list up to date without popping up
        // the menu. Callers therefore ask for the items again after each change to the window
        // count.
        emit menu->aboutToShow();
        std::vector<QAction*> items;
        bool after = false;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) after = true;
            else if (after) items.push_back(a);
        }
        return items;
    }
};

TEST_F(ViewWindowMenus, WindowListNumbersChecksAndActivates) {
    for (QMdiSubWindow* w : Frame()->MdiArea()->subWindowList()) w->close();
    EXPECT_TRUE(ListItems().empty()) << "no window: no list and no Windows...";
    OpenWindows(11);
    std::vector<QAction*> items = ListItems();
    // Eleven here is ten window entries plus the dialog entry; the eleventh window is left out.
    ASSERT_EQ(items.size(), 11u) << "ten windows (RecentWindows 10), then Windows...";
    EXPECT_EQ(items[0]->text().left(3), "&1 ");
    EXPECT_EQ(items[9]->text().left(4), "1&0 ");
    EXPECT_EQ(items[10]->text(), "&Windows...");
    EXPECT_TRUE(items[0]->isChecked());
    for (int i = 1; i < 10; ++i) EXPECT_FALSE(items[static_cast<std::size_t>(i)]->isChecked()) << i;
    EXPECT_EQ(items[0]->text().mid(3), Frame()->MdiArea()->activeSubWindow()->windowTitle()) << "the active window first";

    // With the limit above the number of windows, all 11 are listed, and \"Windows...\" makes 12.
    // Index 10 is now a window instead of the dialog entry.
    Frame()->SetRecentWindowCount(30);
    items = ListItems();
    ASSERT_EQ(items.size(), 12u);
    EXPECT_FALSE(items[10]->text().contains('&')) << "the eleventh has no mnemonic";
    // The second entry activates its window.
    const QString second = items[1]->text().mid(3);
    // The title is copied beforehand because activation changes which window is active, and the
    // active one heads the list. Skipping three characters removes \"&2 \" and leaves the bare
    // title.
    items[1]->trigger();
    EXPECT_EQ(Frame()->MdiArea()->activeSubWindow()->windowTitle(), second);

    Frame()->SetRecentWindowCount(0);
    items = ListItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->text(), "&Windows...");

    // "Windows..." runs the dialog with every window listed.
    int listed = -1;
    // The starting value of -1 tells a dialog that never appeared from one with an empty list. The
    // limit is still 0 here, so a count of 11 also shows that the dialog ignores the menu's limit.
    modalAnswer = [&listed](QDialog& d) -> std::optional<int> {
        if (auto* w = qobject_cast<CWindowDlg*>(&d)) listed = w->List()->count();
        return QDialog::Accepted;
    };
    ASSERT_TRUE(ChooseMenu({"Window", "Windows..."}));
    EXPECT_EQ(listed, 11);
}

TEST_F(ViewWindowMenus, CascadeAndTileThroughTheMenu) {
    OpenWindows(3);
    ASSERT_TRUE(ChooseMenu({"Window", "Tile Horizontally"}));
    const QList<QMdiSubWindow*> windows = Frame()->MdiArea()->subWindowList();
    const int width = Frame()->MdiArea()->viewport()->width();
    // Horizontal tiling stacks the windows, so each spans the full viewport width; vertical tiling
    // below puts them side by side at full height.
    for (QMdiSubWindow* w : windows) EXPECT_EQ(w->width(), width);
    ASSERT_TRUE(ChooseMenu({"Window", "Tile Vertically"}));
    for (QMdiSubWindow* w : windows) EXPECT_EQ(w->height(), Frame()->MdiArea()->viewport()->height());
    ASSERT_TRUE(ChooseMenu({"Window", "Cascade"}));
    EXPECT_NE(windows[0]->pos(), windows[1]->pos());
    ASSERT_TRUE(ChooseMenu({"Window", "Arrange Icons"}));
    for (QMdiSubWindow* w : windows) w->close();
    EXPECT_FALSE(ChooseMenu({"Window", "Cascade"})) << "disabled without a window";
}

TEST_F(ViewWindowMenus, FullScreenRefusedWithoutWindowAndItsRectangle) {
    for (QMdiSubWindow* w : Frame()->MdiArea()->subWindowList()) w->close();
    EXPECT_FALSE(ChooseMenu({"View", "Full Screen"})) << "disabled without a document window";
    boxes.clear();
    // Called directly because the disabled menu item would never reach it; the method has to
    // refuse by itself. The boxes were cleared just before, so the one counted comes from this
    // call.
    Frame()->EnterFullScreen();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "At least one document must exist to enter full screen mode!");
    EXPECT_EQ(boxes[0].caption, "Stop");
    EXPECT_FALSE(Frame()->IsFullScreen());

    const QRect screen(0, 0, 1920, 1080), available(0, 0, 1920, 1040);
    // The flag picks the whole screen (true) or the available area (false), and the result is
    // grown by 4 pixels on each side: 1920 + 8 = 1928 and 1080 + 8 = 1088, or 1040 + 8 = 1048.
    EXPECT_EQ(CMainFrame::FullScreenRect(screen, available, true), QRect(-4, -4, 1928, 1088));
    EXPECT_EQ(CMainFrame::FullScreenRect(screen, available, false), QRect(-4, -4, 1928, 1048));
    const QRect second(1920, 0, 1280, 1024), secondAvailable(1920, 30, 1280, 994);
    // A second monitor keeps its own origin: 1920 - 4 = 1916 and 30 - 4 = 26, with size 1280 + 8
    // by 994 + 8.
    EXPECT_EQ(CMainFrame::FullScreenRect(second, secondAvailable, false), QRect(1916, 26, 1288, 1002));

    // Escape leaves only with the EscKey option.
    OpenWindows(1);
    Frame()->SetFullScreenOptions(0, 0, 0, 0);
    ASSERT_TRUE(ChooseMenu({"View", "Full Screen"}));
    ASSERT_TRUE(Frame()->IsFullScreen());
    EXPECT_TRUE(Frame()->findChildren<QShortcut*>().isEmpty() ||
                std::none_of(Frame()->findChildren<QShortcut*>().begin(), Frame()->findChildren<QShortcut*>().end(),
                             [](QShortcut* s) { return s->key() == QKeySequence(Qt::Key_Escape); }));
    // The same menu item leaves full screen again, which is the way out when Escape is not
    // enabled.
    ASSERT_TRUE(ChooseMenu({"View", "Full Screen"}));
    EXPECT_FALSE(Frame()->IsFullScreen());
    Frame()->SetFullScreenOptions(1, 0, 0, 1);
    ASSERT_TRUE(ChooseMenu({"View", "Full Screen"}));
    EXPECT_FALSE(Frame()->menuBar()->isVisible()) << "HideMenu";
    // The button bar paints (its updates on) and holds its button whole.
    auto* fullScreenBar = Frame()->findChild<QToolBar*>(QStringLiteral("FullScreenBar"));
    ASSERT_NE(fullScreenBar, nullptr);
    EXPECT_TRUE(fullScreenBar->isVisible());
    EXPECT_TRUE(fullScreenBar->updatesEnabled());
    EXPECT_GE(fullScreenBar->width(), fullScreenBar->sizeHint().width());
    EXPECT_GE(fullScreenBar->height(), fullScreenBar->sizeHint().height());
    QShortcut* escape = nullptr;
    for (QShortcut* s : Frame()->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::Key_Escape)) escape = s;
    ASSERT_NE(escape, nullptr);
    // Emitting the signal runs the shortcut's handler without depending on keyboard focus. Leaving
    // must also bring back the menu bar that was hidden on entry.
    emit escape->activated();
    EXPECT_FALSE(Frame()->IsFullScreen());
    EXPECT_TRUE(Frame()->menuBar()->isVisible());
}

TEST_F(ViewWindowMenus, StatusBarToggleHidesShowsAndChecks) {
    QStatusBar* bar = Frame()->statusBar();
    ASSERT_TRUE(bar->isVisible()) << "shown at start";
    // The check mark is refreshed when the menu opens, so the signal is sent before each reading
    // of it.
    emit MenuItem({"View"})->menu()->aboutToShow();
    EXPECT_TRUE(MenuItem({"View", "Status Bar"})->isChecked());
    ASSERT_TRUE(ChooseMenu({"View", "Status Bar"})) << "the item is enabled";
    EXPECT_FALSE(bar->isVisible());
    emit MenuItem({"View"})->menu()->aboutToShow();
    EXPECT_FALSE(MenuItem({"View", "Status Bar"})->isChecked());
    ASSERT_TRUE(ChooseMenu({"View", "Status Bar"}));
    EXPECT_TRUE(bar->isVisible());
    emit MenuItem({"View"})->menu()->aboutToShow();
    EXPECT_TRUE(MenuItem({"View", "Status Bar"})->isChecked());
}

TEST_F(ViewWindowMenus, ToolbarsToggleAndDockingCommands) {
    std::vector<uikit::ToolBar*> shown;
    for (uikit::ToolBar* b : Frame()->ToolBars())
        if (b->isVisible()) shown.push_back(b);
    // At least one bar must be visible at first, or the hiding and restoring checks below would
    // prove nothing.
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(ChooseMenu({"View", "Toolbars"}));
    for (uikit::ToolBar* b : Frame()->ToolBars()) EXPECT_FALSE(b->isVisible());
    emit MenuItem({"View"})->menu()->aboutToShow();
    EXPECT_FALSE(MenuItem({"View", "Toolbars"})->isChecked());
    ASSERT_TRUE(ChooseMenu({"View", "Toolbars"}));
    std::vector<uikit::ToolBar*> after;
    for (uikit::ToolBar* b : Frame()->ToolBars())
        if (b->isVisible()) after.push_back(b);
    // Comparing the pointers in order catches a bar that was hidden before the toggle and wrongly
    // shown after it, as well as one that is missing.
    EXPECT_EQ(after, shown) << "the same bars come back";

    // A docking command without a context pane does nothing; with one it hides that pane.
    uikit::DockPane* status = Frame()->FindDockPane(res::ID_VIEW_STATUS_LOG);
    // The pane is made visible first so that the later hide is a real change. The snapshots cover
    // every pane, so the command without a context may not touch any other pane either.
    status->show();
    std::vector<bool> before;
    for (uikit::DockPane* p : Frame()->DockPanes()) before.push_back(p->isVisible());
    Frame()->ExecuteCommand(26432);
    std::vector<bool> now;
    for (uikit::DockPane* p : Frame()->DockPanes()) now.push_back(p->isVisible());
    EXPECT_EQ(now, before);
    // The context id selects the pane that the docking commands act on; the same command 26432
    // that just did nothing now hides this one.
    Frame()->SetContextBarId(res::ID_VIEW_STATUS_LOG);
    Frame()->ExecuteCommand(26432);
    EXPECT_FALSE(status->isVisible());
    Frame()->SetContextBarId(res::ID_VIEW_TEMP_VOLT);
    // The context moves to another pane, and command 26433 makes that one float.
    Frame()->ExecuteCommand(26433);
    EXPECT_TRUE(Frame()->FindDockPane(res::ID_VIEW_TEMP_VOLT)->isFloating());
}

} // namespace
