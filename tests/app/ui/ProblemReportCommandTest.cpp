// Help > Send Problem Report through the frame's command: the two dialogs
// answered in place of the user, the archive handed to a fake xdg-email.
#include "app/ui/AppFixture.h"

#include "app/ui/CollectDebugDataDlg.h"
#include "app/ui/CollectDebugDataProgress.h"
#include "crashreport/CrashTestSupport.h"
#include "crashreport/LogFolder.h"
#include "comm/HwInfo.h"
#include "comm/Message.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "support/BoardRecord.h"
#include "setup/analyzer/SetupFile.h"
#include "setup/ui/CSetupDoc.h"
#include "uikit/DocTemplate.h"
#include "support/EventWait.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <chrono>

namespace {

using qbtest::AppFixture;

// Runs the problem report command of a started program from menu row to finished archive, with the
// fixture's modalAnswer hook standing in for the user. RunReport triggers the row, fills in the
// description dialog, then waits for the progress dialog and sends. The tests afterwards read the
// fake mail tool's arguments and the zip left in the log folder. The setup test also records the
// last run's setup as bytes before the report, so that the packed copy can be opened and compared
// with it.
class ProblemReportCommandTest : public AppFixture {
protected:
    // A simulator board record: the frame opens a setup for its bus.
    void Board(int busType) {
        SendBoardRecord(qbtest::SimulatorBoardRecord(busType));
    }
    // Help > Send Problem Report answered in place of the user; the mail
    // tool reports "not sent" so the archive stays.
    bool RunReport(crashtest::FakeMailTool& mail) {
        mail.SetExitStatus(1);
        bool sawProgress = false;
        modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
            // The dialogs are told apart by their type. Each is worked through its own handlers,
            // and the answer given back is the result the dialog set itself.
            if (auto* describe = dynamic_cast<CCollectDebugDataDlg*>(&dialog)) {
                describe->Description()->setPlainText(QStringLiteral("The trace window froze."));
                describe->OnStart();
                return describe->result();
            }
            if (auto* progress = dynamic_cast<CCollectDebugDataProgress*>(&dialog)) {
                sawProgress = true;
                // The spy has to exist before OnSend, or a finished signal sent during that call
                // would go uncounted.
                QSignalSpy finished(progress, &QDialog::finished);
                // One deadline covers both waits: if getting ready takes 10 of the 30 seconds, 20
                // are left for the sending.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!progress->IsReady() && std::chrono::steady_clock::now() < deadline)
                    qbtest::PumpEvents(20);
                progress->OnSend();
                while (finished.count() == 0 && std::chrono::steady_clock::now() < deadline)
                    qbtest::PumpEvents(20);
                return progress->result();
            }
            return QDialog::Rejected;
        };
        QAction* row = Frame()->CommandAction(res::ID_HELP_PROBLEM_REPORT);
        if (!row) return false;
        row->trigger();
        // True only if the progress dialog came up during the command; a command that stops at the
        // description dialog gives false.
        return sawProgress;
    }
    // Writes a setup to memory in the setup file format, with a new view state sized to its
    // sub-setups. Two setups can then be compared byte by byte without the view state of an open
    // document making a difference.
    static std::vector<std::uint8_t> Stored(CSetup setup) {
        CSetupViewState view(setup.GetSubSetupCount());
        plat::MemoryStream out;
        plat::Archive ar(out, plat::Archive::Mode::Store);
        setup::StoreSetupFile(ar, setup, view);
        return out.Bytes();
    }
};

TEST_F(ProblemReportCommandTest, HelpMenuRowPacksTheReportForTheMailTool)
{
    ASSERT_TRUE(Start({}));
    crashtest::TempFolder scratch;
    crashtest::FakeMailTool mail(scratch.Path());
    QAction* row = Frame()->CommandAction(res::ID_HELP_PROBLEM_REPORT);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->text().toStdString(), "Send Problem &Report...");
    EXPECT_TRUE(RunReport(mail));
    const std::string archive = crash::GetLogFolderPath() + "Quorbit5_ProblemDump.zip";
    const std::vector<std::string> args = mail.Arguments();
    EXPECT_NE(std::find(args.begin(), args.end(), archive), args.end());
    std::vector<std::string> names = crashtest::ZipNames(archive);
    names.erase(std::remove(names.begin(), names.end(), "DEVICEMESSAGES.LOG"), names.end());   // when the gateway wrote one
    // The comparison includes the order of the entries, not just which ones are there.
    EXPECT_EQ(names, (std::vector<std::string>{"PROBLEMDUMPDESC.TXT", "PROBLEMDUMPSYSTEMINFO.TXT",
                                               "PROBLEMDUMPDEVICEINFO.TXT", "PROBLEMDUMPREGISTRY.TXT"}));
    ASSERT_FALSE(boxes.empty());
    // rfind with position 0 matches at the start only, so this checks how the text begins.
    EXPECT_EQ(boxes.back().text.rfind("The problem report was not sent!", 0), 0u);
}

