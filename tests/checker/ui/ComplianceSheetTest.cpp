// The compliance checker sheet on the offscreen platform with a fake frame:
// its buttons, Stop and Close, a lost connection, the Setup and Settings
// pages' rules, ".ccs" files across bus modes, the IUT prompt and the
// script debugger.
#include "ComplianceTestHost.h"
#include "ScriptTempFolder.h"

#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceSetupFile.h"
#include "checker/compliance/ui/CComplianceCheckerDebugger.h"
#include "checker/compliance/ui/CComplianceTestCmdSetup.h"
#include "checker/compliance/ui/CComplianceTestOptionsPropPg.h"
#include "checker/compliance/ui/CComplianceTestPropSheet.h"
#include "checker/compliance/ui/CComplianceTestSettingsPropPg.h"
#include "checker/compliance/ui/CComplianceTestSetupPropPg.h"
#include "comm/DeviceCommands.h"
#include "grid/ui/CBATtree.h"
#include "grid/ui/CHistoryCtrl.h"
#include "platform/Files.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace compliance;

// The fake frame with three switches the tests turn. `debug` and `tips` are set before the sheet
// is opened, because they decide how it is built.
class SheetFrame : public checker_test::FakeFrame {
public:
    using FakeFrame::FakeFrame;
    bool AreDebugCommandsEnabled() override { return debug; }
    bool GetDialogToolTips() override { return tips; }
    bool tips = false;
    int GetConnectionState() override { return connection; }
    bool debug = false;
    // 1 means connected; the tests pass 0 and 2 to the sheet as lost connections.
    int connection = 1;
};

// Bit 0 of `kinds` gives the device an I/O BAR and bit 1 a memory BAR, so 3 means both. Bit 2
// stands for 64-bit memory, whose count is not filled here; the test that needs it sets mem64Bars
// itself.
CompCheckDeviceInfo Device(std::uint32_t config, std::uint32_t kinds)
{
    CompCheckDeviceInfo d;
    d.configAddress = config;
    d.vendorId = 0x8086;
    d.vendorName = "Acme";
    d.deviceId = 0x1234;
    d.deviceName = "Widget";
    d.barKinds = kinds;
    d.ioBars = kinds & 1 ? 1 : 0;
    d.memBars = kinds & 2 ? 1 : 0;
    return d;
}

// The loop tests its end after the pass, so even Pump(0) handles the waiting events once.
void Pump(int ms = 0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        qbtest::PumpEvents();
    } while (std::chrono::steady_clock::now() < end);
}

// Shared set-up of the sheet tests: a fake PCI frame, the sheet and the texts of the message boxes
// shown. A test changes the frame or the profile first, then calls Open, then drives the real
// buttons.
class ComplianceSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::SetProgramFolderForTesting(std::string(QB_TEST_PROGRAM_DIR) + "/");
        // Answers every message box with OK and keeps its text, so no test waits for a user and
        // the texts can be compared.
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return uikit::IDOK;
        });
    }
    void TearDown() override
    {
        // The sheet goes first, while the responders and the program folder it may still use are
        // in place.
        sheet.reset();
        uikit::SetMessageBoxResponder({});
        uikit::SetModalResponder({});
        plat::SetProgramFolderForTesting({});
    }
    // Builds, initializes and shows the sheet, then lets the events run. The new sheet is built
    // before the assignment destroys an old one, so a test that opens a second sheet resets
    // `sheet` first to free the consumer slot. `pcix` changes only the title; the bus itself comes
    // from frame.hw_.
    CComplianceTestPropSheet& Open(std::vector<CompCheckDeviceInfo> devices, bool pcix = false)
    {
        sheet = std::make_unique<CComplianceTestPropSheet>(
            pcix ? QStringLiteral("PCI-X Compliance Checker") : QStringLiteral("PCI Compliance Checker"));
        std::array<std::uint32_t, 8> words{};
        words[6] = 0x10000;
        sheet->Initialize(devices, words, 0);
        sheet->show();
        Pump();
        return *sheet;
    }
    // Type 3 marks the rows that are tests, so a header with the same name is not returned. The
    // result is null when the script has no such test.
    static QTreeWidgetItem* Node(CComplianceTestSetupPropPg& page, const std::string& id)
    {
        for (std::size_t i = 0; i < page.Items().size(); ++i)
            if (page.Items()[i].Type == 3 && page.Items()[i].Name == id)
                return page.NodeOf(static_cast<int>(i));
        return nullptr;
    }
    // Gives the position in Items, which is what StartTests takes, or -1 when the name is not
    // there.
    static int Index(CComplianceTestSetupPropPg& page, const std::string& id)
    {
        for (std::size_t i = 0; i < page.Items().size(); ++i)
            if (page.Items()[i].Name == id)
                return static_cast<int>(i);
        return -1;
    }
    // Turns the selected indices into names, in the page's order, so the tests need not know where
    // a script places its tests.
    static std::vector<std::string> Selected(CComplianceTestSetupPropPg& page)
    {
        std::vector<std::string> names;
        for (int i : page.GetSelectedTestIndices())
            names.push_back(page.Items()[static_cast<std::size_t>(i)].Name);
        return names;
    }
    // Gives each log line with its colour. The colour is stored with red in the low byte, so
    // 0x000000FF comes out as QColor(255, 0, 0).
    std::vector<std::pair<std::string, QColor>> Transcript() const
    {
        std::vector<std::pair<std::string, QColor>> out;
        grid::CHistoryCtrl* h = sheet->TranscriptPage()->History();
        for (int i = 0; i < h->GetCount(); ++i)
        {
            const std::uint32_t c = h->Lines().Lines(i, 1).at(0).textColor;   // 0x00BBGGRR
            out.emplace_back(h->Lines().LineText(i), QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        }
        return out;
    }
    // The whole line has to match, not a part of it. The default colour is an invalid QColor,
    // which stands for any colour.
    bool TranscriptHas(const std::string& text, QColor colour = QColor()) const
    {
        for (const auto& [t, c] : Transcript())
            if (t == text && (!colour.isValid() || c.rgb() == colour.rgb()))
                return true;
        return false;
    }

    // Bus type 0, PCI. Declared before the sheet so that it outlives it, since members are
    // destroyed in reverse order.
    SheetFrame frame{0};
    std::unique_ptr<CComplianceTestPropSheet> sheet;
    std::vector<std::string> boxes;
};

