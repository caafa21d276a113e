// Statistics counters over events: compiled tables, the checker's messages
// and positions, renaming, and the stored record.

#include "platform/Archive.h"
#include "setup/CEventPattern.h"
#include "setup/CLex.h"
#include "statistics/CStatisticsEventExpression.h"
#include "support/ArchiveTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The patterns live on the heap, so the raw pointers in array stay valid while owned grows. They
// last only as long as this object, so a test keeps it alive for as long as it uses the array.
struct Events {
    std::vector<std::unique_ptr<CEventPattern>> owned;
    CStatisticsEventExpression::EventArray array;
    explicit Events(const std::vector<std::string>& names)
    {
        for (const auto& n : names) {
            owned.push_back(std::make_unique<CEventPattern>());
            owned.back()->SetName(n);
            array.push_back(owned.back().get());
        }
    }
};

// Combinations whose bit is set in the table, as [first, last] runs.
std::vector<std::pair<int, int>> Runs(const std::vector<std::uint8_t>& table)
{
    std::vector<std::pair<int, int>> runs;
    // Combination c is bit c % 8 of byte c / 8, so 130 is bit 2 of byte 16. The index is not
    // checked, so the table must hold at least 32 bytes.
    for (int c = 0; c < 256; ++c) {
        if (!((table[c / 8] >> (c % 8)) & 1))
            continue;
        // A set bit right after the last run extends it, and a gap starts a new run. A table with
        // no bits set gives an empty list.
        if (!runs.empty() && runs.back().second == c - 1)
            runs.back().second = c;
        else
            runs.push_back({c, c});
    }
    return runs;
}

TEST(StatisticsEventExpression, CompiledTables)
{
    Events events({"A", "B", "C"});
    using R = std::vector<std::pair<int, int>>;
    // The first used event weighs 128 in the combination number and the second 64. A alone
    // therefore covers 128 to 255, while B covers two runs, because bit 6 is set in 64 to 127 and
    // again in 192 to 255. For A+B the runs touch and merge into 64 to 255.
    const std::pair<std::string, R> cases[] = {
        {"A", {{128, 255}}},
        {"B", {{64, 127}, {192, 255}}},
        {"A*B", {{192, 255}}},
        {"!A", {{0, 127}}},
        {"A+B", {{64, 255}}},
        {"NOTHING", {}},
        {"ALL", {{0, 255}}},
        {"ANYTHING", {{0, 255}}},
    };
    for (const auto& [text, runs] : cases) {
        SCOPED_TRACE(text);
        CStatisticsEventExpression e;
        e.SetEquation(text);
        // A and B are used first, in that order.
        CStatisticsEventExpression::EventArray used = {events.array[0], events.array[1]};
        // The assert leaves the test on failure, so the table is not read after a failed compile.
        ASSERT_TRUE(e.Compile(&events.array, &used));
        EXPECT_EQ(Runs(e.GetCompiledTable()), runs);
    }
    // These fail for different reasons: ALL joined to another operand, blanks, a double negation,
    // unpaired brackets, a name that is not in the event array, and an operator with nothing after
    // it.
    for (const char* bad : {"ALL+A", "A * B", "!!A", "(A", "A)", "D", "A+"}) {
        SCOPED_TRACE(bad);
        CStatisticsEventExpression e;
        e.SetEquation(bad);
        CStatisticsEventExpression::EventArray used;
        EXPECT_FALSE(e.Compile(&events.array, &used));
    }
}

TEST(StatisticsEventExpression, NinthEventFails)
{
    Events events({"A", "B", "C", "D", "E", "F", "G", "H", "I"});
    CStatisticsEventExpression e;
    e.SetEquation("A+B+C+D+E+F+G+H");
    CStatisticsEventExpression::EventArray used;
    EXPECT_TRUE(e.Compile(&events.array, &used));
    e.SetEquation("I");
    EXPECT_FALSE(e.Compile(&events.array, &used));
    EXPECT_EQ(used.size(), 8u);
}

std::vector<CLex> Lex(const std::vector<std::pair<std::uint32_t, std::string>>& tokens)
{
    std::vector<CLex> out;
    for (const auto& [type, text] : tokens) {
        CLex l;
        // Tokens are built by hand, so the checker is tested without a scanner. The last argument
        // is 0 for every token, so it cannot supply the differing positions expected below.
        l.SetToken(type, text, 0);
        out.push_back(l);
    }
    return out;
}

