// The main frame's side of the options dialog: the window list size it
// keeps, the Customize page an index opens, Apply and Cancel on the Notepad
// and Exerciser pages reaching every open notepad and the bus devices pane,
// and the docking items of a pane's context menu.

#include "app/ui/AppFixture.h"

#include "panes/busdevices/ui/CBusDevices.h"
#include "panes/busdevices/ui/CHtmlTooltipListCtrl.h"
#include "uikit/DockingMenuItems.h"
#include "panes/logs/ui/CStatusLog.h"
#include "panes/notepad/ui/CNotepadDoc.h"
#include "panes/notepad/ui/CNotepadView.h"
#include "panes/options/ui/CCustomizeExerciserPage.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "panes/options/ui/CCustomizeNotepadPage.h"
#include "panes/options/ui/CFontPickerButton.h"
#include "uikit/DockPane.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Each test gets a freshly started program, and its font dialog responder is cleared when it ends.
// The options tests push a change through the frame or the Customize dialog and read it back from
// the widget or getter that must show it. The two font tests share an order: put a ready answer in
// place with PickFont, click the page's font button, Apply, compare, then Cancel and compare
// again. The docking test works through the status log's own menu and the frame's context bar id.
class OptionsAppliersFrame : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // A fatal failure here makes GoogleTest skip the test body, so the tests use Frame()
        // without checking it.
        ASSERT_TRUE(Start({}));
    }
    void TearDown() override
    {
        // The responder is static and outlives the fixture; left set, it would answer the font
        // button in a later test of the same process.
        CFontPickerButton::SetFontDialogResponder({});
        AppFixture::TearDown();
    }
    // Collected anew on each call, so notepads opened since the last call are included; only the
    // first view of each document is taken.
    std::vector<CNotepadView*> Notepads() const
    {
        std::vector<CNotepadView*> views;
        for (CNotepadDoc* doc : DocumentsOf<CNotepadDoc>(res::IDR_NOTEPAD))
            views.push_back(doc->FirstView());
        return views;
    }
    static void PickFont(int points)
    {
        // The points are captured by value because the responder runs at a later button click,
        // after PickFont has returned.
        CFontPickerButton::SetFontDialogResponder(
            [points](CFontPickerButton&, const QFont&) { return QFont(QStringLiteral("Courier New"), points); });
    }
};

TEST_F(OptionsAppliersFrame, RecentWindowsIsKeptWithinZeroToThirty)
{
    CMainFrame* frame = Frame();
    EXPECT_EQ(frame->GetRecentWindowCount(), 10);   // the Miscellaneous page's default, applied at start
    // Both ends are inclusive: -5 is raised to 0 and 45 lowered to 30, while 0, 30 and 17 are kept
    // as given.
    const struct {
        int given, kept;
    } cases[] = {{-5, 0}, {45, 30}, {0, 0}, {30, 30}, {17, 17}};
    for (const auto& c : cases) {
        frame->SetRecentWindowCount(c.given);
        EXPECT_EQ(frame->GetRecentWindowCount(), c.kept) << c.given;
    }
}

TEST_F(OptionsAppliersFrame, ShowCustomizePageOpensThePageOfTheIndex)
{
    CMainFrame* frame = Frame();
    // Indexes 6, 7 and 9 all end on Notepad. Nothing in the loop closes the dialog, so each case
    // after the first starts from the page the previous one left.
    const struct {
        int index;
        const char* title;
    } cases[] = {{0, "Analyzer Setup"},  {1, "Analyzer Trace"}, {2, "Statistics Setup"}, {3, "Statistic Chart"},
                 {4, "Protocol Checker"}, {5, "Exerciser"},     {7, "Notepad"},          {6, "Notepad"},
                 {9, "Notepad"}};
    for (const auto& c : cases) {
        frame->ShowCustomizePage(c.index);
        CCustomizeManager* dialog = frame->GetCustomizeManager();
        ASSERT_TRUE(dialog && dialog->isVisible());
        EXPECT_EQ(dialog->ActivePage()->Title().toStdString(), c.title) << c.index;
    }
    frame->GetCustomizeManager()->CancelButton()->click();
}