TEST_F(ComplianceSheetTest, ButtonsWhereOkStoodAndAnEmptyDeviceList)
{
    // Has to be set before the sheet opens: without it there is no Debug button at all, as the
    // next test shows.
    frame.debug = true;
    CComplianceTestPropSheet& s = Open({});
    ASSERT_TRUE(s.SetupPage()->IsTestsLoaded());
    EXPECT_FALSE(s.RunButton()->isEnabled());   // no device
    // Loading a setup needs the tests but no device, so this stays on while Run is off.
    EXPECT_TRUE(s.LoadButton()->isEnabled());
    EXPECT_FALSE(s.OkButton()->isVisible());
    EXPECT_EQ(s.CancelButton()->text(), QStringLiteral("Close"));
    ASSERT_NE(s.DebugButton(), nullptr);
    // Only the order from left to right is checked, not the distances, so another font or style
    // does not upset the test.
    const int x[] = {s.DebugButton()->x(), s.RunButton()->x(), s.LoadButton()->x(), s.SaveButton()->x(),
                     s.CancelButton()->x()};
    for (int i = 0; i + 1 < 5; ++i)
        EXPECT_LT(x[i], x[i + 1]) << i;
    EXPECT_EQ(s.GetActiveIndex(), 0);
    EXPECT_EQ(s.Page(0)->Title(), QStringLiteral("Setup"));
    EXPECT_EQ(s.Page(1)->Title(), QStringLiteral("Settings"));
    EXPECT_EQ(s.Page(2)->Title(), QStringLiteral("Transcript"));
    EXPECT_EQ(s.SetupPage()->Description()->toPlainText().left(19), QStringLiteral("Implemented Tests: "));
    // The slot holds the interface pointer, so the sheet is converted to that interface before the
    // two are compared.
    EXPECT_EQ(frame.GetDataConsumer(8), static_cast<IDeviceMessageConsumer*>(&s));
    sheet.reset();
    EXPECT_EQ(frame.GetDataConsumer(8), nullptr);
}

TEST_F(ComplianceSheetTest, TheDeviceEntryAndRunWithADevice)
{
    CComplianceTestPropSheet& s = Open({Device(0x4000, 3), Device(0x8100, 2)});
    EXPECT_EQ(s.DebugButton(), nullptr);
    EXPECT_EQ(s.SetupPage()->DeviceBox()->itemText(1).toStdString(),
              "0x8100,  Vendor: 0x8086 Acme, Device: 0x1234, Widget ");
    // Two devices have the entries 0 and 1; an index past them gives an empty text.
    EXPECT_EQ(s.FormatDeviceEntry(2), "");
    EXPECT_TRUE(s.RunButton()->isEnabled());
    // Run follows the connection in both directions as long as a device is listed.
    s.OnConnectionChanged(0);
    EXPECT_FALSE(s.RunButton()->isEnabled());
    s.OnConnectionChanged(1);
    EXPECT_TRUE(s.RunButton()->isEnabled());
}

