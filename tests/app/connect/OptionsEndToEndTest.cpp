// The options dialog with the 25x simulator connected: fonts chosen in
// Tools > Customize reach the analyzer setup's event grid, an open notepad
// and the bus devices pane's register list, come back after a restart, and
// Reset Customize brings the defaults back at the next start.

#include "SimulatorSessionFixture.h"

#include "panes/busdevices/ui/CBusDevices.h"
#include "panes/busdevices/ui/CHtmlTooltipListCtrl.h"
#include "panes/notepad/ui/CNotepadDoc.h"
#include "panes/notepad/ui/CNotepadView.h"
#include "panes/options/ui/CCustomizeExerciserPage.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "panes/options/ui/CCustomizeNotepadPage.h"
#include "panes/options/ui/CCustomizeSetupPage.h"
#include "panes/options/ui/CFontPickerButton.h"
#include "setup/ui/CSetupView.h"

#include <QMenu>
#include <QPlainTextEdit>

#include <fstream>

namespace qbtest {
namespace {

// Changes fonts through the real menus and dialog, then reads them back from the live widgets,
// across restarts of the program. The helpers look their widgets up afresh on each call, so they
// stay usable after Restart, while pointers taken earlier do not. Sizes dereferences all three
// widgets, so a test must first connect, open the notes and have an event grid. The second test
// needs no simulator and follows only the reset flag.
class OptionsEndToEnd : public SimulatorSessionFixture {
protected:
    void TearDown() override {
        // The responder is set on the class, not on one button, so it would outlast the test and
        // answer font dialogs in later ones.
        CFontPickerButton::SetFontDialogResponder({});
        SimulatorSessionFixture::TearDown();
    }
    QWidget* EventGrid() const {
        CSetupDoc* doc = OnlySetup();
        if (!doc) return nullptr;
        // The first view holding a child named EventGrid wins; null means there is no setup
        // document or no such child.
        for (uikit::View* v : doc->Views())
            if (QWidget* grid = v->findChild<QWidget*>(QStringLiteral("EventGrid"))) return grid;
        return nullptr;
    }
    CNotepadView* Notepad() const {
        const auto docs = DocumentsOf<CNotepadDoc>(res::IDR_NOTEPAD);
        // Null unless exactly one notepad is open, so a second document makes OpenNotes fail
        // instead of picking one at random.
        return docs.size() == 1 ? docs[0]->FirstView() : nullptr;
    }
    bool OpenNotes() {
        const std::string path = env.Path("notes.txt");
        // The temporary stream is closed at the end of this statement, so the contents are on disk
        // before the menu opens the file.
        std::ofstream(path, std::ios::binary) << "register dump\r\n0x10 0xCAFE\r\n";
        return OpenByFileMenu(path) && WaitFor([this] { return Notepad() != nullptr; });
    }
    // The three windows' point sizes: event grid, notepad, register list.
    std::vector<int> Sizes() const {
        return {EventGrid()->font().pointSize(), Notepad()->Edit()->font().pointSize(),
                Frame()->GetBusDevices()->RegisterListCtrl()->font().pointSize()};
    }
    void Restart() {
        // Finish comes before the object is destroyed; the next StartConnected then builds a new
        // application that reads the stored settings.
        app->Finish();
        app.reset();
    }
};

TEST_F(OptionsEndToEnd, FontsReachTheWindowsSurviveARestartAndResetCustomizeClearsThem) {
    ASSERT_TRUE(StartConnected());
    ASSERT_TRUE(OpenNotes());
    ASSERT_NE(EventGrid(), nullptr);
    ASSERT_NE(Frame()->GetBusDevices(), nullptr);
    EXPECT_EQ(Notepad()->Edit()->toPlainText(), "register dump\n0x10 0xCAFE\n");
    EXPECT_EQ(Sizes(), (std::vector<int>{10, 10, 10}));

    ASSERT_TRUE(ChooseMenu({"Tools", "Customize..."}));
    CCustomizeManager* dialog = Frame()->GetCustomizeManager();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->ActivePage()->Title(), "Miscellaneous");
    // Three different sizes, listed in the order Sizes reports, so a font that lands in the wrong
    // window shows up: 14, 16, 12.
    const struct {
        CCustomizePage* page;
        CFontPickerButton* button;
        int points;
    } picks[] = {{dialog->GetSetupPage(), dialog->GetSetupPage()->EventFontButton(), 14},
                 {dialog->GetNotepadPage(), dialog->GetNotepadPage()->FontButton(), 16},
                 {dialog->GetExerciserPage(), dialog->GetExerciserPage()->FontButton(), 12}};
    for (const auto& p : picks) {
        ASSERT_TRUE(dialog->ActivatePage(p.page));
        const int points = p.points;
        // Replaced before each click, with the size captured by value, so each button gets its own
        // row's answer.
        CFontPickerButton::SetFontDialogResponder(
            [points](CFontPickerButton&, const QFont&) { return QFont(QStringLiteral("Courier New"), points); });
        p.button->click();
    }
    dialog->OkButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Sizes(), (std::vector<int>{14, 16, 12}));
    EXPECT_EQ(Notepad()->Edit()->font().family(), QFont(QStringLiteral("Courier New")).family());

