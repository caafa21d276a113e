// The compliance checker from Tools > Compliance Test on the 25x simulator:
// the frame's configuration scan fills the sheet's device box, two sample
// tests run against the simulated exerciser to the HTML report, a saved
// ".ccs" brings the selection back in a new sheet, and with the debug
// commands on a breakpoint stops the run on its line.
#include "SimulatorSessionFixture.h"
#include "app/ui/MainFrameTestPeer.h"

#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ui/CComplianceCheckerDebugger.h"
#include "checker/compliance/ui/CComplianceTestOptionsPropPg.h"
#include "checker/compliance/ui/CComplianceTestPropSheet.h"
#include "checker/compliance/ui/CComplianceTestSettingsPropPg.h"
#include "checker/compliance/ui/CComplianceTestSetupPropPg.h"
#include "grid/ui/CBATtree.h"
#include "grid/ui/CHistoryCtrl.h"
#include "platform/Text.h"
#include "uikit/FileDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

using namespace compliance;

// Drives the compliance sheet through its own buttons and pages while it is open. A test stores
// its checks in onSheet and then chooses the menu item; the modalAnswer hook hands the opened
// sheet to that callback, closes the sheet when the callback returns and answers the dialog as
// rejected. The callback works by reference on locals of the test body, so results reach the body
// through them, and the body waits on a flag that the callback sets. Report and set-up files go to
// a folder of the test's own, which lives from SetUp to TearDown.
class ComplianceSheetEndToEndTest : public qbtest::SimulatorSessionFixture {
protected:
    void SetUp() override
    {
        SimulatorSessionFixture::SetUp();
        // The process ID keeps test processes that run side by side out of each other's folder;
        // the removal that follows clears leftovers of an earlier process with the same ID.
        folder_ = std::filesystem::temp_directory_path() / ("qb_cc76_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // Installed before a test connects, because connecting can bring up dialogs too: whatever
        // is not the compliance sheet goes on to the fixture's own answers.
        modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
            if (auto* sheet = qobject_cast<CComplianceTestPropSheet*>(&dialog)) {
                if (onSheet)
                    onSheet(*sheet);
                // The callback may already have closed the sheet, so Cancel is clicked only while
                // it is still visible.
                if (sheet->isVisible())
                    sheet->CancelButton()->click();
                return QDialog::Rejected;
            }
            return AnswerConnectDialogs(dialog);
        };
    }
    void TearDown() override
    {
        // The fixture is taken down before the folder is deleted, so the files stay in place until
        // its teardown is over.
        SimulatorSessionFixture::TearDown();
        std::filesystem::remove_all(folder_);
    }
    // Finds the tree node of the first item of Type 3 with this name; an item of another Type with
    // the same name is passed over. Returns null when there is none, so check the result before
    // using it for a test that may be absent.
    static QTreeWidgetItem* TestNode(CComplianceTestSetupPropPg& page, const QString& id)
    {
        for (std::size_t i = 0; i < page.Items().size(); ++i)
            if (page.Items()[i].Type == 3 && QString::fromStdString(page.Items()[i].Name) == id)
                return page.NodeOf(static_cast<int>(i));
        return nullptr;
    }
    // Keeps the order in which the page returns its indices, so the comparisons with {"CO0",
    // "CO6"} check the order as well as the content.
    static std::vector<std::string> Selected(CComplianceTestSetupPropPg& page)
    {
        std::vector<std::string> names;
        for (int i : page.GetSelectedTestIndices())
            names.push_back(page.Items()[static_cast<std::size_t>(i)].Name);
        return names;
    }
    // Returns copies of the lines, which stay valid after the sheet has gone.
    static std::vector<std::string> Transcript(CComplianceTestPropSheet& sheet)
    {
        std::vector<std::string> lines;
        grid::CHistoryCtrl* h = sheet.TranscriptPage()->History();
        for (int i = 0; i < h->GetCount(); ++i)
            lines.push_back(h->Lines().LineText(i));
        return lines;
    }
    // Matches a whole line, trailing text included; a line that merely contains the text does not
    // count.
    static bool Has(const std::vector<std::string>& lines, const std::string& text)
    {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    // Searches below the chosen folder, since the run writes its report into a subfolder. Returns
    // an empty path when no report is found. The iterator throws if "reports" does not exist, so
    // call this only after a run.
    std::filesystem::path Report() const
    {
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder_ / "reports"))
            if (e.path().filename() == "CompTestResult.htm")
                return e.path();
        return {};
    }
    // Call this before Run is clicked, so that the report lands under the test's folder and is
    // removed with it.
    void Prepare(CComplianceTestPropSheet& sheet)
    {
        CComplianceTestSettingsPropPg& settings = *sheet.SettingsPage();
        settings.FolderEdit()->setText(QString::fromStdString((folder_ / "reports").string()));
        settings.ShowHtmlBox()->setChecked(false);
    }
    bool OpenSheet() { return ChooseMenu({"Tools", "Compliance Test..."}); }

    std::filesystem::path folder_;
    // Empty until a test sets it. It outlives the test body whose locals it refers to, so no sheet
    // may open once that body has returned.
    std::function<void(CComplianceTestPropSheet&)> onSheet;
};

