// 8b/10b code tables and the descrambling sequences of the lane view.

#include "model/LaneCodes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <set>

namespace {

using namespace lanecodes;

TEST(LaneCodes, EveryCharacterRoundTripsInBothDisparities)
{
    // An entry sits at the byte, plus 256 for a control character, plus 512 for the
    // positive-disparity column.
    const auto table = CodeGroupTable();
    int characters = 0;
    std::set<std::uint16_t> groups;
    for (unsigned control = 0; control < 2; ++control) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::uint16_t neg = table[byte + 256 * control];
            const std::uint16_t pos = table[byte + 256 * control + 512];
            // Zero marks a byte that has no control character, and then both columns must be
            // empty. All 256 data bytes and 12 control characters are left, which makes the 268
            // counted below.
            if (neg == 0) {
                EXPECT_EQ(pos, 0u);
                continue;
            }
            ++characters;
            for (const std::uint16_t g : {neg, pos}) {
                SCOPED_TRACE(g);
                const int ones = std::popcount(static_cast<unsigned>(g));
                EXPECT_TRUE(ones == 4 || ones == 5 || ones == 6);
                const DecodeRecord& r = DecodeCodeGroup(g);
                EXPECT_EQ(r.value, byte);
                // Masked, because a group from the positive column may carry kPositiveFlag as
                // well.
                EXPECT_EQ(r.flags & kControlFlag, control ? kControlFlag : 0);
                EXPECT_EQ(r.name[0], control ? 'K' : 'D');
                groups.insert(g);
            }
            // A code group with more ones than zeros is only used after negative disparity.
            if (std::popcount(static_cast<unsigned>(neg)) != 5) {
                // The groups have ten bits, so six ones go with four zeros. The positive column
                // must then hold a group with four ones, which brings the running disparity back.
                EXPECT_EQ(std::popcount(static_cast<unsigned>(neg)), 6);
                EXPECT_EQ(std::popcount(static_cast<unsigned>(pos)), 4);
            }
        }
    }
    EXPECT_EQ(characters, 268);
    EXPECT_EQ(DecodeCodeGroup(0).value, 0);
    EXPECT_EQ(DecodeCodeGroup(0).flags, 0);
    EXPECT_STREQ(DecodeCodeGroup(0).name, "");
}

TEST(LaneCodes, KnownCharacters)
{
    const auto table = CodeGroupTable();
    // The name follows from the byte: 0xBC is 101 11100 in binary, the low five bits give 28 and
    // the top three give 5, hence K28.5. The positive form is the bitwise complement, found 512
    // entries further on.
    EXPECT_EQ(table[256 + 0xBC], 0b0011111010);
    EXPECT_EQ(table[768 + 0xBC], 0b1100000101);
    const DecodeRecord& k285 = DecodeCodeGroup(0b0011111010);
    EXPECT_EQ(k285.value, 0xBC);
    EXPECT_EQ(k285.flags, kControlFlag);
    EXPECT_STREQ(k285.name, "K28.5");
    EXPECT_EQ(DecodeCodeGroup(0b1100000101).flags, kControlFlag | kPositiveFlag);
    EXPECT_EQ(table[0], 0b1001110100);     // D0.0
    EXPECT_EQ(table[512], 0b0110001011);
    // Balanced code groups that both columns share end with the positive flag.
    EXPECT_EQ(table[0x03 | 0x20], table[512 + (0x03 | 0x20)]);   // D3.1
    EXPECT_EQ(DecodeCodeGroup(table[0x23]).flags, kPositiveFlag);
    EXPECT_STREQ(DecodeCodeGroup(table[0xFB + 256]).name, "K27.7");
    EXPECT_STREQ(DecodeCodeGroup(table[0xF1]).name, "D17.7");
}

TEST(LaneCodes, ScramblerSequences)
{
    const std::uint8_t pcie[] = {0x00, 0xFF, 0x17, 0xC0, 0x14, 0xB2, 0xE7, 0x02, 0x82};
    const std::uint8_t other[] = {0x00, 0x8D, 0x76, 0xD2, 0xC2, 0x68};
    for (unsigned i = 0; i < sizeof pcie; ++i)
        EXPECT_EQ(ScramblingByte(1, i), pcie[i]) << i;
    for (unsigned i = 0; i < sizeof other; ++i)
        EXPECT_EQ(ScramblingByte(0, i), other[i]) << i;
    EXPECT_EQ(ScramblingTable().size(), 2u * 5662u);
    // Position 5662 is one past the end and 2 is no valid sequence; both give 0 instead of reading
    // on. The table is flat, sequence 1 following sequence 0, so entry 5662 + 1 is byte 1 of the
    // second.
    EXPECT_EQ(ScramblingByte(1, 5662), 0u);
    EXPECT_EQ(ScramblingByte(2, 1), 0u);
    EXPECT_EQ(ScramblingTable()[5662 + 1], 0xFF);
}

} // namespace
