// Reply 37 through the main frame: ERRORLOG.TXT with the device's code and
// address, the crash report program (a recording fake) in mode 2, and the
// fallback box when it cannot be started.
#include "app/ui/AppFixture.h"

#include "app/CrashHandler.h"
#include "comm/DeviceCommands.h"
#include "comm/ui/HiddenDebugCommandsDlg.h"
#include "crashreport/LogFolder.h"
#include "panes/options/ui/CCustomizeFileLocationPage.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "platform/SettingsStore.h"
#include "resources/ResourceIds.h"
#include "uikit/ModalDialog.h"
#include "comm/Message.h"
#include "crashreport/CrashTestSupport.h"
#include "uikit/MessageBox.h"

#include <QCheckBox>
#include <QLineEdit>

#include <chrono>
#include <thread>

namespace {

using qbtest::AppFixture;

// Fixture that feeds failure replies to the frame and looks at what comes out: the report file,
// the arguments of the reporter and the fallback boxes. Files go under the scratch folder, and
// each test names its report folder and reporter through PrepareCrashReport before the first
// failure.
class DeviceFailureReportTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        // Each box is recorded and answered with OK at once, so none waits for a user. The
        // responder captures the fixture and is removed in TearDown.
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return uikit::IDOK;
        });
    }
    void TearDown() override
    {
        uikit::SetMessageBoxResponder({});
        app::PrepareCrashReport({});   // back to the user's folders
        AppFixture::TearDown();
    }
    // Sends one failure reply made of two 32-bit words, the code first and then the address. The
    // frame owns the message when it returns true; otherwise it is deleted here. The result is
    // that same answer.
    bool Failure(std::uint32_t code, std::uint32_t address)
    {
        const std::uint32_t words[2] = {code, address};
        auto* m = new CMessage(HOST_CMD_DEVICE_FAILURE, 0, sizeof words, words);
        const bool taken = Frame()->OnDeviceMessage(m);
        if (!taken) delete m;
        return taken;
    }
    std::vector<std::string> boxes;
    crashtest::TempFolder scratch;
};

