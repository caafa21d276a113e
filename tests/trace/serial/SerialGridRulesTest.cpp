// The serial trace grid's rules without widgets: the found list, the
// marker a click activates, delta texts, lane row times and start symbols,
// the cell colour precedence, the column rules, the display flags, the
// selection kinds and the three copy formats.
#include "trace/serial/SerialGridRules.h"

#include <gtest/gtest.h>

using namespace serialgrid;

TEST(SerialGridRules, FoundListTestsTheRightRunInBothDirections)
{
    struct Case {
        const char* name;
        // After the rows comes the split, the index where the second run starts, then the
        // direction, 0 for ascending runs and 1 for descending, then the highlight switch. A split
        // of 0, a negative one or one past the end means a single run, so 9 with two entries must
        // not index beyond them.
        FoundList list;
        std::int64_t row;
        bool found;
    };
    // Neither list is sorted as a whole, so the run has to be picked before a binary search can
    // work. Going forward, a row below 50 can only be in {5, 10, 20}; going backward, a row above
    // 50 can only be in {90, 80}.
    const std::vector<std::uint32_t> forward = {50, 60, 70, 5, 10, 20};   // wrapped after 70
    const std::vector<std::uint32_t> backward = {50, 40, 30, 90, 80};     // wrapped before 30
    const Case cases[] = {
        {"first entry", {forward, 3, 0, true}, 50, true},
        {"forward first run", {forward, 3, 0, true}, 70, true},
        {"forward second run", {forward, 3, 0, true}, 10, true},
        {"forward between", {forward, 3, 0, true}, 65, false},
        {"forward small row not in first run", {forward, 3, 0, true}, 4, false},
        {"backward first run", {backward, 3, 1, true}, 30, true},
        {"backward second run", {backward, 3, 1, true}, 80, true},
        {"backward missing", {backward, 3, 1, true}, 85, false},
        {"split 0: one run", {{5, 10, 20, 40}, 0, 0, true}, 20, true},
        {"split negative: one run", {{40, 20, 10}, -1, 1, true}, 10, true},
        {"split 0 missing", {{5, 10, 20, 40}, 0, 0, true}, 21, false},
        {"direction 2 finds nothing", {forward, 3, 2, true}, 60, false},
        {"direction 2, first entry", {forward, 3, 2, true}, 50, false},
        {"highlight off", {forward, 3, 0, false}, 50, false},
        {"empty list", {{}, 0, 0, true}, 0, false},
        {"split beyond the list", {{5, 10}, 9, 0, true}, 10, true},
        {"negative row", {forward, 3, 0, true}, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRowFound(c.list, c.row), c.found) << c.name;
}

TEST(SerialGridRules, NearestMarkerPrefersHigherLevelAtEqualDistance)
{
    struct Case {
        const char* name;
        // -1 means the marker is not set and leaves it out. The result is the marker's slot, 2 for
        // Z, 3 for Y, 4 for X. With Y at 20, X at 10 and a click on row 15, both are 5 away and
        // the higher level decides.
        std::int64_t z, y, x;
        int lz, ly, lx;
        std::int64_t row;
        int marker;
    };
    const Case cases[] = {
        {"X nearer", -1, 100, 10, 0, 3, 4, 12, 4},
        {"Y nearer", -1, 100, 10, 0, 3, 4, 90, 3},
        {"X and Y tie, Y higher", -1, 20, 10, 0, 4, 3, 15, 3},
        {"X and Y tie, X higher", -1, 20, 10, 0, 3, 4, 15, 4},
        {"Z nearer still", 14, 20, 10, 2, 3, 4, 15, 2},
        {"Z ties, lower level", 20, 10, 30, 2, 3, 4, 15, 3},
        {"Z ties, higher level", 20, 10, 40, 4, 3, 2, 15, 2},
        {"all unset", -1, -1, -1, 0, 0, 0, 5, -1},
        {"only Z", 3, -1, -1, 4, 0, 0, 100, 2},
    };
    for (const Case& c : cases) {
        MarkerRows m;
        m.row[2] = c.z, m.row[3] = c.y, m.row[4] = c.x;
        m.level[2] = c.lz, m.level[3] = c.ly, m.level[4] = c.lx;
        EXPECT_EQ(NearestMarker(m, c.row), c.marker) << c.name;
    }
    EXPECT_EQ(ActiveOfMarker(4), 0);
    EXPECT_EQ(ActiveOfMarker(3), 1);
    EXPECT_EQ(ActiveOfMarker(2), 2);
    EXPECT_EQ(ActiveOfMarker(1), -1);
}

TEST(SerialGridRules, DeltaTexts)
{
    struct Case {
        // A -1 in a or b gives a dash. Otherwise the value is ta - tb, so the sign follows the
        // times and not the order of a and b.
        std::int64_t a, b, ta, tb;
        int units;
        std::uint32_t period;
        const char* text;
    };
    // Units 0 gives symbols, 1 seconds and 2 the bare number. The period is picoseconds per unit:
    // 123456 * 1000 ps is 0.000123456 s. A seconds text that is not negative keeps a blank in the
    // sign's place, which the symbol texts do not.
    const Case cases[] = {
        {-1, 3, 0, 0, 0, 1000, "-"},
        {3, -1, 0, 0, 1, 1000, "-"},
        {5, 2, 123456, 0, 0, 1000, "123456 sym"},
        {5, 2, 0, 123456, 0, 1000, "-123456 sym"},
        {5, 2, 123456, 0, 2, 1000, "123456"},
        {5, 2, 123456, 0, 1, 1000, " 0.000 123 456s"},
        {5, 2, 0, 123456, 1, 1000, "-0.000 123 456s"},
        {5, 2, 0, 0, 1, 4000, " 0.000 000 000s"},
        {5, 2, 12345123456789LL, 0, 1, 1000, " 12 345.123 456 789s"},
        {5, 2, 0, 12345123456789LL, 1, 1000, "-12 345.123 456 789s"},
        {5, 2, 1000000000, 0, 1, 1000, " 1.000 000 000s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeltaText(c.a, c.b, c.ta, c.tb, c.units, c.period), c.text) << c.ta << " " << c.units;
}

TEST(SerialGridRules, LaneRowTimesForBothMainVersions)
{
    struct Case {
        std::uint32_t major;
        std::int64_t stamp, position;
        int width;
        std::int64_t length, time;
    };
    // Major version 1 counts forward from the stamp: position 9 at width 4 gives 1000 + 9 / 4 =
    // 1002. Versions 2 and 4 count back: position 8 of 24 leaves 16 symbols, 2 more are added, and
    // 18 / 4 = 4 gives 1000 - 4 + 1 = 997. The width 1 row of version 4 adds no 2 and gives 985.
    const Case cases[] = {
        {1, 1000, 0, 4, 24, 1000},
        {1, 1000, 9, 4, 24, 1002},
        {2, 1000, 0, 4, 24, 1000 - (2 + 24) / 4 + 1},
        {2, 1000, 8, 4, 24, 1000 - (2 + 16) / 4 + 1},
        {4, 1000, 8, 1, 24, 1000 - 16 + 1},
        {1, 1000, 8, 0, 24, 1008},   // width 0 counts as 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaneRowTime(c.major, c.stamp, c.position, c.width, c.length), c.time)
            << c.major << " " << c.position << " " << c.width;
    EXPECT_EQ(LaneSymbolTime(1000, 8, 4, 24), 1000 - (24 - 8 - 1) / 4);
}

TEST(SerialGridRules, StartSymbolClassesAndTypes)
{
    struct Case {
        std::uint16_t symbol;
        int cls;
        const char* type;
    };
    // 0x3FB is 0x1FB with bit 9 set and must still be a TLP, so that bit takes no part. Symbols
    // that match no known start, 0 among them, fall to class 4.
    const Case cases[] = {{0x1FB, 0, "TLP"},  {0x15C, 1, "DLLP"},   {0x1BC, 2, "PLP"}, {0x101, 3, "LNKCHG"},
                          {0x102, 3, "LNKCHG"}, {0x11C, 4, "UDEF"}, {0x000, 4, "UDEF"}, {0x3FB, 0, "TLP"}};
    for (const Case& c : cases) {
        EXPECT_EQ(StartSymbolClass(c.symbol), c.cls) << std::hex << c.symbol;
        EXPECT_STREQ(StartSymbolType(c.symbol), c.type) << std::hex << c.symbol;
    }
}

TEST(SerialGridRules, PacketAndRowHeadingTexts)
{
    EXPECT_EQ(PacketNumberText(4, 4, true), "TRIG");
    EXPECT_EQ(PacketNumberText(4, 4, false), "HALT");
    EXPECT_EQ(PacketNumberText(2, 4, true), "-2");
    EXPECT_EQ(PacketNumberText(7, 4, false), "3");
    EXPECT_EQ(RowHeadingText(5, 2), "3");
    EXPECT_EQ(RowHeadingText(0, 2), "-2");
    EXPECT_EQ(RowHeadingText(5, -1), "5");   // no trigger row: counted from 0
}

TEST(SerialGridRules, ColourPrecedence)
{
    struct Case {
        const char* name;
        // differs is about the line and equal about the cell: an equal cell can lie in a differing
        // line and is then shaded 8 instead of 9. beyond wins over both and greys the cell. found
        // raises 8 and 9 by two; in the other cases it gives 7.
        bool comparing, differs, beyond, equal, found;
        bool grey;
        int background;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, false, false, -1},
        {"found", false, false, false, false, true, false, 7},
        {"compare, line equal, found", true, false, false, true, true, false, 7},
        {"compare, line equal", true, false, false, true, false, false, -1},
        {"equal cell of a differing line", true, true, false, true, false, false, 8},
        {"differing cell", true, true, false, false, false, false, 9},
        {"equal cell, found", true, true, false, true, true, false, 10},
        {"differing cell, found", true, true, false, false, true, false, 11},
        {"beyond the other line", true, true, true, false, false, true, -1},
        {"beyond the other line, found", true, true, true, false, true, true, 7},
    };
    for (const Case& c : cases) {
        const CellShade s = ShadeCell(c.comparing, c.differs, c.beyond, c.equal, c.found);
        EXPECT_EQ(s.grey, c.grey) << c.name;
        EXPECT_EQ(s.background, c.background) << c.name;
    }
}

TEST(SerialGridRules, ColumnRules)
{
    EXPECT_FALSE(CanSizeColumn(0));
    EXPECT_TRUE(CanSizeColumn(1));
    EXPECT_FALSE(CanStartColumnSwap(0));
    EXPECT_TRUE(CanStartColumnSwap(3));
    EXPECT_TRUE(CanSwapColumns(kDataDisplay, 2));
    EXPECT_FALSE(CanSwapColumns(kDataDisplay, 0));
    EXPECT_FALSE(CanSwapColumns(kLaneDisplay, 2));
    EXPECT_EQ(SideHeadingPlusWidths(kDataDisplay), 10);
    EXPECT_EQ(SideHeadingPlusWidths(kLaneDisplay), 20);
    EXPECT_EQ(TopHeadingRows(kDataDisplay), 1);
    EXPECT_EQ(TopHeadingRows(kLaneDisplay), 2);
    const int widths[] = {1, 2, 4, 8, 12, 16, 32, 3, 0};
    const int templates[] = {0, 1, 2, 3, 4, 5, 6, -1, -1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(LaneTemplateOfWidth(widths[i]), templates[i]) << widths[i];
    // 0x7FFFFFFF is the largest 32-bit signed value. A plain cast would turn 0x80000000 into a
    // negative count and 0xFFFFFFFF into -1.
    EXPECT_EQ(ClampRows(0x80000000ull), 0x7FFFFFFF);
    EXPECT_EQ(ClampRows(0xFFFFFFFFull), 0x7FFFFFFF);
    EXPECT_EQ(ClampRows(12), 12);
}

TEST(SerialGridRules, DisplayFlags)
{
    // 2147 is 0x863, of which the mask 0x22 keeps 0x22. Its lowest bit lets the two switches add
    // 0x1 and 0x8; 2146 is 0x862 without that bit, so there the switch adds nothing.
    EXPECT_EQ(DataCellFlags(2147, true, false), 0x2000 | 0x22 | 0x1);
    EXPECT_EQ(DataCellFlags(2147, false, true), 0x2000 | 0x22 | 0x8);
    EXPECT_EQ(DataCellFlags(2146, true, false), 0x2000 | 0x22);
    EXPECT_EQ(DataCellFlags(0x20, true, false), 0x2000 | 0x20);
    EXPECT_EQ(DataHintFlags(2147, true, true), 0x10 | 0x22 | 0x1 | 0x8);
    EXPECT_EQ(LaneCellFlags(2147, true), 0x842 | 1);
    EXPECT_EQ(LaneCellFlags(2146, true), 0x842);
    EXPECT_EQ(PayloadChars(0, 0), 10);
    EXPECT_EQ(PayloadChars(50, 100), 10);
    EXPECT_EQ(PayloadChars(300, 100), 30);
    // Both widths fit 9 characters per dword and 1 over: 9 + 1 = 10 and 4 * 9 + 1 = 37. 1024 is
    // the upper limit.
    EXPECT_EQ(PayloadDwordsPerLine(10), 1);
    EXPECT_EQ(PayloadDwordsPerLine(37), 4);
    EXPECT_EQ(PayloadDwordsPerLine(100000), 1024);
}

TEST(SerialGridRules, SelectionKindsAndCopyFormats)
{
    using B = SelectionBlock;
    struct Case {
        const char* name;
        // A block is first column, last column, first row, last row, ends included and counted
        // from 0, so {0, 4, 7, 7} is all 5 columns of row 7.
        std::vector<B> blocks;
        int type;
    };
    const int cols = 5;
    const std::int64_t rows = 100;
    // The block for everything is both whole rows and whole columns, so that case must be decided
    // before those two. Two blocks of one row each count as rows, not as one whole row.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"cells", {{1, 2, 3, 4}}, 1},
        {"one whole row", {{0, 4, 7, 7}}, 2},
        {"rows", {{0, 4, 7, 9}}, 3},
        {"two single rows", {{0, 4, 7, 7}, {0, 4, 9, 9}}, 3},
        {"one whole column", {{2, 2, 0, 99}}, 4},
        {"columns", {{2, 3, 0, 99}}, 5},
        {"everything", {{0, 4, 0, 99}}, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionType(c.blocks, cols, rows), c.type) << c.name;
    EXPECT_EQ(SelectedColumns({{3, 4, 0, 0}, {1, 3, 5, 5}}), (std::vector<int>{1, 2, 3, 4}));

    struct CopyCase {
        int type;
        const char* format;
        const char* data;
    };
    // Cells carry no headings yet keep the line break, so their data also starts on the second
    // line. Each heading ends with a tab, the last one too. Everything is copied in the row
    // format.
    const CopyCase copies[] = {
        {0, "", ""},
        {1, "TVCT_QUORBIT_TRACE_CELL", "\nABC"},
        {2, "TVCT_QUORBIT_TRACE_ROW", "Packet\tTime\t\nABC"},
        {3, "TVCT_QUORBIT_TRACE_ROW", "Packet\tTime\t\nABC"},
        {4, "TVCT_QUORBIT_TRACE_COLUMN", "Packet\tTime\t\nABC"},
        {5, "TVCT_QUORBIT_TRACE_COLUMN", "Packet\tTime\t\nABC"},
        {6, "TVCT_QUORBIT_TRACE_ROW", "Packet\tTime\t\nABC"},
    };
    for (const CopyCase& c : copies) {
        const CopyData d = MakeCopyData(c.type, "", {"Packet", "Time"}, "ABC");
        EXPECT_EQ(d.format, c.format) << c.type;
        EXPECT_EQ(d.data, c.format[0] ? c.data : "") << c.type;
    }
}
