// The sequencer text editor's rules without a widget: parameter spans,
// click columns, parameter moves, enabling, change codes, list contents,
// number commits, token moves, prompts and the list placement.

#include "setup/sequencer/SeqTextEditRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace seqtext;

namespace {

// Exercises the rules of the text editor as plain functions on strings, line kinds and small
// structs, with no widget involved. Two sample listing lines, a Delay with three parameters and a
// Count with two, feed both the span and the click tests. The later cases follow an edit through
// its stages: whether a line accepts it, which change code it yields, what the choice list offers,
// how typed digits are committed and where the list is placed. Many cases are table rows of input
// and expected result, so a changed rule usually means a changed row.
const std::string kDelayLine = "   1c: Delay 100 ns then if (A*B) then";
const std::string kCountLine = "   2a:    Count 5 occurrences of (A) then";

std::string Cut(const std::string& line, Span s) { return s.valid() ? line.substr(s.start, s.length) : "<none>"; }

TEST(SeqTextEditRulesTest, ParameterSpans)
{
    // Parameters count from 1 in reading order. The outer parentheses belong to the statement and
    // are left out, while inner ones stay, so "(!(A+B))" yields "!(A+B)". The percent sign is part
    // of the trigger parameter. A number beyond the last parameter, such as 3 on a Count, gives an
    // invalid span.
    const struct {
        std::string line;
        int kind, param;
        const char* text;
    } cases[] = {
        {kDelayLine, kDelay, 1, "100"},
        {kDelayLine, kDelay, 2, "ns"},
        {kDelayLine, kDelay, 3, "A*B"},
        {kCountLine, kCount, 1, "5"},
        {kCountLine, kCount, 2, "A"},
        {"=> 1b: Store (!(A+B))", kStore, 1, "!(A+B)"},
        {"   1d: Elsif (B) then", kElsif, 1, "B"},
        {"   2b:       Trigger at 50% of trace", kTrigger, 1, "50%"},
        {"   2c:       Goto 12", kGoto, 1, "12"},
        {"   1e: Endif", kEndif, 1, ""},
        {"   1e: Endif", kEndif, 2, "<none>"},
        {kCountLine, kCount, 3, "<none>"},
        {"", kNoLine, 1, "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cut(c.line, ParameterSpan(c.line, c.kind, c.param)), c.text) << c.line << " p" << c.param;
}

TEST(SeqTextEditRulesTest, ClickColumns)
{
    // Columns are measured from the keyword, which keeps the rows independent of the label and
    // indent before it. In "Delay 100 ns then" the number ends at offset 8 and the unit starts at
    // 10; offset 9, the blank between them, still selects the number. The unit reaches to offset
    // 13, the first letter of "then", and the expression takes over at 14.
    const int delay = static_cast<int>(kDelayLine.find("Delay "));   // "Delay 100 ns then"
    const int count = static_cast<int>(kCountLine.find("Count "));   // "Count 5 occurrences"
    const struct {
        const std::string* line;
        int kind, column, param;
    } cases[] = {
        {&kDelayLine, kDelay, delay, 1},       {&kDelayLine, kDelay, delay + 9, 1},  {&kDelayLine, kDelay, delay + 10, 2},
        {&kDelayLine, kDelay, delay + 13, 2},  {&kDelayLine, kDelay, delay + 14, 3}, {&kDelayLine, kDelay, delay + 30, 3},
        {&kCountLine, kCount, count + 12, 1},  {&kCountLine, kCount, count + 13, 2}, {&kCountLine, kCount, count + 28, 2},
        {&kDelayLine, kIf, delay + 30, 1},
    };
    // The line kind decides as well as the column: offset 30 of the same text is parameter 3 for a
    // Delay but 1 for an If, which has no other parameter.
    for (const auto& c : cases)
        EXPECT_EQ(ParameterAtColumn(*c.line, c.kind, c.column), c.param) << c.column;
}

TEST(SeqTextEditRulesTest, ParameterMoves)
{
    // Right: Delay 1 -> 2 -> 3 -> next line; Count 1 -> 2 -> next line; last line stays.
    const struct { int line, kind, param, lines; ParamPos to; } right[] = {
        {2, kDelay, 0, 14, {2, 1}}, {2, kDelay, 1, 14, {2, 2}}, {2, kDelay, 2, 14, {2, 3}},
        {2, kDelay, 3, 14, {3, 1}}, {3, kCount, 2, 14, {4, 1}}, {4, kTrigger, 1, 14, {5, 1}},
        {12, kEndif, 1, 14, {12, 1}},
    };
    for (const auto& c : right) {
        const ParamPos p = NextParameter(c.line, c.kind, c.param, c.lines);
        EXPECT_EQ(p.line, c.to.line) << c.line << "/" << c.param;
        EXPECT_EQ(p.param, c.to.param) << c.line << "/" << c.param;
    }
    // Left: the previous line's last parameter (a Delay's or Count's expression).
    const struct { int line, kind, param, previous; ParamPos to; } left[] = {
        {3, kCount, 1, kDelay, {2, 3}}, {4, kTrigger, 1, kCount, {3, 2}}, {3, kCount, 2, kDelay, {3, 1}},
        {2, kDelay, 3, kStore, {2, 2}}, {2, kDelay, 1, kStore, {1, 1}}, {0, kSampling, 1, kNoLine, {0, 1}},
    };
    for (const auto& c : left) {
        const ParamPos p = PreviousParameter(c.line, c.kind, c.param, c.previous);
        EXPECT_EQ(p.line, c.to.line) << c.line << "/" << c.param;
        EXPECT_EQ(p.param, c.to.param) << c.line << "/" << c.param;
    }
}

TEST(SeqTextEditRulesTest, InsertAndDeleteEnabling)
{
    // 6 widget lines: statements 0..4 and the trailing empty line.
    const struct { int line, kind; bool insert, remove; } cases[] = {
        {0, kSampling, false, false}, {1, kStore, true, false}, {2, kIf, true, true},
        {4, kEndif, false, false},    {4, kStore, true, true},   {5, kNoLine, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CanInsertAt(c.line, 6, c.kind), c.insert) << c.line;
        EXPECT_EQ(CanDeleteAt(c.line, 6, c.kind), c.remove) << c.line;
    }
}

TEST(SeqTextEditRulesTest, ChangeCodes)
{
    // A count that grows from 2 to 3 gives code 2; an unchanged count gives code 5 together with
    // the edited line.
    EXPECT_EQ(InsertChange(2, 3, 6).code, 2);
    EXPECT_EQ(InsertChange(2, 2, 6).code, 5);
    EXPECT_EQ(InsertChange(2, 2, 6).line, 6);
    const struct { int before, after, kind, previous, next; Change change; } cases[] = {
        {3, 3, kStore, kElsif, kIf, {1, -1}},    {3, 3, kStore, kElsif, kCount, {1, -1}},
        {3, 2, kIf, kSampling, kTrigger, {3, 8}}, {3, 2, kCount, kStore, kTrigger, {4, 8}},
        {3, 2, kDelay, kStore, kGoto, {4, 8}},    {3, 2, kElsif, kStore, kHalt, {3, 8}},
        {3, 3, kTrigger, kIf, kEndif, {6, 9}},   {3, 3, kStore, kElsif, kGoto, {6, 9}},
    };
    for (const auto& c : cases) {
        const Change got = DeleteChange(c.before, c.after, c.kind, c.previous, c.next, 8);
        EXPECT_EQ(got.code, c.change.code) << c.kind;
        EXPECT_EQ(got.line, c.change.line) << c.kind;
    }
}

TEST(SeqTextEditRulesTest, KeywordsAreWholeTokens)
{
    // The text is split at operators and parentheses before comparing, so BALL and ALLX are event
    // names although they contain ALL, while the NOTHING in "!NOTHING" counts.
    const struct { const char* text; bool keyword; } cases[] = {
        {"BALL", false}, {"A", false}, {"THING", false}, {"ALLX*B", false}, {"ALL", true},
        {"!NOTHING", true}, {"NOTHING+A", true}, {"(ANYTHING)", true}, {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasKeywordToken(c.text), c.keyword) << c.text;
}

TEST(SeqTextEditRulesTest, ChoiceLists)
{
    // "Anything" heads the names but appears in none of the lists expected below; the keywords
    // take its place where they are allowed.
    const std::vector<std::string> names = {"Anything", "A", "B"};
    // Operators: the five with the token selected.
    ChoiceList l = ReplaceList("*", 3, false, names);
    EXPECT_EQ(l.items, (std::vector<std::string>{"!", "+", "*", "(", ")"}));
    EXPECT_EQ(l.selected, 2);
    // A lone Store event: NOTHING and ALL first; a guard: ANYTHING; more tokens: names only.
    l = ReplaceList("B", 1, true, names);
    EXPECT_EQ(l.items, (std::vector<std::string>{"NOTHING", "ALL", "A", "B"}));
    // The selection follows the current token through the added keywords: B is second among the
    // remaining names and lands at index 3 behind NOTHING and ALL.
    EXPECT_EQ(l.selected, 3);
    EXPECT_EQ(ReplaceList("A", 1, false, names).items, (std::vector<std::string>{"ANYTHING", "A", "B"}));
    EXPECT_EQ(ReplaceList("A", 3, true, names).items, (std::vector<std::string>{"A", "B"}));
    // Event insertion: keywords only into an empty expression; refused beside a keyword.
    EXPECT_EQ(EventInsertList("", true, names).items, (std::vector<std::string>{"NOTHING", "ALL", "A", "B"}));
    // The expression already holds tokens, so the keywords are no longer offered.
    EXPECT_EQ(EventInsertList("A*", true, names).items, (std::vector<std::string>{"A", "B"}));
    const struct { const char* text; bool refused; } refuse[] = {
        {"A", false}, {"BALL", false}, {"ALL", true}, {"NOTHING+A", true}, {"!NOTHING", true}, {"ANYTHING", true}};
    for (const auto& c : refuse)
        EXPECT_EQ(EventInsertList(c.text, false, {"A", "BALL"}).refused, c.refused) << c.text;
    // Units, targets, trigger positions, statements.
    l = UnitList(1);
    // The order equals the unit index of a Delay statement, 0 ms, 1 us, 2 ns, so that index can
    // serve as the selection directly.
    EXPECT_EQ(l.items, (std::vector<std::string>{"ms", "us", "ns"}));
    EXPECT_EQ(l.selected, 1);
    // With a single state or none there is no other target to choose, and the list is refused
    // instead of opening with one entry.
    EXPECT_TRUE(TargetList(1, 1).refused);
    EXPECT_TRUE(TargetList(0, 1).refused);
    l = TargetList(3, 2);
    EXPECT_EQ(l.items, (std::vector<std::string>{"1", "2", "3"}));
    // Targets are numbered from 1 and list entries from 0, so target 2 is entry 1.
    EXPECT_EQ(l.selected, 1);
    EXPECT_EQ(TriggerPositionList({"0%", "1%", "2%"}, 2).selected, 2);
    l = StatementList({1, 3, 4, 8});
    EXPECT_EQ(l.items, (std::vector<std::string>{"Store", "Delay", "Count", "Goto"}));
    EXPECT_EQ(l.selected, 0);
    EXPECT_TRUE(StatementList({}).refused);
}

TEST(SeqTextEditRulesTest, NumberCommits)
{
    // A delay is held between 1 and 30000, a count between 2 and 4294967295; empty input gives the
    // lower bound. 9999999999 does not fit in 32 bits, so the conversion has to stop at the limit
    // rather than wrap around.
    const struct { const char* digits; std::uint32_t delay, count; } cases[] = {
        {"", 1, 2},        {"0", 1, 2},         {"1", 1, 2},           {"2", 2, 2},
        {"12345", 12345, 12345}, {"30000", 30000, 30000}, {"40000", 30000, 40000},
        {"4294967295", 30000, 4294967295u}, {"9999999999", 30000, 4294967295u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommitDelayValue(c.digits), c.delay) << c.digits;
        EXPECT_EQ(CommitCountValue(c.digits), c.count) << c.digits;
    }
    // The limits equal the digits of the largest values, five for 30000 and ten for 4294967295.
    // Five digits still let 40000 be typed, which is why the commit has to clamp as well.
    EXPECT_EQ(DigitLimit(false), 5);
    EXPECT_EQ(DigitLimit(true), 10);
}

TEST(SeqTextEditRulesTest, TokenMoves)
{
    // Tokens: "", A, *, B (total 4).
    const struct { int current; TokenKey key; int to; } cases[] = {
        {1, TokenKey::Left, 0}, {0, TokenKey::Left, 0}, {2, TokenKey::Right, 3}, {3, TokenKey::Right, 3},
        {2, TokenKey::Home, 0}, {0, TokenKey::End, 3},
    };
    // Moves stay within 0 and total - 1, here 3. Index 0 is the leading empty token, so Home
    // stands before the first real token A.
    for (const auto& c : cases)
        EXPECT_EQ(MoveToken(c.current, c.key, 4), c.to);
}

TEST(SeqTextEditRulesTest, Prompts)
{
    EditState s;
    EXPECT_EQ(Prompt(s, ""), "Select Ins to insert new statement, Del to delete current statement, or Enter to edit parameter");
    s.statementList = true;
    EXPECT_EQ(Prompt(s, ""), "Select Ret to leave with update or Esc to leave without update");
    // The flags add up, so the state is cleared before another mode is tried; the list flag would
    // otherwise carry over into the expression prompts.
    s = {};
    s.exprEdit = true;
    EXPECT_EQ(Prompt(s, ""), "Event expression edit mode: Select Shift+End to leave with save or Esc to leave without save");
    // Inserting refines the expression mode: exprEdit stays set and supplies the prefix, and the
    // second flag changes just the hint behind it.
    s.insertingEvent = true;
    EXPECT_EQ(Prompt(s, ""), "Event expression edit mode: Select Ret to insert new event or Esc to leave");
    s.insertingEvent = false;
    s.listForParam = true;
    EXPECT_EQ(Prompt(s, ""), "Event expression edit mode: Select Ret to leave with update or Esc to leave without update");
    // A message takes the place of the key hint but keeps the mode prefix, even with a list open.
    EXPECT_EQ(Prompt(s, "Unknown event"), "Event expression edit mode: Unknown event");
    EXPECT_FALSE(IsEditing(EditState{}));
    EXPECT_TRUE(IsEditing(s));
}

TEST(SeqTextEditRulesTest, FirstLine)
{
    // "Start Sampling" without a mode receives the given one. A line that already names its mode
    // loses just the word Start, and the passed "X" is not used. The lines after the first are
    // left as they are.
    EXPECT_EQ(ReplaceFirstLine("  1a: Start Sampling\r\nx\r\n", 1, "TRANSFER"), "  1a: Sampling in TRANSFER mode\r\nx\r\n");
    EXPECT_EQ(ReplaceFirstLine("  1a: Start Sampling in STATE mode\r\n", 2, "X"), "  1a: Sampling in STATE mode\r\n");
    EXPECT_EQ(ReplaceFirstLine("  1a: Sampling in STATE mode\r\n", 1, "X"), "  1a: Sampling in STATE mode\r\n");
}

TEST(SeqTextEditRulesTest, ListPlacement)
{
    // Rows of 10 px, character 12 x 8, selection at (40, 20): the list starts at y 32.
    const struct { int items, viewHeight, rows, y; bool scroll; } cases[] = {
        {3, 400, 3, 32, false},  {15, 400, 10, 32, true}, {15, 100, 6, 32, true},
        {15, 68, 3, 32, true},   {15, 47, 1, 32, true},  {4, 40, 1, 20, true},
    };
    // With 100 px of view, 68 remain below y 32; six rows take 6 * 10 + 5 = 65 and a seventh would
    // not fit. A tall view is capped at ten rows. With 40 px not even one row fits below, so the
    // list moves up to y 20, where 15 px end at 35. The scroll bar appears when some items are
    // hidden and widens the box by 16.
    for (const auto& c : cases) {
        const ListGeometry g = PlaceList(40, 20, 12, 8, 10, c.items, 5, 16, c.viewHeight);
        EXPECT_EQ(g.visibleRows, c.rows) << c.viewHeight;
        EXPECT_EQ(g.y, c.y) << c.viewHeight;
        EXPECT_EQ(g.scrollBar, c.scroll) << c.viewHeight;
        EXPECT_EQ(g.height, c.rows * 10 + 5);
        EXPECT_EQ(g.width, 6 * 8 + (c.scroll ? 16 : 0));
    }
    // A selection scrolled out to the left gives a negative x, which is clamped to the edge of the
    // view.
    EXPECT_EQ(PlaceList(-30, 20, 12, 8, 10, 2, 7, 16, 400).x, 0);
}

} // namespace
