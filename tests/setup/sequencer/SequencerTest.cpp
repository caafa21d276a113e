// The sequencer object: construction, copies, compile entry points, program
// reading, the conversions between text and diagram, undo, and the stored
// form.

#include "SequencerTestSupport.h"

#include "platform/Archive.h"
#include "setup/sequencer/CSequencer.h"
#include "setup/sequencer/ISequencerOwner.h"
#include "setup/sequencer/ISequencerPrompt.h"
#include "support/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace seqtest;

namespace {

// Tests the sequencer object as a whole, where a text program, a state diagram and a compiled
// image describe the same behaviour. Owner supplies the bus type and the event patterns that names
// are resolved against, and a recording prompt collects the warnings a failed conversion raises.
// Programs enter through SetProgramText, cross to the diagram with TextToDiagram and return with
// DiagramToText; the tests then compare texts, positions or stored bytes. A test that edits the
// text model calls TextToDiagram before it looks at the diagram, passing a change code and line
// when the layout matters.
class Owner : public ISequencerOwner {
public:
    // The order of the names matters to the tests: "Anything" is pattern 0, which single-event
    // mode uses, and A is pattern 1.
    explicit Owner(int bus = 0, std::vector<std::string> names = {"Anything", "A", "B", "C", "D"})
        : bus_(bus), events_(names)
    {
        RegisterModels();
    }
    int GetBusType() const override { return bus_; }
    int GetSamplingMode() const override { return 0; }
    // Hands out a pointer into this object, so the owner has to outlive the sequencer. The tests
    // declare it first, which makes it the last of the two to be destroyed.
    const std::vector<CEventPattern*>* GetEventPatterns() const override { return &events_.array; }

private:
    int bus_;
    Events events_;
};

// Records warnings as "title|text" instead of showing them. It installs itself for its own
// lifetime and has to uninstall in the destructor, since the installed pointer would otherwise
// refer to a destroyed object in later tests.
class Prompts : public ISequencerPrompt {
public:
    Prompts() { Install(this); }
    ~Prompts() override { Install(nullptr); }
    void Warning(const std::string& title, const std::string& text) override { shown.push_back(title + "|" + text); }
    std::vector<std::string> shown;
};

// Splits at CR LF and drops the line ends. Text behind the last line end is left out, and an empty
// string gives no lines at all.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t from = 0, end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(text.substr(from, end - from));
    return lines;
}

const std::string kDefault =
    "Sampling in TRANSFER mode\r\nStore (ALL)\r\nIf (ANYTHING) then\r\n   Trigger at 50% of trace\r\nEndif\r\n";

std::vector<std::uint8_t> StoreSequencer(CSequencer& s) { return Store(s); }

TEST(Sequencer, DefaultProgramAndDiagram)
{
    Owner owner;
    CSequencer s(&owner, 0, 0, "Sequencer", false);
    EXPECT_EQ(s.GetText(), kDefault);
    EXPECT_EQ(s.GetTriggerPosition(), 50);
    ASSERT_NE(s.GetDiagram(), nullptr);
    const CSeqStateDiagramModel& d = *s.GetDiagram();
    ASSERT_EQ(d.GetStateCount(), 3);
    EXPECT_EQ(d.GetState(0)->GetType(), CSeqDiagramState::kStart);
    EXPECT_EQ(d.GetState(1)->GetType(), CSeqDiagramState::kNumbered);
    EXPECT_EQ(d.GetState(2)->GetType(), CSeqDiagramState::kEnd);
    EXPECT_EQ(d.GetState(2)->GetPosition(), (SeqPoint{360, 160}));
    std::size_t size = 0;
    std::vector<std::uint8_t> image;
    int flag = -1;
    // The image is checked by size alone here, 88 + 80 = 168 bytes. ALL and ANYTHING are keywords,
    // so the default program uses no event pattern.
    EXPECT_EQ(s.Compile(size, image, flag), 2);
    EXPECT_EQ(size, 44u * 2 + 40u * 2);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(s.GetUsedEventCount(), 0);
    EXPECT_EQ(s.IsEventUsed(owner.GetEventPatterns()->at(1)), 0);
    EXPECT_EQ(s.CountProgramStates(), 1);
    EXPECT_EQ(s.GetLineObject(0), (SeqDiagramObjectIndex{0, -1}));
    EXPECT_EQ(s.GetLineObject(2), (SeqDiagramObjectIndex{1, 0}));
    EXPECT_EQ(s.GetLineObject(9), (SeqDiagramObjectIndex{-1, -1}));
    EXPECT_EQ(s.FindLine(1, -1), 1);
    EXPECT_EQ(s.FindLine(1, 0), 2);
    EXPECT_EQ(s.FindLine(0, 3), 0);
    EXPECT_EQ(s.FindLine(7, -1), -1);
}

