/*
 * Runs small compliance scripts through a CComplianceTestExecuter and checks its result lines, the
 * messages sent to the device and its place in the script. A script is a list of statement kinds
 * with their parameter text, and the executer works through it one posted step at a time. The test
 * host stands in for the message queue, the timers, the boxes and the clock, so nothing moves
 * until a test calls Drain to deliver steps or Advance to let time pass. The fake frame records
 * what is sent and holds the analyzer state. Where a script waits for a report from the frame, the
 * test posts the next step itself.
 */
#include "checker/compliance/CComplianceTestExecuter.h"

#include "ComplianceTestHost.h"
#include "setup/analyzer/CSetup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace compliance;
using checker_test::FakeFrame;
using checker_test::MakeTest;
using checker_test::TestHost;

using Script = std::vector<std::pair<int, std::string>>;

// Common fixture: one host, one frame and one executer for each test. The executer keeps working
// with host_, so host_ has to outlive it.
class Executer : public ::testing::Test {
protected:
    // The bus type goes to the frame: 0 gives the PCI rules and tables, 1 those of PCI-X. The
    // executer is created in the body, when frame and host both exist.
    explicit Executer(int busType = 0) : frame_(busType) { executer_ = std::make_unique<CComplianceTestExecuter>(host_); }

    // Makes the script the host's only test, T1, and starts it. This only queues the first step;
    // no statement has run when it returns, so a test can still set up the host or deliver the
    // steps one by one.
    void Start(const Script& script)
    {
        host_.items_ = {MakeTest("T1", script)};
        executer_->StartTests(device_, 0, {0});
    }
    // Runs the script to its end; the result line of the test.
    checker_test::ResultLine Run(const Script& script)
    {
        // Drain returns when the queue is empty, which is also the case when the script is held by
        // a wait. Then there is no line for T1 yet and the caller gets kind -1 with "no result".
        // The search takes the first T1 line, so a test that calls Run twice must clear results_
        // in between or it reads the old result.
        Start(script);
        host_.Drain(*executer_);
        for (const auto& line : host_.results_)
            if (line.test == "T1")
                return line;
        return {-1, "no result", ""};
    }

    FakeFrame frame_;
    TestHost host_;
    // Zeroed, so an address or id that a test does not set reads as 0. Values must be set before
    // Start, which hands the device info to the executer.
    CompCheckDeviceInfo device_{};
    // Declared last and therefore destroyed first, while host_ is still there for its cleanup. The
    // pointer also lets a test destroy the executer early and watch the host afterwards.
    std::unique_ptr<CComplianceTestExecuter> executer_;
};

// The same fixture on a PCI-X bus, for the tables and rule counts that differ from PCI.
class ExecuterPcix : public Executer {
protected:
    ExecuterPcix() : Executer(1) {}
};

// One script with the result it must give; the name only labels a failure in the trace.
struct StatementRow {
    const char* name;
    Script script;
    int kind;   // result kind: 2 passed, 3 passed N/A, 4 failed
    std::string text;
};

TEST_F(Executer, TestWithoutStatementsPassesWithYesAndTheRunEnds)
{
    const auto line = Run({});
    EXPECT_EQ(line.kind, kResultPassed);
    // Three lines are expected in this order: the result of T1, the end of the run, then the
    // totals.
    ASSERT_GE(host_.results_.size(), 3u);
    EXPECT_EQ(host_.results_[1].text, "Test Run End");
    EXPECT_EQ(host_.results_[2].text, "Total: 1,  Passed: 1,  N/A: 0,  Failed: 0");
    EXPECT_FALSE(executer_->IsRunning());
    EXPECT_EQ(frame_.log_.at(0), "---Test T1--------------------------------------------------------------------");
}

// A statement queues its successor only after it has run, so one step at most is waiting here. The
// step still queued when StopRun is called must have no effect: COUNT stays at 2 of 4 and no
// result line is written.
TEST_F(Executer, EachStatementPostsOneStepAndNoneAfterStopRun)
{
    Start({{kCount, "++"}, {kCount, "++"}, {kCount, "++"}, {kCount, "++"}});
    ASSERT_EQ(host_.posts_.size(), 1u);
    for (int i = 0; i < 2; ++i) {
        host_.Drain(*executer_, 1);
        EXPECT_EQ(host_.posts_.size(), 1u);
        // The index names the statement that has just run, not the next one: 0 after the first
        // step, 1 after the second.
        EXPECT_EQ(executer_->GetStatementIndex(), i);
    }
    executer_->StopRun();
    host_.Drain(*executer_);
    EXPECT_TRUE(host_.posts_.empty());
    EXPECT_EQ(executer_->GetVariable(kCount), 2u);
    EXPECT_TRUE(host_.results_.empty());
}

