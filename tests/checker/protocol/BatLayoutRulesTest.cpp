// The classic grid's column count and the operating mode of the options
// sheet's controls.

#include "checker/protocol/BatLayoutRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace pchk;

TEST(BatLayoutRules, ClassicColumnsForPciXAtThreeWidths)
{
    // 72 checks; every column 150 pixels wide after its best fit.
    const auto widths = [](int n) { return 150 * n; };
    EXPECT_EQ(ClassicColumnCount(72, 1000, 0, widths), 6);     // starts at 5, adds one
    EXPECT_EQ(ClassicColumnCount(72, 100, 0, widths), 1);      // never fewer than one
    EXPECT_EQ(ClassicColumnCount(72, 20000, 0, widths), 72);   // never more than the checks
    EXPECT_EQ(ClassicRowCount(72, 6), 12);
    EXPECT_EQ(ClassicRowCount(72, 5), 15);
    EXPECT_EQ(ClassicRowCount(72, 72), 1);
}

TEST(BatLayoutRules, ClassicColumnsShrinkFromThePresentCountAndDoNotGrowAgain)
{
    // Widths that do not grow evenly: 3 columns fit in 400, 4 do not, 5 would.
    const std::vector<int> table = {0, 150, 250, 390, 500, 380, 700};
    const auto widths = [&](int n) { return table[static_cast<std::size_t>(n)]; };
    std::vector<int> asked;
    const auto counted = [&](int n) { asked.push_back(n); return widths(n); };
    EXPECT_EQ(ClassicColumnCount(6, 400, 6, counted), 5);
    EXPECT_EQ(asked, (std::vector<int>{6, 5}));
    asked.clear();
    // From 4: one removed, and once a column went none is added.
    EXPECT_EQ(ClassicColumnCount(6, 400, 4, counted), 3);
    EXPECT_EQ(asked, (std::vector<int>{4, 3}));
    asked.clear();
    // From 2 it grows while the next count fits.
    EXPECT_EQ(ClassicColumnCount(6, 400, 2, counted), 3);
    EXPECT_EQ(asked, (std::vector<int>{2, 3, 4}));
}

TEST(BatLayoutRules, OperatingModeAndTheControls)
{
    const OperatingModeControls four = ControlsOfOperatingMode(4);
    EXPECT_EQ(four.clearOnAnalyzerRun, 1);
    EXPECT_EQ(four.lockMode, 1);    // "A&ccumulate"
    EXPECT_EQ(four.clearMode, 0);   // "&Manual Clear"
    OperatingModeChange same = OperatingModeOfControls(four);
    EXPECT_EQ(same.set, 4u);
    EXPECT_EQ(same.clear, 3u);
    EXPECT_EQ((same.set | (4u & ~same.clear)), 4u);
    // "&Lock on First" and "&Automatic Clear" with the box cleared: 4 becomes 3.
    const OperatingModeChange c = OperatingModeOfControls({0, 0, 1});
    EXPECT_EQ((c.set | (4u & ~c.clear)), 3u);
    // Bits above 2 stay.
    EXPECT_EQ((c.set | (0xF0000004u & ~c.clear)), 0xF0000003u);
    const OperatingModeControls three = ControlsOfOperatingMode(3);
    EXPECT_EQ(three.clearOnAnalyzerRun, 0);
    EXPECT_EQ(three.lockMode, 0);
    EXPECT_EQ(three.clearMode, 1);
}

} // namespace