TEST(Sequencer, WithoutOwnerNothingCompiles)
{
    RegisterModels();
    CSequencer s;
    EXPECT_EQ(s.GetBusType(), 200);
    EXPECT_EQ(s.GetTriggerPosition(), 50);
    EXPECT_EQ(s.GetReservedWord(), 1u);
    EXPECT_FALSE(s.CheckProgram(kDefault));
    // The outputs start at 9 to show that Compile writes zeros even when it fails, so a caller
    // does not see stale values.
    std::size_t size = 9;
    std::vector<std::uint8_t> image;
    int flag = 9;
    EXPECT_EQ(s.Compile(size, image, flag), 0);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(flag, 0);
    // With no owner to ask, an event is reported as used, and looking up a used event gives null.
    EXPECT_EQ(s.IsEventUsed(nullptr), 1);
    EXPECT_EQ(s.GetUsedEvent(0), nullptr);
    EXPECT_EQ(s.GetText(), "");
    EXPECT_FALSE(s.DiagramToText(true));
}

TEST(Sequencer, SingleEventCopies)
{
    Owner owner;
    CSequencer single(&owner, 0, 0, "Single Event", true);
    EXPECT_EQ(single.GetText(), "Sampling in TRANSFER mode\r\nStore (ALL)\r\nIf (Anything) then\r\n   Trigger at 50% of trace\r\nEndif\r\n");
    EXPECT_EQ(single.GetUsedEvent(0), owner.GetEventPatterns()->at(0));
    // In single-event mode a text program is refused, even the ordinary default one.
    EXPECT_FALSE(single.SetProgramText(Lines(kDefault)));
    // Copying with false as the last argument turns the copy into an ordinary sequencer: the event
    // name in the condition becomes the keyword ANYTHING, in text and diagram alike, and no event
    // counts as used any more. With true the copy stays in single-event mode.
    CSequencer free(single, &owner, false);
    EXPECT_FALSE(free.IsSingleEvent());
    EXPECT_EQ(free.GetText(), kDefault);
    EXPECT_EQ(free.GetDiagram()->GetState(1)->GetTransition(0)->GetGuard(), "ANYTHING");
    EXPECT_EQ(free.GetUsedEvent(0), nullptr);
    CSequencer kept(single, &owner, true);
    EXPECT_TRUE(kept.IsSingleEvent());
    EXPECT_EQ(kept.GetDiagram()->GetState(1)->GetTransition(0)->GetGuard(), "Anything");
    // This call updates the used event and the guard in the diagram together; no conversion is
    // needed in between.
    kept.SetSingleEventExpression("A");
    EXPECT_EQ(kept.GetUsedEvent(0), owner.GetEventPatterns()->at(1));
    EXPECT_EQ(kept.GetDiagram()->GetState(1)->GetTransition(0)->GetGuard(), "A");
}

