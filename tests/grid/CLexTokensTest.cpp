#include "grid/CLexTokens.h"
#include "grid/CSmartValue.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

grid::CLexTokens MakeTokens(std::initializer_list<const char*> texts)
{
    grid::CLexTokens t;
    for (const char* s : texts) t.Insert(t.Count(), CLex::kName, s, 0);
    return t;
}

TEST(LexTokens, SnapToTokenTable)
{
    // "ab" "cdef" "g": boundaries 0, 2, 6, 7.
    const grid::CLexTokens t = MakeTokens({"ab", "cdef", "g"});
    ASSERT_EQ(t.Text(), "abcdefg");
    struct Case { int pos, direction, expected; };
    const Case cases[] = {
        {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 2}, {6, 0, 2}, {7, 0, 6}, {9, 0, 7},
        {0, 1, 2}, {2, 1, 6}, {5, 1, 6}, {6, 1, 7}, {7, 1, 7}, {-1, 1, 7}, {20, 1, 7},
        {0, 2, 0}, {1, 2, 2},   // tie between 0 and 2 goes to the later
        {3, 2, 2}, {4, 2, 6},   // middle of the four-character token: tie, later end
        {5, 2, 6}, {6, 2, 6}, {7, 2, 7}, {30, 2, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.SnapToToken(c.pos, c.direction), c.expected) << c.pos << " dir " << c.direction;
    const grid::CLexTokens empty;
    EXPECT_EQ(empty.SnapToToken(0, 0), 0);
    EXPECT_EQ(empty.SnapToToken(-1, 1), 0);
    EXPECT_EQ(empty.SnapToToken(3, 2), 0);
}

TEST(LexTokens, TokenIndicesAndEditing)
{
    grid::CLexTokens t = MakeTokens({"ab", "cdef", "g"});
    EXPECT_EQ(t.TokenIndexAt(0), 0);
    EXPECT_EQ(t.TokenIndexAt(2), 1);
    EXPECT_EQ(t.TokenIndexAt(6), 2);
    EXPECT_EQ(t.TokenIndexAt(7), 3);
    EXPECT_EQ(t.EndOf(-1), 0);
    EXPECT_EQ(t.EndOf(1), 6);
    EXPECT_EQ(t.Insert(1, CLex::kPlus, "+", 4), 2);
    EXPECT_EQ(t.Text(), "ab+cdefg");
    EXPECT_EQ(t.Tokens()[1].GetValueClass(), 1u);
    t.Erase(0, 2);
    EXPECT_EQ(t.Text(), "cdefg");
}

TEST(LexTokens, SetLexTextSplitsAtOperators)
{
    grid::CLexTokens t;
    t.SetLexText("(A + B)*!C D");
    std::vector<std::pair<std::uint32_t, std::string>> got;
    for (const CLex& l : t.Tokens()) got.emplace_back(l.GetType(), l.GetText());
    const std::vector<std::pair<std::uint32_t, std::string>> want = {
        {6, "("}, {0, "A "}, {2, "+"}, {0, " B"}, {7, ")"}, {4, "*"}, {9, "!"}, {0, "C D"}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(t.Text(), "(A + B)*!C D");
}

TEST(LexTokens, TypedOperatorsByMode)
{
    struct Case { char c; std::uint32_t mode; bool makes; std::uint32_t type; };
    const Case cases[] = {
        {'(', 0, true, 6}, {')', 1, true, 7}, {'*', 0, true, 4}, {'+', 2, true, 2},
        {'-', 0, true, 3}, {'-', 1, false, 0}, {'/', 0, true, 5}, {'/', 1, false, 0},
        {'^', 0, true, 8}, {'^', 1, false, 0}, {'!', 0, false, 0}, {'!', 1, true, 9},
        {'a', 0, false, 0}, {'1', 1, false, 0}, {' ', 0, false, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t type = 99;
        EXPECT_EQ(grid::CLexTokens::TypedToken(c.c, c.mode, &type), c.makes) << c.c << c.mode;
        if (c.makes) {
            EXPECT_EQ(type, c.type) << c.c;
        }
    }
}

TEST(LexBlock, ThreeOneCharacterTokensMakeEightyTwoBytesAndReadBackEqual)
{
    grid::CLexTokens t;
    t.Insert(0, CLex::kName, "A", 7);
    t.Insert(1, CLex::kPlus, "+", 8);
    t.Insert(2, CLex::kNumber, "5", 9);
    t.Tokens()[0].SetMark(3);
    const std::vector<std::uint8_t> block = grid::WriteLexBlock(t.Tokens());
    ASSERT_EQ(block.size(), 82u);
    EXPECT_EQ(block[0], 3);
    EXPECT_EQ(block[4], 3);              // kind word of the first record
    EXPECT_EQ(block[4 + 12], 0);         // its type
    EXPECT_EQ(block[4 + 16], 5);         // its value type
    EXPECT_EQ(block[4 + 20], 7);         // its position
    EXPECT_EQ(block[4 + 24], 'A');
    EXPECT_EQ(block[4 + 25], 0);
    double five = 0;
    std::memcpy(&five, &block[4 + 2 * 26 + 4], 8);
    EXPECT_EQ(five, 5.0);

    std::vector<CLex> back;
    std::string error;
    ASSERT_TRUE(grid::ReadLexBlock(block.data(), block.size(), &back, &error)) << error;
    ASSERT_EQ(back.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const CLex& a = t.Tokens()[i];
        EXPECT_EQ(back[i].GetText(), a.GetText());
        EXPECT_EQ(back[i].GetType(), a.GetType());
        EXPECT_EQ(back[i].GetPosition(), a.GetPosition());
        EXPECT_EQ(back[i].GetMark(), a.GetMark());
        EXPECT_EQ(back[i].GetValue(), a.GetValue());
        EXPECT_EQ(back[i].GetValueClass(), a.GetValueClass());
    }
    // Padding after the last record (a rounded clipboard block) is fine.
    std::vector<std::uint8_t> padded = block;
    padded.resize(128, 0);
    EXPECT_TRUE(grid::ReadLexBlock(padded.data(), padded.size(), &back, &error));
}

TEST(LexBlock, BadBlocksAreRefusedWhole)
{
    grid::CLexTokens t = MakeTokens({"AB", "C"});
    const std::vector<std::uint8_t> good = grid::WriteLexBlock(t.Tokens());
    const std::vector<CLex> sentinel = MakeTokens({"keep"}).Tokens();

    auto refused = [&](std::vector<std::uint8_t> block, const char* what) {
        std::vector<CLex> out = sentinel;
        std::string error;
        EXPECT_FALSE(grid::ReadLexBlock(block.data(), block.size(), &out, &error)) << what;
        EXPECT_FALSE(error.empty()) << what;
        ASSERT_EQ(out.size(), 1u) << what;
        EXPECT_EQ(out[0].GetText(), "keep") << what;
    };
    std::vector<std::uint8_t> more = good;
    more[0] = 3;   // claims a third record that is not there
    refused(more, "count past the records");
    std::vector<std::uint8_t> huge = good;
    huge[3] = 0x7f;
    refused(huge, "huge count");
    std::vector<std::uint8_t> noZero = good;
    noZero.pop_back();   // the last text loses its zero byte
    refused(noZero, "no zero byte");
    std::vector<std::uint8_t> cut(good.begin(), good.begin() + 20);
    refused(cut, "record cut short");
    refused({1, 0}, "no room for the count");
    refused({}, "empty");
    // A count that fits the minimum size but whose texts run past the end.
    std::vector<std::uint8_t> longText = {2, 0, 0, 0};
    longText.resize(4 + 24, 0);
    for (int i = 0; i < 30; ++i) longText.push_back('x');
    longText.push_back(0);
    refused(longText, "second record missing after a long first text");

    std::vector<CLex> out;
    std::string error;
    const std::vector<std::uint8_t> zero = {0, 0, 0, 0};
    EXPECT_TRUE(grid::ReadLexBlock(zero.data(), zero.size(), &out, &error));
    EXPECT_TRUE(out.empty());
}

TEST(SmartValue, CharacterClassesAndRanges)
{
    grid::CSmartValue v;
    v.SetRange(0, 100, 10);
    EXPECT_EQ(v.AllowedMask(), 1u);
    EXPECT_TRUE(v.CharPasses('7'));
    EXPECT_FALSE(v.CharPasses('-'));
    EXPECT_FALSE(v.CharPasses('a'));
    EXPECT_TRUE(v.CharPasses('\b'));
    EXPECT_EQ(v.TickFrequency(), 10);
    v.SetRange(-50, 50, 3);
    EXPECT_EQ(v.AllowedMask(), 17u);
    EXPECT_TRUE(v.CharPasses('-'));
    EXPECT_EQ(v.TickFrequency(), 33);   // (100 + 1) / 3
    struct Case { char c; unsigned classes; };
    const Case cases[] = {{'5', 85}, {'e', 70}, {'E', 70}, {'x', 66}, {'F', 66}, {'g', 2},
                          {'-', 20}, {'.', 4}, {'_', 40}, {'#', 8}};
    for (const Case& c : cases) EXPECT_EQ(grid::CSmartValue::CharClasses(c.c), c.classes) << c.c;
}

TEST(SmartValue, SetValueRefusedOutsideAndTypedValuesBounded)
{
    grid::CSmartValue v;
    v.SetRange(0, 100, 10);
    std::string text = "unchanged";
    EXPECT_FALSE(v.SetValue(200, &text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_TRUE(v.SetValue(42, &text));
    EXPECT_EQ(text, "42");
    std::string rewritten;
    bool bounded = false;
    EXPECT_EQ(v.TextCommitted("200", &rewritten, &bounded), 100);
    EXPECT_TRUE(bounded);
    EXPECT_EQ(rewritten, "100");
    EXPECT_EQ(v.TextCommitted("-5", &rewritten, &bounded), 0);
    EXPECT_EQ(rewritten, "0");
    rewritten.clear();
    EXPECT_EQ(v.TextCommitted("55", &rewritten, &bounded), 55);
    EXPECT_FALSE(bounded);
    EXPECT_TRUE(rewritten.empty());
    EXPECT_EQ(v.TextCommitted("99999999999999", &rewritten, &bounded), 100);
    // The slider: a repeated position is ignored.
    EXPECT_TRUE(v.SliderMoved(30, &text));
    EXPECT_EQ(text, "30");
    EXPECT_FALSE(v.SliderMoved(30, &text));
}

TEST(SmartValue, MappedMode)
{
    grid::CSmartValue v;
    v.SetSliderRange(1000, 2000, 4, 100);
    EXPECT_EQ(v.SliderMinimum(), 0);
    EXPECT_EQ(v.SliderMaximum(), 100);
    EXPECT_EQ(v.TickFrequency(), 25);
    std::string text;
    EXPECT_TRUE(v.SliderMoved(50, &text));
    EXPECT_EQ(text, "1500");
    std::string rewritten;
    bool bounded = false;
    EXPECT_EQ(v.TextCommitted("1250", &rewritten, &bounded), 25);
    EXPECT_EQ(v.TextCommitted("5000", &rewritten, &bounded), 100);
    EXPECT_EQ(rewritten, "2000");
    grid::CSmartValue flat;
    flat.SetSliderRange(5, 5, 0, 0);   // empty spans divide by nothing
    EXPECT_EQ(flat.TextCommitted("9", &rewritten, &bounded), 0);
    EXPECT_EQ(flat.TickFrequency(), 0);
}

} // namespace
