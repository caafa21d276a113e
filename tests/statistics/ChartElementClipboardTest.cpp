// The chart element's clipboard block: its bytes laid out by hand, and the
// reader's bounds on truncated and malformed blocks.
#include "setup/CLex.h"
#include "statistics/CStatisticsChartElementDefinition.h"
#include "statistics/ChartElementClipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// (helpers named apart from other tests of the unity batch)

std::vector<std::uint8_t> ClipBytes(std::initializer_list<int> list)
{
    std::vector<std::uint8_t> out;
    for (int b : list)
        out.push_back(static_cast<std::uint8_t>(b));
    return out;
}

void ClipAppend(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

CStatisticsChartElementDefinition Sample()
{
    CStatisticsChartElementDefinition e;
    e.SetName("Ab");
    e.SetDescription("d");
    CLex counter, number;
    counter.SetToken(CLex::kName, "C", 16);
    number.SetToken(CLex::kNumber, "2", 0);
    CLex times;
    times.SetToken(CLex::kTimes, "*", 0);
    e.SetEquation({counter, times, number});
    e.SetFlags(0x401);
    e.SetCounterSlot(9);
    return e;
}

// The block of Sample(), byte by byte.
std::vector<std::uint8_t> Golden()
{
    std::vector<std::uint8_t> b = ClipBytes({'A', 'b', 0, 'd', 0, 3, 0, 0, 0});
    // "C": position 16, kind 0, value 0.0, text, type 0, value type 5.
    ClipAppend(b, ClipBytes({16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'C', 0, 0, 0, 0, 0, 5, 0, 0, 0}));
    // "*": type 4, value type 2.
    ClipAppend(b, ClipBytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '*', 0, 4, 0, 0, 0, 2, 0, 0, 0}));
    // "2": value 2.0 = 0x4000000000000000, type 1, value type 5.
    ClipAppend(b, ClipBytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, '2', 0, 1, 0, 0, 0, 5, 0, 0, 0}));
    ClipAppend(b, ClipBytes({0x01, 0x04, 0, 0}));
    return b;
}

TEST(ChartElementClipboard, BlockIsByteExact)
{
    const std::vector<std::uint8_t> block = stats::WriteChartElementBlock(Sample());
    EXPECT_EQ(block, Golden());
    // Name + description lengths + 10 + (25 + text length) per token.
    EXPECT_EQ(block.size(), 2u + 1u + 10u + 3u * 26u);
}

TEST(ChartElementClipboard, ReadAppendsRowCountAndKeepsSlot)
{
    const std::vector<std::uint8_t> block = Golden();
    CStatisticsChartElementDefinition e;
    e.SetCounterSlot(33);
    ASSERT_TRUE(stats::ReadChartElementBlock(block.data(), block.size(), 3, &e));
    EXPECT_EQ(e.GetName(), "Ab3");
    EXPECT_EQ(e.GetDescription(), "d");
    EXPECT_EQ(e.GetFlags(), 0x401u);
    ASSERT_EQ(e.GetEquation().size(), 3u);
    EXPECT_EQ(e.GetEquation()[0].GetText(), "C");
    EXPECT_EQ(e.GetEquation()[0].GetPosition(), 16u);
    EXPECT_EQ(e.GetEquation()[2].GetType(), CLex::kNumber);
    EXPECT_DOUBLE_EQ(e.GetEquation()[2].GetValue(), 2.0);
    // The compiled form is rebuilt: the operator first.
    ASSERT_EQ(e.GetCompiledEquation().size(), 3u);
    EXPECT_EQ(e.GetCompiledEquation()[0].GetText(), "*");
    // The slot is not in the block; the reader leaves the element's own.
    EXPECT_EQ(e.GetCounterSlot(), 33u);
}

TEST(ChartElementClipboard, BadBlocksAreRefusedAndChangeNothing)
{
    const std::vector<std::uint8_t> good = Golden();
    std::vector<std::vector<std::uint8_t>> bad;
    for (std::size_t n = 0; n < good.size(); ++n)   // every truncation
        bad.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    bad.push_back(ClipBytes({'N', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));        // count -1
    bad.push_back(ClipBytes({'N', 0, 0, 0x01, 0x10, 0, 0, 0, 0, 0, 0}));              // count 4097
    bad.push_back(ClipBytes({'N', 'a', 'm', 'e', 0, 'D', 'e', 's', 'c'}));            // no end to the description
    bad.push_back(ClipBytes({'N', 'a', 'm', 'e'}));                                   // no end to the name
    std::vector<std::uint8_t> badType = good;
    badType[9 + 18] = 10;   // the first token's type
    bad.push_back(badType);
    std::vector<std::uint8_t> noTextEnd = ClipBytes({'N', 0, 0, 1, 0, 0, 0});
    ClipAppend(noTextEnd, std::vector<std::uint8_t>(16, 0));
    ClipAppend(noTextEnd, ClipBytes({'x', 'x', 'x'}));
    bad.push_back(noTextEnd);
    for (std::size_t i = 0; i < bad.size(); ++i) {
        // A copy on the heap of exactly its size, so that ASan sees a read past it.
        std::vector<std::uint8_t> exact(bad[i]);
        exact.shrink_to_fit();
        CStatisticsChartElementDefinition e;
        e.SetName("keep");
        EXPECT_FALSE(stats::ReadChartElementBlock(exact.empty() ? nullptr : exact.data(), exact.size(), 1, &e))
            << "case " << i;
        EXPECT_EQ(e.GetName(), "keep") << "case " << i;
        EXPECT_TRUE(e.GetEquation().empty()) << "case " << i;
    }
}

TEST(ChartElementClipboard, PaddingAfterTheFlagsIsIgnoredAndZeroTokensRead)
{
    std::vector<std::uint8_t> block = Golden();
    block.push_back(0);
    block.push_back(0);
    CStatisticsChartElementDefinition e;
    EXPECT_TRUE(stats::ReadChartElementBlock(block.data(), block.size(), 0, &e));
    const std::vector<std::uint8_t> empty = ClipBytes({'E', 0, 0, 0, 0, 0, 0, 7, 0, 0, 0});
    EXPECT_TRUE(stats::ReadChartElementBlock(empty.data(), empty.size(), 2, &e));
    EXPECT_EQ(e.GetName(), "E2");
    EXPECT_EQ(e.GetFlags(), 7u);
    EXPECT_TRUE(e.GetEquation().empty());
}

TEST(ChartElementClipboard, SlotBlockIsFourBytes)
{
    EXPECT_EQ(stats::WriteChartElementSlot(0x01020304), ClipBytes({4, 3, 2, 1}));
    const std::vector<std::uint8_t> four = ClipBytes({9, 0, 0, 0});
    EXPECT_EQ(stats::ReadChartElementSlot(four.data(), four.size()), 9u);
    const std::vector<std::uint8_t> three = ClipBytes({9, 0, 0});
    EXPECT_FALSE(stats::ReadChartElementSlot(three.data(), three.size()));
    const std::vector<std::uint8_t> five = ClipBytes({9, 0, 0, 0, 0});
    EXPECT_FALSE(stats::ReadChartElementSlot(five.data(), five.size()));
}

} // namespace