TEST(Sequencer, SetProgramText)
{
    Owner owner(3);
    CSequencer s(&owner, 3, 0, "Sequencer", false);
    const std::string timing = "Sampling in 6.25MHz TIMING mode\r\nStore (A)\r\n"
                               "Delay 30 us then if (A*!B) then\r\n   Trigger at 10% of trace\r\n   Goto 1\r\nEndif\r\n";
    ASSERT_TRUE(s.SetProgramText(Lines(timing)));
    // Reading a program and printing it must give the same text. The settings are taken from the
    // lines too: 6.25MHz becomes frequency index 13, TIMING becomes mode 1 and "10%" the trigger
    // position.
    EXPECT_EQ(s.GetText(), timing);
    EXPECT_EQ(s.GetTimingFrequency(), 13);
    EXPECT_EQ(s.GetTriggerPosition(), 10);
    EXPECT_EQ(s.GetSamplingMode(), 1);
    struct Bad {
        const char* name;
        std::string text;
    };
    // The rows fail for different reasons: an unsupported statement, an unknown unit, an event
    // name that does not exist and no lines at all. The row with Z is well formed, so accepting a
    // program includes compiling it.
    const Bad refused[] = {
        {"start exerciser", "Sampling in STATE mode\r\nStore (ALL)\r\nIf (A) then\r\nStart Exerciser\r\nGoto 1\r\nEndif\r\n"},
        {"delay unit", "Sampling in STATE mode\r\nStore (ALL)\r\nDelay 5 ps then if (A) then\r\nGoto 1\r\nEndif\r\n"},
        {"does not compile", "Sampling in STATE mode\r\nStore (Z)\r\n"},
        {"empty", ""},
    };
    for (const Bad& b : refused) {
        SCOPED_TRACE(b.name);
        EXPECT_FALSE(s.SetProgramText(Lines(b.text)));
        EXPECT_EQ(s.GetText(), timing);   // the program read before stays
    }
    // Leading blanks and tabs are taken off every line.
    ASSERT_TRUE(s.SetProgramText({"Sampling in STATE mode", "\tStore (ALL)", "  If (B) then", "Halt", "   Endif"}));
    // The structure comes from the keywords and not from the blanks: Halt was given without indent
    // and is printed with the three blanks of its branch.
    EXPECT_EQ(s.GetText(), "Sampling in STATE mode\r\nStore (ALL)\r\nIf (B) then\r\n   Halt\r\nEndif\r\n");
}

TEST(Sequencer, CounterBlock)
{
    Owner owner;
    CSequencer s(&owner, 0, 0, "Sequencer", false);
    std::size_t size = 7;
    std::vector<std::uint32_t> words;
    s.GetCounterBlock(size, words, 10000);
    EXPECT_EQ(size, 0u);   // no counters
    ASSERT_TRUE(s.SetProgramText(Lines("Sampling in TRANSFER mode\r\nStore (ALL)\r\n"
                                       "Count 7 occurrences of (A) then\r\n   Delay 100 ns then if (B) then\r\n      Halt\r\n"
                                       "   Endif\r\nEndif\r\n")));
    s.GetCounterBlock(size, words, 10000);
    // Two counters make two 32-bit words, 8 bytes, with the outer statement first. The Count gives
    // its number, 7, and the delay of 100 ns gives 10 for the argument 10000.
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(words, (std::vector<std::uint32_t>{7, 10}));
    words.clear();
    // An argument of 0 yields no words and size 0, although the program still has its two
    // counters.
    s.GetCounterBlock(size, words, 0);
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(words.empty());
}

TEST(Sequencer, InsertableStatements)
{
    Owner owner;
    CSequencer s(&owner, 0, 0, "Sequencer", false);
    // The 99 shows that the list is cleared before it is filled, also when nothing can be
    // inserted.
    std::vector<int> kinds{99};
    s.GetInsertableStatements(kinds, 0);
    EXPECT_TRUE(kinds.empty());
    s.GetInsertableStatements(kinds, 1);
    EXPECT_TRUE(kinds.empty());
    s.GetInsertableStatements(kinds, 4);   // after the trigger line
    // Trigger and Halt are missing because the branch already holds a trigger, in line with the
    // insert rules of the text model.
    EXPECT_EQ(kinds, (std::vector<int>{kSeqStore, kSeqIf, kSeqDelay, kSeqCount, kSeqElsif, kSeqElse, kSeqGoto}));
    s.GetInsertableStatements(kinds, 5);
    EXPECT_TRUE(kinds.empty());
    // Asking which statements fit must not leave a trial insert behind in the program.
    EXPECT_EQ(s.GetText(), kDefault);
    ASSERT_TRUE(s.SetProgramText({"Sampling in TRANSFER mode", "Store (ALL)"}));
    // The program has two lines, so index 2 equals the line count. Appending there is allowed as
    // long as the root has no condition yet, and only the three statements that open one are
    // offered.
    s.GetInsertableStatements(kinds, 2);   // past the end, after the root store
    EXPECT_EQ(kinds, (std::vector<int>{kSeqIf, kSeqDelay, kSeqCount}));
}

