// The rules of the diagram editor and the sequencer dialogs without
// windows: zoom steps, the drag threshold, tooltip texts, the line of a
// selection, the dialog checks and the event limit of an edited diagram.

#include "SequencerTestSupport.h"

#include "setup/CLex.h"
#include "setup/sequencer/CSequencer.h"
#include "setup/sequencer/ISequencerOwner.h"
#include "setup/sequencer/ISequencerPrompt.h"
#include "setup/sequencer/SeqDiagramEditRules.h"

#include <gtest/gtest.h>

using namespace seqtest;

namespace {

// Stands in for the sequencer's owner. GetEventPatterns hands out a pointer into events_, so the
// tests declare the Owner before the CSequencer that is given it, and it is destroyed after it.
// RegisterModels runs in the constructor, before a sequencer exists.
class Owner : public ISequencerOwner {
public:
    explicit Owner(std::vector<std::string> names) : events_(names) { RegisterModels(); }
    int GetBusType() const override { return 0; }
    int GetSamplingMode() const override { return 0; }
    const std::vector<CEventPattern*>* GetEventPatterns() const override { return &events_.array; }
    Events events_;
};

// Installs itself as the prompt for its lifetime and keeps warnings as "title|text" so a test can
// check them. The destructor installs null, not the prompt that was there before, so two of these
// must not overlap.
class Prompts : public ISequencerPrompt {
public:
    Prompts() { Install(this); }
    ~Prompts() override { Install(nullptr); }
    void Warning(const std::string& title, const std::string& text) override { shown.push_back(title + "|" + text); }
    std::vector<std::string> shown;
};

// Splits an expression into name and operator tokens with their offsets. Whatever is not one of
// the five operators, blanks included, becomes part of a name. "A+" gives the name A at 0 and
// kPlus at 1; an empty text gives no tokens.
std::vector<CLex> Tokens(const std::string& text)
{
    std::vector<CLex> tokens;
    std::string word;
    std::uint32_t at = 0;
    // Ends the pending name. At this point at is already past the word, so its start is at minus
    // the word's length. The empty check keeps adjacent operators, as in "(!", from producing
    // empty names.
    auto flush = [&] {
        if (!word.empty()) {
            CLex l;
            l.SetToken(CLex::kName, word, at - static_cast<std::uint32_t>(word.size()));
            tokens.push_back(l);
        }
        word.clear();
    };
    for (const char c : text) {
        const std::string ops = "+*()!";
        const std::size_t k = ops.find(c);
        if (k == std::string::npos) {
            word += c;
            ++at;
            continue;
        }
        flush();
        // Indexed by the position in ops, so the two lists must keep the same order.
        static const std::uint32_t types[] = {CLex::kPlus, CLex::kTimes, CLex::kOpen, CLex::kClose, CLex::kNot};
        CLex l;
        l.SetToken(types[k], std::string(1, c), at++);
        tokens.push_back(l);
    }
    flush();
    return tokens;
}

// A program whose state 1 branches to HALT, to a Count state and else stays.
const std::vector<std::string> kBranches = {
    "Sampling in TRANSFER mode",
    "Store (A)",
    "If (A*B) then",
    "   Halt",
    "Elsif (B) then",
    "   Count 5 occurrences of (C) then",
    "      Trigger at 50% of trace",
    "   Endif",
    "Else",
    "Endif",
};

// The step is 10 and the limits are tested before stepping, not after. 395 may therefore still
// step up to 405 and 15 down to 5, while 400 no longer grows and 10 no longer shrinks.
TEST(SeqDiagramEditRules, ZoomSteps)
{
    struct Case {
        int from, in, out;
    } cases[] = {{395, 405, 385}, {400, 400, 390}, {15, 25, 5}, {10, 20, 10}, {100, 110, 90}};
    for (const Case& c : cases) {
        EXPECT_EQ(seqrules::ZoomIn(c.from), c.in) << c.from;
        EXPECT_EQ(seqrules::ZoomOut(c.from), c.out) << c.from;
    }
    // The scroll offset is added first, then the zoom percentage is divided out: (50 + 10) * 100 /
    // 200 = 30 and (20 + 0) * 100 / 200 = 10.
    EXPECT_EQ(seqrules::WindowToDiagram({50, 20}, {10, 0}, 200), (SeqPoint{30, 10}));
    EXPECT_EQ(seqrules::WindowToDiagram({50, 20}, {0, 5}, 50), (SeqPoint{100, 50}));
}

// The threshold is measured from the anchor, but the delta from the last point. At (111, 100) the
// pointer is 11 from the anchor, and the delta is (1, 10) because the last point was (110, 90).
TEST(SeqDiagramEditRules, DragMovesOnlyPastTheThreshold)
{
    const SeqPoint anchor{100, 100};
    SeqPoint last = anchor;
    struct Step {
        SeqPoint to;
        bool moves;
        SeqPoint delta;
    } steps[] = {
        {{105, 108}, false, {}},   // within 10 in both directions
        {{110, 90}, false, {}},    // 10 is still within
        {{111, 100}, true, {1, 10}},   // past it: from the last point
        {{111, 100}, false, {}},   // not moved since
        {{120, 95}, true, {9, -5}},
        {{85, 95}, true, {-35, 0}},
        {{95, 95}, false, {}},     // back within the threshold
    };
    for (const Step& s : steps) {
        // Starts with a value that no step expects, so a delta left unset by a reported move shows
        // up.
        SeqPoint delta{-99, -99};
        const bool moved = seqrules::DragStep(anchor, last, s.to, delta);
        EXPECT_EQ(moved, s.moves) << s.to.x << "," << s.to.y;
        if (s.moves) {
            EXPECT_EQ(delta, s.delta) << s.to.x << "," << s.to.y;
        }
        // The last point follows the pointer even when nothing moves, so distance covered within
        // the threshold is not added to a later delta.
        EXPECT_EQ(last, s.to);
    }
}

TEST(SeqDiagramEditRules, Tooltips)
{
    Owner owner({"Anything", "A", "B", "C"});
    CSequencer s(&owner, 0, 0, "Seq", false);
    // The diagram is built from the program text, so the text has to be set before TextToDiagram.
    ASSERT_TRUE(s.SetProgramText(kBranches));
    ASSERT_TRUE(s.TextToDiagram(0, -1));
    const CSeqStateDiagramModel& d = *s.GetDiagram();
    // The conversion decides where the halt and end states land, so they are looked up by type.
    // Index 0 is the start state, which is why a valid result must be greater than 0.
    int halt = -1;
    for (int i = 0; i < d.GetStateCount(); ++i)
        if (d.GetState(i)->GetType() == CSeqDiagramState::kHalt)
            halt = i;
    ASSERT_GT(halt, 0);
    int end = -1;
    for (int i = 0; i < d.GetStateCount(); ++i)
        if (d.GetState(i)->GetType() == CSeqDiagramState::kEnd)
            end = i;
    ASSERT_GT(end, 0);
    // The contexts differ only in their first value; with 2 the start state's tooltip also names
    // the sampling mode. The last two cases use a transition and a state out of range, which give
    // an empty text.
    seqrules::TooltipContext one{1, 0, 0, Model(0)};
    seqrules::TooltipContext two{2, 0, 0, Model(0)};
    struct Case {
        int state, transition;
        const seqrules::TooltipContext* context;
        std::string text;
    } cases[] = {
        {1, -1, &one, "Store (A)\r\n\r\n"},
        {0, -1, &one, "Start Sampling\r\n"},
        {0, -1, &two, "Start Sampling in TRANSFER mode\r\n\r\n"},
        {halt, -1, &one, "Halt Sampling\r\n"},
        {end, -1, &one, "Store (ALL)\r\nUntil trace full\r\n"},
        {1, 0, &one, "If (A*B) then\r\n\r\n"},
        {1, 1, &one, "Elsif (B) then\r\n\r\n"},
        {1, 2, &one, "Else\r\n\r\n"},
        {2, 0, &one, "Count 5 occurrences of (C) then\r\n\r\n"},
        {1, 7, &one, ""},
        {99, -1, &one, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(seqrules::ObjectTooltip(d, c.state, c.transition, *c.context), c.text) << c.state << "/" << c.transition;

    // A delay guard, and the rich text escapes names and expressions.
    CSeqDiagramTransition* t = s.GetDiagram()->GetState(2)->GetTransition(0);
    // The model d is the same diagram, so this edit is visible to the next tooltip without another
    // conversion.
    t->SetGuardKind(CSeqDiagramTransition::kGuardDelay);
    t->SetDelay(7);
    t->SetDelayUnit(1);
    EXPECT_EQ(seqrules::ObjectTooltip(d, 2, 0, one), "Delay 7 us then if (C) then\r\n\r\n");
    EXPECT_EQ(seqrules::TooltipRichText("If (A<B&\"C\">) then\r\n"), "If (A&lt;B&amp;&quot;C&quot;&gt;) then<br>");
}

// A selected halt or end state stands for the transition that leads to it. In kBranches the If
// branch of state 1 halts, giving {1, 0}, and the Count state 2 goes on to the end state, giving
// {2, 0}. Other states stand for themselves.
TEST(SeqDiagramEditRules, EndAndHaltStatesSelectTheLineOfTheirTransition)
{
    Owner owner({"Anything", "A", "B", "C"});
    CSequencer s(&owner, 0, 0, "Seq", false);
    ASSERT_TRUE(s.SetProgramText(kBranches));
    ASSERT_TRUE(s.TextToDiagram(0, -1));
    const CSeqStateDiagramModel& d = *s.GetDiagram();
    for (int i = 0; i < d.GetStateCount(); ++i) {
        const int type = d.GetState(i)->GetType();
        const SeqDiagramObjectIndex o = seqrules::LineObjectOfSelection(d, i, -1);
        if (type == CSeqDiagramState::kHalt) {
            EXPECT_EQ(o, (SeqDiagramObjectIndex{1, 0}));
            EXPECT_EQ(s.FindLine(o.state, o.transition), 2);   // the If line
        } else if (type == CSeqDiagramState::kEnd) {
            EXPECT_EQ(o, (SeqDiagramObjectIndex{2, 0}));
        } else {
            EXPECT_EQ(o, (SeqDiagramObjectIndex{i, -1}));
        }
    }
    // A selected transition is passed through as it is; a state out of range gives the default
    // index.
    EXPECT_EQ(seqrules::LineObjectOfSelection(d, 1, 1), (SeqDiagramObjectIndex{1, 1}));
    EXPECT_EQ(seqrules::LineObjectOfSelection(d, 42, -1), SeqDiagramObjectIndex{});
}

// A keyword standing alone is allowed and gives an empty result; it is reported only when
// something is combined with it, and parentheses already count. NOTHING wins over ALL even when
// ALL comes first.
TEST(SeqDiagramEditRules, KeywordsAreWholeTokens)
{
    struct Case {
        const char* text;
        const char* keyword;
    } cases[] = {
        {"NOTHING", ""}, {"ALL", ""}, {"ANYTHING", ""}, {"!NOTHING", "NOTHING"}, {"NOTHING+A", "NOTHING"},
        {"A*ALL", "ALL"}, {"(ANYTHING)", "ANYTHING"}, {"BALL", ""}, {"NOTHINGNESS*BALL", ""}, {"ALL+NOTHING", "NOTHING"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(seqrules::CombinedKeyword(c.text), c.keyword) << c.text;
}

TEST(SeqDiagramEditRules, DialogChecks)
{
    // BALL is a defined event that contains ALL, so a check by substring would wrongly refuse it.
    Events events({"NOTHING", "ALL", "BALL", "A"});
    const CModelDefinition* model = Model(0);
    struct Case {
        const char* text;
        std::string note;      // the state dialog's
        std::string question;  // the state dialog's OK
    } cases[] = {
        {"BALL", "", ""},
        {"NOTHING", "", ""},
        {"BALL*A", "", ""},
        {"!NOTHING", "Note: NOTHING cannot be inverted or combined with events",
         "Note: NOTHING cannot be inverted or combined with events!\n\nDo you want to continue to edit?"},
        {"NOTHING+A", "Note: NOTHING cannot be inverted or combined with events",
         "Note: NOTHING cannot be inverted or combined with events!\n\nDo you want to continue to edit?"},
        {"", "", "You are not allowed to define an empty event expression!\nDo you want to continue to edit?"},
        {"A+", "Note: '+' not allowed at end of event expression.",
         "'+' not allowed at end of event expression.\nDo you want to continue to edit?"},
    };
    // The note and the OK question are built separately: the empty expression has no note but is
    // still questioned, and the keyword question adds an exclamation mark and a blank line.
    for (const Case& c : cases) {
        const std::vector<CLex> tokens = Tokens(c.text);
        EXPECT_EQ(seqrules::ExpressionNote(true, c.text, tokens, events.array, model), c.note) << c.text;
        EXPECT_EQ(seqrules::CheckStateOk(c.text, tokens, events.array, model).question, c.question) << c.text;
    }
    // The checker's refusal carries its position; the guard dialog has no keyword note.
    EXPECT_EQ(seqrules::CheckStateOk("A+", Tokens("A+"), events.array, model).caret, 2);
    EXPECT_EQ(seqrules::ExpressionNote(false, "BALL", Tokens("BALL"), events.array, model), "");

    // An empty guard is accepted only in the last of at least two transitions. Transition 0 of 1
    // is the last one too, but is refused with its own message.
    struct Empty {
        int transition, count;
        bool accepted;
        const char* begins;
    } empties[] = {
        {0, 1, false, "You are not allowed to define an empty event expression if only one transition"},
        {0, 2, false, "You are only allowed to define an empty event expression in the last transition"},
        {1, 3, false, "You are only allowed"},
        {1, 2, true, ""},
        {2, 3, true, ""},
    };
    for (const Empty& e : empties) {
        const std::string q = seqrules::CheckTransitionOk("", {}, events.array, model, e.transition, e.count).question;
        EXPECT_EQ(q.empty(), e.accepted) << e.transition << "/" << e.count;
        // rfind from position 0 matches only at the start, so this is a prefix test.
        EXPECT_EQ(q.rfind(e.begins, 0), 0u) << q;
        if (!e.accepted) {
            // The closing sentence has 32 characters. An accepted case has an empty question,
            // where size() - 32 would wrap around and substr would throw.
            EXPECT_EQ(q.substr(q.size() - 32), "Do you want to continue to edit?");
        }
    }
    EXPECT_EQ(seqrules::TrimName("  Seq 2 \t"), "Seq 2");
    EXPECT_EQ(seqrules::TrimName("   "), "");
    EXPECT_EQ(seqrules::EventLimitQuestion(8),
              "Maximum 8 events can be used simultaneously in the sequencer program.\nDo you want to continue to edit?");
    // The limit itself is still allowed. A count of -1, which stands for a diagram that gives no
    // program, does not exceed it.
    EXPECT_FALSE(seqrules::ExceedsEventLimit(8, model));
    EXPECT_TRUE(seqrules::ExceedsEventLimit(9, model));
    EXPECT_FALSE(seqrules::ExceedsEventLimit(-1, model));
}

// The event limit of an edit is counted on the text the edited diagram
// converts to; the program text is not touched by the count.
TEST(SeqDiagramEditRules, EventCountOfTheEditedDiagram)
{
    // Declared first so that it is installed before the sequencer exists and outlives it.
    Prompts prompts;
    Owner owner({"Anything", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9"});
    CSequencer s(&owner, 0, 0, "Seq", false);
    ASSERT_TRUE(s.SetProgramText({"Sampling in TRANSFER mode", "Store (E1*E2*E3*E4)", "If (E5*E6*E7*E8) then",
                                  "   Trigger at 50% of trace", "Endif"}));
    ASSERT_TRUE(s.TextToDiagram(0, -1));
    const std::string before = s.GetText();
    EXPECT_EQ(s.GetUsedEventCount(), 8);
    EXPECT_EQ(s.GetDiagramEventCount(), 8);
    // E9 takes the place of E8, so the count stays at 8.
    s.GetDiagram()->GetState(1)->GetTransition(0)->SetGuard("E5*E6*E7*E9");
    EXPECT_EQ(s.GetDiagramEventCount(), 8);
    // E8 comes back in place of E4: E1, E2, E3, E8 in the store and E5, E6, E7, E9 in the guard.
    s.GetDiagram()->GetState(1)->SetStoreExpression("E1*E2*E3*E8");
    EXPECT_EQ(s.GetDiagramEventCount(), 8);
    // E4 is now a ninth distinct event.
    s.GetDiagram()->GetState(1)->GetTransition(0)->SetGuard("E5*E6*E7*E9+E4");
    EXPECT_EQ(s.GetDiagramEventCount(), 9);
    EXPECT_EQ(s.GetUsedEventCount(), 8);   // the program text is unchanged
    EXPECT_EQ(s.GetText(), before);
    s.GetDiagram()->GetState(1)->GetTransition(0)->SetTarget(0);   // back to START: no program
    EXPECT_EQ(s.GetDiagramEventCount(), -1);
    EXPECT_EQ(s.GetText(), before);
    EXPECT_TRUE(prompts.shown.empty());
}

} // namespace
