// Help > Send Problem Report's dialogs offscreen: the description check and
// file, the collected files and their list, the archive handed to a fake
// xdg-email, and what is removed afterwards.
#include "app/TestEnv.h"
#include "app/ui/CollectDebugDataDlg.h"
#include "app/ui/CollectDebugDataProgress.h"
#include "comm/Message.h"
#include "crashreport/CrashTestSupport.h"
#include "crashreport/ui/CDetails.h"
#include "crashreport/ui/CROEdit.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTreeWidget>
#include <QSignalSpy>

#include <chrono>
#include <cstring>

namespace {

using crashtest::ReadFile;
using crashtest::WriteFile;

// Exercises the report dialogs directly, without a main frame: first the description dialog, then
// the progress dialog, fed by a Context that the tests adjust. Message boxes are answered by a
// Responder, mail goes to a fake tool, and device replies are handed in through OnDeviceMessage.
// The progress dialog advances with the event loop, so a test waits until it is ready, or awaits a
// reply, before acting on it. Results are read from the log folder of the test's private
// environment, from the archive and from the mail tool's arguments.
struct Responder {
    std::vector<std::string> texts;
    int answer = uikit::IDOK;
    Responder()
    {
        // The lambda keeps this object's address, so a Responder must stay where it was built. It
        // reads answer at each box, which lets a test change the answer after construction.
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            texts.push_back(r.text);
            return answer;
        });
    }
    // Puts an empty responder in place, so no later box reaches the destroyed object.
    ~Responder() { uikit::SetMessageBoxResponder({}); }
};

// Runs the event loop until done() or the deadline.
template <typename Done>
bool WaitUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(30))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        qbtest::PumpEvents(20);
    // Asked once more after the loop, so a condition met during the last round of events still
    // counts when the deadline has passed.
    return done();
}

TEST(ProblemReport, DescriptionDialogChecksTheTextAndWritesTheFile)
{
    qbtest::TestEnv env;
    const std::string log = env.Path("log/");
    Responder responder;
    CCollectDebugDataDlg dialog(log);
    // The untouched placeholder is refused just like an empty text; each of the two attempts adds
    // one warning to the texts compared below.
    for (const char* bad : {CCollectDebugDataDlg::kPlaceholder, ""}) {
        dialog.Description()->setPlainText(QString::fromUtf8(bad));
        dialog.OnStart();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(responder.texts, (std::vector<std::string>(2, "Please enter a message describing the problem.\r\n")));
    EXPECT_FALSE(plat::FileExists(log + "PROBLEMDUMPDESC.TXT"));
    dialog.Description()->setPlainText(QStringLiteral("It hung."));
    dialog.NameEdit()->setText(QStringLiteral("Ann"));
    dialog.OnStart();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The mail body and the file lay out the same input differently: the body has the name on the
    // next line after a space, the file has a blank line between and two tabs.
    EXPECT_EQ(dialog.MailBody(), "It hung.\r\nName: Ann");
    EXPECT_EQ(ReadFile(log + "PROBLEMDUMPDESC.TXT"), "It hung.\r\n\r\nName:\t\tAnn\r\n");
}

// Prepares what the progress dialog expects to find: settings for the registry file, a device
// message log, and the description file that the first dialog would have written. Tests that reuse
// the folder for several dialogs must write the description again, since closing removes it.
class ProblemReportSend : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One value that has to be masked in the report next to an ordinary one; the packed files
        // are later searched for the first in clear text.
        ASSERT_TRUE(env.Store().SetString("Software\\TRELAX\\Quorbit5\\Settings", "SmtpPassword", "hunter2"));
        ASSERT_TRUE(env.Store().SetString("Software\\TRELAX\\Quorbit5\\Settings", "Skin", "Classic"));
        plat::MakeFolders(log);
        WriteFile(log + "DEVICEMESSAGES.LOG", "12:00:00 sent 8\r\n");
        WriteFile(log + "PROBLEMDUMPDESC.TXT", "It hung.\r\n");
    }
    // Describes a report without a board. The tests that need one set connected and the request
    // callbacks on the copy they get.
    CCollectDebugDataProgress::Context MakeContext() const
    {
        CCollectDebugDataProgress::Context c;
        c.logFolder = log;
        c.body = "It hung.";
        c.hiddenMode = false;
        c.statusText = std::string("Unconnected (Change Status: Disconnected, Type: None, Serial number: None)");
        c.supportAddress = "support@test.example";
        c.version = "5.40.000";
        return c;
    }
    static std::vector<std::string> Names(const crash::ReportFileList& list)
    {
        std::vector<std::string> names;
        for (const auto& e : list) names.push_back(plat::FileNameOf(e->path));
        return names;
    }

    // Members are built in the order of declaration, and the initialisers of log and mail both
    // call env, so env has to stay first.
    qbtest::TestEnv env;
    std::string log = env.Path("log/");
    crashtest::FakeMailTool mail{env.Root() + "/"};
};