TEST(Sequencer, DiagramToTextKeepsTheProgramWhenItFails)
{
    Prompts prompts;
    Owner owner;
    CSequencer s(&owner, 0, 0, "Sequencer", false);
    // A guard naming no event: the diagram converts but does not compile.
    s.GetDiagram()->GetState(1)->GetTransition(0)->SetGuard("Nowhere");
    EXPECT_FALSE(s.DiagramToText(true));
    EXPECT_EQ(s.GetText(), kDefault);
    // A state nobody reaches.
    std::unique_ptr<CSeqDiagramState> lonely = std::make_unique<CSeqDiagramState>(60, 500);
    // The new state becomes index 3 and has no transitions, which is what the second message
    // names.
    s.GetDiagram()->AddState(lonely, 0);
    EXPECT_FALSE(s.DiagramToText(true));
    EXPECT_FALSE(s.DiagramToText(false));
    EXPECT_EQ(s.GetText(), kDefault);
    // Three conversions fail but two warnings appear: the call with false reports failure through
    // its return value alone. The guard without an event is still there during the later calls,
    // yet the message is about the unreachable state, so that fault is reported first.
    EXPECT_EQ(prompts.shown, (std::vector<std::string>{
                                 "Sequencer Diagram Error|Unable to convert diagram to text.\nDiagram contains syntax error!\n",
                                 "Sequencer Diagram Error|Unable to convert diagram to program.\nState 3 has no out-going transitions"}));
}

TEST(Sequencer, TextToDiagramReportsAProgramThatDoesNotCompile)
{
    Prompts prompts;
    Owner owner;
    CSequencer s(&owner, 0, 0, "Sequencer", false);
    // Changing the statement directly skips the compile check that SetProgramText makes, which is
    // how a program that does not compile can reach the conversion.
    static_cast<CSeqEventExpressionStatement*>(s.GetTextModel()->GetLine(2))->SetExpression("Nowhere");
    EXPECT_FALSE(s.TextToDiagram(0, 0));
    EXPECT_EQ(prompts.shown, (std::vector<std::string>{"Sequencer Program Error|Unable to convert sequencer program\n"}));
    // The failed conversion leaves the existing diagram in place rather than an empty one.
    EXPECT_EQ(s.GetDiagram()->GetStateCount(), 3);
}

