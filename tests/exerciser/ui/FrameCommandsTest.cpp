// The exerciser frame's commands: their enable rules over the document's
// states, the script dialogs with their checks and remembered values, and
// the DMA abort dialog.
#include "ExerciserWindowTestSupport.h"

#include "exerciser/frame/ExerciserCommandIds.h"
#include "exerciser/frame/ui/CDMAAbortDlg.h"
#include "exerciser/frame/ui/CExerciserNumberDlg.h"
#include "exerciser/frame/ui/CExerciserScriptCommentDlg.h"
#include "platform/Files.h"

#include <QCheckBox>
#include <QLineEdit>

#include <fstream>
#include <unistd.h>

namespace exerui {
namespace {

// Commands reach the frame by number through OnCmdMsg. The command lines they execute turn up in
// lines, and the dialogs they open are answered by dialogAnswer.
class FrameCommands : public ExerciserWindowFixture {
protected:
    // False both for a disabled command and for one the frame does not handle, so an expected
    // false does not tell the two apart.
    bool Enabled(unsigned id) {
        uikit::CmdUI ui(id);
        if (!frame->OnUpdateCmdUI(ui)) return false;
        return ui.enabled;
    }
    // The number dialog's answer: the text typed, then OK (or Cancel).
    void AnswerNumber(const QString& text, bool ok = true) {
        // The text and the flag are captured by value, because the dialog opens long after
        // AnswerNumber has returned.
        dialogAnswer = [this, text, ok](QDialog& d) -> std::optional<int> {
            auto* n = qobject_cast<CExerciserNumberDlg*>(&d);
            if (!n) return QDialog::Rejected;
            // Read before it is overwritten: this is the value the frame offered, which shows what
            // it remembered.
            shownValues.push_back(n->Field()->text().toStdString());
            n->Field()->setText(text);
            if (!ok) return QDialog::Rejected;
            // accept() checks the text and can refuse it, leaving the dialog without an Accepted
            // result. The answer is therefore taken from result() and not assumed.
            n->accept();
            return n->result() == QDialog::Accepted ? std::optional<int>(QDialog::Accepted)
                                                    : std::optional<int>(QDialog::Rejected);
        };
    }
    std::string Script(const char* text) {
        // The process id keeps test processes running side by side from sharing a file. Within one
        // test a second call overwrites the first script.
        const std::string p = plat::TempFolder() + "qb-exer-frame-" + std::to_string(::getpid()) + ".scr";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is used.
        std::ofstream(p) << text;
        made = p;
        return p;
    }
    void TearDown() override {
        if (!made.empty()) std::remove(made.c_str());
        ExerciserWindowFixture::TearDown();
    }
    std::vector<std::string> shownValues;
    std::string made;
};

// A loaded script enables running it (34182, 34183) and showing it (34185), but not the commands
// 34064 to 34069, among them loop, comment and wait, which need a recording in progress.
TEST_F(FrameCommands, InsertsNeedRecordingEvenWithAScriptLoaded) {
    Open();
    ASSERT_TRUE(doc->Core().LoadScript(Script("scan\n")));
    Pump();
    ASSERT_TRUE(doc->Core().IsScriptLoaded());
    for (unsigned id : {34064u, 34065u, 34066u, 34067u, 34068u, 34069u}) EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(34182));
    EXPECT_TRUE(Enabled(34183));
    EXPECT_TRUE(Enabled(34185));
    EXPECT_FALSE(Enabled(34184));
    EXPECT_TRUE(Enabled(34062));
    EXPECT_FALSE(Enabled(34174));   // no DMA active
    EXPECT_FALSE(Enabled(34333));   // not the host exerciser
    EXPECT_TRUE(Enabled(34079));
    EXPECT_TRUE(Enabled(34180));
}

// A script just recorded is the loaded one: Run replays it without Load.
TEST_F(FrameCommands, StopRecordingLoadsTheRecordedScriptForRun) {
    Open();
    // Stored in made, so TearDown deletes the recording as it does a script.
    made = plat::TempFolder() + "qb-exer-rec-" + std::to_string(::getpid()) + ".scr";
    fileAnswer = made;   // the save dialog of Start Recording
    ASSERT_TRUE(frame->OnCmdMsg(34063));
    Pump();
    ASSERT_TRUE(doc->Core().IsRecordingScript());
    Type("scan");
    Enter(Edit());
    Pump();
    boxAnswer = uikit::IDYES;   // "Do you want to stop script recording?"
    ASSERT_TRUE(frame->OnCmdMsg(34069));
    Pump();
    EXPECT_FALSE(doc->Core().IsRecordingScript());
    EXPECT_TRUE(doc->Core().IsScriptLoaded());
    ASSERT_TRUE(Enabled(34182));
    // Drops the scan sent while recording; the single scan code counted below can then only come
    // from the replay.
    services.sent.clear();
    ASSERT_TRUE(frame->OnCmdMsg(34182));
    Pump();
    const std::vector<std::uint16_t> codes = services.Codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CodeOf("scan")), 1) << testing::PrintToString(codes);
}