TEST_F(ProblemReportSend, NotSentKeepsTheArchiveWithTheTickedFilesAndNoSecret)
{
    // A non-zero exit status makes the dialog treat the report as not sent, which is what keeps
    // the archive.
    mail.SetExitStatus(1);
    Responder responder;
    CCollectDebugDataProgress progress(MakeContext());
    QSignalSpy finished(&progress, &QDialog::finished);
    ASSERT_TRUE(WaitUntil([&] { return progress.IsReady(); }));
    // This is the order of collection. The archive keeps it, less the files that are unticked.
    EXPECT_EQ(Names(progress.Files()),
              (std::vector<std::string>{"PROBLEMDUMPDESC.TXT", "PROBLEMDUMPSYSTEMINFO.TXT", "DEVICEMESSAGES.LOG",
                                        "PROBLEMDUMPDEVICEINFO.TXT", "PROBLEMDUMPREGISTRY.TXT"}));
    // Not connected: the device file holds the hardware frame only.
    EXPECT_EQ(ReadFile(log + "PROBLEMDUMPDEVICEINFO.TXT"),
              "\r\n===== [Start of Hardware Info] =====\r\n\r\n===== [End of Hardware Info] =====\r\n"
              "\r\n===== [end of PROBLEMDUMPDEVICEINFO.TXT] =====\r\n");
    const std::string system = ReadFile(log + "PROBLEMDUMPSYSTEMINFO.TXT");
    EXPECT_EQ(system.rfind("\r\n===== [Start of Quorbit status] =====\r\nVersion: 5.40.000\r\nHidden Mode: FALSE\r\n", 0), 0u);
    EXPECT_TRUE(system.ends_with("\r\n===== [End of System Info] =====\r\n\r\n\r\n===== [end of PROBLEMDUMPSYSTEMINFO.TXT] =====\r\n"));

    progress.Files()[0]->send = false;   // the description stays out of the archive
    progress.OnSend();
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    const std::vector<std::string> args = mail.Arguments();
    const std::string archive = log + "Quorbit5_ProblemDump.zip";
    EXPECT_NE(std::find(args.begin(), args.end(), archive), args.end());
    EXPECT_NE(std::find(args.begin(), args.end(), "Quorbit Problem Report Ver. 5.40.000"), args.end());
    EXPECT_EQ(args.back(), "support@test.example");
    const auto entries = crashtest::ZipEntries(archive);
    std::vector<std::string> names;
    for (const auto& [name, data] : entries) {
        names.push_back(name);
        EXPECT_EQ(data.find("hunter2"), std::string::npos) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"PROBLEMDUMPSYSTEMINFO.TXT", "DEVICEMESSAGES.LOG", "PROBLEMDUMPDEVICEINFO.TXT",
                                               "PROBLEMDUMPREGISTRY.TXT"}));
    // The registry file is the last entry, as the list of names above requires. The name of the
    // masked value stays readable and only its content is replaced.
    EXPECT_NE(entries.back().second.find("\"SmtpPassword\"=\"<hidden>\""), std::string::npos);
    ASSERT_EQ(responder.texts.size(), 1u);
    EXPECT_EQ(responder.texts[0].rfind("The problem report was not sent!\r\nPlease send the file: \r\n\t'" + archive + "'", 0), 0u);
    // The archive stays, the report files go, the device messages stay.
    EXPECT_TRUE(plat::FileExists(archive));
    EXPECT_TRUE(plat::FileExists(log + "DEVICEMESSAGES.LOG"));
    // The description is removed as well, although it was unticked and is not in the archive: the
    // archive is what the user is asked to send here.
    for (const char* gone : {"PROBLEMDUMPDESC.TXT", "PROBLEMDUMPSYSTEMINFO.TXT", "PROBLEMDUMPDEVICEINFO.TXT", "PROBLEMDUMPREGISTRY.TXT"})
        EXPECT_FALSE(plat::FileExists(log + gone)) << gone;
}

