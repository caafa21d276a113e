// The search wait box, the release countdown and the small device dialogs.
#include "DialogTestSupport.h"

#include "comm/CommDispatcher.h"
#include "comm/ui/ChangeDeviceNameDialog.h"
#include "comm/ui/DeviceSearchInfoDialog.h"
#include "comm/ui/DialogSettings.h"
#include "comm/ui/FirmwareDowngradeDlg.h"
#include "comm/ui/HiddenDebugCommandsDlg.h"
#include "comm/ui/HwResetDlg.h"
#include "comm/ui/RemoteCtrlInfoDlg.h"
#include "comm/ui/SimulatorSettingsDialog.h"
#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Fixture for dialogs that are run modally with nobody at the screen. Answer() installs a
// responder that plays the user once DoModal() is called, so a test states the answer first, runs
// the dialog next and then checks its result and public fields.
class SmallDialogsTest : public qbtest::DialogTest {
protected:
    void TearDown() override {
        // The responder is set through a free function, not held by the fixture, so it would
        // outlive the test. Some of the lambdas refer to locals of the test body, and clearing it
        // here keeps a later modal run from calling into them.
        uikit::SetModalResponder({});
        DialogTest::TearDown();
    }
    // Answers the next modal run with act, then the dialog's own result.
    void Answer(std::function<void(QDialog&)> act) {
        // act is captured by copy because the responder runs later, inside DoModal(), when the
        // parameter of Answer is gone. The value handed back is whatever result the dialog holds
        // after act, so act has to end the dialog itself, by accept(), a button click or a last
        // Tick().
        uikit::SetModalResponder([act](QDialog& d) -> std::optional<int> {
            act(d);
            return d.result();
        });
    }
};

TEST_F(SmallDialogsTest, WaitBoxShowsAtOnceAndItsCloseBoxCancelsTheSearch) {
    CDeviceSearchInfoDialog box(nullptr, &bus);
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.Text(), "Wait while searching for devices!");
    for (int i = 0; i < 11; ++i) box.Step();
    EXPECT_EQ(box.Progress()->value(), 0);   // past its end the bar starts over
    int cancels = 0;
    // Only a WM_COMMAND carrying kCmdCancelScan adds 1 to the count; any other message adds 0. The
    // check for exactly 1 therefore fails both on a missing cancel and on a doubled one.
    bus.AddHandler(0, [&](plat::BusMessage& m) {
        cancels += m.id == plat::WM_COMMAND && m.wParam == kCmdCancelScan;
        return true;
    });
    box.close();
    // Pending messages are delivered to the handler here, so the count is read only afterwards.
    bus.DispatchPending();
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(box.isVisible());   // the dispatcher destroys it
}

TEST_F(SmallDialogsTest, CountdownReleasesAfter120TicksBeepingAtAllButTheLast) {
    CRemoteCtrlInfoDlg dialog;
    dialog.SetMessageText("release?");
    int result = 0;
    // The lambda uses dialog itself instead of its QDialog argument, since the countdown members
    // belong to the derived class. The test calls Tick() directly, so the two minutes pass without
    // waiting.
    Answer([&](QDialog&) {
        EXPECT_EQ(dialog.RemainingText(), "120 sec");
        // From 120, 119 ticks leave "1 sec" with the dialog still open. Tick 120 ends it with
        // result 1 and makes no sound, which is why 119 beeps are expected below.
        for (int i = 0; i < 119; ++i) dialog.Tick();
        EXPECT_EQ(dialog.RemainingText(), "1 sec");
        EXPECT_TRUE(dialog.isVisible());
        dialog.Tick();
    });
    result = dialog.DoModal();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialog.Beeps(), 119);
}

TEST_F(SmallDialogsTest, CountdownNoKeepsTheDevice) {
    CRemoteCtrlInfoDlg dialog;
    // findChild matches the object name of the button, not its caption. Renaming the object would
    // make it return null here.
    Answer([](QDialog& d) { d.findChild<QPushButton*>("No")->click(); });
    EXPECT_EQ(dialog.DoModal(), 2);
}