TEST_F(ComplianceSheetEndToEndTest, ScanRunReportSaveAndLoad)
{
    ASSERT_TRUE(StartConnected());
    bool shown = false;
    onSheet = [&](CComplianceTestPropSheet& sheet) {
        // Set before the checks: a failed ASSERT leaves only this callback, and the body's wait
        // must still end.
        shown = true;
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("PCI Compliance Checker"));
        EXPECT_EQ(Frame()->GetComplianceTestSheet(), static_cast<IComplianceHost*>(&sheet));
        CComplianceTestSetupPropPg& setup = *sheet.SetupPage();
        ASSERT_GT(setup.DeviceBox()->count(), 0);
        CompCheckDeviceInfo first;
        ASSERT_TRUE(sheet.GetDeviceInfo(0, first));
        EXPECT_EQ(setup.DeviceBox()->itemText(0).toStdString(),
                  plat::Format("0x%X,  Vendor: 0x%X %s, Device: 0x%X, %s ", first.configAddress, first.vendorId,
                               first.vendorName.c_str(), first.deviceId, first.deviceName.c_str()));
        ASSERT_TRUE(setup.IsTestsLoaded());
        EXPECT_TRUE(sheet.RunButton()->isEnabled());
        EXPECT_EQ(sheet.CancelButton()->text(), QStringLiteral("Close"));
        QTreeWidgetItem* co0 = TestNode(setup, "CO0");
        QTreeWidgetItem* co6 = TestNode(setup, "CO6");
        ASSERT_TRUE(co0 && co6);
        // State 0 selects a test and state 1, used on the second sheet, deselects it, as the
        // Selected checks after each show.
        setup.Tree()->SetCheckState(co0, 0, 5);
        setup.Tree()->SetCheckState(co6, 0, 5);
        EXPECT_EQ(Selected(setup), (std::vector<std::string>{"CO0", "CO6"}));
        Prepare(sheet);
        // Drops the boxes recorded so far, so that boxes[0] is the one the Run click brings up.
        boxes.clear();
        sheet.RunButton()->click();
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].caption, "Compliance Checker");   // the notice, answered OK
        EXPECT_EQ(sheet.CancelButton()->text(), QStringLiteral("Stop"));
        EXPECT_FALSE(sheet.RunButton()->isEnabled());
        // The Run click returns with the run still under way, which is why the button could be
        // seen as "Stop" above. The transcript is complete only after this wait.
        ASSERT_TRUE(WaitFor([&] { return !sheet.IsRunning(); })) << "the run did not end";
        const std::vector<std::string> lines = Transcript(sheet);
        EXPECT_TRUE(Has(lines, "Compliance Checker Initialization...")) << ::testing::PrintToString(lines);
        // Counts one result line per test, passed or failed, since only the fact that both ran
        // matters here. The space after the ID keeps longer IDs with the same beginning out of the
        // count.
        int results = 0;
        for (const std::string& l : lines)
            if ((l.rfind("CO0 ", 0) == 0 || l.rfind("CO6 ", 0) == 0) &&
                (l.find(" PASSED") != std::string::npos || l.find(" FAILED") != std::string::npos))
                ++results;
        EXPECT_EQ(results, 2) << ::testing::PrintToString(lines);
        bool totals = false;
        for (const std::string& l : lines)
            totals = totals || l.rfind("Total: 2,", 0) == 0;
        EXPECT_TRUE(totals) << ::testing::PrintToString(lines);
        EXPECT_FALSE(Report().empty());
        EXPECT_EQ(sheet.CancelButton()->text(), QStringLiteral("Close"));
        // Save the set-up.
        uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest& r) {
            EXPECT_EQ(r.title, "Save Compliance Checker Setup");
            EXPECT_EQ(r.defaultExtension, "ccs");
            return uikit::FileDialogResult{true, (folder_ / "two.ccs").string(), 1};
        });
        sheet.SaveButton()->click();
        // The responder holds this fixture's pointer, so it is cleared as soon as the click is
        // done and cannot answer a later dialog.
        uikit::SetFileDialogResponder({});
    };
    ASSERT_TRUE(OpenSheet());
    ASSERT_TRUE(WaitFor([&] { return shown; }));
    ASSERT_TRUE(std::filesystem::exists(folder_ / "two.ccs"));
    EXPECT_EQ(Frame()->GetComplianceTestSheet(), nullptr);   // slot 8 cleared with the sheet

    // A new sheet: nothing selected, then the file brings CO0 and CO6 back.
    shown = false;
    // The flag is reset first; otherwise the second wait would pass on the first sheet's value.
    onSheet = [&](CComplianceTestPropSheet& sheet) {
        shown = true;
        CComplianceTestSetupPropPg& setup = *sheet.SetupPage();
        ASSERT_TRUE(setup.IsTestsLoaded());
        for (const char* id : {"CO0", "CO6"})
            setup.Tree()->SetCheckState(TestNode(setup, id), 1, 5);
        EXPECT_TRUE(Selected(setup).empty());
        uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest& r) {
            EXPECT_EQ(r.title, "Load Compliance Checker Setup");
            return uikit::FileDialogResult{true, (folder_ / "two.ccs").string(), 1};
        });
        sheet.LoadButton()->click();
        uikit::SetFileDialogResponder({});
        EXPECT_EQ(Selected(setup), (std::vector<std::string>{"CO0", "CO6"}));
        // Prepare is not called for this sheet, so the test itself has not typed the folder here.
        EXPECT_EQ(sheet.SettingsPage()->FolderEdit()->text().toStdString(), (folder_ / "reports").string());
    };
    ASSERT_TRUE(OpenSheet());
    ASSERT_TRUE(WaitFor([&] { return shown; }));
}