// Texts are filled in when the result is written, not when the statement runs: "Value #VALUE1#"
// set before "= 5" still gives "Value 0x5". COUNT prints in decimal, MASK and the VALUE variables
// in hex. A second text replaces the first unless it begins with "+=", which joins the two with a
// blank.
TEST_F(Executer, StatementsGiveTheirResults)
{
    // Arithmetic is unsigned 64 bit: 0 minus 1 gives 18446744073709551615, and a shift by 64 gives
    // 0. GOTO counts statements from 0. At index 5, "+= 2" goes to 7, and "-= 10" gives -5, which
    // as an unsigned 32 bit number is the 4294967291 in the message. A target equal to the number
    // of statements is already too big, as "1" is in a script of one. Rule numbers also start at
    // 0, so 48 is the first one refused on PCI.
    const std::vector<StatementRow> rows = {
        {"HexRightOperand",
         {{kValue1, "= 16"}, {kIf, "VALUE1 == 0X10"}, {kTextOutPassed, "hex"}, {kEndIf, ""}},
         kResultPassed, "hex"},
        {"DecimalRightOperand",
         {{kValue1, "= 0x10"}, {kIf, "VALUE1 == 16"}, {kTextOutPassed, "dec"}, {kEndIf, ""}},
         kResultPassed, "dec"},
        {"NumberOnTheLeft", {{kIf, "16 == VALUE1"}, {kEndIf, ""}}, kResultFailed,
         "Syntax error: Illegal parameters in IF statement"},
        {"HexElsewhere", {{kIf, "VALUE1 == 10X"}, {kEndIf, ""}}, kResultFailed,
         "Syntax error: Illegal parameters in IF statement"},
        {"UnknownOperator", {{kIf, "VALUE1 => 1"}, {kEndIf, ""}}, kResultFailed,
         "Syntax error: Illegal parameters in IF statement"},
        {"AboveAllOnesIsFalse",
         {{kValue1, "=~ 0"}, {kIf, "VALUE1 > 0xFFFFFFFFFFFFFFFF"}, {kTextOutPassed, "above"}, {kElse, ""},
          {kTextOutPassed, "not above"}, {kEndIf, ""}},
         kResultPassed, "not above"},
        {"FalseContinuesAfterElse",
         {{kIf, "COUNT == 1"}, {kTextOutPassed, "then"}, {kElse, ""}, {kTextOutPassed, "else"}, {kEndIf, ""}},
         kResultPassed, "else"},
        {"TrueSkipsElse",
         {{kIf, "COUNT == 0"}, {kTextOutPassed, "then"}, {kElse, ""}, {kTextOutPassed, "else"}, {kEndIf, ""}},
         kResultPassed, "then"},
        {"IfWithoutEndif", {{kIf, "COUNT == 1"}, {kTextOutPassed, "x"}}, kResultFailed,
         "Syntax error: IF section without ENDIF"},
        {"TooFewInIf", {{kIf, "COUNT =="}}, kResultFailed, "Syntax error: Too few parameters in IF statement"},
        {"TooManyInIf", {{kIf, "COUNT == 1 2"}}, kResultFailed, "Syntax error: Too many parameters in IF statement"},
        {"DecrementWraps", {{kCount, "--"}, {kTextOutPassed, "#COUNT#"}}, kResultPassed, "18446744073709551615"},
        {"ShiftBy64", {{kCount, "= 7"}, {kCount, "<<= 64"}, {kTextOutPassed, "#COUNT#"}}, kResultPassed, "0"},
        {"ShiftRight", {{kMask, "= 0x80"}, {kMask, ">>= 4"}, {kTextOutPassed, "#MASK#"}}, kResultPassed, "0x8"},
        {"Complement", {{kValue1, "=~ 0"}, {kTextOutPassed, "#VALUE1#"}}, kResultPassed, "0xFFFFFFFFFFFFFFFF"},
        {"DivideByZero", {{kValue1, "= 4"}, {kValue1, "/= 0"}}, kResultFailed,
         "Syntax error: Division by zero in VALUE1 statement"},
        {"ModuloByZero", {{kValue1 + 1, "%= 0"}}, kResultFailed, "Syntax error: Division by zero in VALUE2 statement"},
        {"AssignFromAttribute", {{kValue1 + 2, "= 9"}, {kValue1 + 3, "= VALUE3"}, {kValue1 + 3, "*= 3"}, {kTextOutPassed, "#VALUE4#"}},
         kResultPassed, "0x1B"},
        {"IllegalOperator", {{kValue1, "** 2"}}, kResultFailed, "Syntax error: Illegal operator in VALUE1 statement"},
        {"IllegalSingleToken", {{kAddrOffset, "+"}}, kResultFailed,
         "Syntax error: Illegal operator in ADDR_OFFSET statement"},
        {"TooFewInAssignment", {{kValue5, ""}}, kResultFailed, "Syntax error: Too few parameters in VALUE5 statement"},
        {"TooManyInAssignment", {{kValue5, "= 1 2"}}, kResultFailed,
         "Syntax error: Too many parameters in VALUE5 statement"},
        {"IllegalValue", {{kValue5, "= MEMORY_BLOCK"}}, kResultFailed,
         "Syntax error: Illegal parameter in VALUE5 statement"},
        {"TextBeforeValue", {{kTextOutPassed, "Value #VALUE1#"}, {kValue1, "= 5"}, {kTestQuitPassed, ""}},
         kResultPassed, "Value 0x5"},
        {"TextAppends", {{kTextOutPassed, "a"}, {kTextOutPassed, "+= b"}, {kTestQuitPassed, "YES"}}, kResultPassed,
         "a b"},
        {"QuitNo", {{kTestQuitPassed, "NO"}}, kResultPassed, ""},
        {"QuitNa", {{kTextOutPassed, "none"}, {kTestQuitPassed, "NA"}}, kResultPassedNa, "none"},
        {"QuitOther", {{kTestQuitPassed, "MAYBE"}}, kResultFailed, "Syntax error in TEST_QUIT_PASSED statement"},
        {"QuitFailedUsesFailText", {{kTextOutFailed, "bad #COUNT#"}, {kTestQuitFailed, ""}}, kResultFailed, "bad 0"},
        {"GotoForward",
         {{kCount, "++"}, {kCount, "++"}, {kCount, "++"}, {kCount, "++"}, {kCount, "++"}, {kGoto, "+= 2"},
          {kTextOutPassed, "skipped"}, {kTextOutPassed, "jumped"}},
         kResultPassed, "jumped"},
        {"GotoBackTooFar",
         {{kCount, "++"}, {kCount, "++"}, {kCount, "++"}, {kCount, "++"}, {kCount, "++"}, {kGoto, "-= 10"}},
         kResultFailed, "Syntax error in GOTO statement, line number 4294967291 too big!"},
        {"GotoPastEnd", {{kGoto, "1"}}, kResultFailed, "Syntax error in GOTO statement, line number 1 too big!"},
        {"GotoMissingSection", {{kGoto, "SECTION3"}}, kResultFailed,
         "Syntax error in GOTO statement, cannot find section!"},
        {"GotoOther", {{kGoto, "SOMEWHERE"}}, kResultFailed, "Syntax error in GOTO statement"},
        {"GotoLoop",
         {{kSection1 + 1, ""}, {kCount, "++"}, {kIf, "COUNT < 3"}, {kGoto, "SECTION2"}, {kEndIf, ""},
          {kTextOutPassed, "#COUNT#"}},
         kResultPassed, "3"},
        {"GotoByVariable", {{kValue1 + 1, "= 3"}, {kGoto, "VALUE2"}, {kTextOutPassed, "no"}, {kTextOutPassed, "yes"}},
         kResultPassed, "yes"},
        {"AnalyzerStop", {{kCmdAna, "Stop"}}, kResultFailed,
         "Syntax error in analyzer command Stop: Illegal command stop!"},
        {"CheckerOther", {{kCmdPchk, "go 1"}}, kResultFailed,
         "Syntax error in protocol checker command go 1: Illegal command go!"},
        {"PchkRuleOutsidePci", {{kCmdPchk, "run 2 48"}}, kResultFailed,
         "Syntax error in protocol checker command run 2 48: Rule 48 is outside the 48 rules of the protocol "
         "checker!"},
        {"RestoreBeforeSave", {{kRestoreConfigSpace, ""}}, kResultFailed, "Unable to restore config space"},
        {"SetDevFuncIllegal", {{kSetDevFunc, "X"}}, kResultFailed, "Syntax error in SET_DEV_FUNC statement"},
        {"Use64InPci", {{kSetUse64BitAddr, ""}}, kResultFailed, "Cannot use 64 bit addressing in PCI mode"},
        {"WaitWithoutTime", {{kWaitEvent, ""}}, kResultFailed, "Syntax error in command WAIT_EVENT "},
        {"ExerciserBarInPci", {{kCmdExer, "bar M 0 0xFFF"}}, kResultFailed,
         "Syntax error in exerciser command bar M 0 0xFFF: Command bar is only valid for PCI-X!"},
        {"IutShowTwoWords", {{kIutShow, "A B"}}, kResultFailed,
         "Syntax error: Too many parameters in SHOW_IUT statement"},
        {"IutShowOtherWord", {{kIutShow, "IGNORE"}}, kResultFailed,
         "Syntax error: Illegal parameter in SHOW_IUT statement"},
    };
    // All rows share one executer, so each start must reset the variables. GotoLoop shows it: with
    // the COUNT of 5 left by an earlier row, its first pass would make 6, leave the loop at once
    // and print 6 instead of 3.
    for (const StatementRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this, Run would return the T1 line of the row before.
        host_.results_.clear();
        host_.posts_.clear();
        frame_.sent_.clear();
        const auto line = Run(row.script);
        EXPECT_EQ(line.kind, row.kind);
        EXPECT_EQ(line.text, row.text);
        // A syntax error ends the run just as a normal end does; no row may leave the executer
        // waiting.
        EXPECT_FALSE(executer_->IsRunning());
    }
}