// Programs in the diagram's form go text -> diagram -> text unchanged.
TEST(SequencerRoundTrip, TextDiagramText)
{
    const std::string root = "Sampling in TRANSFER mode\r\nStore (ALL)\r\n";
    // The set covers programs with no condition, counters and delays, nested states with jumps
    // back to state 1 or 2, and chains ending in Else. They are written exactly as the conversion
    // prints them, since the comparison at the end is on the whole text.
    const std::string programs[] = {
        kDefault,
        root,
        "Sampling in CLOCK mode\r\nStore (A+B)\r\n",
        root + "Count 5 occurrences of (A) then\r\n   Trigger at 50% of trace\r\n   Store (B)\r\nEndif\r\n",
        root + "Delay 100 us then if (A*B) then\r\n   Halt\r\nEndif\r\n",
        root + "If (A) then\r\n   Store (B)\r\n   If (C) then\r\n      Goto 1\r\n   Endif\r\nElsif (B) then\r\n   Halt\r\n"
               "Else\r\n   Trigger at 50% of trace\r\nEndif\r\n",
        root + "If (A) then\r\n   If (B) then\r\n      Halt\r\n   Elsif (!C) then\r\n      Trigger at 50% of trace\r\n"
               "   Endif\r\nEndif\r\n",
        root + "If (A) then\r\n   Store (B)\r\n   Count 3 occurrences of (C) then\r\n      Store (C)\r\n"
               "      Delay 2 ms then if ((A+B)*!C) then\r\n         Goto 2\r\n      Elsif (D) then\r\n         Goto 1\r\n"
               "      Endif\r\n   Endif\r\nElsif (B) then\r\n   Trigger at 50% of trace\r\n   Goto 2\r\nEndif\r\n",
        root + "If (A) then\r\n   Trigger at 50% of trace\r\n   Store (NOTHING)\r\nElsif (B) then\r\n   Halt\r\nElse\r\n"
               "   Halt\r\nEndif\r\n",
    };
    Owner owner;
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        // A new sequencer for each program keeps the layout of the previous diagram out of the
        // next conversion.
        CSequencer s(&owner, 0, 0, "Sequencer", false);
        ASSERT_TRUE(s.SetProgramText(Lines(program)));
        ASSERT_TRUE(s.TextToDiagram(0, 0));
        std::string message;
        // A result of 1 means the transitions are in order; otherwise the message says what is
        // wrong and is printed with the failure.
        ASSERT_EQ(s.GetDiagram()->CheckTransitions(message), 1) << message;
        ASSERT_TRUE(s.DiagramToText(false));
        EXPECT_EQ(s.GetText(), program);
    }
}

// Random edits with the statements the editor offers always compile, and
// after one conversion round trip a second one changes nothing.
TEST(SequencerRoundTrip, RandomWalks)
{
    Owner owner;
    // The fixed seed makes the walks repeat exactly. The raw generator output with a remainder
    // gives the same numbers on any standard library, which the standard distributions do not
    // promise.
    std::mt19937 random(18);
    int converted = 0;
    for (int walk = 0; walk < 60; ++walk) {
        SCOPED_TRACE(walk);
        CSequencer s(&owner, 0, 0, "Sequencer", false);
        for (int step = 0; step < 12; ++step) {
            const int lines = s.GetTextModel()->GetLineCount();
            const int line = 2 + static_cast<int>(random() % static_cast<unsigned>(lines - 1));
            std::vector<int> kinds;
            s.GetInsertableStatements(kinds, line);
            if (kinds.empty())
                continue;
            const int kind = kinds[random() % kinds.size()];
            // What the sequencer offers must also be accepted by the text model, so this ties the
            // list of insertable statements to the insert rules.
            ASSERT_TRUE(s.GetTextModel()->InsertNewStatement(kind, line));
            std::size_t size = 0;
            std::vector<std::uint8_t> image;
            int flag = 0;
            ASSERT_GT(s.Compile(size, image, flag), 0) << s.GetText();
        }
        const std::string text = s.GetText();
        ASSERT_TRUE(s.TextToDiagram(0, 0)) << text;
        // A failure is recorded and the next walk goes on, so one run shows all the programs
        // concerned. The count after the loop confirms that none was left out.
        if (!s.DiagramToText(false)) {
            ADD_FAILURE() << "no text form for the diagram of\n" << text;
            continue;
        }
        ++converted;
        // The first round trip may rewrite the program into the diagram's own form, so the
        // comparison is between the first and the second result and not with the edited text.
        const std::string once = s.GetText();
        ASSERT_TRUE(s.TextToDiagram(0, 0)) << once;
        ASSERT_TRUE(s.DiagramToText(false)) << once;
        EXPECT_EQ(s.GetText(), once) << text;
    }
    EXPECT_EQ(converted, 60);
}