TEST_F(ProblemReportSend, ReadyShowsAFullBarAndTheDetailsShowTheFirstFile)
{
    Responder responder;
    CCollectDebugDataProgress progress(MakeContext());
    ASSERT_TRUE(WaitUntil([&] { return progress.IsReady(); }));
    // No trace to read: the last step left nothing undone.
    EXPECT_EQ(progress.Bar()->value(), progress.Bar()->maximum());
    EXPECT_EQ(progress.Bar()->text(), QStringLiteral("100%"));
    ASSERT_TRUE(progress.DetailsLink()->isEnabled());
    std::string shownName, shown;
    // The earlier responder is kept and put back after the click, because this one refers to
    // strings local to the test.
    uikit::ModalResponder previous = uikit::SetModalResponder([&](QDialog& dialog) -> std::optional<int> {
        if (auto* details = qobject_cast<crash::CDetails*>(&dialog)) {
            shownName = details->NameField()->text().toStdString();
            shown = details->View()->toPlainText().toStdString();
            return QDialog::Accepted;
        }
        return std::nullopt;
    });
    // Emitting the link's signal stands in for a mouse click. The details dialog is answered while
    // the signal is handled, so both strings are filled once this returns.
    emit progress.DetailsLink()->linkActivated(QStringLiteral("#"));
    uikit::SetModalResponder(previous);
    EXPECT_EQ(shownName, "PROBLEMDUMPDESC.TXT");
    // The file ends its line with a carriage return and a line feed; the text view gives back a
    // line feed alone.
    EXPECT_EQ(shown, "It hung.\n");
}

TEST_F(ProblemReportSend, AllUntickedSendsTheBodyAloneAndRemovesEverythingButTheDeviceMessages)
{
    Responder responder;
    CCollectDebugDataProgress progress(MakeContext());
    QSignalSpy finished(&progress, &QDialog::finished);
    ASSERT_TRUE(WaitUntil([&] { return progress.IsReady(); }));
    // With nothing ticked there is nothing to pack, so no archive is made and the mail tool gets
    // the body without an attachment option.
    for (auto& e : progress.Files()) e->send = false;
    progress.OnSend();
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    const std::vector<std::string> args = mail.Arguments();
    EXPECT_EQ(std::find(args.begin(), args.end(), "--attach"), args.end());
    EXPECT_NE(std::find(args.begin(), args.end(), "It hung."), args.end());
    // No exit status is set in this test and no box appears, so the report counts as sent and the
    // description can go.
    EXPECT_TRUE(responder.texts.empty());
    EXPECT_FALSE(plat::FileExists(log + "Quorbit5_ProblemDump.zip"));
    EXPECT_FALSE(plat::FileExists(log + "PROBLEMDUMPDESC.TXT"));
    EXPECT_TRUE(plat::FileExists(log + "DEVICEMESSAGES.LOG"));
}