// With no IUT_DATA lines the prompt is a plain message box, titled with the test name. Cancel
// fails the test unless the statement carries IGNORE_CANCEL, in which case the script goes on with
// the next statement.
TEST_F(Executer, IutShowCancelFailsUnlessIgnored)
{
    host_.boxAnswer_ = kAnswerCancel;
    auto line = Run({{kIutInit, "Make the IUT read"}, {kIutShow, "IGNORE_CANCEL"}, {kTextOutPassed, "went on"}});
    EXPECT_EQ(line.kind, kResultPassed);
    EXPECT_EQ(line.text, "went on");
    EXPECT_EQ(host_.boxes_.at(0), "T1: Make the IUT read");
    // Run looks for the first T1 line, so the passed one must go before the second script.
    host_.results_.clear();
    line = Run({{kIutInit, "Make the IUT read"}, {kIutShow, ""}, {kTextOutPassed, "went on"}});
    EXPECT_EQ(line.kind, kResultFailed);
    EXPECT_EQ(line.text, "Canceled by user");
}

// An IUT_DATA line makes IUT_SHOW open the dialog instead of the box, and the dialog receives the
// collected lines, the address offset and the description of the test. Stop ends the whole run and
// not just this test: T1 is reported as "Terminated", followed by a line for the run, and no step
// stays queued.
TEST_F(Executer, IutDialogGetsTheTransactionsAndItsStopEndsTheRun)
{
    host_.iutAnswer_ = IutAnswer::Stop;
    Run({{kIutInit, "Title"}, {kIutData, "MemWr 0x10 5"}, {kAddrOffset, "= 0x20"}, {kIutShow, ""}});
    ASSERT_EQ(host_.dialogs_.size(), 1u);
    EXPECT_EQ(host_.dialogs_[0].lines, std::vector<std::string>{"MemWr 0x10 5"});
    EXPECT_EQ(host_.dialogs_[0].addrOffset, 0x20u);
    EXPECT_EQ(host_.dialogs_[0].description, "About T1");
    ASSERT_GE(host_.results_.size(), 2u);
    EXPECT_EQ(host_.results_[0].text, "Terminated");
    EXPECT_EQ(host_.results_[1].text, "Compliance Checker terminated by user!");
    EXPECT_FALSE(executer_->IsRunning());
    EXPECT_TRUE(host_.posts_.empty());
}