// The same button is Stop during a run and Close otherwise. A stop while the run is still
// preparing ends with the closing line alone, as no test has begun; a stop during a test also
// writes that test's failure.
TEST_F(ComplianceSheetTest, StopDuringPreparationAndDuringATest)
{
    CComplianceTestPropSheet& s = Open({Device(0x4000, 3)});
    CComplianceTestSetupPropPg& setup = *s.SetupPage();
    // State 0 ticks the test and state 1 clears it; the setup file test uses both.
    setup.Tree()->SetCheckState(Node(setup, "CO0"), 0, 5);
    s.RunButton()->click();
    ASSERT_TRUE(s.IsRunning());
    ASSERT_TRUE(s.Executer()->IsInitializing());
    EXPECT_EQ(s.GetActiveIndex(), 2);
    EXPECT_EQ(s.CancelButton()->text(), QStringLiteral("Stop"));
    // This click only ends the run. The sheet stays open, and the button turns back into Close.
    s.CancelButton()->click();
    EXPECT_FALSE(s.IsRunning());
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(s.CancelButton()->text(), QStringLiteral("Close"));
    EXPECT_TRUE(TranscriptHas("Compliance Checker terminated by user!", QColor(255, 0, 0)));
    for (const auto& [t, c] : Transcript())
        EXPECT_EQ(t.find("FAILED: Terminated"), std::string::npos) << t;

    // Past the preparation: the test fails with "Terminated".
    s.Executer()->StartTests(Device(0x4000, 3), 0, {Index(setup, "CO0")});
    // Starting on the executer directly skips the Run button, and these 20 ms of events take the
    // run past its preparation and into CO0.
    Pump(20);
    ASSERT_TRUE(s.IsRunning());
    ASSERT_FALSE(s.Executer()->IsInitializing());
    s.CancelButton()->click();
    EXPECT_TRUE(s.isVisible());
    EXPECT_TRUE(TranscriptHas("CO0         FAILED: Terminated", QColor(255, 0, 0)));
}

// Loses the connection once during the preparation, with state 0, and once during a test, with
// state 2. The first gives an initialization error, the second a failure of the running test.
TEST_F(ComplianceSheetTest, ALostConnection)
{
    CComplianceTestPropSheet& s = Open({Device(0x4000, 3)});
    CComplianceTestSetupPropPg& setup = *s.SetupPage();
    setup.Tree()->SetCheckState(Node(setup, "CO0"), 0, 5);
    s.RunButton()->click();
    ASSERT_TRUE(s.Executer()->IsInitializing());
    s.OnConnectionChanged(0);
    EXPECT_FALSE(s.IsRunning());
    EXPECT_TRUE(TranscriptHas("Compliance Checker Initialization failed: Connection to Halvarex lost!", QColor(255, 0, 0)));
    // The connection comes back first, so that the second run starts as connected and the later
    // loss is a change.
    s.OnConnectionChanged(1);
    s.Executer()->StartTests(Device(0x4000, 3), 0, {Index(setup, "CO0")});
    Pump(20);
    ASSERT_TRUE(s.IsRunning());
    s.OnConnectionChanged(2);
    EXPECT_FALSE(s.IsRunning());
    EXPECT_TRUE(TranscriptHas("CO0         FAILED: Connection to Halvarex lost!"));
    EXPECT_FALSE(s.RunButton()->isEnabled());
}

TEST_F(ComplianceSheetTest, CloseSendsTheSavedExerciserOptionsBack)
{
    CComplianceTestPropSheet& s = Open({Device(0x4000, 3)});
    // Forgets what opening the sheet sent, so the options command found below can only come from
    // closing.
    frame.sent_.clear();
    s.CancelButton()->click();
    EXPECT_FALSE(s.isVisible());
    const auto commands = frame.Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), HOST_CMD_EXER_OPTIONS), commands.end());
}

// Buttons 0 and 2 choose different revisions. CO0 is ticked under the first and CO6 under the
// second, and each comes back alone when its button is chosen again.
TEST_F(ComplianceSheetTest, EachRevisionKeepsItsSelection)
{
    CComplianceTestPropSheet& s = Open({Device(0x4000, 3)});
    CComplianceTestSetupPropPg& setup = *s.SetupPage();
    setup.Tree()->SetCheckState(Node(setup, "CO0"), 0, 5);
    setup.RevisionButton(2)->click();
    EXPECT_TRUE(setup.RevisionButton(2)->isChecked());
    EXPECT_TRUE(Selected(setup).empty());
    setup.Tree()->SetCheckState(Node(setup, "CO6"), 0, 5);
    setup.RevisionButton(0)->click();
    EXPECT_EQ(Selected(setup), std::vector<std::string>{"CO0"});
    setup.RevisionButton(2)->click();
    EXPECT_EQ(Selected(setup), std::vector<std::string>{"CO6"});
}

TEST_F(ComplianceSheetTest, ASavedDeviceIndexBeyondTheListFallsBack)
{
    // Written before Open, because the sheet reads the saved index while it loads. With two
    // devices 5 is out of range and the first one is taken.
    frame.WriteProfileInt("ComplianceTestSetupInfoPCI", "Selected Device Index", 5);
    CComplianceTestPropSheet& s = Open({Device(0x4000, 3), Device(0x8100, 2)});
    EXPECT_EQ(s.GetSelectedDevice(), 0);
    EXPECT_EQ(s.SetupPage()->DeviceBox()->currentIndex(), 0);
    frame.WriteProfileInt("ComplianceTestSetupInfoPCI", "Selected Device Index", 1);
    // ReloadTests reads the profile again, so the valid index 1 now takes effect without a new
    // sheet.
    s.ReloadTests();
    EXPECT_EQ(s.GetSelectedDevice(), 1);
}