TEST_F(OptionsAppliersFrame, ApplyOnTheNotepadPageReFontsEveryOpenNotepadAndCancelTakesItBack)
{
    uikit::DocTemplate* notepads = app->GetDocTemplate(res::IDR_NOTEPAD);
    ASSERT_NE(notepads, nullptr);
    // Two notepads are opened so that a change reaching only one of them fails the test.
    ASSERT_NE(notepads->OpenDocumentFile({}), nullptr);
    ASSERT_NE(notepads->OpenDocumentFile({}), nullptr);
    ASSERT_EQ(Notepads().size(), 2u);
    for (CNotepadView* view : Notepads())
        EXPECT_EQ(view->Edit()->font().pointSize(), 10);

    ASSERT_TRUE(ChooseMenu({"Tools", "Customize..."}));
    CCustomizeManager* dialog = Frame()->GetCustomizeManager();
    ASSERT_TRUE(dialog->ActivatePage(dialog->GetNotepadPage()));
    // Must come before the click, which takes its font from this responder.
    PickFont(15);
    dialog->GetNotepadPage()->FontButton()->click();
    dialog->ApplyButton()->click();
    for (CNotepadView* view : Notepads()) {
        EXPECT_EQ(view->Edit()->font().pointSize(), 15);
        EXPECT_EQ(view->Edit()->font().family(), QFont(QStringLiteral("Courier New")).family());
    }
    // A notepad opened now takes the applied font too.
    ASSERT_NE(notepads->OpenDocumentFile({}), nullptr);
    ASSERT_EQ(Notepads().size(), 3u);
    EXPECT_EQ(Notepads().back()->Edit()->font().pointSize(), 15);

    // Cancel comes after an Apply here, so it has to undo fonts already in use. The third notepad
    // opened at 15 and never showed 10, yet it must end at 10 as well.
    dialog->CancelButton()->click();
    for (CNotepadView* view : Notepads())
        EXPECT_EQ(view->Edit()->font().pointSize(), 10);
}

TEST_F(OptionsAppliersFrame, ApplyOnTheExerciserPageReFontsTheBusDevicesRegisterList)
{
    busdev::CBusDevices* devices = Frame()->GetBusDevices();
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(devices->RegisterListCtrl()->font().pointSize(), 10);
    // Index 5 is the Exerciser page, so no menu choice or page switch is needed.
    Frame()->ShowCustomizePage(5);
    CCustomizeManager* dialog = Frame()->GetCustomizeManager();
    PickFont(13);
    dialog->GetExerciserPage()->FontButton()->click();
    dialog->ApplyButton()->click();
    EXPECT_EQ(devices->RegisterListCtrl()->font().pointSize(), 13);
    dialog->CancelButton()->click();
    EXPECT_EQ(devices->RegisterListCtrl()->font().pointSize(), 10);
}

TEST_F(OptionsAppliersFrame, DockingItemsOfTheStatusLogMenuActOnItsPane)
{
    CMainFrame* frame = Frame();
    uikit::DockPane* pane = frame->FindDockPane(res::ID_VIEW_STATUS_LOG);
    ASSERT_NE(pane, nullptr);
    // Qt reports a child widget as visible only when its parents are shown too, so the frame has
    // to be up before the pane is checked.
    frame->show();
    ASSERT_TRUE(pane->isVisible());
    // No pane named its menu yet: the docking commands do nothing.
    EXPECT_EQ(frame->GetContextBarId(), 0u);
    for (res::Id id : {res::ID_DOCKING_HIDE, res::ID_DOCKING_ALLOW, res::ID_DOCKING_FLOAT_AS_MDI})
        frame->ExecuteCommand(id);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_FALSE(pane->isFloating());
    EXPECT_EQ(pane->allowedAreas(), Qt::AllDockWidgetAreas);

    QMenu* menu = frame->GetStatusLog()->ContextMenu();
    ASSERT_TRUE(ChooseFromMenu(menu, "Float as MDI Window"));
    EXPECT_EQ(frame->GetContextBarId(), res::ID_VIEW_STATUS_LOG);
    EXPECT_TRUE(pane->isFloating());
    EXPECT_TRUE(pane->isVisible());
    // Floating: the item is gone; docking off keeps it floating on no side.
    emit menu->aboutToShow();
    // Emitting aboutToShow stands in for opening the menu, so the items match the pane's state
    // before they are read.
    EXPECT_FALSE(frame->GetStatusLog()->Docking().FloatAction()->isVisible());
    EXPECT_TRUE(frame->GetStatusLog()->Docking().AllowDockingAction()->isChecked());
    ASSERT_TRUE(ChooseFromMenu(menu, "Allow docking"));
    EXPECT_EQ(pane->allowedAreas(), Qt::NoDockWidgetArea);
    EXPECT_TRUE(pane->isFloating());
    emit menu->aboutToShow();
    EXPECT_FALSE(frame->GetStatusLog()->Docking().AllowDockingAction()->isChecked());
    // The item is a toggle: the first choice took the areas from all to none, and this one brings
    // all of them back.
    ASSERT_TRUE(ChooseFromMenu(menu, "Allow docking"));
    EXPECT_EQ(pane->allowedAreas(), Qt::AllDockWidgetAreas);
    ASSERT_TRUE(ChooseFromMenu(menu, "Hide"));
    EXPECT_FALSE(pane->isVisible());
}

} // namespace
