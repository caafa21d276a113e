#include "grid/CHexFilter.h"
#include "grid/CPaneFit.h"

#include <gtest/gtest.h>

namespace {

TEST(HexFilter, KeepsHexDigitsUpperCasedAndMovesTheSelection)
{
    struct Case {
        const char* in;
        int start, end;
        const char* out;
        int outStart, outEnd;
        bool changed, removed;
    };
    const Case cases[] = {
        {"12A", 3, 3, "12A", 3, 3, false, false},
        {"1g", 2, 2, "1", 1, 1, true, true},
        {"12a", 3, 3, "12A", 3, 3, true, false},
        {"abc", 3, 3, "ABC", 3, 3, true, false},
        {"x1 y2", 1, 5, "12", 0, 2, true, true},   // x before both ends, blank and y before the end only
        {"FF-zz", 0, 0, "FF", 0, 0, true, true},
        {"", 0, 0, "", 0, 0, false, false},
        {"\xc3\xa9" "0", 2, 3, "0", 0, 1, true, true},
    };
    for (const Case& c : cases) {
        const grid::HexFilterResult r = grid::FilterHexText(c.in, c.start, c.end);
        EXPECT_EQ(r.text, c.out) << c.in;
        EXPECT_EQ(r.selStart, c.outStart) << c.in;
        EXPECT_EQ(r.selEnd, c.outEnd) << c.in;
        EXPECT_EQ(r.changed, c.changed) << c.in;
        EXPECT_EQ(r.removed, c.removed) << c.in;
    }
}

TEST(PaneFit, WidthIsTextPlusExtraPlusAverageCharacters)
{
    struct Case { int width, chars, perChar, extra, expected; };
    const Case cases[] = {
        {0, 0, 3, 12, 12},      // empty text: just the extra pixels
        {70, 10, 0, 5, 75},
        {70, 10, 2, 5, 89},     // average 7
        {65, 10, 1, 0, 72},     // 6.5 rounds up
        {64, 10, 1, 0, 70},     // 6.4 rounds down
        {100, 3, 1, 4, 137},    // 33.33 -> 33
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid::FitPaneWidth(c.width, c.chars, c.perChar, c.extra), c.expected) << c.width << "/" << c.chars;
}

} // namespace
