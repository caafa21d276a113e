// The layout of equal square meters and the needle's angle.

#include "panes/meters/MeterLayout.h"

#include <gtest/gtest.h>

using meters::GetMeterRect;
using meters::MeterRect;

namespace {

// Checks where equal square meters are placed in a client area, how a value becomes a needle angle
// and how coordinates are rounded. Each row of the table gives an area, a number of meters and one
// index, and the rectangle expected for it. The functions under test keep no state between calls
// here, so the cases are independent.
struct LayoutCase {
    const char* what;
    MeterRect client;
    int count;
    int index;
    MeterRect expected;
};

// Worked by hand from the rules: rows and columns with equal gaps, the
// narrow row or column, and the grids.
const LayoutCase kLayouts[] = {
    {"one, wide: centred along the width", {0, 0, 300, 100}, 1, 0, {100, 0, 200, 100}},
    {"one, tall: centred along the height", {0, 0, 100, 300}, 1, 0, {0, 100, 100, 200}},
    {"one, square", {0, 0, 120, 120}, 1, 0, {0, 0, 120, 120}},
    {"two, wide: first of equal gaps", {0, 0, 500, 100}, 2, 0, {100, 0, 200, 100}},
    {"two, wide: second of equal gaps", {0, 0, 500, 100}, 2, 1, {300, 0, 400, 100}},
    {"two, tall: second in a column", {0, 0, 100, 500}, 2, 1, {0, 300, 100, 400}},
    {"two, square: narrow row", {0, 0, 120, 120}, 2, 1, {60, 20, 120, 80}},
    {"three, wide row with an offset", {10, 20, 460, 120}, 3, 2, {321, 20, 421, 120}},
    {"three, square: grid by height", {0, 0, 120, 120}, 3, 2, {0, 60, 60, 120}},
    {"four, wide: row", {0, 0, 450, 100}, 4, 3, {340, 0, 440, 100}},
    {"four, not quite wide: narrow row", {0, 0, 250, 100}, 4, 1, {62, 19, 124, 81}},
    {"four, square: grid", {0, 0, 120, 120}, 4, 3, {60, 60, 120, 120}},
    {"four, tall: narrow column", {0, 0, 100, 250}, 4, 3, {19, 186, 81, 248}},
};

TEST(MeterLayout, TableOfCountsAndShapes)
{
    for (const LayoutCase& c : kLayouts) {
        // For two meters in 500 by 100 the side is 100, and the remaining 300 make three gaps of
        // 100, so they start at 100 and 300. Gaps are whole numbers: three meters in a width of
        // 450 leave 150 for four gaps, 37 each, and the last starts at 10 + 3*37 + 200 = 321.
        EXPECT_EQ(GetMeterRect(c.index, c.count, c.client), c.expected) << c.what;
        const MeterRect r = GetMeterRect(c.index, c.count, c.client);
        EXPECT_EQ(r.Width(), r.Height()) << c.what << ": square";
    }
}

TEST(MeterLayout, ACountBelowOneGivesAnEmptyRectangle)
{
    const MeterRect r = GetMeterRect(0, 0, {5, 6, 100, 100});
    // The rectangle shrinks to the top left corner of the area and not to the origin.
    EXPECT_EQ(r, (MeterRect{5, 6, 5, 6}));
}

TEST(MeterLayout, NeedleHeldBetweenSixtyAndOneHundredTwentyDegrees)
{
    struct { double value, expected; } cases[] = {
        {-5.0, 120.0}, {-50.0, 120.0}, {5.0, 60.0}, {70.0, 60.0}, {0.0, 90.0}, {2.5, 75.0},
    };
    // The scale runs backwards, from 120 degrees at the low end to 60 at the high end: 2.5 is
    // three quarters of the way, 120 - 0.75*60 = 75. Values outside the range stop at the nearer
    // end.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(meters::NeedleAngleDegrees(c.value, -5.0, 5.0), c.expected) << c.value;
    // With equal limits there is no span to divide by; the needle rests at the low end.
    EXPECT_DOUBLE_EQ(meters::NeedleAngleDegrees(1.0, 3.0, 3.0), 120.0) << "an empty range";
}

TEST(MeterLayout, RoundsHalfAwayFromZero)
{
    // The negative half is the telling case: adding 0.5 and rounding down would turn -2.5 into -2.
    struct { double value; int expected; } cases[] = {{2.5, 3}, {2.49, 2}, {-2.5, -3}, {-2.49, -2}, {0.0, 0}};
    for (const auto& c : cases) EXPECT_EQ(meters::RoundCoordinate(c.value), c.expected) << c.value;
}

} // namespace