// Without the mail tool: the not-sent text; the description file stays when
// nothing was attached.
TEST_F(ProblemReportSend, NoMailToolKeepsTheDescription)
{
    mail.Remove();
    Responder responder;
    CCollectDebugDataProgress progress(MakeContext());
    QSignalSpy finished(&progress, &QDialog::finished);
    ASSERT_TRUE(WaitUntil([&] { return progress.IsReady(); }));
    for (auto& e : progress.Files()) e->send = false;
    progress.OnSend();
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    ASSERT_EQ(responder.texts.size(), 1u);
    // Without an archive the text names the description file instead, so that file must survive
    // the clean-up; the system information is removed as usual.
    EXPECT_EQ(responder.texts[0], "The problem report was not sent!\r\nPlease send the file (or it's contents): \r\n\t'" +
                                      env.Path("log") + "/PROBLEMDUMPDESC.TXT'\r\nto support@test.example.");
    EXPECT_TRUE(plat::FileExists(log + "PROBLEMDUMPDESC.TXT"));
    EXPECT_FALSE(plat::FileExists(log + "PROBLEMDUMPSYSTEMINFO.TXT"));
}

} // namespace

namespace {

// A PCI Express board: the link status is asked for, the dialog holds the
// consumer slot, the reply 312 goes into the device file; other replies are
// not taken. Cancel while waiting ends at once.
TEST_F(ProblemReportSend, LinkStatusReplyGoesIntoTheDeviceFile)
{
    Responder responder;
    std::vector<std::uint16_t> requests;
    std::vector<std::pair<IDeviceMessageConsumer*, bool>> holds;
    // The first pass answers the request, the second cancels while the reply is still awaited.
    // Both must take the consumer slot and give it back.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        requests.clear();
        holds.clear();
        CCollectDebugDataProgress::Context context = MakeContext();
        context.connected = true;
        context.hardwareText = "Board: PCIe\n";
        context.linkStatusWanted = true;
        context.linkWidth = 4;
        // Returning true tells the dialog that the request went out, so it goes on to wait for the
        // reply.
        context.sendRequest = [&](std::uint16_t command) { requests.push_back(command); return true; };
        context.setConsumer = [&](IDeviceMessageConsumer* consumer, bool hold) { holds.emplace_back(consumer, hold); };
        {
            CCollectDebugDataProgress progress(std::move(context));
            QSignalSpy finished(&progress, &QDialog::finished);
            ASSERT_TRUE(WaitUntil([&] { return progress.IsWaitingForLinkStatus(); }));
            EXPECT_EQ(requests, std::vector<std::uint16_t>{312});
            // A message that is refused stays with the caller, hence the delete below. The one
            // that is taken further down is not deleted here, as it then belongs to the dialog.
            auto* other = new CMessage(41, 0, 0, nullptr);
            EXPECT_FALSE(progress.OnDeviceMessage(other));
            delete other;
            if (cancel) {
                progress.OnClose();
                // Checked without running events in between, so the dialog has to finish inside
                // OnClose itself.
                EXPECT_EQ(finished.count(), 1);
                EXPECT_FALSE(plat::FileExists(log + "PROBLEMDUMPSYSTEMINFO.TXT"));
                EXPECT_FALSE(plat::FileExists(log + "PROBLEMDUMPDEVICEINFO.TXT"));
            } else {
                // The two registers come out in reverse order in the report row: 0x05 fills the
                // first value column with the bits 0101, and 0x0F the second with 1111.
                const std::uint32_t words[3] = {8, 0x0F, 0x05};   // n = 8: one register a side
                EXPECT_TRUE(progress.OnDeviceMessage(new CMessage(312, 0, sizeof words, words)));
                ASSERT_TRUE(WaitUntil([&] { return progress.IsReady(); }));
                const std::string device = ReadFile(log + "PROBLEMDUMPDEVICEINFO.TXT");
                EXPECT_NE(device.find("Board: PCIe\r\n"), std::string::npos);
                EXPECT_NE(device.find("| 1?40.0000 |  R/W  | Active lane override        | 0x00000005 | xxxx0101 | 0x0000000F | xxxx1111 |"),
                          std::string::npos);
                EXPECT_TRUE(device.ends_with("===== [End of Link Status] =====\r\n\r\n===== [end of PROBLEMDUMPDEVICEINFO.TXT] =====\r\n"));
            }
        }
        // Read after the inner scope has destroyed the dialog: exactly one hold and one release,
        // both for the same consumer. A second release on destruction would show up as a third
        // entry.
        ASSERT_EQ(holds.size(), 2u);
        EXPECT_TRUE(holds[0].second);
        EXPECT_FALSE(holds[1].second);
        EXPECT_EQ(holds[0].first, holds[1].first);
        WriteFile(log + "PROBLEMDUMPDESC.TXT", "It hung.\r\n");
    }
}