// Every implemented item against the simulated storage controller (device 2
// of the simulator's scan): what the device does right passes, and its one
// planted fault, a BIST completion code without BIST Capable, fails CO11.
TEST_F(ComplianceSheetEndToEndTest, AllItemsOnTheSimulatedStorageController)
{
    ASSERT_TRUE(StartConnected());
    bool shown = false;
    std::vector<std::string> lines;
    onSheet = [&](CComplianceTestPropSheet& sheet) {
        shown = true;
        CComplianceTestSetupPropPg& setup = *sheet.SetupPage();
        // Stays -1 when no device matches, which the ASSERT below turns into a failure before the
        // index is used.
        int storage = -1;
        for (int i = 0; i < setup.DeviceBox()->count(); ++i) {
            CompCheckDeviceInfo d;
            if (sheet.GetDeviceInfo(i, d) && d.vendorId == 0x8086 && d.deviceId == 0x2922)
                storage = i;
        }
        ASSERT_GE(storage, 0);
        setup.DeviceBox()->setCurrentIndex(storage);
        // The controller is a revision 2.3 device (it has Interrupt Disable).
        setup.RevisionButton(1)->click();
        ASSERT_TRUE(setup.IsTestsLoaded());
        int implemented = 0;
        for (std::size_t i = 0; i < setup.Items().size(); ++i) {
            const CCompTestItem& item = setup.Items()[i];
            if (item.Type == 3 && item.Implemented == 1) {
                setup.Tree()->SetCheckState(setup.NodeOf(static_cast<int>(i)), 0, 5);
                ++implemented;
            }
        }
        // The same 31 must come back in the totals line: 23 passed, 7 N/A and 1 failed.
        EXPECT_EQ(implemented, 31);
        Prepare(sheet);
        sheet.RunButton()->click();
        ASSERT_TRUE(WaitFor([&] { return !sheet.IsRunning(); })) << "the run did not end";
        // Copied out to the test body, because the sheet is closed by the time the lines are
        // checked.
        lines = Transcript(sheet);
    };
    ASSERT_TRUE(OpenSheet());
    ASSERT_TRUE(WaitFor([&] { return shown; }));
    ASSERT_TRUE(Has(lines, "Compliance Checker Initialization done!")) << ::testing::PrintToString(lines);
    // The result lines, the ID padded to its column.
    const auto line = [](const std::string& id, const std::string& rest) {
        // The result starts at column 12: "CO11" gets 8 spaces, "CO15C" gets 7. An ID longer than
        // 12 characters would make the unsigned subtraction wrap around.
        return id + std::string(12 - id.size(), ' ') + rest;
    };
    // The size check comes first because compare throws when its start lies beyond the end of a
    // short line.
    std::vector<std::string> failed;
    for (const std::string& l : lines)
        if (l.size() > 12 && l.compare(12, 6, "FAILED") == 0)
            failed.push_back(l);
    // Compares the full list, so any further failure breaks the test too. 0x5 is binary 0000 0101:
    // bit 7 is clear while the completion code in the low four bits is 5.
    EXPECT_EQ(failed, (std::vector<std::string>{
                          line("CO11", "FAILED: BIST reads 0x5 without BIST Capable (bit 7)"),
                      }))
        << ::testing::PrintToString(lines);
    // The values fit together. 0x547 sets bits 0, 1, 2, 6, 8 and 10, and bit 10 is the Interrupt
    // Disable that CO17 tests. In 0xFFF00004 the low four bits are flags; the rest, 0xFFF00000,
    // gives a size of 0x100000, and the flag value 4 marks a 64-bit BAR, so BA2 is its upper half.
    // Lines that read "PASSED: N/A" are totalled as N/A, not as passed.
    for (const auto& [id, rest] : std::vector<std::pair<std::string, std::string>>{
             {"CO1", "PASSED: Vendor ID 0x8086 is fixed"},
             {"CO3", "PASSED: Command register implements 0x547, reserved bits read 0"},
             {"CO15C", "PASSED: 0x3 (VDP)"},
             {"CO17", "PASSED: Interrupt Disable is read/write, Interrupt Status read-only"},
             {"BA1", "PASSED: Memory BAR of 0x100000 bytes: 0xFFF00004 read back"},
             {"BA2", "PASSED: N/A, Upper half of the 64-bit BAR below"},
             {"BA3", "PASSED: N/A, BAR not implemented"},
         })
        EXPECT_TRUE(Has(lines, line(id, rest))) << id << ::testing::PrintToString(lines);
    // N/A: no expansion ROM (CO14A, CO14B), the upper half of BAR 0 (BA2),
    // BARs 2 to 5 not implemented (BA3 to BA6).
    EXPECT_TRUE(Has(lines, "Total: 31,  Passed: 23,  N/A: 7,  Failed: 1")) << ::testing::PrintToString(lines);
    const std::filesystem::path report = Report();
    ASSERT_FALSE(report.empty());
}

