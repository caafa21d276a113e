// Exerciser scripts: verification, runs on a fake timer and a fake device,
// loops, wait, pause, stop, and the recording of a session.

#include "ExerciserDocFakes.h"
#include "ExerciserFakeDevice.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using exertest::CFakeExerciser;
using exertest::DocHarness;
using Lines = std::vector<std::string>;

// Each test writes a script as text into its own temporary folder, loads it through the document,
// which verifies it, and then runs it against a fake device. RunScript only starts a run. Replies
// and posted script steps wait in queues until Pump delivers them, so a test can look at the
// document in the middle of a run. The checks read the recorded output lines, the sent message
// codes and the document's state. Output and sent messages pile up during a test, so a test clears
// the output where it compares whole lists.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so the name must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/qb-exer-script-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // Connect comes before the device is attached. It delivers the 511 answer itself and does
        // not empty the inbound queue, so a reply from the device at this point would still be
        // waiting at the test's first Pump.
        h_.Connect(0);
        // The lambda reaches device_ through this, so a test can change answerTests later and the
        // next message sent sees it.
        h_.frame.device = [this](const exertest::Sent& s) { return device_(s); };
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        // Binary mode keeps CR LF as given. The temporary stream closes at the end of the
        // statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Picks the error lines since the output was last cleared, in order, so a test can compare the
    // full error report without listing the status and command lines around it.
    std::vector<std::string> Errors() const {
        Lines e;
        for (const std::string& l : h_.out.lines)
            if (l.rfind("error:", 0) == 0) e.push_back(l);
        return e;
    }
    // Counts over everything sent since SetUp. Neither Load nor a new run clears the sent list, so
    // a second run adds to the count of the first.
    std::size_t CountSent(std::uint16_t code) const {
        std::size_t n = 0;
        for (const auto& s : h_.frame.sent) n += s.code == code;
        return n;
    }
    // Reuses one file name, so a second Load replaces the first script. The output is cleared just
    // before loading, which leaves only the messages of this load.
    bool Load(const std::string& text) {
        path_ = Write("s.scr", text);
        h_.out.lines.clear();
        return h_.doc->LoadScript(path_);
    }
    DocHarness h_;
    CFakeExerciser device_;
    std::string dir_, path_;
};

TEST_F(ScriptTest, VerificationFailures) {
    // Each failure gives three lines: a heading, the position with the text of the line, and the
    // reason. Positions count from one here. A bare 2000 after d 1000 is refused as a new value,
    // while 2000/ is accepted in a later test.
    const struct {
        const char* script;
        Lines errors;
    } cases[] = {
        {"end\n",
         {"error:Error detected while verifying script:", "error:line 1: end",
          "error:Illegal end of loop, with no matching start of loop!"}},
        {"d 1000\nf 1000 1fff 12 m 1\n",
         {"error:Error detected while verifying script:", "error:line 2: f 1000 1fff 12 m 1",
          "error:Command in line 1 (d 1000) must be terminated (Quit) before a new command can be executed!"}},
        {"f 1000 1fff 12 m 1\ns\n",
         {"error:Error detected while verifying script:", "error:line 2: s",
          "error:Illegal continue command Same (s) for command f 1000 1fff 12 m 1 in line 1!"}},
        {"d 1000\n2000\n",
         {"error:Error detected while verifying script:", "error:line 2: 2000",
          "error:Illegal continue command New value for command d 1000 in line 1!"}},
        {"loop 2\nzzz 1\n", {"error:Error detected while verifying script:", "error:line 2: zzz 1", "error:Wrong command!"}},
        {"io 1 0\n", {"error:Error detected while verifying script:", "error:line 1: io 1 0", "error:Illegal command!"}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Load(c.script)) << c.script;
        EXPECT_EQ(Errors(), c.errors) << c.script;
        // A script that fails verification leaves nothing behind, not even the lines before the
        // faulty one.
        EXPECT_FALSE(h_.doc->IsScriptLoaded());
        EXPECT_TRUE(h_.doc->ScriptLines().empty());
    }
}