// The first device has I/O and 32-bit memory BARs, the second memory only. What the Settings page
// enables is checked again after the device was changed on the Setup page and the page was shown
// once more.
TEST_F(ComplianceSheetTest, SettingsPageRules)
{
    CComplianceTestPropSheet& s = Open({Device(0x4000, 3), Device(0x8100, 2)});
    CComplianceTestSettingsPropPg& settings = *s.SettingsPage();
    s.SetActivePage(1);
    EXPECT_TRUE(settings.IoLabel()->isEnabled());
    EXPECT_EQ(settings.IoEdit()->text(), QStringLiteral("80000000"));
    EXPECT_EQ(settings.Mem32Edit()->text(), QStringLiteral("A0000000"));
    EXPECT_FALSE(settings.Mem64Edit()->isEnabled());   // PCI, no 64-bit BAR
    s.SetActivePage(0);
    s.SetupPage()->DeviceBox()->setCurrentIndex(1);
    EXPECT_EQ(s.GetSelectedDevice(), 1);
    s.SetActivePage(1);
    EXPECT_FALSE(settings.IoLabel()->isEnabled());   // no I/O BAR: the label greys
    EXPECT_TRUE(settings.IoEdit()->isEnabled());     // the edit stays usable
    EXPECT_TRUE(settings.Mem32Label()->isEnabled());
    // Master cycles follow the master box.
    EXPECT_FALSE(settings.CycleBox(0)->isEnabled());
    settings.MasterBox()->click();
    EXPECT_TRUE(settings.CycleBox(0)->isEnabled());
}

// 64-bit memory has to start at 4 GB, 0x100000000, or above. 0xFFFF is raised to that and written
// with 16 digits, while 0x123456789 is high enough and keeps its text as typed.
TEST_F(ComplianceSheetTest, A64BitBaseBelow4GBecomes4GOnFocusOut)
{
    CompCheckDeviceInfo d = Device(0x4000, 4);
    // Kind 4 is the 64-bit memory bit, and Device leaves the count that goes with it at its
    // default.
    d.mem64Bars = 2;
    CComplianceTestPropSheet& s = Open({d});
    CComplianceTestSettingsPropPg& settings = *s.SettingsPage();
    s.SetActivePage(1);
    ASSERT_TRUE(settings.Mem64Edit()->isEnabled());
    EXPECT_TRUE(settings.Mem64Label()->isEnabled());
    settings.Mem64Edit()->setText(QStringLiteral("FFFF"));
    // Sent straight to the edit, so the correction runs whether or not the offscreen window ever
    // has the focus.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(settings.Mem64Edit(), &out);
    EXPECT_EQ(settings.Mem64Edit()->text(), QStringLiteral("0000000100000000"));
    settings.Mem64Edit()->setText(QStringLiteral("123456789"));
    QApplication::sendEvent(settings.Mem64Edit(), &out);
    EXPECT_EQ(settings.Mem64Edit()->text(), QStringLiteral("123456789"));
    EXPECT_EQ(settings.FillRunSettings().memory64Start, 0x123456789ull);
}

// Runs the sheet on scripts the test writes itself. The scripts have to be written before Open,
// which loads them.
class ComplianceSheetScriptTest : public ComplianceSheetTest {
protected:
    void SetUp() override
    {
        // The base sets its own program folder, so it has to run first; in the other order it
        // would undo the temporary one.
        ComplianceSheetTest::SetUp();
        plat::SetProgramFolderForTesting(dir.Root());
    }
    checker_test::ScriptTempFolder dir;
};

TEST_F(ComplianceSheetScriptTest, ANotPossibleTestIsNeverSelected)
{
    // IMPLEMENTED 1 is a test that can run, and 2 one that is not possible to test.
    dir.Write("ComplianceCheck_2_2.setup", "[MAIN_HEADER] Checks ver. 2.0\n[HEADER1] One\n"
                                           "[CO0]\nIMPLEMENTED 1\nSTART_TEST\nTEST_QUIT_PASSED\nEND_TEST\n"
                                           "[CO1]\nIMPLEMENTED 2\nSTART_TEST\nTEST_QUIT_PASSED\nEND_TEST\n");
    const std::string sub = "ComplianceTestSetupInfoPCI\\2.2 Tests";
    // The saved selection holds two tests, yet only CO0 comes back selected. The subkey carries
    // the revision's name, since each revision has its own selection.
    frame.WriteProfileInt(sub, "No Selected Tests", 2);
    frame.WriteProfileInt(sub, "Test000", 2);
    frame.WriteProfileInt(sub, "Test001", 3);
    CComplianceTestPropSheet& s = Open({Device(0x4000, 3)});
    CComplianceTestSetupPropPg& setup = *s.SetupPage();
    ASSERT_TRUE(setup.IsTestsLoaded());
    EXPECT_EQ(Selected(setup), std::vector<std::string>{"CO0"});
    // Ticking the box by hand has no effect either, so CO1 cannot get into a run by this way.
    setup.Tree()->SetCheckState(Node(setup, "CO1"), 0, 5);
    EXPECT_EQ(Selected(setup), std::vector<std::string>{"CO0"});
    setup.Tree()->setCurrentItem(Node(setup, "CO1"));
    EXPECT_TRUE(setup.Description()->toPlainText().startsWith(QStringLiteral("NOT POSSIBLE TO TEST")));
}