TEST_F(SmallDialogsTest, DeviceNameIsTrimmedAndHoldsFifteenCharacters) {
    CChangeDeviceNameDialog dialog;
    dialog.deviceName = "Undefined";
    Answer([](QDialog& d) {
        auto* edit = static_cast<CChangeDeviceNameDialog&>(d).NameEdit();
        EXPECT_EQ(edit->text(), "Undefined");
        edit->clear();
        // The limit counts the typed blanks too: two leading blanks, the 12 characters of "Rack 12
        // left" and one more blank make 15, so the second blank and "xyz" are dropped. Trimming
        // happens only at accept(), and it changes the edit field as well as deviceName.
        QTest::keyClicks(edit, "  Rack 12 left  xyz");
        EXPECT_EQ(edit->text(), "  Rack 12 left ");   // the sixteenth character cannot be typed
        d.accept();
        EXPECT_EQ(edit->text(), "Rack 12 left");
    });
    EXPECT_EQ(dialog.DoModal(), uikit::IDOK);
    EXPECT_EQ(dialog.deviceName, "Rack 12 left");
}

// The fields are filled before the run and read after accept(), so the test covers both directions
// of the exchange between fields and check boxes. All four start at 1, which makes a lost tick
// show up as a 0.
TEST_F(SmallDialogsTest, DebugCommandsOffAndOnLosesOnlyTheMeterTick) {
    CHiddenDebugCommandsDlg dialog;
    dialog.debugCommandsEnabled = 1;
    dialog.resetIrqHandlingDisabled = 1;
    dialog.busUtilizationMeterDisabled = 1;
    dialog.autoSamplingCrcCheck = 1;
    Answer([](QDialog& d) {
        auto& dlg = static_cast<CHiddenDebugCommandsDlg&>(d);
        EXPECT_TRUE(dlg.BusUtilizationBox()->isEnabled());
        // Switching the main box off disables the dependent boxes and clears the meter tick.
        // Switching it on again does not bring that tick back, while the reset handling tick
        // survives being disabled.
        dlg.DebugCommandsBox()->click();
        EXPECT_FALSE(dlg.ResetIrqBox()->isEnabled());
        dlg.DebugCommandsBox()->click();
        d.accept();
    });
    EXPECT_EQ(dialog.DoModal(), uikit::IDOK);
    EXPECT_EQ(dialog.debugCommandsEnabled, 1);
    EXPECT_EQ(dialog.resetIrqHandlingDisabled, 1);
    EXPECT_EQ(dialog.busUtilizationMeterDisabled, 0);
    EXPECT_EQ(dialog.autoSamplingCrcCheck, 1);
}

TEST_F(SmallDialogsTest, ResetChoicesFollowTheBoard) {
    struct Case {
        const char* name;
        int busType, productType;
        std::uint32_t caps;
        std::uint8_t nv3;
        bool enabled[4];
        const char* lastText;
    };
    // enabled lists Button(0) to Button(3), and lastText is the caption of Button(3). Some rows
    // differ in one input only: the two VME rows in kHwCapNoExerciser, which turns Button(3) off,
    // and ZeroSlot and PciSysCon in productType, where 5 turns it off and 0 leaves it on. The Pci
    // row shows that a thirdNvRegister of 1 does not enable Button(3) by itself.
    const Case cases[] = {
        {"Pcie", 4, 6, kHwCapSystemController, 0, {true, false, false, false}, "Assert PCI &Reset"},
        {"VmeWithExerciser", 2, 3, 0, 0, {true, true, false, true}, "Assert VME System &Reset"},
        {"VmeWithoutExerciser", 2, 3, kHwCapNoExerciser, 0, {true, true, false, false}, "Assert VME System &Reset"},
        {"ZeroSlotBridgeKept", 0, 5, 0, 1, {true, true, true, true}, "Assert PCI &Reset"},
        {"ZeroSlot", 0, 5, kHwCapSystemController, 0, {true, true, true, false}, "Assert PCI &Reset"},
        {"PciSysCon", 0, 0, kHwCapSystemController, 0, {true, true, true, true}, "Assert PCI &Reset"},
        {"Pci", 1, 0, 0, 1, {true, true, true, false}, "Assert PCI &Reset"},
    };
    for (const Case& c : cases) {
        // Value initialisation zeroes the fields that the row does not set, so nothing carries
        // over from the previous board.
        HwInfo_T board{};
        board.busType = c.busType;
        board.productType = c.productType;
        board.capabilityFlags = c.caps;
        board.thirdNvRegister = c.nv3;
        CHwResetDlg dialog(board);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(dialog.Button(i)->isEnabled(), c.enabled[i]) << c.name << " " << i;
        EXPECT_EQ(dialog.Button(3)->text(), c.lastText) << c.name;
    }
    HwInfo_T board{};
    CHwResetDlg dialog(board);
    // resetChoice is the button index both ways: 1 checks Button(1) when the dialog runs, and a
    // click on Button(2) followed by accept() stores 2.
    dialog.resetChoice = 1;
    Answer([](QDialog& d) {
        EXPECT_TRUE(static_cast<CHwResetDlg&>(d).Button(1)->isChecked());
        static_cast<CHwResetDlg&>(d).Button(2)->click();
        d.accept();
    });
    dialog.DoModal();
    EXPECT_EQ(dialog.resetChoice, 2);
}

