// Help > Send Problem Report through the frame's command: the two dialogs
// answered in place of the user, the archive handed to a fake xdg-email.
#include "app/ui/AppFixture.h"

#include "app/ui/CollectDebugDataDlg.h"
#include "app/ui/CollectDebugDataProgress.h"
#include "crashreport/CrashTestSupport.h"
#include "crashreport/LogFolder.h"
#include "resources/ResourceIds.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <chrono>

namespace {

using qbtest::AppFixture;

class ProblemReportCommandTest : public AppFixture {};

TEST_F(ProblemReportCommandTest, HelpMenuRowPacksTheReportForTheMailTool)
{
    ASSERT_TRUE(Start({}));
    crashtest::TempFolder scratch;
    crashtest::FakeMailTool mail(scratch.Path());
    mail.SetExitStatus(1);   // not sent: the archive stays to be read
    bool sawProgress = false;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        if (auto* describe = dynamic_cast<CCollectDebugDataDlg*>(&dialog)) {
            describe->Description()->setPlainText(QStringLiteral("The trace window froze."));
            describe->OnStart();
            return describe->result();
        }
        if (auto* progress = dynamic_cast<CCollectDebugDataProgress*>(&dialog)) {
            sawProgress = true;
            QSignalSpy finished(progress, &QDialog::finished);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!progress->IsReady() && std::chrono::steady_clock::now() < deadline)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            progress->OnSend();
            while (finished.count() == 0 && std::chrono::steady_clock::now() < deadline)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return progress->result();
        }
        return QDialog::Rejected;
    };
    QAction* row = Frame()->CommandAction(res::ID_HELP_PROBLEM_REPORT);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text().toStdString(), "Send Problem &Report...");
    row->trigger();
    EXPECT_TRUE(sawProgress);
    const std::string archive = crash::GetLogFolderPath() + "Quorbit5_ProblemDump.zip";
    const std::vector<std::string> args = mail.Arguments();
    EXPECT_NE(std::find(args.begin(), args.end(), archive), args.end());
    std::vector<std::string> names = crashtest::ZipNames(archive);
    names.erase(std::remove(names.begin(), names.end(), "DEVICEMESSAGES.LOG"), names.end());   // when the gateway wrote one
    EXPECT_EQ(names, (std::vector<std::string>{"PROBLEMDUMPDESC.TXT", "PROBLEMDUMPSYSTEMINFO.TXT",
                                               "PROBLEMDUMPDEVICEINFO.TXT", "PROBLEMDUMPREGISTRY.TXT"}));
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text.rfind("The problem report was not sent!", 0), 0u);
}

} // namespace