// A script that lacks the main header counts as not loaded. Run is then off despite the device,
// and Load and Save are off too, unlike with an empty device list, where Load stays on.
TEST_F(ComplianceSheetScriptTest, AScriptWithoutAMainHeaderLeavesTheTreeEmpty)
{
    dir.Write("ComplianceCheck_2_2.setup", "[HEADER1] One\n[CO0]\nIMPLEMENTED 1\nSTART_TEST\nTEST_QUIT_PASSED\nEND_TEST\n");
    CComplianceTestPropSheet& s = Open({Device(0x4000, 3)});
    EXPECT_TRUE(boxes.empty());   // no message
    EXPECT_FALSE(s.SetupPage()->IsTestsLoaded());
    EXPECT_EQ(s.SetupPage()->Tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(s.RunButton()->isEnabled());
    EXPECT_FALSE(s.LoadButton()->isEnabled());
    EXPECT_FALSE(s.SaveButton()->isEnabled());
}

// A setup saved with revision 2.3 loads back as 2.3 while 3.0 is chosen:
// the button, the tests and the next run all take the file's revision.
TEST_F(ComplianceSheetTest, ALoadedSetupKeepsItsRevision)
{
    // The process number keeps test programs that run side by side from using the same file.
    const std::string path = plat::JoinPath(plat::TempFolder(), "qb_cc_rev_" + std::to_string(::getpid()) + ".ccs");
    CComplianceTestPropSheet& s = Open({Device(0x4000, 3)});
    CComplianceTestSetupPropPg& setup = *s.SetupPage();
    setup.RevisionButton(1)->click();
    setup.Tree()->SetCheckState(Node(setup, "CO14A"), 0, 5);
    // The same path answers both dialogs, so Load reads back what Save has just written.
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest&) {
        uikit::FileDialogResult r;
        r.accepted = true;
        r.path = path;
        return r;
    });
    s.SaveButton()->click();
    // Moves to 3.0 before loading; otherwise the page would already show 2.3 and the load would
    // prove nothing.
    setup.RevisionButton(2)->click();
    ASSERT_TRUE(setup.RevisionButton(2)->isChecked());
    s.LoadButton()->click();
    Pump();
    EXPECT_TRUE(setup.RevisionButton(1)->isChecked());
    EXPECT_FALSE(setup.RevisionButton(2)->isChecked());
    EXPECT_EQ(setup.GetRunRevision(), 1);
    EXPECT_EQ(Selected(setup), std::vector<std::string>{"CO14A"});
    // The 2.3 wording of the Expansion ROM item, not the 3.0 one.
    EXPECT_NE(s.GetTestDescription("CO14A").find("(6.3.3.1.1)"), std::string::npos);
    EXPECT_EQ(s.GetTestDescription("CO14A").find("(6.2)"), std::string::npos);
    // Saved again, the file keeps 2.3.
    s.SaveButton()->click();
    // Leaves 2.3 again, this time for button 0, so that the second load has to bring it back from
    // the file saved last.
    setup.RevisionButton(0)->click();
    s.LoadButton()->click();
    Pump();
    EXPECT_TRUE(setup.RevisionButton(1)->isChecked());
    // TearDown does not clear this responder, and the lambda refers to the local `path`, so it
    // must not outlast the test.
    uikit::SetFileDialogResponder({});
    plat::RemoveFile(path);
}

// The report the run asks to show was never written (its folder cannot be
// made): the user is told, not left without a word.
TEST_F(ComplianceSheetTest, AReportThatCannotBeOpenedGivesAMessage)
{
    CComplianceTestPropSheet& s = Open({Device(0x4000, 3)});
    // The folder in this path is never made, so opening the report has to fail.
    const std::string path = plat::JoinPath(plat::TempFolder(), "qb_cc_noreport_" + std::to_string(::getpid()) +
                                                                    "/CompTestResult.htm");
    boxes.clear();
    s.OpenReport(path);
    EXPECT_EQ(boxes, std::vector<std::string>{"Unable to open the HTML test report " + path});
}