TEST_F(ComplianceSheetEndToEndTest, ABreakpointStopsTheRunOnItsLineAndStepRunsOneStatement)
{
    ASSERT_TRUE(StartConnected());
    // Set before the sheet is opened; the callback then expects the sheet to have its Debug
    // button.
    CMainFrameTestPeer(*Frame()).SetDebugMode(1);
    bool shown = false;
    onSheet = [&](CComplianceTestPropSheet& sheet) {
        shown = true;
        ASSERT_NE(sheet.DebugButton(), nullptr);
        CComplianceTestSetupPropPg& setup = *sheet.SetupPage();
        QTreeWidgetItem* co6 = TestNode(setup, "CO6");
        ASSERT_TRUE(co6);
        setup.Tree()->SetCheckState(co6, 0, 5);
        Prepare(sheet);
        // The debugger is opened before Run, so that the run has it from the first statement on.
        sheet.DebugButton()->click();
        auto* debugger = dynamic_cast<CComplianceCheckerDebugger*>(sheet.Executer()->GetDebugger());
        ASSERT_NE(debugger, nullptr);
        EXPECT_TRUE(debugger->isVisible());
        EXPECT_TRUE(debugger->HideButton()->isEnabled());
        // Step is disabled while nothing waits on a statement. The waits below therefore take an
        // enabled Step button, together with the current line, as the sign that the run has
        // stopped.
        EXPECT_FALSE(debugger->StepButton()->isEnabled());
        sheet.RunButton()->click();
        // The source comes with the test; the run waits on its first statement.
        ASSERT_TRUE(WaitFor([&] { return debugger->CurrentLine() >= 0 && debugger->StepButton()->isEnabled(); }));
        EXPECT_EQ(debugger->windowTitle(), QStringLiteral("Compliance Checker Debug: CO6"));
        const int first = debugger->CurrentLine();
        // The marker values add up: 1 is the current line, 2 a breakpoint, and 3 both on one line.
        EXPECT_EQ(debugger->Marker(first), 1);
        // A breakpoint four statements on (past the read's status check, on
        // the statement that takes the value read), then Run.
        int target = -1;
        int statements = 0;
        // Starts after the current line and counts lines that are neither blank nor contain "//";
        // the counter moves only for those, because it stands last in the condition. With fewer
        // than four, target stays -1 and the ASSERT below fails.
        for (int l = first + 1; l < debugger->Code()->count(); ++l) {
            const QString text = debugger->Code()->item(l)->text();
            if (!text.trimmed().isEmpty() && !text.contains(QStringLiteral("//")) && ++statements == 4) {
                target = l;
                break;
            }
        }
        ASSERT_GT(target, first);
        // Toggle works on the selected row, so the row is set first.
        debugger->Code()->setCurrentRow(target);
        debugger->ToggleButton()->click();
        EXPECT_EQ(debugger->Marker(target), 2);
        debugger->RunButton()->click();
        ASSERT_TRUE(WaitFor([&] { return debugger->CurrentLine() == target && debugger->StepButton()->isEnabled(); }));
        EXPECT_EQ(debugger->Marker(target), 3);
        // Step runs one statement: the marker goes to the next statement line.
        debugger->StepButton()->click();
        // Asks for any later line rather than target + 1, since blank or comment lines may lie
        // between two statements.
        ASSERT_TRUE(WaitFor([&] { return debugger->CurrentLine() > target && debugger->StepButton()->isEnabled(); }));
        // The current-line part has moved on and the breakpoint remains: 3 becomes 2.
        EXPECT_EQ(debugger->Marker(target), 2);
        // Hide lets the run go on to its end.
        debugger->HideButton()->click();
        ASSERT_TRUE(WaitFor([&] { return !sheet.IsRunning(); }));
        EXPECT_FALSE(debugger->isVisible());
    };
    ASSERT_TRUE(OpenSheet());
    ASSERT_TRUE(WaitFor([&] { return shown; }));
}

} // namespace
