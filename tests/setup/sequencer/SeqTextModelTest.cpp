// The sequencer text model: default program, rendering and listing, the
// insert and delete rules, undo and redo, renaming.

#include "SequencerTestSupport.h"

#include "setup/sequencer/CSeqTextModel.h"

#include <gtest/gtest.h>

using namespace seqtest;

namespace {

// Drives the text model through inserts, deletes, undo and renames and compares the complete
// rendered program after the edits, so a statement linked into the wrong branch shows up as a
// wrong line or indent. Cases usually start from the five-line default program and address
// statements by line index from 0. An insert names the line the new statement will occupy, and
// what is allowed there depends on the statements around it. Refused edits must leave program,
// line count and undo state as they were.
std::string Text(const CSeqTextModel& m)
{
    std::string t;
    m.GetProgramText(t);
    return t;
}

// Registers the device definitions first, so a test also works when it runs alone. The last
// constructor argument asks for the default program; with false, as used further down, the model
// starts empty.
CSeqTextModel Default(bool singleEvent = false)
{
    RegisterModels();
    return CSeqTextModel(0, 0, 0, 50, singleEvent, true);
}

const std::string kDefaultText =
    "Sampling in TRANSFER mode\r\nStore (ALL)\r\nIf (ANYTHING) then\r\n   Trigger at 50% of trace\r\nEndif\r\n";

TEST(SeqTextModel, DefaultProgram)
{
    CSeqTextModel m = Default();
    EXPECT_EQ(m.GetLineCount(), 5);
    EXPECT_EQ(Text(m), kDefaultText);
    EXPECT_EQ(m.GetLine(2)->GetType(), kSeqIf);
    EXPECT_EQ(m.GetLine(4)->GetType(), kSeqEndif);
    // Valid indexes run from 0 to the line count - 1 and anything else gives null, which the walk
    // over the lines in the insert test relies on to stop.
    EXPECT_EQ(m.GetLine(5), nullptr);
    EXPECT_EQ(m.GetLine(-1), nullptr);
    EXPECT_EQ(m.GetStateCount(), 1);
    EXPECT_FALSE(m.CanUndo());
    // The parent is the statement whose body holds the line: the If for the trigger, and none for
    // the first line of the program.
    EXPECT_EQ(m.GetParent(m.GetLine(3)), m.GetLine(2));
    EXPECT_EQ(m.GetParent(m.GetLine(0)), nullptr);
    // A listing line is the program line with a label in front: the state number, then a letter
    // that counts the lines of that state.
    EXPECT_EQ(m.GetListing(), "   1a: Sampling in TRANSFER mode\r\n"
                              "   1b: Store (ALL)\r\n"
                              "   1c: If (ANYTHING) then\r\n"
                              "   1d:    Trigger at 50% of trace\r\n"
                              "   1e: Endif\r\n");
    // Single-event mode puts the event name "Anything" in the condition, where the ordinary
    // default has the keyword ANYTHING.
    EXPECT_EQ(Text(Default(true)),
              "Sampling in TRANSFER mode\r\nStore (ALL)\r\nIf (Anything) then\r\n   Trigger at 50% of trace\r\nEndif\r\n");
    CSeqTextModel empty(0, 0, 0, 50, false, false);
    std::string t = "x";
    // For an empty program the call fails and leaves the output string alone, so a caller must not
    // take the old contents for a program.
    EXPECT_FALSE(empty.GetProgramText(t));
    EXPECT_EQ(t, "x");
    EXPECT_EQ(empty.GetListing(), "");
}

TEST(SeqTextModel, ListingLabelsAndNestedStates)
{
    RegisterModels();
    CSeqTextModel m(0, 0, 0, 50, false, false);
    // Inserting the If brings its Endif along, so these four inserts make five lines.
    ASSERT_TRUE(m.InsertNewStatement(kSeqSampling, 0));
    ASSERT_TRUE(m.InsertNewStatement(kSeqStore, 1));
    ASSERT_TRUE(m.InsertNewStatement(kSeqIf, 2));
    ASSERT_TRUE(m.InsertNewStatement(kSeqGoto, 3));
    // 50 Elsif branches, each with a Goto: one state of 105 lines.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(m.InsertNewStatement(kSeqElsif, 4 + 2 * i)) << i;
        ASSERT_TRUE(m.InsertNewStatement(kSeqGoto, 5 + 2 * i)) << i;
    }
    EXPECT_EQ(m.GetLineCount(), 105);
    const std::string listing = m.GetListing();
    std::vector<std::string> lines;
    for (std::size_t from = 0, end; (end = listing.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(listing.substr(from, end - from));
    ASSERT_EQ(lines.size(), 105u);
    // Labels are one letter up to index 25, z. From there two letters count in steps of 25: index
    // 26 is 1 * 25 + 1, "ab", 49 is "ay" and 50 is 2 * 25 + 0, "ba". The second letter takes the
    // place of the blank after the colon, which keeps the text column aligned.
    EXPECT_EQ(lines[25], "   1z:    Goto 1");
    EXPECT_EQ(lines[26], "   1ab:Elsif (ANYTHING) then");
    EXPECT_EQ(lines[49], "   1ay:   Goto 1");
    EXPECT_EQ(lines[50], "   1ba:Elsif (ANYTHING) then");
    EXPECT_EQ(m.GetStateCount(), 1);

    // A trigger branch opens a nested state with its store; the next branch
    // ends it.
    CSeqTextModel n = Default();
    ASSERT_TRUE(n.InsertNewStatement(kSeqStore, 4));
    ASSERT_TRUE(n.InsertNewStatement(kSeqElsif, 5));
    ASSERT_TRUE(n.InsertNewStatement(kSeqIf, 6));
    // The lettering of state 1 pauses for the nested state and goes on after it, 1d, 2a, 1e. An If
    // directly in a branch opens a state as well, even without a Store in front of it.
    EXPECT_EQ(n.GetListing(), "   1a: Sampling in TRANSFER mode\r\n"
                              "   1b: Store (ALL)\r\n"
                              "   1c: If (ANYTHING) then\r\n"
                              "   1d:    Trigger at 50% of trace\r\n"
                              "   2a:    Store (ALL)\r\n"
                              "   1e: Elsif (ANYTHING) then\r\n"
                              "   3a:    If (ANYTHING) then\r\n"
                              "   3b:    Endif\r\n"
                              "   1f: Endif\r\n");
    EXPECT_EQ(n.GetStateCount(), 3);
}

// One attempted insert. The setup entries run in order, and each line number refers to the program
// as the entries before it left it. In the table below the rows without a text are the refused
// ones.
struct InsertCase {
    const char* name;
    std::vector<std::pair<int, int>> setup;   // (kind, line) inserted first
    int kind;
    int line;
    bool ok;
    std::string text;   // program afterwards; empty: not compared
};

std::vector<InsertCase> InsertCases()
{
    const std::string root = "Sampling in TRANSFER mode\r\nStore (ALL)\r\n";
    // The rows pin down what a branch may hold: a Goto can follow a trigger but not a second Goto,
    // a Halt needs an empty body, and nothing may extend the chain after an Else. Count and Delay
    // draw on the same limit of three, so two Counts and a Delay already block another Delay. Kind
    // 11 is one past the last known number, 10.
    return {
        {"if before the default condition nests it", {}, kSeqIf, 2, true,
         root + "If (ANYTHING) then\r\n   If (ANYTHING) then\r\n      Trigger at 50% of trace\r\n   Endif\r\nEndif\r\n"},
        {"only a condition at line 2", {}, kSeqStore, 2, false},
        {"trigger under a trigger", {}, kSeqTrigger, 3, false},
        {"goto after the trigger", {}, kSeqGoto, 4, true,
         root + "If (ANYTHING) then\r\n   Trigger at 50% of trace\r\n   Goto 1\r\nEndif\r\n"},
        {"goto after trigger and goto", {{kSeqGoto, 4}}, kSeqGoto, 4, false},
        {"goto into an if whose body holds trigger and goto", {{kSeqGoto, 4}}, kSeqGoto, 3, false},
        {"goto into an empty body", {{kSeqElsif, 4}}, kSeqGoto, 5, true,
         root + "If (ANYTHING) then\r\n   Trigger at 50% of trace\r\nElsif (ANYTHING) then\r\n   Goto 1\r\nEndif\r\n"},
        {"halt after a trigger", {}, kSeqHalt, 4, false},
        {"halt into an empty body", {{kSeqElse, 4}}, kSeqHalt, 5, true,
         root + "If (ANYTHING) then\r\n   Trigger at 50% of trace\r\nElse\r\n   Halt\r\nEndif\r\n"},
        {"else after the branch", {}, kSeqElse, 4, true,
         root + "If (ANYTHING) then\r\n   Trigger at 50% of trace\r\nElse\r\nEndif\r\n"},
        {"second else", {{kSeqElse, 4}}, kSeqElse, 5, false},
        {"elsif after an else", {{kSeqElse, 4}}, kSeqElsif, 5, false},
        {"elsif after the if takes its body", {}, kSeqElsif, 3, true,
         root + "If (ANYTHING) then\r\nElsif (ANYTHING) then\r\n   Trigger at 50% of trace\r\nEndif\r\n"},
        {"store in a trigger branch", {}, kSeqStore, 4, true,
         root + "If (ANYTHING) then\r\n   Trigger at 50% of trace\r\n   Store (ALL)\r\nEndif\r\n"},
        {"store after a goto", {{kSeqGoto, 4}}, kSeqStore, 5, false},
        {"elsif after a nested endif", {{kSeqIf, 4}}, kSeqElsif, 6, true,
         root + "If (ANYTHING) then\r\n   Trigger at 50% of trace\r\n   If (ANYTHING) then\r\n   Endif\r\nElsif (ANYTHING) then\r\nEndif\r\n"},
        {"delay", {}, kSeqDelay, 4, true,
         root + "If (ANYTHING) then\r\n   Trigger at 50% of trace\r\n   Delay 1 ns then if (ANYTHING) then\r\n   Endif\r\nEndif\r\n"},
        {"fourth counter", {{kSeqCount, 2}, {kSeqCount, 2}, {kSeqDelay, 2}}, kSeqDelay, 2, false},
        {"endif never", {}, kSeqEndif, 4, false},
        {"sampling at a later line", {}, kSeqSampling, 3, false},
        {"past the end", {}, kSeqGoto, 5, false},
        {"unknown kind", {}, 11, 3, false},
        {"store at line 1 of a full root", {}, kSeqStore, 1, false},
    };
}

TEST(SeqTextModel, InsertRules)
{
    for (const InsertCase& c : InsertCases()) {
        SCOPED_TRACE(c.name);
        CSeqTextModel m = Default();
        for (auto [kind, line] : c.setup)
            ASSERT_TRUE(m.InsertNewStatement(kind, line));
        // Taken after the setup inserts, so a refused insert is compared with the program it was
        // tried on and not with the default.
        const std::string before = Text(m);
        const int lines = m.GetLineCount();
        EXPECT_EQ(m.InsertNewStatement(c.kind, c.line), c.ok);
        if (!c.ok) {
            EXPECT_EQ(Text(m), before);
            EXPECT_EQ(m.GetLineCount(), lines);
        } else if (!c.text.empty()) {
            EXPECT_EQ(Text(m), c.text);
        }
        // Walks the linked statements and compares with the stored line count; the two could drift
        // apart when an insert adds an Endif or moves a body.
        int counted = 0;
        while (m.GetLine(counted))
            ++counted;
        EXPECT_EQ(counted, m.GetLineCount());
    }
}

TEST(SeqTextModel, CounterLimitFollowsDeletes)
{
    CSeqTextModel m = Default();
    ASSERT_TRUE(m.InsertNewStatement(kSeqCount, 2));
    ASSERT_TRUE(m.InsertNewStatement(kSeqDelay, 2));
    ASSERT_TRUE(m.InsertNewStatement(kSeqCount, 2));
    EXPECT_EQ(m.GetCounterCount(), 3);
    EXPECT_FALSE(m.InsertNewStatement(kSeqCount, 2));
    // The innermost Count (with the If under it) goes.
    ASSERT_EQ(m.GetLine(4)->GetType(), kSeqCount);
    ASSERT_TRUE(m.DeleteLine(4));
    // Deleting has to lower the counter total too, otherwise the next insert would still be
    // refused.
    EXPECT_EQ(m.GetCounterCount(), 2);
    EXPECT_TRUE(m.InsertNewStatement(kSeqCount, 2));
}

TEST(SeqTextModel, DeleteRules)
{
    const std::string root = "Sampling in TRANSFER mode\r\nStore (ALL)\r\n";
    {
        CSeqTextModel m = Default();
        EXPECT_FALSE(m.DeleteLine(0));
        EXPECT_FALSE(m.DeleteLine(4));   // Endif
        EXPECT_FALSE(m.DeleteLine(5));
        // Deleting the If removes its trigger and Endif too, three lines in all, which leaves the
        // two root lines.
        ASSERT_TRUE(m.DeleteLine(2));
        EXPECT_EQ(Text(m), root);
        EXPECT_EQ(m.GetLineCount(), 2);
    }
    {
        CSeqTextModel m = Default();
        ASSERT_TRUE(m.DeleteLine(3));   // the trigger alone
        EXPECT_EQ(Text(m), root + "If (ANYTHING) then\r\nEndif\r\n");
    }
    {
        CSeqTextModel m = Default();
        ASSERT_TRUE(m.InsertNewStatement(kSeqElsif, 4));
        ASSERT_TRUE(m.InsertNewStatement(kSeqHalt, 5));
        ASSERT_TRUE(m.DeleteLine(4));   // the Elsif with its Halt
        EXPECT_EQ(Text(m), kDefaultText);
        EXPECT_EQ(m.GetLineCount(), 5);
    }
    {
        CSeqTextModel m = Default();
        // An insert followed by a delete of the same line must restore the program exactly,
        // without leaving a stray link.
        ASSERT_TRUE(m.InsertNewStatement(kSeqGoto, 4));
        ASSERT_TRUE(m.DeleteLine(4));
        EXPECT_EQ(Text(m), kDefaultText);
    }
}

TEST(SeqTextModel, UndoRedo)
{
    CSeqTextModel m = Default();
    // Building the default program does not count as an edit.
    EXPECT_FALSE(m.Undo());
    EXPECT_FALSE(m.Redo());
    ASSERT_TRUE(m.InsertNewStatement(kSeqGoto, 4));
    const std::string after = Text(m);
    EXPECT_TRUE(m.CanUndo());
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(Text(m), kDefaultText);
    EXPECT_EQ(m.GetLineCount(), 5);
    // There is one level of undo: after one step back a second is refused, and only Redo is open.
    EXPECT_FALSE(m.Undo());
    ASSERT_TRUE(m.Redo());
    EXPECT_EQ(Text(m), after);
    EXPECT_EQ(m.GetLineCount(), 6);
    // A refused edit keeps the undo state.
    EXPECT_FALSE(m.InsertNewStatement(kSeqHalt, 4));
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(Text(m), kDefaultText);
    // The copy takes the redo state along and can use it without touching the model it came from.
    CSeqTextModel copy(m);
    EXPECT_TRUE(copy.Redo());
    EXPECT_EQ(Text(copy), after);
    m.DisableUndo();
    // With undo disabled even the step recorded earlier is out of reach, and the insert that
    // follows does not overwrite it. That is why Redo is available again once undo is enabled.
    EXPECT_FALSE(m.Redo());
    ASSERT_TRUE(m.InsertNewStatement(kSeqGoto, 4));
    m.EnableUndo();
    EXPECT_TRUE(m.CanRedo());   // untouched while undo was off
}

TEST(SeqTextModel, SettingsAndRename)
{
    RegisterModels();
    CSeqTextModel m(3, 1, 2, 10, false, true);
    // Frequency index 2 prints as 100MHz on this model. The cut at 31 characters ends just behind
    // the CR of the first line.
    EXPECT_EQ(Text(m).substr(0, 31), "Sampling in 100MHz TIMING mode\r");
    m.SetTimingFrequency(13);
    m.SetTriggerPosition(75);
    EXPECT_EQ(Text(m), "Sampling in 6.25MHz TIMING mode\r\nStore (ALL)\r\nIf (ANYTHING) then\r\n   Trigger at 75% of trace\r\nEndif\r\n");
    ASSERT_TRUE(m.InsertNewStatement(kSeqStore, 4));
    EXPECT_EQ(m.GetLine(4)->GetType(), kSeqStore);
    static_cast<CSeqEventExpressionStatement*>(m.GetLine(1))->SetExpression("A*AB");
    static_cast<CSeqEventExpressionStatement*>(m.GetLine(2))->SetExpression("A+Z");
    static_cast<CSeqEventExpressionStatement*>(m.GetLine(4))->SetExpression("!A");
    // An expression is parsed against the given names before its tokens are replaced. "A+Z" does
    // not parse, so it is left whole, including the A that would otherwise match.
    m.RenameEvent("A", "X", {"A", "AB"});
    EXPECT_EQ(static_cast<CSeqEventExpressionStatement*>(m.GetLine(1))->GetExpression(), "X*AB");
    EXPECT_EQ(static_cast<CSeqEventExpressionStatement*>(m.GetLine(2))->GetExpression(), "A+Z");   // Z unknown
    EXPECT_EQ(static_cast<CSeqEventExpressionStatement*>(m.GetLine(4))->GetExpression(), "!X");
}

} // namespace