// The last run's setup goes into the archive as PROBLEMDUMPSETUP.STP, an
// analyzer setup file that opens back as the same setup; without a run
// there is no such file.
TEST_F(ProblemReportCommandTest, LastRunSetupIsInTheArchiveOnlyAfterARun)
{
    // The pass with a run comes first, so the second also shows that a newly started program does
    // not carry over the earlier run.
    for (const bool run : {true, false}) {
        SCOPED_TRACE(run ? "after a run" : "no run");
        ASSERT_TRUE(Start({}));
        Board(0);
        std::vector<std::uint8_t> expected;
        if (run) {
            std::vector<CSetupDoc*> setups = DocumentsOf<CSetupDoc>(res::IDR_SETUP);
            ASSERT_FALSE(setups.empty());
            setups.back()->GetSetup().SetNotes("run of the report test");   // not a new setup's
            Frame()->RunAnalyzer();
            // Preset to -1, so the check for sub >= 0 below shows that the call filled it in.
            int sub = -1, sequencer = -1, events = -1;
            const CSetup* last = Frame()->GetLastRunSetup(sub, sequencer, events);
            ASSERT_NE(last, nullptr);
            EXPECT_GE(sub, 0);
            expected = Stored(*last);
        } else {
            int sub = -1, sequencer = -1, events = -1;
            ASSERT_EQ(Frame()->GetLastRunSetup(sub, sequencer, events), nullptr);
        }
        // Counted before the report, so a setup document opened for packing and left behind would
        // raise the number.
        const std::size_t setupDocuments = DocumentsOf<CSetupDoc>(res::IDR_SETUP).size();
        crashtest::TempFolder scratch;
        crashtest::FakeMailTool mail(scratch.Path());
        ASSERT_TRUE(RunReport(mail));
        EXPECT_EQ(DocumentsOf<CSetupDoc>(res::IDR_SETUP).size(), setupDocuments);   // the hidden one is gone
        const std::string folder = crash::GetLogFolderPath();
        EXPECT_FALSE(plat::FileExists(folder + "PROBLEMDUMPSETUP.STP"));   // removed with the other report files
        std::string data;
        bool found = false;
        std::vector<std::string> names;
        for (const auto& [name, bytes] : crashtest::ZipEntries(folder + "Quorbit5_ProblemDump.zip")) {
            if (name == "DEVICEMESSAGES.LOG") continue;
            names.push_back(name);
            if (name == "PROBLEMDUMPSETUP.STP") found = true, data = bytes;
        }
        std::vector<std::string> listed{"PROBLEMDUMPDESC.TXT", "PROBLEMDUMPSYSTEMINFO.TXT", "PROBLEMDUMPDEVICEINFO.TXT",
                                        "PROBLEMDUMPREGISTRY.TXT"};
        // The setup file is expected last, after the four files that are there in both passes.
        if (run) listed.push_back("PROBLEMDUMPSETUP.STP");
        EXPECT_EQ(names, listed);
        if (run) {
            ASSERT_TRUE(found);
            // The document template opens a path, so the packed bytes are first written out as a
            // file of their own.
            const std::string copy = scratch.Path() + "copy.stp";
            crashtest::WriteFile(copy, data);
            auto* reopened = dynamic_cast<CSetupDoc*>(app->GetDocTemplate(res::IDR_SETUP)->OpenDocumentFile(copy));
            ASSERT_NE(reopened, nullptr);
            EXPECT_EQ(reopened->GetSetup().GetNotes(), "run of the report test");
            EXPECT_EQ(Stored(reopened->GetSetup()), expected);
        }
        // Ends this pass's program before the loop calls Start again; setups and reopened must not
        // be used past this point.
        app->Finish();
        app.reset();
    }
}

} // namespace
