// The strict argument scanners, the token count and the normalisation.
#include "exerciser/ExerciserArgScanner.h"

#include <gtest/gtest.h>

using namespace exer;

TEST(ExerciserArgScanner, ConversionsStopAtTheFirstThatFails) {
    static constexpr Conv convs[] = {Conv::X64, Conv::C, Conv::D, Conv::W, Conv::X};
    ArgValue v[5];
    EXPECT_EQ(ScanArguments("1000 m 4 rb ff", convs, v), 5u);
    EXPECT_EQ(v[0].num, 0x1000u);
    EXPECT_EQ(v[1].ch, 'm');
    EXPECT_EQ(v[2].num, 4u);
    EXPECT_EQ(v[3].word, "rb");
    EXPECT_EQ(v[4].num, 0xFFu);
    EXPECT_EQ(ScanArguments("1000 m -4", convs, v), 2u);         // no sign
    // Each conversion takes up where the one before stopped, with or without a blank between them;
    // nothing is left for W here, so the count is 3.
    EXPECT_EQ(ScanArguments("0x10", convs, v), 3u);              // 0, the character x, then 10
    EXPECT_EQ(ScanArguments("ffffffffffffffff m 4294967295 w 123456789", convs, v), 4u);   // 9 hex digits in 32 bits
    EXPECT_EQ(ScanArguments("10000000000000000", convs, v), 0u);   // 17 significant digits
    EXPECT_EQ(ScanArguments("0000000000000000001", convs, v), 1u); // leading zeros are no digits of the value
    EXPECT_EQ(ScanArguments("1 m 4294967296", convs, v), 2u);
    EXPECT_EQ(ScanArguments("1 m 1 " + std::string(301, 'w'), convs, v), 3u);
    EXPECT_EQ(ScanArguments("1 m 1 " + std::string(300, 'w'), convs, v), 4u);
    // v still holds the scan just above, which filled its first four values, so the reprint of
    // three depends on that call having run last.
    EXPECT_EQ(ReprintArguments(convs, v, 3), "1 m 1");
}

TEST(ExerciserArgScanner, TokensAndNormalisation) {
    EXPECT_EQ(CountTokens(""), 0u);
    EXPECT_EQ(CountTokens("a,b\tc\nd  e"), 5u);
    EXPECT_EQ(CountTokens(",,"), 0u);
    // Leading zeros go from each token, but a token of zeros alone keeps one. In 0x1000 the zero
    // is followed by x and therefore counts as leading, which leaves x1000.
    EXPECT_EQ(NormalizeArguments(" 0001000 0 00 0a 10  "), "1000 0 0 a 10");
    EXPECT_EQ(NormalizeArguments(" 0x1000"), "x1000");
    EXPECT_EQ(NormalizeArguments("  000"), "0");
    EXPECT_EQ(NormalizeArguments(" 1 0"), "1 0");
    EXPECT_EQ(NormalizeArguments(""), "");
    EXPECT_EQ(TrimBlanks(" \t a b \r\n"), "a b");
    std::uint64_t v = 0;
    // The limit counts characters here, leading zeros included: 00ff passes with 4 and fails with
    // 3, though its value has two digits.
    EXPECT_TRUE(ParseHexText("00ff", 4, v));
    EXPECT_EQ(v, 0xFFu);
    EXPECT_FALSE(ParseHexText("00ff", 3, v));
    EXPECT_FALSE(ParseHexText("", 3, v));
    std::uint32_t d = 0;
    EXPECT_TRUE(ParseDecText("4294967295", d));
    EXPECT_FALSE(ParseDecText("4294967296", d));
    EXPECT_FALSE(ParseDecText("1a", d));
}