TEST_F(SmallDialogsTest, DowngradeAnswers) {
    for (const auto& [button, result] : std::vector<std::pair<const char*, int>>{
             {"Continue", 1}, {"Cancel", 0}, {"Upgrade", CFirmwareDowngradeDlg::kUpgrade}}) {
        CFirmwareDowngradeDlg dialog;
        // A structured binding cannot be captured by a lambda before C++20, so the button name
        // goes into an ordinary variable first.
        const std::string name = button;
        Answer([name](QDialog& d) { d.findChild<QPushButton*>(QString::fromStdString(name))->click(); });
        EXPECT_EQ(dialog.DoModal(), result) << button;
    }
}

TEST_F(SmallDialogsTest, SimulatorChoiceIsCorrectedByTheLoadedLibraries) {
    struct Case { std::uint32_t stored; bool parallel, pcie; int expected; };
    // Choices 0 to 2 need the parallel library and 3 needs the PCIe one. A stored 3 with only
    // parallel loaded becomes 0, and a stored 0 or 1 with only PCIe becomes 3. With neither loaded
    // the stored 1 is kept, and 9, which is no valid choice, becomes 3.
    const Case cases[] = {
        {3, true, false, 0}, {1, true, false, 1}, {1, false, true, 3}, {0, false, true, 3},
        {2, true, true, 2}, {3, true, true, 3}, {1, false, false, 1}, {9, true, true, 3},
    };
    const std::string key = commui::DialogSettingsKey(CSimulatorSettingsDialog::kSettingsSection);
    for (const Case& c : cases) {
        env.Store().SetDword(key, "BusType", c.stored);
        {
            // The dialog is built after the store is written because it takes the stored choice on
            // construction. The inner scope destroys it before the store is read again, so a value
            // written as late as the destructor is seen too.
            CSimulatorSettingsDialog dialog;
            dialog.SetAvailability(c.parallel, c.pcie, false);
            EXPECT_EQ(dialog.busType, c.expected) << c.stored << c.parallel << c.pcie;
        }
        // The corrected choice must be in the store although the dialog was never run. The
        // fallback 99 matches no row, so a missing entry fails.
        EXPECT_EQ(env.Store().GetDword(key, "BusType", 99), static_cast<std::uint32_t>(c.expected));
    }
}

TEST_F(SmallDialogsTest, SimulatorDialogWithNothingLoadedStillSimulates) {
    // An earlier choice in the store would hide the built-in one, so the section is removed first;
    // the 3 checked below is then the default.
    env.Store().DeleteKey(commui::DialogSettingsKey(CSimulatorSettingsDialog::kSettingsSection));
    CSimulatorSettingsDialog dialog;
    EXPECT_EQ(dialog.busType, 3);
    dialog.SetAvailability(false, false, false);
    Answer([](QDialog& d) {
        auto& dlg = static_cast<CSimulatorSettingsDialog&>(d);
        // All four choices are disabled, yet Simulate still ends with IDOK and leaves busType at
        // 3.
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(dlg.Button(i)->isEnabled());
        d.findChild<QPushButton*>("Simulate")->click();
    });
    EXPECT_EQ(dialog.DoModal(), uikit::IDOK);
    EXPECT_EQ(dialog.busType, 3);
    CSimulatorSettingsDialog hidden;
    // With the third argument true, the choice whose library is not loaded disappears instead of
    // only being disabled. NewConnection then ends the dialog with 0, which tells it apart from
    // Simulate.
    hidden.SetAvailability(true, false, true);
    Answer([](QDialog& d) {
        auto& dlg = static_cast<CSimulatorSettingsDialog&>(d);
        EXPECT_TRUE(dlg.Button(0)->isVisible());
        EXPECT_FALSE(dlg.Button(3)->isVisible());
        d.findChild<QPushButton*>("NewConnection")->click();
    });
    EXPECT_EQ(hidden.DoModal(), 0);
}

} // namespace