    // After a restart the windows open in the stored fonts.
    Restart();
    ASSERT_TRUE(StartConnected());
    ASSERT_TRUE(OpenNotes());
    EXPECT_EQ(Sizes(), (std::vector<int>{14, 16, 12}));
    EXPECT_EQ(Frame()->GetSetupOptions().eventFont.face, "Courier New");

    // Reset Customize asks; the next start has the defaults again.
    answer = uikit::IDYES;
    // Drops boxes recorded so far, so the count of 1 below covers the reset question alone.
    boxes.clear();
    ASSERT_TRUE(ChooseMenu({"Tools", "Reset Customize..."}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Do you really want to reset all customize settings at next start of Quorbit?");
    EXPECT_EQ(boxes[0].caption, "Reset Customize");
    EXPECT_TRUE(Frame()->GetResetCustomize());
    std::vector<QMenu*> opened;
    QAction* reset = MenuItem({"Tools", "Reset Customize..."}, &opened);
    // The menus are not really popped up here, so the signal is sent by hand to let their handlers
    // update the items before the check mark is read.
    for (QMenu* menu : opened) emit menu->aboutToShow();
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(reset->isChecked());
    Restart();
    ASSERT_TRUE(StartConnected());
    ASSERT_TRUE(OpenNotes());
    EXPECT_EQ(Sizes(), (std::vector<int>{10, 10, 10}));
    EXPECT_EQ(Frame()->GetNotepadFont(), appbase::CourierFont());
}

// Boxes are never cleared here, so the counts add up over the three uses. Yes gives 1 box and sets
// the flag, the second use stays at 1 and clears it, and the third asks again, giving 2, where No
// leaves it clear.
TEST_F(OptionsEndToEnd, ResetCustomizeUsedTwiceClearsWithoutAsking) {
    ASSERT_TRUE(Start({}));
    answer = uikit::IDYES;
    ASSERT_TRUE(ChooseMenu({"Tools", "Reset Customize..."}));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Frame()->GetResetCustomize());
    EXPECT_EQ(app->GetResetAtNextStart(), 1);
    ASSERT_TRUE(ChooseMenu({"Tools", "Reset Customize..."}));
    EXPECT_EQ(boxes.size(), 1u);   // no question this time
    EXPECT_FALSE(Frame()->GetResetCustomize());
    EXPECT_EQ(app->GetResetAtNextStart(), 0);
    // No answered No: the flag stays clear.
    answer = uikit::IDNO;
    ASSERT_TRUE(ChooseMenu({"Tools", "Reset Customize..."}));
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_FALSE(Frame()->GetResetCustomize());
}

} // namespace
} // namespace qbtest
