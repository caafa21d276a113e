// The sequencer compiler: program texts of every form against the bus
// models, the hardware image, variables, counters and limits, and the
// editor's expression check.

#include "SequencerTestSupport.h"

#include "setup/sequencer/CSeqEventExpressionModel.h"
#include "setup/sequencer/CSeqSyntaxCheckAndCompile.h"

#include <gtest/gtest.h>

using namespace seqtest;

namespace {

// The shortest root that compiles: a sampling line, then a store line. Conditions are appended
// directly behind it, so it has to end with a line break.
const std::string kRoot = "Sampling in TRANSFER mode\r\nStore (ALL)\r\n";
// A mask is 32 bytes, or 256 bits: one bit for each combination of eight events. All bits set
// means the expression holds for every combination.
const std::string kFF = Repeat("ff", 32);
const std::string k00 = Repeat("00", 32);

// A program and what compiling it must give. The defaults serve the failing rows, which are done
// once ok has been compared, and rows that do not compare an image. trigger is the percentage from
// the text, or 0 without a trigger.
struct CompileCase {
    const char* name;
    std::string text;
    int bus;
    bool ok;
    int states = 0;
    std::string image;         // hex; empty: not compared
    int trigger = 0;
    int sampling = 0;
    int storeQualified = 0;
    std::string used;          // names joined by ","
    std::vector<std::uint32_t> counters;
};

// GoogleTest finds this overload through the parameter's namespace and prints the row's name
// instead of the raw bytes of the struct.
void PrintTo(const CompileCase& c, std::ostream* os) { *os << c.name; }

// Keeps the compiler's order, which is that of first use in the text: storing B under a guard of A
// gives "B,A", not "A,B".
std::string UsedNames(const CSeqSyntaxCheckAndCompile& c)
{
    std::string s;
    for (int k = 0; k < c.GetUsedEventCount(); ++k)
        s += (k ? "," : "") + c.GetUsedEvent(k)->GetName();
    return s;
}

// The body must bring its own line breaks, because Endif follows it directly.
std::string If(const std::string& guard, const std::string& body) { return "If (" + guard + ") then\r\n" + body + "Endif\r\n"; }

// Each level adds one state to the root's, so 15 levels reach the limit of 16 states and 16 levels
// exceed it.
std::string NestedIfs(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "If (A) then\r\n";
    for (int i = 0; i < n; ++i)
        s += "Endif\r\n";
    return s;
}

// Each level takes a counter of its own as well as a state: three levels give counters {2, 2, 2}
// and four states, and a fourth level fails.
std::string NestedCounts(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "Count 2 occurrences of (A) then\r\n";
    for (int i = 0; i < n; ++i)
        s += "Endif\r\n";
    return s;
}

// In the image a state is its index, its kind, a 32-byte store mask and its branch count; each
// branch is a trigger flag, a target index and a 32-byte guard mask. Numbers are 4 bytes, low byte
// first, so "11000000" is kind 17. In a mask, the first event is bit 0 of the combination number
// and the second bit 1. A*!B holds for 1, 5, 9 and so on, which sets bits 1 and 5 of each byte:
// 0x22.
std::vector<CompileCase> Cases()
{
    // Several limits are covered from both sides, so changing one means changing a passing and a
    // failing row: 16 and 17 states, three and four counters, 4294967295 and 4294967296 as a
    // count. Events are counted over the whole program: four in the store line and five others in
    // the guard make nine, one too many. Triggers may repeat only with the same percentage.
    return {
        {"minimal root", kRoot, 0, true, 1, "00000000" "11000000" + kFF + "00000000", 0, 0, 0, "", {}},
        {"store nothing", "Sampling in TRANSFER mode\r\nStore (NOTHING)\r\n", 0, true, 1,
         "00000000" "11000000" + k00 + "00000000", 0, 0, 1, "", {}},
        {"store before sampling in the root", "Store (ALL)\r\nSampling in CLOCK mode\r\n", 0, true, 1, "", 0, 2},
        {"trigger at 50%", kRoot + If("ANYTHING", "   Trigger at 50% of trace\r\n"), 0, true, 2,
         "00000000" "10000000" + kFF + "02000000" "01000000" "01000000" + kFF + "00000000" "00000000" + kFF +
             "01000000" "11000000" + kFF + "00000000",
         50, 0, 0, "", {}},
        {"A*!B", kRoot + If("A*!B", "Goto 1\r\n"), 0, true, 1,
         "00000000" "10000000" + kFF + "02000000" "00000000" "00000000" + Repeat("22", 32) + "00000000" "00000000" + kFF,
         0, 0, 0, "A,B", {}},
        {"store B, guard A", "Sampling in TRANSFER mode\r\nStore (B)\r\n" + If("A", "Goto 1\r\n"), 0, true, 1, "", 0, 0, 1,
         "B,A", {}},
        {"VME timing 133", "Sampling in 133MHz TIMING mode\r\nStore (ALL)\r\n", 3, true, 1, "", 0, 1},
        {"VME timing 6.25", "Sampling in 6.25MHz TIMING mode\r\nStore (ALL)\r\n", 3, true, 1, "", 0, 1},
        {"VME state", "Sampling in STATE mode\r\nStore (ALL)\r\n", 3, true, 1, "", 0, 0},
        {"PCI Express", "Sampling in Standard mode\r\nStore (ALL)\r\n", 100, true, 1, "", 0, 0},
        {"mixed modes", kRoot + If("A", "Sampling in CLOCK mode\r\nStore (B)\r\n"), 0, true, 2, "", 0, 3, 1, "A,B"},
        {"halt", kRoot + If("A", "Halt\r\n"), 0, true, 2,
         "00000000" "10000000" + kFF + "02000000" "00000000" "01000000" + Repeat("aa", 32) + "00000000" "00000000" +
             kFF + "01000000" "12000000" + kFF + "00000000",
         0, 0, 0, "A"},
        {"start exerciser", kRoot + If("A", "Start Exerciser\r\nTrigger at 10% of trace\r\nGoto 1\r\n"), 0, true, 1, "", 10, 0, 0, "A"},
        {"exerciser after trigger", kRoot + If("A", "Trigger at 10% of trace\r\nStart Exerciser\r\n"), 0, true, 2, "", 10, 0, 0, "A"},
        {"leading blanks", "   Sampling in TRANSFER mode\r\n\t Store (ALL)\r\n   " + If("A", "      Goto 1\r\n") + "  \r\n",
         0, true, 1, "", 0, 0, 0, "A"},
        {"two triggers 10%", kRoot + "If (A) then\r\nTrigger at 10% of trace\r\nElsif (B) then\r\nTrigger at 10% of trace\r\nEndif\r\n",
         0, true, 3, "", 10, 0, 0, "A,B"},
        {"count and delay", kRoot + "Count 7 occurrences of (A) then\r\nDelay 100 ns then if (B) then\r\nGoto 1\r\nEndif\r\nEndif\r\n",
         0, true, 2, "", 0, 0, 0, "A,B", {7, 100}},
        {"three counters", kRoot + NestedCounts(3), 0, true, 4, "", 0, 0, 0, "A", {2, 2, 2}},
        {"sixteen states", kRoot + NestedIfs(15), 0, true, 16, "", 0, 0, 0, "A"},
        {"else", kRoot + "If (A) then\r\nGoto 1\r\nElse\r\nHalt\r\nEndif\r\n", 0, true, 2, "", 0, 0, 0, "A"},
        {"largest count", kRoot + "Count 4294967295 occurrences of (A) then\r\nGoto 1\r\nEndif\r\n", 0, true, 1, "", 0, 0, 0, "A",
         {4294967295u}},
        // Failing programs.
        {"ninth event", "Sampling in TRANSFER mode\r\nStore (A+B+C+D)\r\n" + If("E*F*G*H*I", "Goto 1\r\n"), 0, false},
        {"fourth counter", kRoot + NestedCounts(4), 0, false},
        {"17th state", kRoot + NestedIfs(16), 0, false},
        {"goto 0", kRoot + If("A", "Goto 0\r\n"), 0, false},
        {"goto past the last label", kRoot + If("A", "Goto 2\r\n"), 0, false},
        {"10% then 20%", kRoot + "If (A) then\r\nTrigger at 10% of trace\r\nElsif (B) then\r\nTrigger at 20% of trace\r\nEndif\r\n", 0,
         false},
        {"blanks in an expression", kRoot + If("A * B", "Goto 1\r\n"), 0, false},
        {"double not", kRoot + If("!!A", "Goto 1\r\n"), 0, false},
        {"root without store", "Sampling in TRANSFER mode\r\n", 0, false},
        {"root without sampling", "Store (ALL)\r\n", 0, false},
        {"halt after trigger", kRoot + If("A", "Trigger at 10% of trace\r\nHalt\r\n"), 0, false},
        {"unknown event", kRoot + If("Z", "Goto 1\r\n"), 0, false},
        {"count past 32 bits", kRoot + "Count 4294967296 occurrences of (A) then\r\nGoto 1\r\nEndif\r\n", 0, false},
        {"timing mode on PCI", "Sampling in 133MHz TIMING mode\r\nStore (ALL)\r\n", 0, false},
        {"unknown frequency", "Sampling in 12MHz TIMING mode\r\nStore (ALL)\r\n", 3, false},
        {"store after the condition's sampling", kRoot + If("A", "Store (B)\r\nSampling in CLOCK mode\r\n"), 0, false},
        {"delay without unit", kRoot + "Delay 5 then if (A) then\r\nGoto 1\r\nEndif\r\n", 0, false},
        {"missing endif", kRoot + "If (A) then\r\nGoto 1\r\n", 0, false},
        {"text after the program", kRoot + "Halt\r\n", 0, false},
        {"no model", kRoot, 200, false},
        {"brackets past the depth limit", kRoot + If(Repeat("(", 65) + "A" + Repeat(")", 65), "Goto 1\r\n"), 0, false},
    };
}

class SeqCompile : public ::testing::TestWithParam<CompileCase> {};

TEST_P(SeqCompile, Table)
{
    const CompileCase& c = GetParam();
    // Nine events, one more than a program may use, so that the ninth-event row fails on the limit
    // and not on an unknown name.
    Events events({"A", "B", "C", "D", "E", "F", "G", "H", "I"});
    CSeqSyntaxCheckAndCompile compiler;
    // No row expects -7, so a successful compile that failed to write an output would show up.
    int trigger = -7, sampling = -7;
    const bool ok = compiler.Compile(trigger, sampling, Model(c.bus), &events.array, c.text);
    ASSERT_EQ(ok, c.ok);
    if (!ok)
        return;
    EXPECT_EQ(compiler.GetStateCount(), c.states);
    int flag = -1;
    // The flag comes back as 1 when some state stores less than everything, as with Store (B) or
    // Store (NOTHING), and as 0 when only Store (ALL) is used.
    const auto image = compiler.BuildImage(flag);
    int branches = 0;
    for (int i = 0; i < compiler.GetStateCount(); ++i)
        branches += compiler.GetCompiledState(i)->GetBranchCount();
    // A state takes 44 bytes and a branch 40. The A*!B program has one state and two branches, 44
    // + 80 = 124 bytes. This also checks the rows that give no image.
    EXPECT_EQ(image.size(), std::size_t(44 * c.states + 40 * branches));
    if (!c.image.empty()) {
        EXPECT_EQ(Hex(image), c.image);
    }
    EXPECT_EQ(trigger, c.trigger);
    EXPECT_EQ(sampling, c.sampling);
    EXPECT_EQ(flag, c.storeQualified);
    EXPECT_EQ(UsedNames(compiler), c.used);
    // Must stop on a mismatch before the loop asks for counters by index. The values are the
    // numbers as written in the text, 100 for "100 ns"; converting them to clocks is tested in
    // SeqCounters.
    ASSERT_EQ(compiler.GetCounterCount(), static_cast<int>(c.counters.size()));
    for (std::size_t i = 0; i < c.counters.size(); ++i) {
        std::uint8_t unit = 0;
        EXPECT_EQ(compiler.GetCounter(static_cast<int>(i), unit), c.counters[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, SeqCompile, ::testing::ValuesIn(Cases()),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "VME timing 6.25" becomes "VME_timing_6_25". Row names
                             // must still differ after this replacement, because duplicate test
                             // names are rejected.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(SeqCompileStates, TheMinimalRootHasKind17AndNoBranches)
{
    Events events({"A"});
    CSeqSyntaxCheckAndCompile c;
    int t, s;
    ASSERT_TRUE(c.Compile(t, s, Model(0), &events.array, kRoot));
    const CSeqState* root = c.GetCompiledState(0);
    // Kind 17 is a state that has no condition and therefore no branches. The root has its own
    // store and sampling lines, so neither is inherited.
    EXPECT_EQ(root->GetStateKind(), 17);
    EXPECT_EQ(root->GetStoreInherited(), 0);
    EXPECT_EQ(root->GetSamplingInherited(), 0);
    EXPECT_EQ(root->GetBranchCount(), 0);
    // An index past the last state gives null.
    EXPECT_EQ(c.GetCompiledState(1), nullptr);
}

TEST(SeqCompileStates, BranchesOfIfWithTrigger)
{
    Events events({"A"});
    CSeqSyntaxCheckAndCompile c;
    int t, s;
    ASSERT_TRUE(c.Compile(t, s, Model(0), &events.array, kRoot + If("ANYTHING", "   Trigger at 50% of trace\r\n")));
    const CSeqState* root = c.GetCompiledState(0);
    // One branch for the If and one for the case that no guard holds, which stays in state 0
    // without triggering.
    ASSERT_EQ(root->GetBranchCount(), 2);
    EXPECT_EQ(root->GetBranch(0)->GetTrigger(), 1);
    EXPECT_EQ(root->GetBranch(0)->GetTarget(), 1);
    EXPECT_EQ(root->GetBranch(1)->GetTrigger(), 0);
    EXPECT_EQ(root->GetBranch(1)->GetTarget(), 0);
    // The If body has a trigger but no Goto, so the compiler adds a state to stay in. It has no
    // lines of its own and inherits both store and sampling from the root.
    const CSeqState* stay = c.GetCompiledState(1);
    EXPECT_EQ(stay->GetStateKind(), 17);
    EXPECT_EQ(stay->GetBranchCount(), 0);
    EXPECT_EQ(stay->GetStoreInherited(), 1);
    EXPECT_EQ(stay->GetSamplingInherited(), 1);
}

// A Goto to a numbered state that only stores (no condition) goes to that
// state, also when a Halt state was created before it.
TEST(SeqCompileGoto, ToAStoreOnlyStateAfterAHalt)
{
    Events events({"A", "B", "C"});
    CSeqSyntaxCheckAndCompile c;
    int t, s;
    // The root has label 1 and the storing state label 2, while the Halt state takes index 1
    // without using up a label. Label and index therefore drift apart, and taking label minus one
    // as the index would end in the Halt state.
    const std::string text =
        kRoot + "If (A) then\r\nHalt\r\nElsif (B) then\r\nStore (B)\r\nElsif (C) then\r\nGoto 2\r\nEndif\r\n";
    ASSERT_TRUE(c.Compile(t, s, Model(0), &events.array, text));
    ASSERT_EQ(c.GetStateCount(), 3);
    EXPECT_EQ(c.GetCompiledState(1)->GetStateKind(), 18);
    EXPECT_EQ(c.GetCompiledState(2)->GetStateKind(), 17);
    // Branch 2 belongs to the third guard, C, which holds the Goto.
    EXPECT_EQ(c.GetCompiledState(0)->GetBranch(2)->GetTarget(), 2);
}

TEST(SeqCompileGoto, ToTheLabelOfAnEmptyStateFails)
{
    Events events({"A", "B"});
    CSeqSyntaxCheckAndCompile c;
    int t, s;
    // State 2 is handed back by the empty stay-here state of the If branch,
    // so Goto 2 names no state.
    const std::string text = kRoot + "If (A) then\r\nTrigger at 5% of trace\r\nElsif (B) then\r\nGoto 2\r\nEndif\r\n";
    EXPECT_FALSE(c.Compile(t, s, Model(0), &events.array, text));
}

TEST(SeqCompileGoto, FirstConditionedStateOfALabel)
{
    Events events({"A", "B"});
    CSeqSyntaxCheckAndCompile c;
    int t, s;
    // The inner If makes up the state with label 2 and index 1, so the Goto inside it leads back
    // to its own state.
    const std::string text = kRoot + "If (A) then\r\nIf (B) then\r\nGoto 2\r\nEndif\r\nEndif\r\n";
    ASSERT_TRUE(c.Compile(t, s, Model(0), &events.array, text));
    EXPECT_EQ(c.GetCompiledState(1)->GetBranch(0)->GetTarget(), 1);
}

// Checks how a written delay becomes a counter word for a given clock. The unit is 0 for ns, 1 for
// us, 2 for ms and 255 for an occurrence count.
TEST(SeqCounters, Words)
{
    Events events({"A"});
    struct Case {
        std::string condition;
        std::uint32_t clock;
        bool ok;
        std::uint32_t word;
        std::uint8_t unit;
    };
    // The clock is a period in picoseconds: 100 ns at 10000 gives 10 clocks. Fractions round up,
    // so 1 us at 30000 is 33.3 and gives 34. A delay of exactly one clock gives 2. 30000 ms at
    // 1000 would need 30000000000 clocks, more than 32 bits hold, and a zero clock fails for a
    // delay, but a count ignores the clock.
    const Case cases[] = {
        {"Delay 100 ns then if (A) then\r\n", 10000, true, 10, 0},
        {"Delay 100 ns then if (A) then\r\n", 100000, true, 2, 0},
        {"Delay 1 us then if (A) then\r\n", 30000, true, 34, 1},
        {"Delay 2 ms then if (A) then\r\n", 1000000, true, 2000, 2},
        {"Count 7 occurrences of (A) then\r\n", 0, true, 7, 255},
        {"Delay 30000 ms then if (A) then\r\n", 1000, false, 0, 2},
        {"Delay 100 ns then if (A) then\r\n", 0, false, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.condition + std::to_string(k.clock));
        CSeqSyntaxCheckAndCompile c;
        int t, s;
        // Compiling succeeds for every row, also those marked as failing: the clock is not known
        // yet, so the range can be checked only in GetCounterWords.
        ASSERT_TRUE(c.Compile(t, s, Model(0), &events.array, kRoot + k.condition + "Goto 1\r\nEndif\r\n"));
        std::uint8_t unit = 0;
        c.GetCounter(0, unit);
        EXPECT_EQ(unit, k.unit);
        // The old entry must go in both cases: replaced by the result on success, removed on
        // failure.
        std::vector<std::uint32_t> words{99};
        ASSERT_EQ(c.GetCounterWords(words, k.clock), k.ok);
        if (k.ok)
            EXPECT_EQ(words, std::vector<std::uint32_t>{k.word});
        else
            EXPECT_TRUE(words.empty());
    }
    // Before any compile, counter 0 reads as 0, and the unit is still written, as 255.
    CSeqSyntaxCheckAndCompile c;
    std::uint8_t unit = 0;
    EXPECT_EQ(c.GetCounter(0, unit), 0u);
    EXPECT_EQ(unit, 255);
}

TEST(SeqCompileCopy, CopiesTheResultButNotTheCounters)
{
    Events events({"A"});
    CSeqSyntaxCheckAndCompile c;
    int t, s;
    ASSERT_TRUE(c.Compile(t, s, Model(0), &events.array, kRoot + "Count 3 occurrences of (A) then\r\nHalt\r\nEndif\r\n"));
    CSeqSyntaxCheckAndCompile copy(c);
    EXPECT_EQ(copy.GetStateCount(), 2);
    // The states are duplicated, so the copy does not depend on the first compiler. The used
    // events are the same pointers into the caller's array, which must outlive both.
    EXPECT_NE(copy.GetCompiledState(0), c.GetCompiledState(0));
    EXPECT_EQ(copy.GetUsedEvent(0), events.array[0]);
    EXPECT_EQ(copy.GetCounterCount(), 0);
    int a, b;
    // The images match although the copy has no counters, so counter values are not part of the
    // image.
    EXPECT_EQ(Hex(copy.BuildImage(a)), Hex(c.BuildImage(b)));
}

// A failed parse leaves the out arguments alone; a failed Goto resolution
// has written them.
TEST(SeqCompileOutputs, WrittenOnlyAfterAParse)
{
    Events events({"A"});
    CSeqSyntaxCheckAndCompile c;
    // -5 is neither a percentage nor a sampling mode, so an untouched argument can be told from a
    // written one.
    int t = -5, s = -5;
    EXPECT_FALSE(c.Compile(t, s, Model(0), &events.array, "Store (ALL)\r\n"));
    EXPECT_EQ(t, -5);
    EXPECT_EQ(s, -5);
    // The text parses, and only the search for label 9 fails. By then the trigger of 7% and
    // sampling mode 0 have been stored, so callers must go by the return value and not by the
    // arguments.
    EXPECT_FALSE(c.Compile(t, s, Model(0), &events.array, kRoot + If("A", "Trigger at 7% of trace\r\nGoto 9\r\n")));
    EXPECT_EQ(t, 7);
    EXPECT_EQ(s, 0);
}

// position is the index of the offending token, counted from 0 without the leading empty token. It
// is compared only for rows that must fail.
struct CheckCase {
    std::vector<std::string> tokens;   // after the leading empty token
    bool store;
    bool ok;
    std::string error;
    int position;
};

TEST(SeqExpressionCheck, Table)
{
    // The first pattern of a sub-setup is not offered to expressions.
    Events events({"First", "A", "B", "C", "D", "E", "F", "G", "H", "I"});
    std::vector<std::string> names;
    for (auto* e : events.array)
        names.push_back(e->GetName());
    // An error at the end points one past the last token, so "A+" gives 2, while a missing right
    // bracket and too many events report 0. The ninth event, I, goes over the limit, and "First"
    // is turned down with the same message. ANYTHING is tried as a guard, ALL and NOTHING as store
    // expressions.
    const CheckCase cases[] = {
        {{}, false, false, "You are not allowed to define an empty event expression!", 0},
        {{"+", "A"}, false, false, "'+' not allowed at start of event expression.", 0},
        {{"A", "B"}, false, false, "'B' can not follow 'A'.", 1},
        {{"A", "+"}, false, false, "'+' not allowed at end of event expression.", 2},
        {{"A", ")"}, false, false, "Too few left brackets before a right bracket.", 1},
        {{"(", "A"}, false, false, "Missing right bracket at end of expression.", 0},
        {{"(", "(", "A"}, false, false, "Missing right brackets at end of expression.", 0},
        {{"!", "!", "A"}, false, false, "'!' can not follow '!'.", 1},
        {{"A", "+", "B", "+", "C", "+", "D", "+", "E", "+", "F", "+", "G", "+", "H", "+", "I"}, false, false,
         "Maximum 8 events can be used.", 0},
        {{"First"}, false, false, "Maximum 8 events can be used.", 0},
        {{"A", "*", "!", "B"}, false, true, "", 0},
        {{"ANYTHING"}, false, true, "", 0},
        {{"ALL"}, true, true, "", 0},
        {{"NOTHING"}, true, true, "", 0},
        {{"(", "A", "+", "B", ")", "*", "C"}, true, true, "", 0},
    };
    for (const CheckCase& k : cases) {
        std::string text;
        for (const auto& t : k.tokens)
            text += t;
        SCOPED_TRACE(text);
        // Built token by token, as the expression edit does.
        CSeqEventExpressionModel expression;
        // Parsing an empty text leaves one empty token at position 0, which is why the tokens are
        // inserted from position 1 on.
        ASSERT_TRUE(expression.Parse("", names, k.store));
        for (std::size_t i = 0; i < k.tokens.size(); ++i)
            ASSERT_TRUE(expression.InsertToken(static_cast<int>(i) + 1, k.tokens[i]));
        // A check that passes must clear the text, not just leave it alone, so it starts out
        // non-empty.
        std::string error = "unchanged";
        int position = -1;
        EXPECT_EQ(CSeqSyntaxCheckAndCompile::CheckEventExpression(Model(0), &events.array, expression, error, &position),
                  k.ok);
        EXPECT_EQ(error, k.error);
        if (!k.ok) {
            EXPECT_EQ(position, k.position);
        }
    }
}

} // namespace