TEST_F(ComplianceSheetTest, ASetupFileOfPciRefusedOnPcixAndTheTreeKept)
{
    const std::string path = plat::JoinPath(plat::TempFolder(), "qb_cc76_sheet_" + std::to_string(::getpid()) + ".ccs");
    {
        CComplianceTestPropSheet& s = Open({Device(0x4000, 3)});
        s.SetupPage()->Tree()->SetCheckState(Node(*s.SetupPage(), "CO0"), 0, 5);
        ASSERT_TRUE(s.SaveSetupFile(path));
        // Loaded back on PCI: the same selection after clearing it.
        s.SetupPage()->Tree()->SetCheckState(Node(*s.SetupPage(), "CO0"), 1, 5);
        ASSERT_TRUE(s.LoadSetupFile(path));
        EXPECT_EQ(Selected(*s.SetupPage()), std::vector<std::string>{"CO0"});
        // Frees the consumer slot before the next sheet is built and ends the use of `s`, which no
        // longer refers to a sheet.
        sheet.reset();
    }
    // The bus type makes the next sheet a PCI-X one. It is changed only now, with no sheet open
    // that was built for PCI.
    frame.hw_.busType = 1;
    CComplianceTestPropSheet& x = Open({Device(0x4000, 3)}, true);
    ASSERT_TRUE(x.SetupPage()->IsTestsLoaded());
    EXPECT_TRUE(x.SetupPage()->Note()->isVisible());
    // The file holds CO0, so a selection of CO6 tells a kept tree from one the refused file has
    // changed.
    x.SetupPage()->Tree()->SetCheckState(Node(*x.SetupPage(), "CO6"), 0, 5);
    boxes.clear();
    EXPECT_FALSE(x.LoadSetupFile(path));
    EXPECT_EQ(boxes, std::vector<std::string>{"This is not a PCI-X mode Compliance Checker Setup file!"});
    EXPECT_EQ(Selected(*x.SetupPage()), std::vector<std::string>{"CO6"});
    plat::RemoveFile(path);
}

TEST_F(ComplianceSheetTest, TheIutPromptAndItsStop)
{
    CComplianceTestPropSheet& s = Open({Device(0x4000, 3)});
    // The prompt shows the sum of base and offset, 0xA0000000 + 0x10 = 0xA0000010, and the byte
    // 0x5A as two digits, "5A".
    IutRequest request;
    request.lines = {"MemWr ADDR_OFFSET DATASIZE_BYTE 0x5A"};
    request.testName = "SC1";
    request.memoryBase = 0xA0000000;
    request.addrOffset = 0x10;
    std::vector<std::string> seen;
    // Returning a number ends the dialog with that result. Returning nullopt leaves the result to
    // what the responder did in the dialog, here the click on Stop.
    uikit::SetModalResponder([&](QDialog& dialog) -> std::optional<int> {
        auto* prompt = qobject_cast<CComplianceTestCmdSetup*>(&dialog);
        if (!prompt)
            return QDialog::Rejected;
        seen.push_back(dialog.windowTitle().toStdString());
        QTableWidget* t = prompt->Table();
        for (int c = 0; c < t->columnCount(); ++c)
            seen.push_back(t->item(0, c)->text().toStdString());
        prompt->StopButton()->click();
        return std::nullopt;
    });
    EXPECT_EQ(s.ShowIutDialog(request), IutAnswer::Stop);
    EXPECT_EQ(seen, (std::vector<std::string>{"SC1", "1", "0xA0000010", "MemWr", "1", "1", "5A"}));
    // Any accepted dialog is taken as Ok and any rejected one as Cancel, so Stop can be told apart
    // from closing the prompt.
    uikit::SetModalResponder([&](QDialog&) -> std::optional<int> { return QDialog::Accepted; });
    EXPECT_EQ(s.ShowIutDialog(request), IutAnswer::Ok);
    uikit::SetModalResponder([&](QDialog&) -> std::optional<int> { return QDialog::Rejected; });
    EXPECT_EQ(s.ShowIutDialog(request), IutAnswer::Cancel);
}

// Here a script opens the prompt during a real run. Stop has to fail the running test as
// terminated, write the red closing line and leave the sheet open.
TEST_F(ComplianceSheetScriptTest, StopInTheIutPromptEndsTheRun)
{
    dir.Write("ComplianceCheck_2_2.setup", "[MAIN_HEADER] Checks ver. 2.0\n[HEADER1] One\n"
                                           "[SC1]\nIMPLEMENTED 1\nSTART_TEST\n"
                                           "   IUT_DATA MemRd 0x100 BURST_LEN 64 # #\n"
                                           "   IUT_SHOW\n"
                                           "   TEST_QUIT_PASSED\nEND_TEST\n");
    CComplianceTestPropSheet& s = Open({Device(0x4000, 3)});
    ASSERT_TRUE(s.SetupPage()->IsTestsLoaded());
    std::vector<std::string> seen;
    uikit::SetModalResponder([&](QDialog& dialog) -> std::optional<int> {
        auto* prompt = qobject_cast<CComplianceTestCmdSetup*>(&dialog);
        if (!prompt)
            return QDialog::Rejected;
        seen.push_back(prompt->Instruction()->text().toStdString());
        seen.push_back(prompt->Table()->item(0, 4)->text().toStdString());
        seen.push_back(prompt->Table()->item(0, 6)->text().toStdString());
        prompt->StopButton()->click();
        return std::nullopt;
    });
    s.Executer()->StartTests(Device(0x4000, 3), 0, {Index(*s.SetupPage(), "SC1")});
    // Waits in steps of 10 ms and gives up after 50 of them, so a run that does not end fails the
    // check below instead of hanging.
    for (int i = 0; i < 50 && s.IsRunning(); ++i)
        Pump(10);
    EXPECT_FALSE(s.IsRunning());
    // Each prompt adds three texts, so three in all means that it came up exactly once. The check
    // also guards the indexing that follows.
    ASSERT_EQ(seen.size(), 3u);
    // A match at position 0 means that the text starts this way. The spelling "specifed" belongs
    // to the expected text.
    EXPECT_EQ(seen[0].rfind("Please program the IUT to perform the transaction(s) specifed below and verify", 0), 0u);
    EXPECT_EQ(seen[1], "64");
    EXPECT_EQ(seen[2], "XXXXXXXX");
    EXPECT_TRUE(TranscriptHas("SC1         FAILED: Terminated"));
    EXPECT_TRUE(TranscriptHas("Compliance Checker terminated by user!", QColor(255, 0, 0)));
    EXPECT_TRUE(s.isVisible());
}

