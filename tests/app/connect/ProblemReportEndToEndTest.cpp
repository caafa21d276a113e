// Help > Send Problem Report with the 25x simulator connected over loopback:
// the two dialogs answered in place of the user, the archive with the
// expected files handed to a fake xdg-email; the board's report and the
// connection status stand in the files. The simulator is a plug-in: no link
// status and no raw trace are asked for.
#include "SimulatorSessionFixture.h"

#include "app/ui/CollectDebugDataDlg.h"
#include "app/ui/CollectDebugDataProgress.h"
#include "crashreport/CrashTestSupport.h"
#include "crashreport/LogFolder.h"
#include "support/EventWait.h"

#include <QAction>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <algorithm>
#include <chrono>

namespace {

class ProblemReportEndToEndTest : public qbtest::SimulatorSessionFixture {};

TEST_F(ProblemReportEndToEndTest, ConnectedBoardsReportGoesToTheMailTool) {
    ASSERT_TRUE(StartConnected());
    crashtest::TempFolder scratch;
    crashtest::FakeMailTool mail(scratch.Path());
    mail.SetExitStatus(1);   // not sent: the archive stays to be read
    std::vector<std::uint16_t> asked;
    Frame()->SetSendObserver([&](const CMessage& m) { asked.push_back(m.GetCommand()); });
    std::vector<std::string> names;
    std::string system, device;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        if (auto* describe = dynamic_cast<CCollectDebugDataDlg*>(&dialog)) {
            describe->Description()->setPlainText(QStringLiteral("The run did not stop."));
            describe->OnStart();
            return describe->result();
        }
        if (auto* progress = dynamic_cast<CCollectDebugDataProgress*>(&dialog)) {
            QSignalSpy finished(progress, &QDialog::finished);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!progress->IsReady() && std::chrono::steady_clock::now() < deadline)
                qbtest::PumpEvents(20);
            const std::string log = crash::GetLogFolderPath();
            system = crashtest::ReadFile(log + "PROBLEMDUMPSYSTEMINFO.TXT");
            device = crashtest::ReadFile(log + "PROBLEMDUMPDEVICEINFO.TXT");
            for (const auto& e : progress->Files()) names.push_back(plat::FileNameOf(e->path));
            progress->OnSend();
            while (finished.count() == 0 && std::chrono::steady_clock::now() < deadline)
                qbtest::PumpEvents(20);
            return progress->result();
        }
        return AnswerConnectDialogs(dialog);
    };
    Frame()->CommandAction(res::ID_HELP_PROBLEM_REPORT)->trigger();
    Frame()->SetSendObserver({});

    std::vector<std::string> listed = names;   // DEVICEMESSAGES.LOG third when the gateway wrote one
    listed.erase(std::remove(listed.begin(), listed.end(), "DEVICEMESSAGES.LOG"), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"PROBLEMDUMPDESC.TXT", "PROBLEMDUMPSYSTEMINFO.TXT",
                                                "PROBLEMDUMPDEVICEINFO.TXT", "PROBLEMDUMPREGISTRY.TXT"}));
    EXPECT_NE(system.find("Connected (Change Status: "), std::string::npos);
    // The board's report kind 2 between the hardware frame lines.
    const auto start = device.find("===== [Start of Hardware Info] =====\r\n");
    const auto end = device.find("\r\n===== [End of Hardware Info] =====");
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_GT(end, start + 40);
    EXPECT_EQ(device.find("Link Status"), std::string::npos);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), HOST_CMD_READ_LINK_STATUS), 0);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), HOST_CMD_READ_RAW_TRACE), 0);

    const std::string archive = crash::GetLogFolderPath() + "Quorbit5_ProblemDump.zip";
    const std::vector<std::string> args = mail.Arguments();
    EXPECT_NE(std::find(args.begin(), args.end(), archive), args.end());
    EXPECT_EQ(crashtest::ZipNames(archive), names);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text.rfind("The problem report was not sent!", 0), 0u);
}

} // namespace
