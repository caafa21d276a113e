// Sequencer statements render their lines; the expression model splits,
// edits and renames expressions.

#include "SequencerTestSupport.h"

#include "setup/sequencer/CSeqEventExpression.h"
#include "setup/sequencer/CSeqEventExpressionModel.h"
#include "setup/sequencer/CSeqStatement.h"

#include <gtest/gtest.h>

using namespace seqtest;

namespace {

// Checks sequencer statements, which render themselves as indented lines ending in CR LF, and the
// token model that takes an event expression apart and edits it by index. The statement cases pair
// an object with a device definition and an indent level, then compare the rendered line and the
// type number. The expression cases parse a text against a list of event names, change tokens and
// read the result back through GetText. The closing case covers the size of the byte table behind
// an expression and what a copy carries over.
TEST(SeqStatement, Lines)
{
    const CModelDefinition* pci = Model(0);
    const CModelDefinition* vme = Model(3);
    struct Case {
        std::unique_ptr<CSeqStatement> statement;
        const CModelDefinition* model;
        unsigned indent;
        std::string line;
        int type;
    };
    // One indent level is three blanks, so indent 2 puts six in front of the text. An empty
    // expression shows as ALL in a Store and as ANYTHING in a condition. The delay units 0, 1 and
    // 2 print ms, us and ns, and the out-of-range 3 prints ns too. A trigger position prints
    // UNDEFINED both for 101 and when there is no model to look it up in.
    Case cases[] = {
        {std::make_unique<CSamplingStatement>(0, 0), pci, 0, "Sampling in TRANSFER mode\r\n", 0},
        {std::make_unique<CSamplingStatement>(2, 0), pci, 0, "Sampling in CLOCK mode\r\n", 0},
        {std::make_unique<CSamplingStatement>(0, 5), vme, 0, "Sampling in STATE mode\r\n", 0},
        {std::make_unique<CSamplingStatement>(1, 13), vme, 0, "Sampling in 6.25MHz TIMING mode\r\n", 0},
        {std::make_unique<CSamplingStatement>(1, 0), vme, 1, "   Sampling in 133MHz TIMING mode\r\n", 0},
        {std::make_unique<CSamplingStatement>(5, 0), pci, 0, "Sampling in UNDEFINED mode\r\n", 0},
        {std::make_unique<CStoreStatement>(""), pci, 0, "Store (ALL)\r\n", 1},
        {std::make_unique<CStoreStatement>("A+B"), pci, 2, "      Store (A+B)\r\n", 1},
        {std::make_unique<CIfStatement>(""), pci, 0, "If (ANYTHING) then\r\n", 2},
        {std::make_unique<CDelayStatement>("", 100, 2), pci, 0, "Delay 100 ns then if (ANYTHING) then\r\n", 3},
        {std::make_unique<CDelayStatement>("A", 5, 3), pci, 0, "Delay 5 ns then if (A) then\r\n", 3},
        {std::make_unique<CDelayStatement>("A", 5, 0), pci, 0, "Delay 5 ms then if (A) then\r\n", 3},
        {std::make_unique<CDelayStatement>("A", 5, 1), pci, 0, "Delay 5 us then if (A) then\r\n", 3},
        {std::make_unique<CCountStatement>("A*!B", 5), pci, 1, "   Count 5 occurrences of (A*!B) then\r\n", 4},
        {std::make_unique<CElsifStatement>(""), pci, 0, "Elsif (ANYTHING) then\r\n", 5},
        {std::make_unique<CElseStatement>(), pci, 0, "Else\r\n", 6},
        {std::make_unique<CTriggerStatement>(10), pci, 0, "Trigger at 10% of trace\r\n", 7},
        {std::make_unique<CTriggerStatement>(101), pci, 0, "Trigger at UNDEFINED of trace\r\n", 7},
        {std::make_unique<CTriggerStatement>(50), nullptr, 0, "Trigger at UNDEFINED of trace\r\n", 7},
        {std::make_unique<CGotoStatement>(3), pci, 1, "   Goto 3\r\n", 8},
        {std::make_unique<CHaltStatement>(), pci, 0, "Halt\r\n", 9},
        {std::make_unique<CEndifStatement>(), pci, 2, "      Endif\r\n", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.statement->GetText(c.indent, c.model), c.line);
        EXPECT_EQ(c.statement->GetType(), c.type);
        EXPECT_EQ(c.statement->Clone()->GetText(c.indent, c.model), c.line);
    }
    // The base class has no line of its own: even with indent 2 it returns an empty string, not
    // six blanks.
    EXPECT_EQ(CSeqStatement().GetText(2, pci), "");
}

TEST(SeqStatement, TimingFrequencyPastTheListRendersTheFirstAndStays)
{
    // Index 99 has no entry in the list, so the first entry, 133MHz, is printed and the index
    // reads 0 after the render. The valid index 13 below comes through a render unchanged.
    CSamplingStatement s(1, 99);
    EXPECT_EQ(s.GetText(0, Model(3)), "Sampling in 133MHz TIMING mode\r\n");
    EXPECT_EQ(s.GetFrequency(), 0);
    CSamplingStatement kept(1, 13);
    kept.GetText(0, Model(3));
    EXPECT_EQ(kept.GetFrequency(), 13);
}

TEST(SeqStatement, CopySharesTheLinks)
{
    CStoreStatement next("A");
    CGotoStatement child(2);
    CIfStatement s("B");
    // The links point at objects on the stack, and after the copy two statements hold the same
    // pair. A destructor that deleted its links would therefore free stack memory, and do it
    // twice.
    s.SetNext(&next);
    s.SetChild(&child);
    CIfStatement copy(s);
    EXPECT_EQ(copy.GetNext(), &next);
    EXPECT_EQ(copy.GetChild(), &child);
    EXPECT_EQ(copy.GetExpression(), "B");
    EXPECT_EQ(copy.GetTemplate(), "If (%s) then\r\n");
}

std::vector<std::string> Tokens(const CSeqEventExpressionModel& m) { return m.GetTokens(); }

TEST(SeqExpressionModel, Parse)
{
    const std::vector<std::string> abc = {"A", "B", "C"};
    CSeqEventExpressionModel m;
    ASSERT_TRUE(m.Parse("(A+B)*!C", abc, false));
    // Index 0 holds an empty token in front of the expression, so the real tokens start at 1 and
    // the eight parts of this text give nine entries.
    EXPECT_EQ(Tokens(m), (std::vector<std::string>{"", "(", "A", "+", "B", ")", "*", "!", "C"}));
    EXPECT_EQ(m.GetText(), "(A+B)*!C");
    // Blanks are not skipped: the text is refused and just the leading empty token is left.
    EXPECT_FALSE(m.Parse("A + B", abc, false));
    EXPECT_EQ(Tokens(m), (std::vector<std::string>{""}));
    // The last argument chooses the keyword set: true, for a Store, accepts ALL and refuses
    // ANYTHING, and false does the reverse.
    EXPECT_FALSE(m.Parse("ANYTHING", abc, true));
    EXPECT_FALSE(m.Parse("ALL", abc, false));
    EXPECT_TRUE(m.Parse("ALL", abc, true));
    EXPECT_TRUE(m.Parse("ANYTHING", abc, false));
    EXPECT_TRUE(m.Parse("", abc, false));
    EXPECT_EQ(Tokens(m), (std::vector<std::string>{""}));
    EXPECT_FALSE(m.Parse("A*D+B", abc, false));
    // A failed parse can leave a partial list: D is unknown, but A and * in front of it are kept.
    // The return value has to be checked before the tokens are used.
    EXPECT_EQ(Tokens(m), (std::vector<std::string>{"", "A", "*"}));
}

TEST(SeqExpressionModel, TokenAccess)
{
    CSeqEventExpressionModel m;
    ASSERT_TRUE(m.Parse("A+B", {"A", "B", "C"}, false));
    std::string t;
    // "A+B" has the indexes 0 to 3 with the empty token counted, so 3 is B and 4 is already past
    // the end.
    EXPECT_TRUE(m.GetToken(3, t));
    EXPECT_EQ(t, "B");
    EXPECT_FALSE(m.GetToken(4, t));
    EXPECT_FALSE(m.GetToken(-1, t));
    EXPECT_TRUE(m.SetToken(3, "C"));
    EXPECT_FALSE(m.SetToken(4, "C"));
    EXPECT_EQ(m.GetText(), "A+C");
    EXPECT_FALSE(m.RemoveToken(-1));
    EXPECT_FALSE(m.RemoveToken(4));
    EXPECT_TRUE(m.RemoveToken(3));
    // Removing a token does not check the grammar; the dangling operator stays.
    EXPECT_EQ(m.GetText(), "A+");
    // IsWord looks in the name list given to Parse, not in the current tokens: C was just removed
    // from the expression and is still a word. The comparison respects case, and a keyword is not
    // a word.
    EXPECT_TRUE(m.IsWord("C"));
    EXPECT_FALSE(m.IsWord("c"));
    EXPECT_FALSE(m.IsWord("ALL"));
}

TEST(SeqExpressionModel, InsertToken)
{
    const std::vector<std::string> names = {"A", "THING", "LAN"};
    struct Case {
        std::string start;
        bool store;
        std::string token;
        bool ok;
    };
    // A keyword goes into an empty expression if it suits the store flag, and nothing may follow
    // it. Between ordinary tokens neither grammar nor names are checked: B is accepted right after
    // A, giving "AB", although B is not in the list.
    const Case cases[] = {
        {"", true, "ALL", true},
        {"", true, "NOTHING", true},
        {"", true, "ANYTHING", false},
        {"", false, "ANYTHING", true},
        {"", false, "ALL", false},
        {"", false, "NOTHING", false},
        {"ALL", true, "+", false},
        {"NOTHING", true, "A", false},
        {"ANYTHING", false, "*", false},
        // A lone event grows, whatever letters its name has.
        {"A", false, "+", true},
        {"THING", false, "*", true},
        {"LAN", true, "+", true},
        {"A", false, "B", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start + " <- " + c.token);
        CSeqEventExpressionModel m;
        ASSERT_TRUE(m.Parse(c.start, names, c.store));
        // The token count as index means append; for an empty expression that is 1, behind the
        // leading empty token.
        EXPECT_EQ(m.InsertToken(static_cast<int>(m.GetTokens().size()), c.token), c.ok);
        EXPECT_EQ(m.GetText(), c.ok ? c.start + c.token : c.start);
    }
    CSeqEventExpressionModel m;
    ASSERT_TRUE(m.Parse("", names, false));
    EXPECT_FALSE(m.InsertToken(-1, "A"));
}

TEST(SeqExpressionModel, RenameReplacesWholeTokens)
{
    CSeqEventExpressionModel m;
    ASSERT_TRUE(m.Parse("A*AB", {"A", "AB"}, false));
    m.ReplaceWord("A", "X");
    // Replacing by substring would give "X*XB"; comparing whole tokens leaves AB alone.
    EXPECT_EQ(m.GetText(), "X*AB");
}

TEST(SeqEventExpression, TableOfEightEvents)
{
    CSeqEventExpression e(8);
    // The sizes match one bit for each combination of events: 8 events give 256 bits or 32 bytes,
    // and 5 give 32 bits or 4 bytes. A new table is filled with ones.
    EXPECT_EQ(e.Table(), std::vector<std::uint8_t>(32, 0xFF));
    CSeqEventExpression small(5);
    EXPECT_EQ(small.Table().size(), 4u);
    // A longer input does not enlarge the table: of the 40 bytes, 32 are kept.
    e.SetTable(std::vector<std::uint8_t>(40, 0x12));
    EXPECT_EQ(e.Table(), std::vector<std::uint8_t>(32, 0x12));
    e.SetTarget(4);
    e.SetTrigger(1);
    CSeqEventExpression copy(e);
    EXPECT_EQ(copy.GetTarget(), 4);
    EXPECT_EQ(copy.GetTrigger(), 1);
    EXPECT_EQ(copy.Table(), e.Table());
}

} // namespace