// A PCI Express board's raw trace memory (replies 41): the header request,
// the blocks asked by number, the file byte for byte (the last block exact);
// a size of 0, a refused size question, a bad header and a short block make
// no file and the report goes on; Cancel while blocks are awaited ends at once.
TEST_F(ProblemReportSend, RawTraceReading)
{
    using Bytes = std::vector<std::uint8_t>;
    // Builds a header reply: 256 bytes that start with the 16 characters of the marker, without a
    // terminator, followed by held bytes of payload. The four words are written byte by byte,
    // lowest first, so the layout does not depend on the machine. For the value 0xA00000 the bytes
    // are 00, 00, A0, 00.
    const auto header = [](std::uint32_t part0, std::uint32_t part1, std::uint32_t extra, std::uint32_t held) {
        Bytes b(256 + held, 0x11);
        std::memcpy(b.data(), "Raw Trace Memory", 16);
        const std::pair<std::size_t, std::uint32_t> words[] = {{72, part0}, {100, part1}, {104, extra}, {108, 8}};
        for (const auto& [at, v] : words)
            for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
    // Both blocks are longer than what the file takes from them. The sizes 6 and 5 in the header
    // make 11 bytes, of which block1 gives 8 and block2 the remaining 3.
    const Bytes block1 = {1, 2, 3, 4, 5, 6, 7, 8, 9}, block2 = {0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8};
    struct Case {
        const char* name;
        std::vector<Bytes> replies;
        int answer = uikit::IDOK;
        // The words expected to be sent, in order: 0xFFFFFFFF asks for the header, and the numbers
        // from 0 on ask for the blocks.
        std::vector<std::uint32_t> requests;
        std::size_t questions = 0;
        bool file = false;
        bool againWhileAsked = false;   // the header comes once more while its question is up
    };
    // The question depends on the sum of the two sizes: 0xA00000 is exactly 10 MiB, and the added
    // 1 takes it one byte over. In the header beyond its payload, 9 bytes are announced but 8 are
    // held. In the short block case 3 bytes are still owed after block1 and only 2 arrive, so the
    // trace is dropped although both blocks were asked for.
    const Case cases[] = {
        {"header and two blocks", {header(6, 5, 8, 8), block1, block2}, uikit::IDOK, {0xFFFFFFFF, 0, 1}, 0, true},
        {"size 0", {header(0, 0, 0, 0)}, uikit::IDOK, {0xFFFFFFFF}, 0, false},
        {"above 10 MiB, No", {header(0xA00000, 1, 0, 0)}, uikit::IDNO, {0xFFFFFFFF}, 1, false},
        {"above 10 MiB, Yes", {header(0xA00000, 1, 0, 0)}, uikit::IDYES, {0xFFFFFFFF, 0}, 1, false},
        {"above 10 MiB, Yes, the header again while asked", {header(0xA00000, 1, 0, 0)}, uikit::IDYES, {0xFFFFFFFF, 0}, 1,
         false, true},
        {"header beyond its payload", {header(6, 5, 9, 8)}, uikit::IDOK, {0xFFFFFFFF}, 0, false},
        {"no header first", {block1}, uikit::IDOK, {0xFFFFFFFF}, 0, false},
        {"short block", {header(6, 5, 8, 8), block1, Bytes{1, 2}}, uikit::IDOK, {0xFFFFFFFF, 0, 1}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Responder responder;
        responder.answer = c.answer;
        std::vector<std::uint32_t> requests;
        CCollectDebugDataProgress::Context context = MakeContext();
        context.connected = true;
        context.traceWanted = true;
        context.sendTraceRequest = [&](std::uint32_t word) { requests.push_back(word); return true; };
        CCollectDebugDataProgress progress(std::move(context));
        if (c.againWhileAsked)
            uikit::SetMessageBoxResponder([&](const uikit::MessageBoxRequest& r) {
                // This handler replaces the Responder's own, so it has to record the text itself
                // for the count of questions to hold.
                responder.texts.push_back(r.text);
                // Only the first box sends the header again; otherwise a second question would
                // start the same thing over. The repeated header must be taken, yet lead to no
                // further question and no second request for block 0.
                if (responder.texts.size() == 1) {
                    const Bytes& again = c.replies[0];
                    EXPECT_TRUE(progress.OnDeviceMessage(
                        new CMessage(41, 0, static_cast<std::uint32_t>(again.size()), again.data())));
                }
                return responder.answer;
            });
        QSignalSpy finished(&progress, &QDialog::finished);
        ASSERT_TRUE(WaitUntil([&] { return progress.IsReadingTrace(); }));
        for (const Bytes& r : c.replies)
            EXPECT_TRUE(progress.OnDeviceMessage(new CMessage(41, 0, static_cast<std::uint32_t>(r.size()), r.data())));
        // The replies are handled inside OnDeviceMessage, question included, so requests and texts
        // can be compared without running events.
        EXPECT_EQ(requests, c.requests);
        EXPECT_EQ(responder.texts.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(responder.texts[0], "Do you want to add the current online trace to your report?\r\nThis file will be "
                                          "approximately 10 MB  in size.\r\n");
        }
        // The cases answered with Yes supply no block, so the dialog is still waiting for block 0
        // here.
        if (c.answer == uikit::IDYES) {   // blocks awaited: Cancel ends at once, the report files go
            EXPECT_TRUE(progress.IsReadingTrace());
            progress.OnClose();
            EXPECT_EQ(finished.count(), 1);
            EXPECT_FALSE(plat::FileExists(log + "PROBLEMDUMPTRACE.RTS"));
            EXPECT_FALSE(plat::FileExists(log + "PROBLEMDUMPSYSTEMINFO.TXT"));
            EXPECT_TRUE(plat::FileExists(log + "DEVICEMESSAGES.LOG"));
            // Cancel removed the description along with the other report files, and the next case
            // needs it on disk.
            WriteFile(log + "PROBLEMDUMPDESC.TXT", "It hung.\r\n");
            continue;
        }
        // Reached by the failed readings too: a trace that cannot be read is left out and the rest
        // of the report still gets ready.
        ASSERT_TRUE(WaitUntil([&] { return progress.IsReady(); }));
        auto* late = new CMessage(41, 0, 0, nullptr);   // the reading is over: not taken
        EXPECT_FALSE(progress.OnDeviceMessage(late));
        delete late;
        EXPECT_EQ(plat::FileExists(log + "PROBLEMDUMPTRACE.RTS"), c.file);
        const std::vector<std::string> names = Names(progress.Files());
        // The list and the folder have to agree, so a trace that was given up must not be offered
        // for sending.
        EXPECT_EQ(std::find(names.begin(), names.end(), "PROBLEMDUMPTRACE.RTS") != names.end(), c.file);
        if (c.file) {
            // The file starts with the whole header reply, payload included, and goes on with 8
            // and 3 bytes of the blocks: 256 + 8 + 8 + 3 = 275 bytes.
            Bytes expected = c.replies[0];
            expected.insert(expected.end(), block1.begin(), block1.begin() + 8);
            expected.insert(expected.end(), block2.begin(), block2.begin() + 3);
            EXPECT_EQ(plat::ReadFileBytes(log + "PROBLEMDUMPTRACE.RTS"), expected);
        }
        progress.OnClose();   // Close removes the report files
        EXPECT_FALSE(plat::FileExists(log + "PROBLEMDUMPTRACE.RTS"));
        WriteFile(log + "PROBLEMDUMPDESC.TXT", "It hung.\r\n");
    }
}

} // namespace

namespace {

// Cancel while packing: back to the ready state at once with no archive
// left behind; a second Send Report packs again.
TEST_F(ProblemReportSend, CancelWhilePackingLeavesNoArchiveAndASecondSendPacks)
{
    // Device messages that take deflate far longer than a click: 64 MiB
    // that do not compress.
    std::string noise(64u << 20, '\0');
    // A fixed seed gives the same noise on each run. It must not be zero, because the shifts and
    // exclusive ors below would then yield nothing but zeros.
    std::uint32_t x = 2463534242u;
    for (char& c : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    WriteFile(log + "DEVICEMESSAGES.LOG", noise);
    Responder responder;
    CCollectDebugDataProgress progress(MakeContext());
    QSignalSpy finished(&progress, &QDialog::finished);
    ASSERT_TRUE(WaitUntil([&] { return progress.IsReady(); }));
    const std::string archive = log + "Quorbit5_ProblemDump.zip";
    // The busy state and the Cancel caption are checked right after the click, before any events
    // run, so the click itself has to set them.
    progress.SendButton()->click();
    EXPECT_TRUE(progress.IsBusy());
    EXPECT_EQ(progress.CloseButton()->text(), QStringLiteral("Cancel"));
    // Cancelled while the big file is being packed (the third of five).
    const QString packing = QString::fromStdString("Packing (3 of 5): " + log + "DEVICEMESSAGES.LOG");
    // Also stops when the dialog is ready again, so that packing which ended too early fails at
    // the next line and does not sit out the limit.
    ASSERT_TRUE(WaitUntil([&] { return progress.CurrentText()->text() == packing || progress.IsReady(); }));
    ASSERT_EQ(progress.CurrentText()->text(), packing);
    // A picture of the dialog while it packs, for a look at it by eye.
    if (const char* picture = std::getenv("QB_SCREENSHOT")) {
        progress.show();
        WaitUntil([&] { return !progress.TimeLeftText()->text().isEmpty() || progress.IsReady(); });
        EXPECT_TRUE(progress.grab().save(QString::fromUtf8(picture)));
    }
    // While packing, this same button is Cancel: it stops the work and leaves the dialog open, so
    // finished stays at 0.
    progress.CloseButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return progress.IsReady(); }));
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(plat::FileExists(archive));
    // Neither the finished archive nor its partial file under the .part name may remain.
    EXPECT_FALSE(plat::FileExists(archive + ".part"));
    EXPECT_FALSE(mail.Started());
    EXPECT_TRUE(progress.SendButton()->isEnabled());
    EXPECT_EQ(progress.CloseButton()->text(), QStringLiteral("Close"));
    EXPECT_TRUE(progress.TimeLeftText()->text().isEmpty());

    // A short log makes the second packing quick. The dialog is not built again; the same one has
    // to pack after a cancel.
    WriteFile(log + "DEVICEMESSAGES.LOG", "12:00:00 sent 8\r\n");
    progress.SendButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return finished.count() == 1; }));
    EXPECT_TRUE(mail.Started());
    const std::vector<std::string> args = mail.Arguments();
    EXPECT_NE(std::find(args.begin(), args.end(), archive), args.end());
}

} // namespace