TEST_F(DeviceFailureReportTest, ReportAndReporterInModeTwo)
{
    const std::string log = scratch.File("Log/");
    const std::string reporter = scratch.File("reporter.sh");
    // The script writes one argument per line to a temporary name and renames it at the end. The
    // test waits for args.txt to appear, so it cannot read a half-written list.
    crashtest::WriteFile(reporter, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + scratch.File("args.tmp") +
                                       "'\nmv '" + scratch.File("args.tmp") + "' '" + scratch.File("args.txt") + "'\n");
    // The file has to be executable, or the reporter could not be started and the fallback box
    // would come instead.
    chmod(reporter.c_str(), 0700);
    app::PrepareCrashReport({"", log, reporter, "support@test.example"});
    EXPECT_TRUE(Failure(0xC0000005, 0x1234ABCD));
    // rfind with position 0 matches only at the start, so this sentence must open the report. The
    // address 0x1234ABCD appears here in lower case with its prefix, unlike in the reporter's
    // argument.
    EXPECT_EQ(crashtest::ReadFile(log + "ERRORLOG.TXT")
                  .rfind("The Halvarex Device failed with an Access Violation (0xc0000005) at 0x1234abcd.\r\n", 0),
              0u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The reporter is a process of its own and may still be running when Failure returns, hence
    // the polling with a limit of 20 seconds.
    while (!plat::FileExists(scratch.File("args.txt")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> args;
    std::istringstream in(crashtest::ReadFile(scratch.File("args.txt")));
    for (std::string line; std::getline(in, line);) args.push_back(line);
    // Stops the test on a wrong count, since the checks below index into the list.
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[1], "5.40.000");
    EXPECT_EQ(args[2], "2");
    EXPECT_EQ(args[3], "1234ABCD");   // "%8.8X", no prefix
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DeviceFailureReportTest, NoReporterShowsTheFallbackText)
{
    const std::string log = scratch.File("Log/");
    // No file exists under this name, so the start of the reporter fails and the box has to
    // appear.
    app::PrepareCrashReport({"", log, scratch.File("missing-reporter"), "support@test.example"});
    EXPECT_TRUE(Failure(0xC0000094, 1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The Halvarex device encountered a problem on last connection.\r\n"
                        "The automatic error report failed to start!\r\nPlease send the files:\r\n\t'" +
                            log + "ERRORLOG.TXT'\r\n\t'" + log + "DEVICEMESSAGES.LOG'\r\nto support@test.example.\r\n\r\n"
                            "We are sorry for the inconvenience.");
    // A reply too short for both words is refused without a report.
    boxes.clear();
    // The report of the first failure is removed, so a file found below could only come from the
    // short reply.
    plat::RemoveFile(log + "ERRORLOG.TXT");
    // The four bytes are the code 0xC0000005 in little-endian order, with no address word after
    // it.
    auto* m = new CMessage(HOST_CMD_DEVICE_FAILURE, 0, 4, "\x05\x00\x00\xC0");
    if (!Frame()->OnDeviceMessage(m)) delete m;
    EXPECT_FALSE(plat::FileExists(log + "ERRORLOG.TXT"));
    EXPECT_TRUE(boxes.empty());
}

// The report state follows the frame: the hidden debug commands dialog
// (Ctrl+Shift+H, not connected: it opens at once) switches the report's
// hidden mode, and OK of the options dialog moves the report to a changed
// "Log" folder.
TEST_F(DeviceFailureReportTest, HiddenModeAndLogFolderFollowTheFrame)
{
    const std::string first = scratch.File("First/"), moved = scratch.File("Moved/");
    app::PrepareCrashReport({"", first, scratch.File("missing-reporter"), "support@test.example"});
    // Returns the text from the label up to the carriage return, or an empty string when the
    // report has no such line.
    const auto hiddenLine = [](const std::string& log) {
        const std::string report = crashtest::ReadFile(log + "ERRORLOG.TXT");
        const auto at = report.find("Hidden Mode: ");
        return at == std::string::npos ? std::string() : report.substr(at, report.find('\r', at) - at);
    };
    // Gives the starting value, so that the later TRUE is known to come from the dialog.
    EXPECT_TRUE(Failure(0xC0000005, 1));
    EXPECT_EQ(hiddenLine(first), "Hidden Mode: FALSE");

    // Other dialogs get no answer from this responder. For the debug commands dialog it clicks the
    // box, which switches it, and accepts, so the frame goes on as after a user's OK.
    const uikit::ModalResponder old = uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        auto* hidden = dynamic_cast<CHiddenDebugCommandsDlg*>(&d);
        if (!hidden) return std::nullopt;
        hidden->DebugCommandsBox()->click();
        hidden->accept();
        return QDialog::Accepted;
    });
    Frame()->ExecuteCommand(res::ID_HIDDEN_DEBUG_COMMANDS);
    uikit::SetModalResponder(old);
    EXPECT_EQ(Frame()->GetDebugMode(), 1);

    // The Log folder changed on the options dialog's File Locations page, then OK.
    CCustomizeManager* options = Frame()->GetCustomizeManager();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(options->ActivatePage(options->GetFileLocationPage()));
    // The edit gets the folder without its trailing slash, while the report is looked for below
    // the path with it; both must lead to the same place.
    options->GetFileLocationPage()->LogEdit()->setText(QString::fromStdString(moved.substr(0, moved.size() - 1)));
    options->accept();
    EXPECT_TRUE(Failure(0xC0000005, 2));
    EXPECT_EQ(hiddenLine(moved), "Hidden Mode: TRUE");
    // The first box came from the failure before the change and the second from the one after it,
    // so boxes[1] must name the new folder.
    EXPECT_EQ(boxes.size(), 2u);   // each report's fallback text (no reporter)
    if (boxes.size() == 2) { EXPECT_NE(boxes[1].find(moved + "ERRORLOG.TXT"), std::string::npos); }
}

} // namespace
