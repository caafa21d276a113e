// The search sheet's plain rules: titles, popup enabling, direction labels,
// start-from after a find, start positions, spin cycles, paste names, the
// check limit, typed characters and edit masks.
#include "search/SearchSheetRules.h"
#include "tests/search/SearchTestSupport.h"

#include <gtest/gtest.h>

#include <set>

using namespace searchsheet;

TEST(SearchSheetRules, TitleTable)
{
    // The first two flags decide whether there is a normal title at all. After that bus 100
    // ignores the view and shows its mode only when the third flag is set, while the other buses
    // show the mode and add a view unless the last number is 2.
    struct Case {
        TitleFacts facts;
        const char* title;
    };
    const Case cases[] = {
        {{true, true, false, 0, "PCI", "Synchronous", 0}, "Search and Filter Patterns for PCI Synchronous Mode, Alphanumeric View"},
        {{true, true, false, 1, "PCI-X", "Timing", 1}, "Search and Filter Patterns for PCI-X Timing Mode, Waveform View"},
        {{true, true, false, 3, "VME", "State", 2}, "Search and Filter Patterns for VME State"},
        {{true, true, false, 100, "PCI Express", "Link", 0}, "Search and Filter Patterns for PCI Express"},
        {{true, true, true, 100, "PCI Express", "Link", 0}, "Search and Filter Patterns for PCI Express Link Mode"},
        {{true, false, false, 0, "PCI", "Synchronous", 0},
         "Search and Filter Patterns Disabled, Waiting for Trace Header to be Downloaded"},
        {{false, false, false, 0, "", "", 0}, "Search and Filter Patterns Disabled, No Trace Window Active"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageTitle(c.facts), c.title) << c.title;
}

TEST(SearchSheetRules, PopupAreaTable)
{
    // command, cell, event heading, field heading, corner
    const int table[][5] = {
        {34119, 1, 1, 0, 1}, {34118, 1, 0, 1, 1}, {34176, 1, 0, 0, 0}, {34116, 1, 0, 1, 0},
        {34117, 1, 1, 0, 0}, {34120, 1, 1, 0, 0}, {57632, 1, 1, 1, 1}, {57634, 1, 1, 1, 1},
        {57635, 1, 1, 1, 1}, {34009, 1, 1, 1, 1}, {34010, 1, 1, 1, 1},
    };
    // The area number counts the columns in the order of the heading above, and the + 1 skips the
    // command in column 0. Command 34118, for example, is off in area 1, the event heading, and on
    // in area 2, the field heading.
    for (const auto& row : table)
        for (int area = 0; area < 4; ++area)
            EXPECT_EQ(PopupCommandEnabled(row[0], area), row[area + 1] != 0) << row[0] << " area " << area;
    // The result is the opposite of the argument.
    EXPECT_FALSE(MatchButtonsEnabled(true));
    EXPECT_TRUE(MatchButtonsEnabled(false));
}

TEST(SearchSheetRules, DirectionLabels)
{
    // The wrap label names the end where the search runs out, so it is the opposite of the start
    // label: down starts at the beginning and wraps at the end. The ampersand marks the access
    // key, which for the first label is E in both directions.
    const DirectionLabels down = LabelsFor(true);
    EXPECT_EQ(down.beginning, "B&eginning of Trace");
    EXPECT_EQ(down.view, "Beginning of &View");
    EXPECT_EQ(down.wrap, "&Wrap at End of Trace");
    const DirectionLabels up = LabelsFor(false);
    EXPECT_EQ(up.beginning, "&End of Trace");
    EXPECT_EQ(up.view, "End of &View");
    EXPECT_EQ(up.wrap, "&Wrap at Beginning of Trace");
}

TEST(SearchSheetRules, StartFromAfterFind)
{
    // The lowest set bit of the move mask decides: bit 0 is X, bit 1 is Y and bit 2 is Z. Mask 6
    // therefore gives Y, and 5 and 7 both give X. Mask 0 leaves the start as it was, and a set bit
    // replaces any earlier start, even the beginning or the view.
    const int table[][3] = {
        // start from, move mask, result
        {kFromTrigger, 0, kFromTrigger}, {kFromTrigger, 1, kFromX}, {kFromX, 2, kFromY}, {kFromX, 4, kFromZ},
        {kFromBeginning, 5, kFromX}, {kFromView, 6, kFromY}, {kFromZ, 7, kFromX},
    };
    for (const auto& r : table)
        EXPECT_EQ(StartFromAfterFind(r[0], static_cast<std::uint32_t>(r[1])), r[2]) << r[0] << "/" << r[1];
}

TEST(SearchSheetRules, StartPositionTable)
{
    // Markers and the trigger step one row in the search direction; the beginning and the view do
    // not. The trigger at 500 is first clamped to row 99, and since a step down without wrap
    // cannot leave that row, the result is 1000 + 99 = 1099.
    struct Case {
        int from;
        bool up, wrap;
        std::optional<std::int64_t> trigger;
        std::uint64_t expected;
        const char* what;
    };
    // 100 rows from line 1000; X at 40, Y at 0, Z at 99; view 10..29.
    const Case cases[] = {
        {kFromBeginning, true, false, 50, 1099, "up from the end: the last line, unstepped"},
        {kFromBeginning, false, false, 50, 1000, "down from the beginning: line 0, unstepped"},
        {kFromX, true, false, 50, 1039, "up from X: one above"},
        {kFromX, false, false, 50, 1041, "down from X: one below"},
        {kFromY, true, true, 50, 1099, "up from the first line with wrap: the last line"},
        {kFromY, true, false, 50, 1000, "up from the first line without wrap: stays"},
        {kFromZ, false, true, 50, 1000, "down from the last line with wrap: line 0"},
        {kFromZ, false, false, 50, 1099, "down from the last line without wrap: stays"},
        {kFromView, true, false, 50, 1029, "up from the view: its last line, unstepped"},
        {kFromView, false, false, 50, 1010, "down from the view: its first line, unstepped"},
        {kFromTrigger, false, false, std::nullopt, 1099, "no trigger: the last line"},
        {kFromTrigger, false, false, 500, 1099, "trigger clamped to the last line"},
        {kFromTrigger, true, false, 50, 1049, "up from the trigger: one above"},
    };
    for (const Case& c : cases) {
        StartFacts f;
        f.startFrom = c.from;
        f.up = c.up;
        f.wrap = c.wrap;
        // A hundred rows make 99 the last row, which is where marker Z stands, so Z has no row
        // below it.
        f.rows = 100;
        f.markerRow[0] = 40;
        f.markerRow[1] = 0;
        f.markerRow[2] = 99;
        f.firstVisible = 10;
        // The view starts at its last line when searching up and at its first when searching down,
        // so rows 29 and 10 give 1029 and 1010.
        f.lastVisible = 29;
        f.triggerRow = c.trigger;
        f.first = 1000;
        EXPECT_EQ(StartPosition(f), c.expected) << c.what;
    }
}

TEST(SearchSheetRules, SpinCycles)
{
    // Code 16 runs 0, 1, x and back to 0, and code 17 runs the other way. A text outside the
    // cycle, such as "R" or "F", goes to x first, and a code that is neither 16 nor 17 leaves the
    // text alone.
    const char* table[][3] = {
        // code, text, result
        {"16", "0", "1"}, {"16", "1", "x"}, {"16", "x", "0"}, {"16", "R", "x"},
        {"17", "1", "0"}, {"17", "0", "x"}, {"17", "x", "1"}, {"17", "F", "x"}, {"18", "1", "1"},
    };
    for (const auto& r : table)
        EXPECT_EQ(SpinText(std::stoi(r[0]), r[1]), r[2]) << r[0] << " " << r[1];
    // "1" -> "x" -> "0" under code 16.
    EXPECT_EQ(SpinText(16, SpinText(16, "1")), "0");
}

TEST(SearchSheetRules, PasteNames)
{
    std::set<std::string> names = {"Rd", "Wr"};
    // The set is captured by reference, so names inserted further down count as taken in the later
    // calls.
    const auto taken = [&](const std::string& n) { return names.count(n) != 0; };
    EXPECT_EQ(PasteEventName("Io", taken), "Io");
    const std::string first = PasteEventName("Rd", taken);
    EXPECT_EQ(first, "Copy_of_Rd");
    // Each result has to be added before the next call, or the same name would come back. The
    // first copy carries no number and counting starts at 2, always from the name that was pasted
    // and not from the last copy.
    names.insert(first);
    const std::string second = PasteEventName("Rd", taken);
    EXPECT_EQ(second, "Copy2_of_Rd");
    names.insert(second);
    EXPECT_EQ(PasteEventName("Rd", taken), "Copy3_of_Rd");
}

TEST(SearchSheetRules, CheckLimitAndSaveQuestion)
{
    // The limit itself is still allowed: 8 of 8 gives an empty text, and 9 gives the message.
    EXPECT_EQ(TooManyPatternsText(8, 8), "");
    EXPECT_EQ(TooManyPatternsText(9, 8),
              "Too many search patterns selected.\nMaximum number of patterns to search\nsimultaneously for are 8!");
    // One is not enough to ask the question; two are.
    EXPECT_FALSE(AskSaveAll(1));
    EXPECT_TRUE(AskSaveAll(2));
}

TEST(SearchSheetRules, TypedCharacters)
{
    // The facts are the display kind, the field's flags and whether it is read-only. The same
    // character can have different results: "!" on kind 1 edits, but beeps once flag 0x20000 is
    // set, and on kind 3 with 0x80 it toggles Not without starting an edit.
    struct Case {
        CharFacts facts;
        char c;
        CharAction action;
        const char* what;
    };
    const Case cases[] = {
        {{1, 0x20000, false}, '!', CharAction::Beep, "single bit, flag 0x20000: ! beeps"},
        {{1, 0, false}, '!', CharAction::StartEdit, "single bit: ! edits"},
        {{2, 0x20000, false}, '5', CharAction::StartEdit, "hex digit edits"},
        {{2, 0, true}, '5', CharAction::Beep, "read-only beeps"},
        {{3, 0x80, false}, '!', CharAction::ToggleNot, "mnemonic with 0x80: ! toggles"},
        {{6, 0, false}, '!', CharAction::Beep, "edge without 0x80 or 0x2000 beeps"},
        {{4, 0x2000, false}, 'M', CharAction::StartEdit, "mnemonic with 0x2000 edits"},
        {{5, 0, false}, 'M', CharAction::Beep, "mnemonic without 0x2000 beeps"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypedCharAction(c.facts, c.c), c.action) << c.what;
}

TEST(SearchSheetRules, EditMasks)
{
    // The mask has one character for each character of the text, so its length follows what is in
    // the cell. For kind 2, digits become X, or B inside parentheses. With flag 0x200 two halves
    // of equal length keep their dash and use r or q, depending on 0x40. "10-00FF" has unequal
    // halves, so all seven characters become q, the dash included.
    struct Case {
        MaskFacts facts;
        const char* text;
        const char* mask;
    };
    const Case cases[] = {
        {{2, 0}, "12AB", "XXXX"},
        {{2, 0x200 | 0x40}, "0010-00FF", "rrrr-rrrr"},
        {{2, 0x200}, "0010-00FF", "qqqq-qqqq"},
        {{2, 0x200}, "!0010-00FF", "!qqqq-qqqq"},
        {{2, 0x200}, "10-00FF", "qqqqqqq"},
        {{2, 0}, "!12", "!XX"},
        {{2, 0}, "1(0101)F", "X(BBBB)X"},
        {{5, 0}, "(0101)", "(BBBB)"},
        {{7, 0}, "123", "BBB"},
        {{3, 0}, "MemRd", "BBBBB"},
        {{1, 0}, "x", "B"},
        {{6, 0}, "R", "B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditMask(c.facts, c.text), c.mask) << c.text;
}

TEST(SearchSheetRules, FieldPropertiesStartAndAnswer)
{
    // The setup owns the pattern and its fields, so it has to stay alive as long as the pointers
    // and references taken from it below.
    auto setup = searchtest::MakeSetup(0);
    CSearchEventPattern* pattern = setup->GetPattern(0);
    // A hexadecimal field with ranges.
    int col = -1;
    // Stops at the first field of display kind 2 whose slot 0 definition has flag 0x200, because
    // the range steps below need such a field.
    for (int c = 0; c < pattern->GetFieldCount() && col < 0; ++c) {
        const CSearchField* f = pattern->GetField(c);
        if (f->GetDisplayKind() == 2 && f->GetFieldDefinition(0) && (f->GetFieldDefinition(0)->GetFlags() & 0x200))
            col = c;
    }
    // An assertion that ends the test is needed here, since -1 must not be used as a field index
    // in the next line.
    ASSERT_GE(col, 0);
    CSearchField& field = *pattern->GetField(col);
    const std::uint32_t flags = field.GetFieldDefinition(0)->GetFlags();
    ASSERT_EQ(field.ParseText(""), 0);
    // The local variable named setup does not get in the way: a name in front of :: is looked up
    // among namespaces and types only.
    setup::FieldPropertiesChoice start = searchsheet::FieldPropertiesOf(field, true);
    EXPECT_FALSE(start.hideRange);
    // The 64-bit choice is hidden exactly when the definition lacks flag 0x40, so the expected
    // value is taken from the flags of whichever field was found.
    EXPECT_EQ(start.hide64Bit, !(flags & 0x40));
    EXPECT_TRUE(start.notNeedsRange) << "a don't-care text holds no hexadecimal digit";
    EXPECT_FALSE(start.description.empty());
    // Not alone is dropped while it needs Range: nothing changes.
    setup::FieldPropertiesChoice answer = start;
    answer.negate = 1;
    EXPECT_FALSE(searchsheet::ApplyFieldProperties(field, start, answer));
    // Range switched on: the high value becomes all ones; Not stays with it.
    ASSERT_EQ(field.ParseText("10"), 0);
    // The choices are read again because the new text changes them: with digits in the cell, Not
    // no longer needs Range.
    start = searchsheet::FieldPropertiesOf(field, true);
    EXPECT_FALSE(start.notNeedsRange) << "a hexadecimal cell with digits";
    EXPECT_TRUE(searchsheet::FieldPropertiesOf(field, false).notNeedsRange) << "not a hexadecimal cell";
    answer = start;
    answer.range = 1;
    answer.negate = 1;
    ASSERT_TRUE(searchsheet::ApplyFieldProperties(field, start, answer));
    std::uint64_t value = 0, mask = 0, high = 0;
    int negate = 0, range = 0, option = 0;
    field.GetPattern(value, mask, high, negate, range, option);
    EXPECT_EQ(range, 1);
    EXPECT_EQ(negate, 1);
    EXPECT_EQ(value, 0x10u);
    EXPECT_NE(high, 0u);
    // The equality holds only if high has every bit of the mask set. The check for a non-zero high
    // comes first because a zero mask would let a zero high pass here.
    EXPECT_EQ(high, high | mask) << "all ones over the compare width";
}