TEST_F(ScriptTest, IgnoredAnswersAndOpenLoops) {
    // The answers n and q do not fail the load. Each gives a status line and is dropped, so one of
    // the three lines is kept.
    ASSERT_TRUE(Load("t 1000 2000 s\nn\nq\n"));
    EXPECT_EQ(h_.out.lines,
              (Lines{"status:Continue command Next (n) in line 2 for command t 1000 2000 s in line 1 will be ignored "
                     "when running script!",
                     "status:Continue command Quit (q) in line 3 for command t 1000 2000 s in line 1 will be ignored "
                     "when running script!",
                     "status:Script " + path_ + " loaded"}));
    EXPECT_EQ(h_.doc->ScriptLines(), Lines{"t 1000 2000 s"});

    ASSERT_TRUE(Load("loop 3\r\nd 1000\r\nq\r\nloop 0\r\nf 1000 1fff 12 m 1\r\n"));   // CR LF lines, two open loops
    // Each loop still open at the end of the file gets an end appended: five lines become seven.
    // The carriage returns are gone from the stored lines.
    EXPECT_EQ(h_.doc->ScriptLines(), (Lines{"loop 3", "d 1000", "q", "loop 0", "f 1000 1fff 12 m 1", "end", "end"}));
    ASSERT_EQ(h_.doc->LoopTable().size(), 2u);
    EXPECT_EQ(h_.doc->LoopTable()[0].start, 1);
    EXPECT_EQ(h_.doc->LoopTable()[0].end, 7);
    EXPECT_EQ(h_.doc->LoopTable()[0].count, 3);
    // The counter is -1 as long as the loop has not been run.
    EXPECT_EQ(h_.doc->LoopTable()[0].counter, -1);
    EXPECT_EQ(h_.doc->LoopTable()[1].start, 4);
    EXPECT_EQ(h_.doc->LoopTable()[1].end, 6);   // innermost first
    EXPECT_EQ(h_.doc->LoopTable()[1].count, 0);

    h_.out.lines.clear();
    ASSERT_TRUE(h_.Line("show"));
    EXPECT_EQ(h_.out.lines[1], "status:Loaded Script: " + path_);
    // Two heading lines, then the seven stored lines, including the two appended ends.
    EXPECT_EQ(h_.out.lines.size(), 2u + 7u);
}

TEST_F(ScriptTest, LoopRunsItsBodyThreeTimes) {
    ASSERT_TRUE(Load("loop 3\nf 1000 1fff 12 m 1\nend\n"));
    h_.out.lines.clear();
    ASSERT_TRUE(h_.doc->RunScript(1, false));
    // The title changes inside RunScript, before any step has been delivered.
    EXPECT_EQ(h_.windows.title, "Exerciser1 - Script: " + path_ + " (1 of 1)");
    h_.Pump();
    EXPECT_EQ(CountSent(504), 3u);
    EXPECT_EQ(h_.out.Count("cmd:f 1000 1fff 12 m 1"), 3u);
    const Lines& l = h_.out.lines;
    // A line that is not found yields the size of the list, so a missing end line fails one of the
    // comparisons below. A missing last line would pass them, which is why its count is checked
    // separately.
    const auto at = [&](const std::string& s) { return std::find(l.begin(), l.end(), s) - l.begin(); };
    EXPECT_LT(at("cmd:end (1 of 3)"), at("cmd:end (2 of 3)"));
    EXPECT_LT(at("cmd:end (2 of 3)"), at("cmd:end (3 of 3)"));
    EXPECT_LT(at("cmd:end (3 of 3)"), at("status:Script finished"));
    EXPECT_EQ(h_.out.Count("status:Script finished"), 1u);
    EXPECT_EQ(h_.out.lines.front(), "status:Script started");
    EXPECT_FALSE(h_.doc->IsScriptRunning());
    // The end of a run does not unload the script, so it can be run again.
    EXPECT_TRUE(h_.doc->IsScriptLoaded());
    EXPECT_EQ(h_.windows.title, "Exerciser1");
    EXPECT_TRUE(h_.doc->IsReady());
}