// Builds the sequencer the archive tests store: a nested state, a jump back, a Halt, a trigger,
// one transition moved by hand and a timing frequency other than the default. The checks are
// EXPECT because the fatal ASSERT macros need a function returning void.
std::unique_ptr<CSequencer> Rich(Owner& owner)
{
    auto made = std::make_unique<CSequencer>(&owner, 0, 0, "Rich", false);
    CSequencer& s = *made;
    const std::string program = "Sampling in TRANSFER mode\r\nStore (ALL)\r\n"
                                "If (A) then\r\n   Store (B)\r\n   Count 3 occurrences of (C) then\r\n      Goto 1\r\n"
                                "   Endif\r\nElsif (B) then\r\n   Halt\r\nElse\r\n   Trigger at 50% of trace\r\nEndif\r\n";
    EXPECT_TRUE(s.SetProgramText(Lines(program)));
    EXPECT_TRUE(s.TextToDiagram(0, 0));
    CSeqDiagramTransition* t = s.GetDiagram()->GetState(1)->GetTransition(0);
    t->MoveHandle(40, 10, 1);
    s.SetTimingFrequency(3);
    return made;
}

TEST(SequencerArchive, Version4RoundTripsByteForByte)
{
    Owner owner;
    auto rich = Rich(owner);
    CSequencer& s = *rich;
    const CSeqStateDiagramModel& d = *s.GetDiagram();
    std::set<int> types;
    for (int i = 0; i < d.GetStateCount(); ++i)
        types.insert(d.GetState(i)->GetType());
    // Makes sure the sample contains all four diagram state types, 0 to 3; otherwise the byte
    // comparison would pass without having covered one of them.
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3}));
    const auto bytes = StoreSequencer(s);
    CSequencer loaded(&owner);
    Load(loaded, bytes);
    // Storing the loaded object again also compares the fields that have no getter, which the
    // single checks below cannot reach.
    EXPECT_EQ(StoreSequencer(loaded), bytes);
    EXPECT_EQ(loaded.GetName(), "Rich");
    EXPECT_EQ(loaded.GetText(), s.GetText());
    EXPECT_EQ(loaded.GetLineObjects(), s.GetLineObjects());
    EXPECT_EQ(loaded.GetTimingFrequency(), 3);
    EXPECT_EQ(loaded.GetDiagram()->GetState(1)->GetTransition(0)->GetManualRoute(), 1);
    // The saved layout holds one entry for each diagram state.
    EXPECT_EQ(loaded.GetSavedLayout().size(), static_cast<std::size_t>(d.GetStateCount()));
}

TEST(SequencerArchive, DamagedRecordsFailAndChangeNothing)
{
    Owner owner;
    auto rich = Rich(owner);
    CSequencer& s = *rich;
    const auto bytes = StoreSequencer(s);
    CSequencer target(&owner, 0, 0, "Target", false);
    const auto before = StoreSequencer(target);
    // Tries each shorter length, from no bytes at all to one byte less than the full record.
    // Loading must throw and leave the target as it was, so nothing may be taken over before the
    // whole record has been read.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(Load(target, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut)), plat::ArchiveError);
        EXPECT_EQ(StoreSequencer(target), before);
    }
    for (std::uint32_t version : {0u, 5u, 99u}) {
        auto bad = bytes;
        // The record starts with its version number, and the values used fit in the first byte. 0
        // lies below the accepted range, 5 is one above the current version 4.
        bad[0] = static_cast<std::uint8_t>(version);
        EXPECT_THROW(Load(target, bad), plat::ArchiveError);
        EXPECT_EQ(StoreSequencer(target), before);
    }
}