// Zero passes the dialog's check, becomes the first number of the run line and is remembered as
// the last loop count. The dialog had offered 1.
TEST_F(FrameCommands, RunLoopOfZeroRunsForever) {
    Open();
    AnswerNumber(QStringLiteral("0"));
    ASSERT_TRUE(frame->OnCmdMsg(34183));
    EXPECT_EQ(shownValues, std::vector<std::string>{"1"});   // the remembered count
    EXPECT_EQ(lines, std::vector<std::string>{"run 0 0"});
    EXPECT_EQ(frame->LastRunLoop(), 0u);
}

TEST_F(FrameCommands, WaitRefusesWhatIsNoNumberAndCancelKeepsTheValue) {
    Open();
    AnswerNumber(QStringLiteral("250"));
    ASSERT_TRUE(frame->OnCmdMsg(34067));
    EXPECT_EQ(lines, std::vector<std::string>{"wait 250"});
    // Text that is no number, 4294967296 (one more than 32 bits hold) and an empty field: each
    // brings up exactly one message box, executes no line and leaves the remembered 250 alone.
    for (const char* bad : {"abc", "4294967296", ""}) {
        lines.clear();
        boxes.clear();
        AnswerNumber(QString::fromLatin1(bad));
        frame->OnCmdMsg(34067);
        EXPECT_TRUE(lines.empty()) << bad;
        ASSERT_EQ(boxes.size(), 1u) << bad;
        EXPECT_EQ(boxes[0].text, CExerciserNumberDlg::kRangeMessage);
    }
    EXPECT_EQ(frame->LastWait(), 250u);
    // The 9 is typed but then cancelled, so it must not replace the 250.
    AnswerNumber(QStringLiteral("9"), false);
    shownValues.clear();
    frame->OnCmdMsg(34067);
    EXPECT_EQ(frame->LastWait(), 250u);
    AnswerNumber(QStringLiteral("4294967295"));
    // Emptied so that only the next dialog's offer is left; that it is 250 shows the refused and
    // cancelled values did not get through. 4294967295 is the largest value accepted.
    shownValues.clear();
    lines.clear();
    frame->OnCmdMsg(34067);
    EXPECT_EQ(shownValues, std::vector<std::string>{"250"});
    EXPECT_EQ(lines, std::vector<std::string>{"wait 4294967295"});
}

TEST_F(FrameCommands, LoopLine) {
    Open();
    AnswerNumber(QStringLiteral("3"));
    frame->OnCmdMsg(34064);
    EXPECT_EQ(lines, std::vector<std::string>{"loop 3"});
}