// An open box runs its own message loop, so a step can arrive while IUT_SHOW is still being
// carried out. It must be held back, or the statements after the prompt would run before the user
// has answered, and it must not be lost either.
TEST_F(Executer, StepPostedWhileABoxIsOpenRunsOnceAfterItCloses)
{
    Start({{kIutInit, "Do it"}, {kIutShow, ""}, {kCount, "++"}, {kCount, "++"}, {kCount, "++"}});
    // The value -1 is no statement index, so the check for 1 also proves that the hook was called.
    int indexInside = -1;
    host_.whileBoxOpen_ = [&] {
        // The frame's step reaches the executer through a nested loop.
        executer_->OnNextStep();
        indexInside = executer_->GetStatementIndex();
    };
    host_.Drain(*executer_, 2);   // IUT_INIT, then IUT_SHOW with the box
    // The index still points to IUT_SHOW and COUNT is still 0: the step that came in during the
    // box ran nothing.
    EXPECT_EQ(indexInside, 1);
    EXPECT_EQ(executer_->GetVariable(kCount), 0u);
    ASSERT_EQ(host_.posts_.size(), 2u);   // the box's own step, then the held one
    host_.whileBoxOpen_ = nullptr;
    host_.Drain(*executer_, 2);
    // Each of the two queued steps ran one increment. The third increment is not reached, because
    // Drain was limited to two steps.
    EXPECT_EQ(executer_->GetVariable(kCount), 2u);
}

// The outcome is decided four seconds after the prompt, whether or not the reset came in the
// meantime. With a reset the script goes on; without one the test fails.
TEST_F(Executer, ResetPromptWaitsFourSecondsForTheReset)
{
    Start({{kResetRequired, ""}, {kTextOutPassed, "after reset"}});
    host_.Drain(*executer_, 1);
    EXPECT_EQ(host_.boxes_.at(0), "PCI Reset: Please generate a reset on the PCI bus, and press OK");
    // Command 533 is the device's report of a bus reset. The return value 0 means that the
    // executer did not take the message, so it still belongs to the caller and is deleted here.
    CMessage* reset = new CMessage(533, 0, 0);
    EXPECT_EQ(executer_->OnDeviceMessage(reset), 0);
    delete reset;
    // The reset alone does not move the script. At 3999 ms nothing is queued; the next millisecond
    // completes the 4000 and posts the step.
    host_.Advance(3999);
    EXPECT_TRUE(host_.posts_.empty());
    host_.Advance(1);
    host_.Drain(*executer_);
    EXPECT_EQ(host_.results_.at(0).text, "after reset");

    host_.results_.clear();
    const auto line = Run({{kResetRequired, ""}, {kTextOutPassed, "after reset"}});
    // The prompt holds the script, so Run comes back before there is a result. The failure line
    // appears only after the clock has moved.
    EXPECT_EQ(line.text, "no result");
    host_.Advance(4000);
    host_.Drain(*executer_);
    EXPECT_EQ(host_.results_.at(0).text, "PCI reset requested, but no reset signaled on the bus!");
}

// A reset that no prompt asked for is illegal. It stops the run at once, writes a line for the
// test and one for the run, and cancels the pending wait so that its timer cannot continue a
// stopped script.
TEST_F(Executer, IllegalResetStopsTheRun)
{
    Start({{kWaitEvent, "1000"}});
    host_.Drain(*executer_);
    CMessage* reset = new CMessage(533, 0, 0);
    EXPECT_EQ(executer_->OnDeviceMessage(reset), 0);
    delete reset;
    EXPECT_FALSE(executer_->IsRunning());
    EXPECT_EQ(host_.results_.at(0).text, "PCI Reset Signaled");
    EXPECT_EQ(host_.results_.at(1).text, "Compliance Checker stopped due to illegal PCI reset!");
    EXPECT_FALSE(executer_->IsWaitPending());
}