// A version 2 record: settings, then a diagram without points; the text is
// rebuilt from the diagram and the timing frequency kept from the record.
TEST(SequencerArchive, Version2RebuildsTheText)
{
    Prompts prompts;
    Owner owner(3);
    Bytes b;
    // The record is written field by field, so the order of the calls is the format. The 5 and the
    // 30 come back below as the timing frequency and the trigger position.
    b.U32(2).Text("Old").U32(1).U32(0).U32(5).U32(30).U32(0);
    // Diagram: five words, no names, three states.
    b.U32(0).U32(0).U32(1).U32(0).U32(50);
    b.b.push_back(0);   // no names (16-bit count)
    b.b.push_back(0);
    b.U32(3);
    // Appends one transition to the record. Target, guard and trigger flag vary between the two
    // calls, the other words are fixed.
    auto transition = [&](int target, int kind, const std::string& guard, int trigger) {
        b.Text("").U32(256).U32(0).U32(0).U32(0).U32(0).U32(0).U32(static_cast<std::uint32_t>(target));
        b.U32(static_cast<std::uint32_t>(kind)).Text(guard).U32(0).U32(1).U32(1).U32(3).U32(static_cast<std::uint32_t>(trigger));
    };
    // The last word of a state is its transition count, and that many transitions have to follow
    // directly: one for each of the first two states, none for the end state.
    b.U32(1).U32(1).U32(60).U32(60).Text("ALL").U32(0).U32(1);
    transition(1, 4, "", 0);
    b.U32(0).U32(0).U32(60).U32(160).Text("A").U32(0).U32(1);
    transition(2, 2, "B", 1);
    b.U32(2).U32(2).U32(360).U32(160).Text("ALL").U32(0).U32(0);
    CSequencer s(&owner);
    Load(s, b.b);
    EXPECT_EQ(s.GetName(), "Old");
    EXPECT_EQ(s.GetTimingFrequency(), 5);
    // The text is derived from the diagram: Store (A) from the second state, the condition from
    // the guard B, and the trigger line from the flag on that transition with the 30 from the
    // settings.
    EXPECT_EQ(s.GetText(), "Sampling in STATE mode\r\nStore (A)\r\nIf (B) then\r\n   Trigger at 30% of trace\r\nEndif\r\n");
    EXPECT_EQ(s.GetTriggerPosition(), 30);
    ASSERT_EQ(s.GetDiagram()->GetStateCount(), 3);
    EXPECT_EQ(s.GetDiagram()->GetState(2)->GetPosition(), (SeqPoint{360, 160}));
    // The rebuild must go through without a warning.
    EXPECT_TRUE(prompts.shown.empty());
}

TEST(Sequencer, UndoRedoBothForms)
{
    Owner owner;
    CSequencer s(&owner, 0, 0, "Sequencer", false);
    EXPECT_FALSE(s.CanUndo());
    ASSERT_TRUE(s.GetTextModel()->InsertNewStatement(kSeqGoto, 4));
    // Names the kind of edit and its line. After the added Goto the program still has a single
    // state, hence the code for an unchanged number of states.
    ASSERT_TRUE(s.TextToDiagram(CSequencer::kInsertedSameStates, 4));
    EXPECT_TRUE(s.CanUndo());
    const int states = s.GetDiagram()->GetStateCount();
    EXPECT_EQ(states, 2);   // the end state is gone: the branch goes back to state 1
    // One call takes back both forms; the diagram has its three states again without another
    // conversion.
    ASSERT_TRUE(s.Undo());
    EXPECT_EQ(s.GetText(), kDefault);
    EXPECT_EQ(s.GetDiagram()->GetStateCount(), 3);
    EXPECT_TRUE(s.CanRedo());
    ASSERT_TRUE(s.Redo());
    EXPECT_EQ(s.GetDiagram()->GetStateCount(), 2);
}

TEST(Sequencer, LayoutSurvivesAnEdit)
{
    Owner owner;
    CSequencer s(&owner, 0, 0, "Sequencer", false);
    // State 1 starts at (60, 160), so the move takes it to (160, 200), the position expected after
    // the conversion.
    SeqPoint delta{100, 40};
    s.GetDiagram()->GetState(1)->Move(delta);
    s.GetDiagram()->GetState(1)->GetTransition(0)->MoveHandle(10, 10, 1);
    const SeqPoint control = s.GetDiagram()->GetState(1)->GetTransition(0)->GetControlPoint();
    // Changes a setting that the text shows and the layout does not depend on. The conversion
    // builds the diagram from the text, so the moved state and the bent transition survive only if
    // their places are carried over.
    s.SetTriggerPosition(20);
    ASSERT_TRUE(s.TextToDiagram(CSequencer::kParameterChanged, 3));
    EXPECT_EQ(s.GetDiagram()->GetState(1)->GetPosition(), (SeqPoint{160, 200}));
    EXPECT_EQ(s.GetDiagram()->GetState(1)->GetTransition(0)->GetControlPoint(), control);
    EXPECT_EQ(s.GetText().find("Trigger at 20% of trace") != std::string::npos, true);
}