TEST_F(ComplianceSheetTest, ToolTipsOnlyWithTheDialogToolTipsOption)
{
    CComplianceTestPropSheet& plain = Open({Device(0x4000, 3)});
    EXPECT_TRUE(plain.SetupPage()->Tree()->toolTip().isEmpty());
    // The switch is changed between two sheets. `plain` must not be used after this line.
    sheet.reset();
    frame.tips = true;
    CComplianceTestPropSheet& s = Open({Device(0x4000, 3)});
    EXPECT_TRUE(s.SetupPage()->Tree()->toolTip().contains(QStringLiteral("Test tree")));
    EXPECT_TRUE(s.SetupPage()->RevisionButton(2)->toolTip().contains(QStringLiteral("Use PCI spec. rev. 3.0 during test")));
    bool typoKept = false;
    // Looks through every widget of the page, so the test does not depend on which control carries
    // the tip. The tip is matched with its spelling "Compliace".
    for (QWidget* w : s.SetupPage()->findChildren<QWidget*>())
        typoKept = typoKept || w->toolTip().contains(QStringLiteral("running the Compliace Checker"));
    EXPECT_TRUE(typoKept);
    EXPECT_TRUE(s.TranscriptPage()->History()->toolTip().contains(QStringLiteral("Log window")));
}

// Adds a debugger window made by the sheet, so a test has to call Open before Debugger.
class ComplianceDebuggerTest : public ComplianceSheetScriptTest {
protected:
    CComplianceCheckerDebugger& Debugger()
    {
        // CreateDebugger returns an owner of a base type. The pointer is released, cast and owned
        // again; the cast is not checked at run time, so it relies on the sheet creating exactly
        // this class.
        debugger_ = std::unique_ptr<CComplianceCheckerDebugger>(
            static_cast<CComplianceCheckerDebugger*>(sheet->CreateDebugger().release()));
        DebuggerSnapshot snapshot;
        snapshot.values = {{"PCI_SPEC_REV", 0}, {"IS_PCIX_BUS", 0}, {"COUNT", 7}, {"IUT_REQUESTER_ID", 0x18}};
        debugger_->UpdateVariables(snapshot);
        debugger_->Show();
        return *debugger_;
    }
    void TearDown() override
    {
        // The debugger was made by the sheet and therefore goes first; the base then destroys the
        // sheet.
        debugger_.reset();
        ComplianceSheetScriptTest::TearDown();
    }
    std::unique_ptr<CComplianceCheckerDebugger> debugger_;
};