// A return value of 1 means that the executer has taken the reply and owns it; 0 leaves it to the
// caller. Replies such as 301 and 511 are taken with no run active, and 512 is tried in both
// states.
TEST_F(Executer, RepliesAreRoutedByCommand)
{
    struct Case {
        std::uint16_t command;
        bool running;
        int consumed;
    };
    const std::vector<Case> cases = {
        {301, false, 1}, {305, true, 1}, {310, false, 1}, {511, false, 1}, {512, true, 1}, {512, false, 1},
        {514, false, 1}, {554, true, 1}, {557, true, 1}, {564, false, 1}, {568, true, 1},
        {533, true, 0},  {533, false, 0}, {101, true, 0}, {306, true, 0}, {513, true, 0}, {999, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The state is checked anew for each case, because a message can change it: 533 during a
        // run stops it, so the later case 101 has to start a new one. The long wait keeps the
        // script from ending by itself.
        if (c.running && !executer_->IsRunning())
            Start({{kWaitEvent, "100000"}});
        if (!c.running && executer_->IsRunning())
            executer_->StopRun();
        // Brings a newly started script to its wait before the reply arrives, and empties the
        // queue after a stop.
        host_.Drain(*executer_);
        CMessage* reply = new CMessage(c.command, 0, 4);
        const int consumed = executer_->OnDeviceMessage(reply);
        EXPECT_EQ(consumed, c.consumed);
        // Only a refused reply may be deleted here; deleting a taken one would free it behind its
        // new owner.
        if (!consumed)
            delete reply;
    }
}

// ---- WAIT_EVENT on the injected clock

TEST_F(Executer, WaitZeroGoesOnAtOnceAndALaterTriggerOnlySetsTheResult)
{
    // A time of 0 does not hold the script but still names the analyzer as the trigger source. A
    // trigger that comes later sets the result without queuing a step, since no timed wait is
    // there to be ended.
    Start({{kWaitEvent, "0 ANA"}, {kCmdAna, "run"}});
    host_.Drain(*executer_, 1);
    EXPECT_EQ(host_.posts_.size(), 1u);
    host_.Drain(*executer_, 1);   // the analyzer's start holds the script
    EXPECT_TRUE(host_.posts_.empty());
    // Starts at 9 so that the 0 checked below must have been written by GetAttribute.
    std::uint64_t result = 9;
    ASSERT_TRUE(executer_->GetAttribute("WAIT_EVENT_RESULT", result));
    EXPECT_EQ(result, 0u);
    executer_->OnTriggered(1);
    // The script is held by the analyzer's start and not by the wait, so the trigger must not
    // release it.
    EXPECT_TRUE(host_.posts_.empty());
    executer_->GetAttribute("WAIT_EVENT_RESULT", result);
    EXPECT_EQ(result, 1u);
    executer_->GetAttribute("IS_ANA_TRIGGERED", result);
    EXPECT_EQ(result, 1u);
}

TEST_F(Executer, TriggerEndsATimedWaitOnceAndTheTimeoutNeverFollows)
{
    // The trigger comes after 1000 ms of the 5000 and ends the first wait. The second wait is long
    // enough to show a leftover time-out of the first as an unexpected step.
    Start({{kWaitEvent, "5000 ANA"}, {kTextOutPassed, "r=#WAIT_EVENT_RESULT#"}, {kWaitEvent, "100000"}});
    host_.Drain(*executer_);
    EXPECT_TRUE(executer_->IsWaitPending());
    host_.Advance(1000);
    EXPECT_TRUE(host_.posts_.empty());
    executer_->OnTriggered(1);
    EXPECT_EQ(host_.posts_.size(), 1u);
    host_.Drain(*executer_);
    // The stored text keeps its placeholder; SubstituteAttributes gives a filled copy, here with
    // the trigger's result 1 in hex.
    EXPECT_EQ(executer_->GetPassText(), "r=#WAIT_EVENT_RESULT#");
    EXPECT_EQ(executer_->SubstituteAttributes(executer_->GetPassText()), "r=0x1");
    EXPECT_EQ(executer_->GetStatementIndex(), 2);
    // The second wait holds; the first one's time-out never comes.
    host_.Advance(4500);
    // The clock is now at 5500 ms, past the end of the first wait but far from that of the second.
    EXPECT_TRUE(host_.posts_.empty());
    EXPECT_EQ(executer_->GetStatementIndex(), 2);
}

TEST_F(Executer, TimeoutWithoutTriggerLeavesTheResult)
{
    // The result survives from one wait to the next. The trigger during the first wait sets it to
    // 1, the second wait neither clears it nor counts the old trigger as its own, and its time-out
    // leaves it alone, so the text ends as "r=0x1".
    Start({{kWaitEvent, "0 ANA"}, {kWaitEvent, "5000 ANA"}, {kTextOutPassed, "r=#WAIT_EVENT_RESULT#"}});
    host_.Drain(*executer_, 1);
    executer_->OnTriggered(1);   // sets the result; the script does not move
    host_.Drain(*executer_);
    EXPECT_EQ(executer_->GetStatementIndex(), 1);
    // One millisecond short of the 5000 nothing may be queued; the next one ends the wait with
    // exactly one step.
    host_.Advance(4999);
    EXPECT_TRUE(host_.posts_.empty());
    host_.Advance(1);
    EXPECT_EQ(host_.posts_.size(), 1u);
    host_.Drain(*executer_);
    EXPECT_EQ(host_.results_.at(0).text, "r=0x1");
}

// A timer left in the host would call back into a stopped or destroyed executer. Both ways out
// must therefore remove it, and moving the clock past the 5000 ms shows that nothing fires.
TEST_F(Executer, PendingWaitIsCancelledByStopRunAndByDestruction)
{
    Start({{kWaitEvent, "5000 PCHK"}});
    host_.Drain(*executer_);
    ASSERT_EQ(host_.timers_.size(), 1u);
    executer_->StopRun();
    EXPECT_TRUE(host_.timers_.empty());
    host_.Advance(6000);
    EXPECT_TRUE(host_.posts_.empty());

    Start({{kWaitEvent, "5000"}});
    host_.Drain(*executer_);
    ASSERT_EQ(host_.timers_.size(), 1u);
    executer_.reset();
    EXPECT_TRUE(host_.timers_.empty());
    host_.Advance(6000);   // nothing may reach the gone executer
    EXPECT_TRUE(host_.posts_.empty());
}

// ---- Device-command operations

TEST_F(Executer, BusCommandsOfThePciTable)
{
    struct Case {
        const char* command;
        const char* space;
        int bus;
        std::uint64_t address;
    };
    // Must be set before Start, as configuration accesses take their address from it. In this
    // table I/O uses 0x80000000, memory and the numbered spaces 0xA0000000, and the interrupt
    // acknowledge and special cycles 0.
    device_.configAddress = 0x80000800;
    Start({{kWaitEvent, "100000"}});   // the IUT's configuration address is taken
    // Reads give even bus codes and writes the odd code above: "rd c" is 10 and "wd c" is 11.
    // Upper and lower case are equal in both words.
    const std::vector<Case> cases = {
        {"rd", "c", 10, 0x80000800}, {"rb", "i", 2, 0x80000000}, {"cm", "m", 6, 0xA0000000},
        {"rd", "mb", 14, 0xA0000000}, {"RB", "MM", 12, 0xA0000000}, {"cm", "x", 6, 0xA0000000},
        {"rd", "xb", 14, 0xA0000000}, {"rd", "xm", 12, 0xA0000000}, {"rd", "intack", 0, 0}, {"rd", "r4", 4, 0xA0000000},
        {"rd", "R8", 8, 0xA0000000}, {"wd", "c", 11, 0x80000800}, {"wb", "i", 3, 0x80000000},
        {"wd", "m", 7, 0xA0000000}, {"WB", "MB", 15, 0xA0000000}, {"wd", "special", 1, 0}, {"wd", "r5", 5, 0xA0000000},
        {"wd", "r9", 9, 0xA0000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.space);
        int bus = -1;
        // Starts at 1, an address no row expects, so the rows with address 0 prove that the call
        // writes it.
        std::uint64_t address = 1;
        ASSERT_TRUE(executer_->GetBusCommand(c.command, c.space, bus, address));
        EXPECT_EQ(bus, c.bus);
        EXPECT_EQ(address, c.address);
    }
    int bus = 0;
    std::uint64_t address = 0;
    // Each pair here is refused although most of its words are known from the table: "rd intack"
    // is valid but "rb intack" is not. The space "ma" belongs to PCI-X only.
    for (const auto& [command, space] : std::vector<std::pair<const char*, const char*>>{
             {"rb", "intack"}, {"wb", "r5"}, {"rd", "ma"}, {"wb", "special"}, {"cm", "r4"}, {"lrd", "c"}})
        EXPECT_FALSE(executer_->GetBusCommand(command, space, bus, address)) << command << " " << space;
}

TEST_F(ExecuterPcix, BusCommandsOfThePcixTable)
{
    struct Case {
        const char* command;
        const char* space;
        int bus;
    };
    // On PCI-X the width decides the memory command: "rd m" is 6 but "rb m" is 14, and "wd m" is 7
    // but "wb m" is 15, while "wb mw" asks for 7. The spaces "mb" and "mm" both read with 14,
    // where PCI has 14 and 12.
    const std::vector<Case> cases = {
        {"rd", "c", 10}, {"cm", "i", 2}, {"rd", "m", 6}, {"rd", "mb", 14}, {"cm", "mm", 14}, {"rd", "ma", 8},
        {"rd", "x", 6}, {"rd", "xb", 14}, {"cm", "xm", 14}, {"rd", "intack", 0}, {"rd", "r4", 4}, {"rd", "r8", 8},
        {"rb", "c", 10}, {"rb", "i", 2}, {"rb", "m", 14}, {"rb", "mb", 14}, {"rb", "mm", 14}, {"rb", "ma", 8},
        {"rb", "x", 14}, {"rb", "xb", 14}, {"rb", "xm", 14}, {"rb", "xa", 8}, {"wd", "c", 11}, {"wd", "i", 3},
        {"wd", "m", 7}, {"wd", "mb", 15}, {"wd", "ma", 9}, {"wd", "r9", 9}, {"wd", "special", 1}, {"wd", "r5", 5},
        {"wb", "c", 11}, {"wb", "i", 3}, {"wb", "mw", 7}, {"wb", "m", 15}, {"wb", "mb", 15}, {"WB", "MA", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.space);
        int bus = -1;
        std::uint64_t address = 0;
        ASSERT_TRUE(executer_->GetBusCommand(c.command, c.space, bus, address));
        EXPECT_EQ(bus, c.bus);
    }
    int bus = 0;
    std::uint64_t address = 0;
    // The space "xa" is known to "rb" but refused for "rd", so a space has to be checked together
    // with its command.
    for (const auto& [command, space] : std::vector<std::pair<const char*, const char*>>{
             {"rb", "intack"}, {"wb", "mm"}, {"rd", "xa"}, {"wb", "special"}, {"cm", "r8"}})
        EXPECT_FALSE(executer_->GetBusCommand(command, space, bus, address)) << command << " " << space;
}

// A refused line gives a null message and leaves the reason in GetLastError. Leading blanks are
// skipped and the command word is shown in lower case, so "  OPTX 1" is reported as optx.
TEST_F(Executer, ExerciserLinesAreRefusedWithTheirReasons)
{
    EXPECT_EQ(executer_->BuildExerciserMessage("bar M 0 0xFFF"), nullptr);
    EXPECT_EQ(executer_->GetLastError(), "Command bar is only valid for PCI-X!");
    EXPECT_EQ(executer_->BuildExerciserMessage("  OPTX 1"), nullptr);
    EXPECT_EQ(executer_->GetLastError(), "Command optx is only valid for PCI-X!");
    EXPECT_EQ(executer_->BuildExerciserMessage("get_exer_info"), nullptr);
    EXPECT_EQ(executer_->GetLastError(), "Illegal command get_exer_info!");
    // The command get_exer_info is accepted only while such a request is open; before that it is
    // answered like an unknown word.
    executer_->SetExerInfoRequestOpen(true);
    executer_->BuildExerciserMessage("get_exer_info");
    EXPECT_NE(executer_->GetLastError(), "Illegal command get_exer_info!");
    EXPECT_EQ(executer_->BuildExerciserMessage("frob 1"), nullptr);
    EXPECT_EQ(executer_->GetLastError(), "Illegal command frob!");
    // The command word is cut at 1024 characters, so 6 of the 1030 are missing from the message.
    const std::string word(1030, 'q');
    EXPECT_EQ(executer_->BuildExerciserMessage(word + " 1"), nullptr);
    EXPECT_EQ(executer_->GetLastError(), "Illegal command " + std::string(1024, 'q') + "!");
    // The arguments are the count, the least and the most allowed: 2 fits into 2 to 3, 1 is too
    // few and 4 too many.
    EXPECT_TRUE(executer_->CheckParameterCount(2, 2, 3));
    EXPECT_FALSE(executer_->CheckParameterCount(1, 2, 3));
    EXPECT_EQ(executer_->GetLastError(), "Too few parameters!");
    EXPECT_FALSE(executer_->CheckParameterCount(4, 2, 3));
    EXPECT_EQ(executer_->GetLastError(), "Too many parameters!");
}

TEST_F(Executer, ProtocolCheckerRunSendsItsFourMessagesInOrder)
{
    // Unlike the analyzer, the protocol checker does not hold the script: all three statements run
    // in one Drain. A run without rule numbers selects all rules.
    Start({{kCmdPchk, "run 1 2 3"}, {kCmdPchk, "run"}, {kCmdPchk, "halt"}});
    host_.Drain(*executer_);
    // 4 + 4 + 1, then the checker's halts of the end of test and of the run.
    ASSERT_EQ(frame_.sent_.size(), 11u);
    const std::vector<std::uint16_t> order = {404, 407, 405, 101, 404, 407, 405, 101, 102, 102, 102};
    EXPECT_EQ(frame_.Commands(), order);
    EXPECT_EQ(frame_.sent_[0].Words(), std::vector<std::uint32_t>{1});
    EXPECT_TRUE(frame_.sent_[1].payload.empty());
    // The first byte is the length of the rule mask, 48 rules / 8 = 6 bytes, with rule 0 in the
    // lowest bit of the first one. Rules 1, 2 and 3 give 2 + 4 + 8 = 0x0E.
    EXPECT_EQ(frame_.sent_[2].payload, (std::vector<std::uint8_t>{6, 0x0E, 0, 0, 0, 0, 0}));
    // The first word selects the unit: 4 is the protocol checker, 1 the analyzer. Start (101) and
    // halt (102) use the same pair of words.
    EXPECT_EQ(frame_.sent_[3].Words(), (std::vector<std::uint32_t>{4, 0}));
    EXPECT_EQ(frame_.sent_[6].payload, (std::vector<std::uint8_t>{6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(frame_.sent_[8].Words(), (std::vector<std::uint32_t>{4, 0}));
    EXPECT_EQ(host_.results_.at(0).kind, kResultPassed);
}

TEST_F(ExecuterPcix, ProtocolCheckerRuleSetHas72Rules)
{
    Start({{kCmdPchk, "run 71 0"}, {kCmdPchk, "run 72"}});
    host_.Drain(*executer_);
    ASSERT_GE(frame_.sent_.size(), 4u);
    // The 72 rules need 9 mask bytes. Rule 0 is bit 0 of the first byte, and rule 71 is bit 7 of
    // the last, since 71 = 8 * 8 + 7.
    EXPECT_EQ(frame_.sent_[2].payload, (std::vector<std::uint8_t>{9, 1, 0, 0, 0, 0, 0, 0, 0, 0x80}));
    EXPECT_EQ(frame_.sent_.size(), 6u);   // the refused rule sent nothing; the halts of test and run end
    EXPECT_EQ(host_.results_.at(0).text,
              "Syntax error in protocol checker command run 72: Rule 72 is outside the 72 rules of the protocol "
              "checker!");
}

// ---- Analyzer statements

TEST_F(Executer, EventValuesAndSequencerLinesTakeTheScriptValues)
{
    // Script variables are replaced inside analyzer statements too. A sequencer line gets COUNT in
    // decimal and is kept without its "seq" word.
    Start({{kValue1, "= 0x1F"}, {kCount, "= 10"}, {kCmdAna, "seq if E1 then trigger #COUNT#"},
           {kCmdAna, "event x E1 Address"}, {kWaitEvent, "100000"}});
    host_.Drain(*executer_);
    // Event values take hex digits without the 0x prefix. Only the variable is replaced and no sum
    // is formed, so "+1" stays as text. A bare variable name works like one between # signs.
    EXPECT_EQ(executer_->EventValueText("#VALUE1#+1"), "1F+1");
    EXPECT_EQ(executer_->EventValueText("VALUE1"), "1F");
    EXPECT_EQ(executer_->EventValueText("IUT_REQUESTER_ID"), "0000");
    EXPECT_EQ(executer_->GetSequencerLines(), std::vector<std::string>{"if E1 then trigger 10"});
    // The three-token event line defined nothing and the script went on.
    EXPECT_EQ(executer_->GetStatementIndex(), 4);
    EXPECT_TRUE(host_.results_.empty());
}

TEST_F(Executer, RunSendsTheSetupAndStartsWithItsDefaults)
{
    // The first halt stops the running analyzer; the second finds nothing to stop and must not
    // hold the script.
    Start({{kCmdAna, "run"}, {kCmdAna, "halt"}, {kCmdAna, "halt"}});
    host_.Drain(*executer_);
    // The setup (201) has to go out before the start (101), which makes the analyzer run with it.
    ASSERT_EQ(frame_.Commands(), (std::vector<std::uint16_t>{201, 101}));
    EXPECT_EQ(frame_.sent_[1].Words(), (std::vector<std::uint32_t>{1, 0}));
    EXPECT_GE(frame_.sent_[0].payload.size(), 40u);
    EXPECT_EQ(frame_.GetAnalyzerState(), 1);
    EXPECT_TRUE(executer_->IsAnalyzerRunning());
    EXPECT_EQ(executer_->GetSubSetupSelector(), 0);
    EXPECT_EQ(executer_->GetSequencerRunValue(), 50);
    EXPECT_EQ(executer_->GetAnalyzerSetup()->GetTraceSize(), 32u);
    EXPECT_EQ(executer_->GetAnalyzerSetup()->GetCycleFilter(), 0x7Eu);
    EXPECT_EQ(executer_->GetAnalyzerSetup()->GetLatchMask(), 0u);
    EXPECT_TRUE(host_.posts_.empty());   // the frame's sampling report goes on

    // Takes the place of the frame's report that sampling has begun; without it the script stays
    // at "run".
    host_.PostMessage(kMsgNextStep, 0);
    host_.Drain(*executer_);
    ASSERT_EQ(frame_.sent_.size(), 3u);
    EXPECT_EQ(frame_.sent_[2].command, 102);
    EXPECT_EQ(frame_.sent_[2].Words(), (std::vector<std::uint32_t>{1, 0}));
    EXPECT_TRUE(host_.posts_.empty());   // the halted trace goes on
    host_.PostMessage(kMsgNextStep, 0);
    host_.Drain(*executer_);   // halt with nothing running only steps on
    EXPECT_EQ(host_.results_.at(0).kind, kResultPassed);
}

TEST_F(Executer, RunWithTokensAndRunWhileRunning)
{
    // The first line lacks the word "run" and fails the test, so the two statements after it are
    // not reached and no analyzer is left running for the second script.
    Start({{kCmdAna, "s 7 64 3F 1"}, {kCmdAna, "run c 7 64 3F 1"}, {kCmdAna, "run"}});
    host_.Drain(*executer_);
    EXPECT_EQ(host_.results_.at(0).text, "Syntax error in analyzer command s 7 64 3F 1: Illegal command s!");
    host_.results_.clear();
    frame_.sent_.clear();
    // The tokens after "run" replace the defaults in order: s selects sub-setup 1, then come the
    // sequencer value 7, the trace size 64, the cycle filter 3F read as hex, and the latch mask 1.
    Start({{kCmdAna, "run s 7 64 3F 1"}, {kCmdAna, "run"}});
    host_.Drain(*executer_);
    EXPECT_EQ(executer_->GetSubSetupSelector(), 1);
    EXPECT_EQ(executer_->GetSequencerRunValue(), 7);
    EXPECT_EQ(executer_->GetAnalyzerSetup()->GetTraceSize(), 64u);
    EXPECT_EQ(executer_->GetAnalyzerSetup()->GetCycleFilter(), 0x3Fu);
    EXPECT_EQ(executer_->GetAnalyzerSetup()->GetLatchMask(), 1u);
    // Releases the script from the first run, so that the second one meets a running analyzer.
    host_.PostMessage(kMsgNextStep, 0);
    host_.Drain(*executer_);
    EXPECT_EQ(host_.results_.at(0).text,
              "Syntax error in script, illegal to start anlayzer while analyzer is running");
    // The analyzer's halt, then the checker's at the end of the test and of the run.
    EXPECT_EQ(frame_.Commands(), (std::vector<std::uint16_t>{201, 101, 102, 102, 102}));
    EXPECT_EQ(frame_.sent_[2].Words(), (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(frame_.sent_[3].Words(), (std::vector<std::uint32_t>{4, 0}));
}

// CLEAR_SETUP is refused while the analyzer samples with that setup. The failure must also halt
// the analyzer, or it would go on running after the test.
TEST_F(Executer, ClearSetupWhileRunningFailsAndHalts)
{
    Start({{kCmdAna, "run"}, {kClearSetup, ""}});
    host_.Drain(*executer_);
    // The report that lets the script reach CLEAR_SETUP while the analyzer is still running.
    host_.PostMessage(kMsgNextStep, 0);
    host_.Drain(*executer_);
    EXPECT_EQ(host_.results_.at(0).text,
              "Syntax error in script, illegal to call CLEAR_SETUP while analyzer is running");
    EXPECT_EQ(frame_.sent_.at(2).command, 102);
    EXPECT_FALSE(executer_->IsAnalyzerRunning());
}

TEST_F(Executer, HaltAfterCompletionOpensTheTraceWithoutHalting)
{
    Start({{kCmdAna, "run"}, {kCmdAna, "halt"}});
    host_.Drain(*executer_);
    // State 3 marks the trace as complete. It is set before the step is posted, so the halt
    // statement finds the sampling already finished, sends no 102 and opens the trace directly.
    frame_.SetAnalyzerState(3);
    host_.PostMessage(kMsgNextStep, 0);
    host_.Drain(*executer_);
    EXPECT_EQ(frame_.Commands(), (std::vector<std::uint16_t>{201, 101}));
    EXPECT_NE(executer_->GetTrace(), nullptr);
}

TEST_F(Executer, GotoOntoItselfGoesRoundTheQueueUntilStopped)
{
    Start({{kCount, "++"}, {kGoto, "1"}});
    // Drain returns the number of steps it delivered, so 5000 means that the limit ended it and
    // not an empty queue. Each jump is a new posted step, which gives StopRun a chance to get in
    // between.
    EXPECT_EQ(host_.Drain(*executer_, 5000), 5000);   // it never ends, and the stack never grows
    EXPECT_TRUE(executer_->IsRunning());
    EXPECT_EQ(executer_->GetStatementIndex(), 1);
    executer_->StopRun();
    host_.Drain(*executer_);
    EXPECT_TRUE(host_.posts_.empty());
    // Only the first step counted; the other 4999 were the GOTO at index 1 jumping to itself.
    EXPECT_EQ(executer_->GetVariable(kCount), 1u);
}