// A state inserted by the text editor is placed below the state before it;
// the states before keep their places, also when it is deleted again.
TEST(Sequencer, LayoutFollowsInsertedAndDeletedStates)
{
    Owner owner;
    CSequencer s(&owner, 0, 0, "Sequencer", false);
    s.GetDiagram()->GetState(1)->SetPosition({200, 200});
    ASSERT_TRUE(s.GetTextModel()->InsertNewStatement(kSeqStore, 4));
    ASSERT_TRUE(s.TextToDiagram(CSequencer::kInsertedStatesGrew, 4));
    // The count is one higher than the highest state number: the default diagram, with just state
    // 1 between start and end, gives 2.
    ASSERT_EQ(s.GetDiagram()->CountNumberedStates(), 3);
    EXPECT_EQ(s.GetDiagram()->GetState(1)->GetPosition(), (SeqPoint{200, 200}));
    // The new state takes the x of the state before it and goes 100 further down, from 200 to 300.
    EXPECT_EQ(s.GetDiagram()->GetState(2)->GetPosition(), (SeqPoint{200, 300}));
    ASSERT_TRUE(s.GetTextModel()->InsertNewStatement(kSeqIf, 5));
    // The If joins the Store in state 2 instead of opening another state, so the code says that
    // the number of states is unchanged and both positions must stay.
    ASSERT_TRUE(s.TextToDiagram(CSequencer::kInsertedSameStates, 5));
    EXPECT_EQ(s.GetDiagram()->GetState(2)->GetPosition(), (SeqPoint{200, 300}));
    ASSERT_TRUE(s.GetTextModel()->DeleteLine(4));
    // Deleting the Store leaves the If in the branch, which keeps state 2 alive. Only the next
    // delete, of that If, removes the state, so the two steps need different codes.
    ASSERT_TRUE(s.TextToDiagram(CSequencer::kDeletedSameStates, 4));
    ASSERT_TRUE(s.GetTextModel()->DeleteLine(4));
    ASSERT_TRUE(s.TextToDiagram(CSequencer::kDeletedStatesFell, 4));
    EXPECT_EQ(s.GetText(), kDefault);
    ASSERT_EQ(s.GetDiagram()->CountNumberedStates(), 2);
    EXPECT_EQ(s.GetDiagram()->GetState(1)->GetPosition(), (SeqPoint{200, 200}));
}

TEST(Sequencer, RenameEvent)
{
    Owner owner(0, {"Anything", "A", "AB"});
    CSequencer s(&owner, 0, 0, "Sequencer", false);
    ASSERT_TRUE(s.SetProgramText(Lines("Sampling in TRANSFER mode\r\nStore (A*AB)\r\nIf (A) then\r\n   Halt\r\nEndif\r\n")));
    ASSERT_TRUE(s.TextToDiagram(0, 0));
    const std::vector<std::string> names = {"A", "AB"};
    s.RenameEvent("A", "X", nullptr);
    // Without a name list the expressions cannot be taken apart, and nothing is renamed.
    EXPECT_EQ(s.GetText().find("X"), std::string::npos);
    s.RenameEvent("A", "X", &names);
    EXPECT_EQ(s.GetText(), "Sampling in TRANSFER mode\r\nStore (X*AB)\r\nIf (X) then\r\n   Halt\r\nEndif\r\n");
    // The rename reaches the store expression and the guard in the diagram directly, with no
    // conversion in between. As in the text, A is replaced as a whole token and AB stays.
    EXPECT_EQ(s.GetDiagram()->GetState(1)->GetStoreExpression(), "X*AB");
    EXPECT_EQ(s.GetDiagram()->GetState(1)->GetTransition(0)->GetGuard(), "X");
}

} // namespace
