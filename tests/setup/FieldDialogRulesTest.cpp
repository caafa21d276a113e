// The condition word of the conditions dialog and the payload rows' rules.

#include "setup/FieldDialogRules.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldDialogRulesTest, ConditionWordBits)
{
    // The word is shared by all the rows below, so each row expects the bits left by the rows
    // before it and their order cannot be changed.
    std::array<std::uint32_t, 2> w{};
    EXPECT_EQ(setup::ConditionWordValue(w), 0u);
    struct Case {
        int bit;
        bool on;
        std::uint32_t low, high;
    };
    // Bits 0 to 31 live in the first element and 32 to 63 in the second, so bit 32 sets the lowest
    // bit of the second. Bits 64 and -1 must leave both untouched.
    const Case cases[] = {
        {0, true, 0x1, 0},       {31, true, 0x80000001u, 0}, {32, true, 0x80000001u, 0x1},
        {63, true, 0x80000001u, 0x80000001u}, {64, true, 0x80000001u, 0x80000001u}, {-1, true, 0x80000001u, 0x80000001u},
        {0, false, 0x80000000u, 0x80000001u}, {63, false, 0x80000000u, 0x1},
    };
    for (const Case& c : cases) {
        setup::SetConditionBit(w, c.bit, c.on);
        EXPECT_EQ(w[0], c.low) << c.bit;
        EXPECT_EQ(w[1], c.high) << c.bit;
        if (c.bit >= 0 && c.bit < 64) {
            EXPECT_EQ(setup::GetConditionBit(w, c.bit), c.on);
        }
    }
    // The low half comes first, matching the bit numbering above.
    EXPECT_EQ(setup::ConditionWordFromValue(0x123456789ABCDEF0ull), (std::array<std::uint32_t, 2>{0x9ABCDEF0u, 0x12345678u}));
}

TEST(FieldDialogRulesTest, PayloadRowsAndMasks)
{
    // The row count is limited to the range from 0 to 64.
    EXPECT_EQ(setup::PayloadRowCount(32), 32);
    EXPECT_EQ(setup::PayloadRowCount(64), 64);
    EXPECT_EQ(setup::PayloadRowCount(1024), 64);
    EXPECT_EQ(setup::PayloadRowCount(-3), 0);
    struct Case {
        const char* text;
        const char* mask;
    };
    // A digit in parentheses stands for one bit and gets B; a digit outside gets X, and so does an
    // x there.
    const Case cases[] = {
        {"1234ABCD", "XXXXXXXX"},
        {"12(01x0)4ABCD", "XX(BBBB)XXXXX"},
        {"(0000)(1x11)xxxxxx", "(BBBB)(BBBB)XXXXXX"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup::PayloadEditMask(c.text), c.mask) << c.text;
}

TEST(FieldDialogRulesTest, SectionsNamedAfterFields)
{
    struct Case {
        const char* name;
        const char* section;
    };
    // The percent sign is escaped as well, so an escaped name cannot be confused with one that
    // really contains "%2F". It also leaves a lone "%" free to stand for the empty name.
    const Case cases[] = {
        {"C/BE[7:0]#", "C%2FBE[7:0]#"},
        {"A\\B", "A%5CB"},
        {"50%", "50%25"},
        {"Payload", "Payload"},
        {"", "%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(setup::FieldDialogSection(c.name), c.section) << c.name;
}

} // namespace