TEST_F(ScriptTest, LoopTotalTwoAndDisplayWithAnswers) {
    ASSERT_TRUE(Load("d 1000\nn\np\ns\n2000/\nq\n"));
    h_.out.lines.clear();
    // The whole script runs twice. End of script is reported between the two passes, so it appears
    // once.
    ASSERT_TRUE(h_.doc->RunScript(2, false));
    h_.Pump();
    EXPECT_EQ(h_.out.Count("status:End of script"), 1u);
    EXPECT_EQ(h_.out.Count("status:Script finished"), 1u);
    EXPECT_EQ(CountSent(503), 2u);
    EXPECT_EQ(CountSent(525), 2u);
    EXPECT_EQ(CountSent(528), 2u);
    EXPECT_EQ(CountSent(527), 2u);
    // In each pass d shows 1000 and n moves 16 bytes on to 1010, so this line appears once per
    // pass. The bytes 41 42 43 44 are printed as the little-endian word 44434241.
    EXPECT_EQ(h_.out.Count("text:00001010: 44434241 48474645 4C4B4A49 504F4E4D ABCDEFGHIJKLMNOP"), 2u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ScriptTest, ForeverLoopStopsOnQuit) {
    ASSERT_TRUE(Load("loop 0\nf 1000 1fff 12 m 1\nend\n"));
    ASSERT_TRUE(h_.doc->RunScript(1, false));
    // With mustRest false, reaching the limit of 60 deliveries is not reported as a failure.
    h_.Pump(60, false);   // a forever loop never rests; stop it from the outside
    // The stop question needs a Yes in the queue. With no answer left the fake prompts say No, and
    // the loop would go on.
    h_.prompts.answers = {true};
    h_.doc->SendStepCommand(527, "q");
    // This Pump must come to rest, so a loop that kept running would fail here too.
    h_.Pump();
    EXPECT_FALSE(h_.doc->IsScriptRunning());
    EXPECT_TRUE(h_.out.Has("cmd:end (1 of forever)"));
    EXPECT_TRUE(h_.out.Has("status:Script stopped"));
}

// A refresh ends without the terminate exchange: the script still goes on.
TEST_F(ScriptTest, RefreshInAScriptGoesOn) {
    ASSERT_TRUE(Load("refresh\nf 1000 1fff 12 m 1\n"));
    ASSERT_TRUE(h_.doc->RunScript(1, false));
    h_.Pump();
    EXPECT_EQ(CountSent(538), 1u);
    // The fill after the refresh shows that the 538 answer alone moved the script on.
    EXPECT_EQ(CountSent(504), 1u);
    EXPECT_TRUE(h_.out.Has("text:Options:"));
    EXPECT_TRUE(h_.out.Has("status:Script finished"));
}

TEST_F(ScriptTest, WaitUsesTheFramesTimer) {
    ASSERT_TRUE(Load("wait 250\nf 1000 1fff 12 m 1\n"));
    ASSERT_TRUE(h_.doc->RunScript(1, false));
    h_.Pump();
    // Pump returned because nothing was queued: during a wait no next step is posted, and only the
    // timer can continue the script.
    EXPECT_TRUE(h_.doc->IsWaiting());
    EXPECT_EQ(h_.doc->GetWaitTimerId(), 895u);
    EXPECT_EQ(h_.windows.timers.at(895), 250u);
    EXPECT_EQ(CountSent(504), 0u);
    // The test plays the part of the timer. The handler also removes the timer, so it fires once
    // per wait.
    h_.doc->OnWaitTimer();
    EXPECT_TRUE(h_.windows.timers.empty());
    h_.Pump();
    EXPECT_EQ(CountSent(504), 1u);
    EXPECT_TRUE(h_.out.Has("status:Script finished"));

    // No timer: the script goes on at once.
    h_.windows.timerOk = false;
    ASSERT_TRUE(h_.doc->RunScript(1, false));
    h_.Pump();
    // One fill from the first run and one from this run, which reached it without a call to
    // OnWaitTimer.
    EXPECT_EQ(CountSent(504), 2u);
}

TEST_F(ScriptTest, PauseIsReleasedByNextWhichIsNotSent) {
    ASSERT_TRUE(Load("pause\nf 1000 1fff 12 m 1\n"));
    ASSERT_TRUE(h_.doc->RunScript(1, false));
    h_.Pump();
    EXPECT_TRUE(h_.doc->IsPaused());
    // A pause offers Next and Quit although no device command is running.
    EXPECT_EQ(h_.doc->GetPromptState().next, 1u);
    EXPECT_EQ(h_.doc->GetPromptState().quit, 1u);
    EXPECT_EQ(CountSent(504), 0u);
    // The pause uses up the n itself: the call succeeds, but no 525 goes to the device.
    ASSERT_TRUE(h_.doc->SendStepCommand(525, "n"));
    EXPECT_EQ(CountSent(525), 0u);
    h_.Pump();
    EXPECT_EQ(CountSent(504), 1u);
    EXPECT_TRUE(h_.out.Has("status:Script finished"));
}

TEST_F(ScriptTest, QuitDuringATestStopsAfterIt) {
    // The device leaves the test 501 unanswered, so Pump comes to rest with the test still
    // running.
    device_.answerTests = false;
    ASSERT_TRUE(Load("t 1000 2000 s\nf 1000 1fff 12 m 1\n"));
    ASSERT_TRUE(h_.doc->RunScript(1, false));
    h_.Pump();
    EXPECT_EQ(h_.doc->GetCurrentCommand(), 501u);
    h_.prompts.answers = {true};
    ASSERT_TRUE(h_.doc->SendStepCommand(527, "q"));
    EXPECT_EQ(h_.prompts.asked.back(), "Stop Script|Do you want to stop the script?");
    // The quit goes out at once, but the device's status 11 is still in the queue. The script ends
    // when Pump delivers it.
    EXPECT_EQ(CountSent(527), 1u);
    EXPECT_TRUE(h_.doc->IsScriptRunning());   // until the test has ended
    h_.Pump();
    EXPECT_FALSE(h_.doc->IsScriptRunning());
    EXPECT_TRUE(h_.out.Has("status:Script stopped"));
    // The fill on the next line is never started.
    EXPECT_EQ(CountSent(504), 0u);
    EXPECT_TRUE(h_.doc->IsReady());

    // No: nothing happens.
    ASSERT_TRUE(h_.doc->RunScript(1, false));
    h_.Pump();
    h_.prompts.answers = {false};
    EXPECT_FALSE(h_.doc->SendStepCommand(527, "q"));
    // Still the one quit from the first half of the test.
    EXPECT_EQ(CountSent(527), 1u);
    EXPECT_TRUE(h_.doc->IsScriptRunning());
}

TEST_F(ScriptTest, DisconnectAbortsTheScript) {
    device_.answerTests = false;
    ASSERT_TRUE(Load("t 1000 2000 s\n"));
    ASSERT_TRUE(h_.doc->RunScript(1, false));
    h_.Pump();
    h_.out.lines.clear();
    h_.doc->SetConnected(false);
    // The abort happens inside SetConnected, without a Pump, and the lost connection is reported
    // before the aborted script.
    EXPECT_EQ(h_.out.lines, (Lines{"error:No Exerciser", "error:Script aborted"}));
    EXPECT_EQ(h_.frame.statusLog.back(), (std::pair<int, std::string>{2, "Exerciser: Script aborted"}));
    EXPECT_FALSE(h_.doc->IsScriptRunning());
    EXPECT_TRUE(h_.doc->IsScriptLoaded());
}

TEST_F(ScriptTest, RuntimeErrorGivesThePositionFromZero) {
    const std::string data = Write("data.drd", "LOCAL MEMORY VERSION 1\nSTART: 00000000\nEND  : 000000FC\n");
    ASSERT_TRUE(Load("# first\nll 0 fc data.drd\n"));   // found beside the script
    // The file has to exist while the script is verified. Removing it afterwards moves the failure
    // to the run.
    ASSERT_EQ(::remove(data.c_str()), 0);
    h_.out.lines.clear();
    ASSERT_TRUE(h_.doc->RunScript(1, false));
    h_.Pump();
    EXPECT_EQ(Errors(), (Lines{"error:Error detected while running script:", "error:line 1: ll 0 fc data.drd",
                               "error:File does not exist!", "error:Script failed"}));
    EXPECT_FALSE(h_.doc->IsScriptRunning());
}

TEST_F(ScriptTest, RelativeNamesCountFromTheScriptsFolder) {
    Write("list.rcl", "PCI COMMAND LIST\nVERSION 1\n0\n1\n0\n");
    ASSERT_TRUE(Load("rcl 2 list.rcl\n"));
    ASSERT_TRUE(h_.doc->RunScript(1, false));
    h_.Pump();
    // Exactly one such message must exist, or the loop below could pass without comparing a
    // payload.
    ASSERT_EQ(CountSent(551), 1u);
    for (const auto& s : h_.frame.sent) {
        if (s.code == 551) {
            // Read as little-endian words this is 0, 2, 0. The middle one matches the 2 in the rcl
            // line.
            EXPECT_EQ(s.payload, (std::vector<std::uint8_t>{0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
        }
    }
    EXPECT_TRUE(h_.out.Has("status:Script finished"));
}

TEST_F(ScriptTest, SilentRunShowsOnlyErrors) {
    ASSERT_TRUE(Load("f 1000 1fff 12 m 1\nd 1000\nq\n"));
    h_.out.lines.clear();
    ASSERT_TRUE(h_.doc->RunScript(1, true));
    // Checked before Pump, because the silent state ends with the run.
    EXPECT_TRUE(h_.doc->IsRunningSilent());
    h_.Pump();
    // Before the silence begins and after it ends.
    EXPECT_EQ(h_.out.lines, (Lines{"status:Script started in silent mode", "status:Script finished"}));
    // Silence affects the output and not the device: the fill is still sent.
    EXPECT_EQ(CountSent(504), 1u);
    EXPECT_FALSE(h_.doc->IsRunningSilent());
}

TEST_F(ScriptTest, RefusalsOfRun) {
    h_.out.lines.clear();
    EXPECT_FALSE(h_.doc->RunScript(1, false));
    EXPECT_EQ(h_.out.lines, Lines{"error:Unable to run script, no script file is currently loaded."});
    // An empty file loads without error. It is the run that refuses it.
    ASSERT_TRUE(Load(""));
    h_.out.lines.clear();
    EXPECT_FALSE(h_.doc->RunScript(1, false));
    EXPECT_EQ(h_.out.lines, Lines{"error:Script is empty!"});
    h_.out.lines.clear();
    EXPECT_FALSE(h_.doc->LoadScript(dir_ + "/missing.scr"));
    EXPECT_EQ(h_.out.lines, Lines{"error:File " + dir_ + "/missing.scr does not exist"});
    h_.out.lines.clear();
    // An empty name opens the file dialog, and openResult is unset, which the fake returns as a
    // cancelled dialog.
    EXPECT_FALSE(h_.doc->LoadScript(""));   // the dialog is cancelled
    EXPECT_EQ(h_.out.lines, Lines{"status:Script load operation canceled!"});
    // One dialog in all: the missing file above was reported without asking for another.
    ASSERT_EQ(h_.prompts.dialogs.size(), 1u);
    EXPECT_EQ(h_.prompts.dialogs[0].title, "Load Script File");
    EXPECT_EQ(h_.prompts.dialogs[0].filters,
              (std::vector<ExerciserFileFilter>{{"Exerciser Script Files (*.scr)", "*.scr"}, {"All Files (*.*)", "*.*"}}));
}

TEST_F(ScriptTest, RecordingWritesTheLinesOfTheSession) {
    const std::string rec = dir_ + "/rec.scr";
    ASSERT_TRUE(h_.Line("rec_start " + rec));
    EXPECT_EQ(h_.windows.title, "Exerciser1 - Recording: " + rec);
    ASSERT_TRUE(h_.Line("d 1000"));
    h_.Pump();
    ASSERT_TRUE(h_.doc->SendStepCommand(525, "n"));
    h_.Pump();
    // The new address is sent as 2000 but recorded as 2000/, the form that is accepted as a new
    // value when a script is loaded. The value ab for m below is recorded unchanged.
    ASSERT_TRUE(h_.doc->SendStepCommand(528, "2000"));
    h_.Pump();
    ASSERT_TRUE(h_.doc->SendStepCommand(527, "q"));
    h_.Pump();
    ASSERT_TRUE(h_.Line("m 1000"));
    h_.Pump();
    ASSERT_TRUE(h_.doc->SendStepCommand(529, "ab"));
    h_.Pump();
    ASSERT_TRUE(h_.doc->SendStepCommand(527, "q"));
    h_.Pump();
    // The test has to be still running for the quit below to apply to it.
    device_.answerTests = false;
    ASSERT_TRUE(h_.Line("t 1000 2000 s"));
    h_.Pump();
    ASSERT_TRUE(h_.doc->SendStepCommand(527, "q"));   // quit of a test: not recorded
    h_.Pump();
    ASSERT_TRUE(h_.Line(""));                          // the terminate line
    h_.Pump();
    ASSERT_TRUE(h_.Line("wait 100"));
    ASSERT_TRUE(h_.Line("# note"));
    ASSERT_TRUE(h_.Line("loop 2"));
    ASSERT_TRUE(h_.Line("end"));
    h_.prompts.answers = {true};
    ASSERT_TRUE(h_.Line("rec_stop"));
    EXPECT_FALSE(h_.doc->IsRecordingScript());
    EXPECT_EQ(h_.windows.title, "Exerciser1");
    // The whole file is compared. The empty line is stored as a single space, and rec_start and
    // rec_stop do not appear.
    EXPECT_EQ(Read(rec), "d 1000\nn\n2000/\nq\nm 1000\nab\nq\nt 1000 2000 s\n \nwait 100\n# note\nloop 2\nend\n");
}

} // namespace