// Tests both sides of the limit: 101 characters bring the message, execute no line and leave the
// remembered comment empty, while 100 are executed behind "# " and remembered.
TEST_F(FrameCommands, CommentOfAHundredCharacters) {
    Open();
    const auto answer = [this](const std::string& text) {
        // Holds its own copy of the text, since the argument is gone by the time the dialog opens.
        dialogAnswer = [text](QDialog& d) -> std::optional<int> {
            auto* c = qobject_cast<CExerciserScriptCommentDlg*>(&d);
            if (!c) return QDialog::Rejected;
            c->Field()->setText(QString::fromStdString(text));
            c->accept();
            return c->result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
        };
    };
    answer(std::string(101, 'c'));
    frame->OnCmdMsg(34066);
    EXPECT_TRUE(lines.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CExerciserScriptCommentDlg::kTooLong);
    EXPECT_EQ(frame->LastComment(), "");
    answer(std::string(100, 'c'));
    frame->OnCmdMsg(34066);
    EXPECT_EQ(lines, std::vector<std::string>{"# " + std::string(100, 'c')});
    EXPECT_EQ(frame->LastComment(), std::string(100, 'c'));
}

TEST_F(FrameCommands, DmaAbortLines) {
    Open();
    std::vector<std::uint8_t> b = exertest::InitBlock(0, 1);
    // A state of 0 counts as active just as 1 does: the command is enabled, and the dialog opens
    // with both channels ticked, as preset[0] shows.
    b[8] = 1;    // DMA 1 running
    b[40] = 0;   // DMA 2 starting
    Deliver(511, b);
    Pump();
    ASSERT_TRUE(Enabled(34174));
    std::vector<std::pair<bool, bool>> preset;
    const auto answer = [&](bool one, bool two) {
        dialogAnswer = [&preset, one, two](QDialog& d) -> std::optional<int> {
            auto* a = qobject_cast<CDMAAbortDlg*>(&d);
            if (!a) return QDialog::Rejected;
            preset.emplace_back(a->Channel1()->isChecked(), a->Channel2()->isChecked());
            a->Channel1()->setChecked(one);
            a->Channel2()->setChecked(two);
            return QDialog::Accepted;
        };
    };
    answer(true, true);
    frame->OnCmdMsg(34174);
    // A status of 0 is delivered between the two aborts, so that the second starts with the first
    // one answered.
    Deliver(523, exertest::Le::Status(0).b);
    Pump();
    answer(false, false);
    frame->OnCmdMsg(34174);
    // Ticked channels are listed by number. With none ticked OK still executes a line, the bare
    // "dma_abort".
    EXPECT_EQ(lines, (std::vector<std::string>{"dma_abort 1 2", "dma_abort"}));
    ASSERT_FALSE(preset.empty());
    EXPECT_EQ(preset[0], std::make_pair(true, true));
}

TEST_F(FrameCommands, LinesOfThePlainCommands) {
    Open();
    const struct {
        unsigned id;
        const char* line;
    } rows[] = {{34062, "scan"}, {34194, "refresh"}, {34182, "run 1 0"}, {34185, "show"}, {34181, "dls"}, {34063, "rec_start"}};
    // Each row starts with empty lines and ends with a status reply, so a command is compared with
    // its own line only. For 34063 the line appears although fileAnswer is empty, which cancels a
    // file dialog.
    for (const auto& r : rows) {
        lines.clear();
        frame->OnCmdMsg(r.id);
        EXPECT_EQ(lines, std::vector<std::string>{r.line}) << r.id;
        Deliver(523, exertest::Le::Status(0).b);
        Pump();
    }
    // Goes to the frame services as a page number and not through a command line.
    frame->OnCmdMsg(34175);
    EXPECT_EQ(services.customizePages, std::vector<int>{5});
    // Something has to be in the log first, or a count of 0 would not show that 34180 clears it.
    frame->Output()->WriteText("x");
    frame->OnCmdMsg(34180);
    EXPECT_EQ(frame->Output()->GetCount(), 0);
}

} // namespace
} // namespace exerui