// Follows one test through the debugger: stop at the first statement, set breakpoints, run to one,
// clear them, then fail. A marker is 1 for the current line plus 2 for a breakpoint, so 3 is both
// and 0 neither.
TEST_F(ComplianceDebuggerTest, BreakpointsStatementsAndTheStatus)
{
    // The tests sit in an included file, and CO10 comes before CO1. A search by the start of the
    // name would therefore load the wrong test, and line numbers have to count from the test's own
    // header, not from the top of the file.
    dir.Write("ComplianceCheck_2_2.setup", "[MAIN_HEADER] Checks ver. 2.0\n[HEADER1] One\n#INCLUDE tests.setup\n");
    dir.Write("tests.setup", "[CO10]\nIMPLEMENTED 1\nSTART_TEST\nTEST_QUIT_PASSED\nEND_TEST\n"
                             "[CO1]\n"              // 0
                             "IMPLEMENTED 1\n"      // 1
                             "START_TEST\n"         // 2
                             "  // first\n"         // 3
                             "  VALUE1 = 1\n"       // 4: statement 0
                             "  VALUE2 = 2\n"       // 5: statement 1
                             "  // second\n"        // 6
                             "  VALUE3 = 3\n"       // 7: statement 2
                             "  TEST_QUIT_PASSED\n" // 8: statement 3
                             "END_TEST\n");         // 9
    Open({Device(0x4000, 3)});
    CComplianceCheckerDebugger& d = Debugger();
    EXPECT_TRUE(d.HideButton()->isEnabled());
    EXPECT_FALSE(d.StepButton()->isEnabled());
    EXPECT_EQ(d.Variables()->item(1, 1)->text(), QStringLiteral("7"));
    // The requester ID is shown in hex with four digits, 0x18 as 0x0018, while a plain count stays
    // decimal.
    EXPECT_EQ(d.Variables()->item(21, 1)->text(), QStringLiteral("0x0018"));
    d.LoadTestSource("CO1");
    ASSERT_EQ(d.Code()->count(), 10);
    EXPECT_EQ(d.Code()->item(0)->text(), QStringLiteral("[CO1]"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Compliance Checker Debug: CO1"));
    EXPECT_EQ(d.Code()->item(3)->foreground().color(), QColor(0, 168, 0));
    EXPECT_EQ(d.Code()->item(4)->toolTip(), QStringLiteral("Line: 4"));
    d.OnStatement("CO1", 0);
    EXPECT_EQ(d.CurrentLine(), 4);
    EXPECT_EQ(d.Marker(4), 1);
    EXPECT_TRUE(d.StepButton()->isEnabled());
    EXPECT_FALSE(d.HaltButton()->isEnabled());
    // Toggling a line twice leaves no breakpoint.
    d.Code()->setCurrentRow(5);
    // The button acts on the current row, which is why the row is chosen before each click.
    d.ToggleButton()->click();
    EXPECT_EQ(d.Marker(5), 2);
    d.Code()->setCurrentRow(5);
    d.ToggleButton()->click();
    EXPECT_EQ(d.Marker(5), 0);
    EXPECT_TRUE(d.Breakpoints().empty());
    // A breakpoint on a comment never stops the run; the one on the third statement does.
    d.Code()->setCurrentRow(6);
    d.ToggleButton()->click();
    d.Code()->setCurrentRow(7);
    d.ToggleButton()->click();
    // From here on the debugger stops only at a breakpoint: Step goes off and Halt on until one is
    // reached.
    d.RunButton()->click();
    EXPECT_FALSE(d.StepButton()->isEnabled());
    EXPECT_TRUE(d.HaltButton()->isEnabled());
    d.OnStatement("CO1", 1);   // line 5: on it goes
    EXPECT_EQ(d.CurrentLine(), 5);
    EXPECT_FALSE(d.StepButton()->isEnabled());
    d.OnStatement("CO1", 2);   // line 7: the breakpoint
    EXPECT_EQ(d.CurrentLine(), 7);
    // Current line and breakpoint together, 1 + 2.
    EXPECT_EQ(d.Marker(7), 3);
    EXPECT_EQ(d.Marker(5), 0);
    EXPECT_EQ(d.Marker(6), 2);
    EXPECT_TRUE(d.StepButton()->isEnabled());
    EXPECT_FALSE(d.HaltButton()->isEnabled());
    // Stopped at the breakpoint, the breakpoint buttons work: clearing
    // leaves the current statement's marker alone.
    ASSERT_TRUE(d.ClearButton()->isEnabled());
    d.ClearButton()->click();
    EXPECT_TRUE(d.Breakpoints().empty());
    EXPECT_EQ(d.Marker(7), 1);
    EXPECT_EQ(d.Marker(6), 0);
    // A failed test paints its line red with the comment in its tip; the
    // test has finished, so Halt and the breakpoint buttons go off.
    d.ShowTestStatus(4, "bad value", "CO1");
    // Status 4 is shown as a failure, with the test's name in front and its comment behind.
    EXPECT_EQ(d.Status()->text(), QStringLiteral("CO1 FAILED: bad value"));
    EXPECT_EQ(d.Code()->item(7)->background().color(), QColor(255, 0, 0));
    EXPECT_EQ(d.Code()->item(7)->toolTip(), QStringLiteral("Line: 7, bad value"));
    EXPECT_TRUE(d.HideButton()->isEnabled());
    EXPECT_FALSE(d.HaltButton()->isEnabled());
    EXPECT_FALSE(d.ClearButton()->isEnabled());
    EXPECT_FALSE(d.ToggleButton()->isEnabled());
}

TEST_F(ComplianceDebuggerTest, AnUnknownTest)
{
    dir.Write("ComplianceCheck_2_2.setup", "[MAIN_HEADER] Checks ver. 2.0\n[HEADER1] One\n"
                                           "[CO0]\nIMPLEMENTED 1\nSTART_TEST\nTEST_QUIT_PASSED\nEND_TEST\n");
    Open({Device(0x4000, 3)});
    CComplianceCheckerDebugger& d = Debugger();
    // Forgets earlier messages, so the single box below comes from the failed lookup.
    boxes.clear();
    d.LoadTestSource("XX9");
    EXPECT_EQ(boxes, std::vector<std::string>{"Unable to find test: XX9"});
    // No source is shown for a name the script does not have, and with nothing to step through
    // Step stays off.
    EXPECT_EQ(d.Code()->count(), 0);
    EXPECT_FALSE(d.StepButton()->isEnabled());
}

} // namespace