TEST(StatisticsEventExpression, CheckEquation)
{
    Events events({"A", "B"});
    struct Case {
        std::vector<std::pair<std::uint32_t, std::string>> tokens;
        std::string error;
        int position;
    };
    // A misplaced token is reported at its index, as with the last A of A*(B)A at 5. A trailing
    // operator gives the position after the end, 2 for "A+", and missing right brackets give 0.
    // The unknown name Z ends in the message about eight events.
    const Case cases[] = {
        {{}, "Empty event expression is not allowed.", 0},
        {{{2, "+"}, {0, "A"}}, "'+' not allowed at start of event expression.", 0},
        {{{0, "A"}, {0, "B"}}, "'B' can not follow 'A'.", 1},
        {{{0, "A"}, {4, "*"}, {6, "("}, {0, "B"}, {7, ")"}, {0, "A"}}, "'A' can not follow ')'.", 5},
        {{{0, "A"}, {2, "+"}}, "'+' not allowed at end of event expression.", 2},
        {{{6, "("}, {0, "A"}}, "Missing right bracket at end of expression.", 0},
        {{{6, "("}, {6, "("}, {0, "A"}}, "Missing right brackets at end of expression.", 0},
        {{{0, "A"}, {7, ")"}, {2, "+"}, {0, "B"}}, "Too few left brackets before a right bracket.", 1},
        {{{0, "Z"}}, "Maximum 8 events can be used.", 0},
    };
    for (const Case& c : cases) {
        std::string text;
        for (const auto& t : c.tokens)
            text += t.second;
        SCOPED_TRACE(text);
        CStatisticsEventExpression e;
        e.SetEquation(text);
        std::string error;
        // Starting at -1 shows that an expected 0 was really written by the checker.
        int position = -1;
        EXPECT_FALSE(e.CheckEquation(Lex(c.tokens), events.array, error, position));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(position, c.position);
    }
    CStatisticsEventExpression ok;
    ok.SetEquation("A*!B");
    // The old text must be gone afterwards: success clears the message.
    std::string error = "x";
    int position = 0;
    EXPECT_TRUE(ok.CheckEquation(Lex({{0, "A"}, {4, "*"}, {9, "!"}, {0, "B"}}), events.array, error, position));
    EXPECT_EQ(error, "");
}

TEST(StatisticsEventExpression, ReplaceEventName)
{
    // Only whole names are replaced, so the A inside AB, A1 and BA stays.
    const std::pair<std::string, std::string> cases[] = {
        {"AB+A*(A)", "AB+C*(C)"}, {"A1+A", "A1+C"}, {"!A", "!C"}, {"BA", "BA"}, {"A", "C"}};
    for (const auto& [before, after] : cases) {
        CStatisticsEventExpression e;
        e.SetEquation(before);
        e.ReplaceEventName("A", "C");
        EXPECT_EQ(e.GetEquation(), after);
    }
}

TEST(StatisticsEventExpression, Record)
{
    CStatisticsEventExpression e;
    e.SetName("Reads");
    e.SetEquation("A+B");
    e.SetDescription("all reads");
    e.SetEnabled(false);
    const auto bytes = Store(e);
    EXPECT_EQ(bytes, Bytes().U32(1).Text("Reads").Text("A+B").U32(0).Text("all reads").U32(0).b);
    CStatisticsEventExpression loaded;
    Load(loaded, bytes);
    EXPECT_EQ(Store(loaded), bytes);
    // Each shorter prefix, the empty one included, must throw and leave the target as it was. The
    // target starts as a copy of e, so storing it again has to give the full bytes.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        CStatisticsEventExpression part = e;
        EXPECT_THROW(Load(part, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut)), plat::ArchiveError);
        EXPECT_EQ(Store(part), bytes);
    }
    CStatisticsEventExpression other = e;
    // A leading 2 instead of 1 does not throw. The object falls back to an empty name and enabled,
    // although it held "Reads" and was disabled, and the text "x" is not taken as the name.
    Load(other, Bytes().U32(2).Text("x").b);
    EXPECT_EQ(other.GetName(), "");
    EXPECT_TRUE(other.IsEnabled());
}

} // namespace
