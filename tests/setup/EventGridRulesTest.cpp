// The event grid's rules without widgets: selection kinds, clipboard texts
// and paste enabling, pasted names, edit masks, spin cycles, the context
// menu and the zoom steps.

#include "setup/EventGridRules.h"

#include <gtest/gtest.h>

namespace {

using namespace setup;

// Two orders of precedence hide in this table. A grid without columns counts as nothing selected
// even when the any flag is true, and a selection that covers the whole grid is everything before
// it is a row or a column.
TEST(EventGridRulesTest, SelectionKinds)
{
    struct Case {
        int rows, cols, markedRows, markedCols;
        bool any;
        int kind;
    };
    // A row counts as selected when all columns are marked, and a column when all rows are. In a 5
    // by 4 grid, 1 row with 4 columns is one row and 5 rows with 1 column is one column, while 2
    // by 2 reaches neither edge and is cells. The 1 by 1 grid fits the row, column and everything
    // rules at once, so it pins which one wins.
    const Case cases[] = {
        {5, 4, 0, 0, false, kSelNothing}, {5, 0, 1, 1, true, kSelNothing},  {5, 4, 5, 4, true, kSelEverything},
        {5, 4, 1, 4, true, kSelOneRow},   {5, 4, 3, 4, true, kSelRows},      {5, 4, 5, 1, true, kSelOneColumn},
        {5, 4, 5, 2, true, kSelColumns},  {5, 4, 2, 2, true, kSelCells},     {1, 1, 1, 1, true, kSelEverything},
        {5, 4, 1, 1, true, kSelCells},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventSelectionKind(c.rows, c.cols, c.markedRows, c.markedCols, c.any), c.kind)
            << c.rows << "x" << c.cols << " " << c.markedRows << "/" << c.markedCols;
}

TEST(EventGridRulesTest, ClipboardTextsAndKinds)
{
    // Each heading is followed by a tab, the last one too, and the line ends before the body
    // begins. The cell form leaves out the row names E1 and E2 although they are passed in; the
    // row form further down puts them on a second line of their own.
    EXPECT_EQ(EventClipText(kClipCell, {"A", "B"}, {"E1", "E2"}, "a1\tb1\na2\tb2"), "A\tB\t\na1\tb1\na2\tb2");
    EXPECT_EQ(EventClipText(kClipColumn, {"A"}, {}, "a1\na2"), "A\t\na1\na2");
    EXPECT_EQ(EventClipText(kClipRow, {"A", "B"}, {"E1"}, "a1\tb1"), "A\tB\t\nE1\t\na1\tb1");
    const int kinds[][2] = {{kSelNothing, kClipNone}, {kSelCells, kClipCell},     {kSelOneRow, kClipRow},
                            {kSelRows, kClipRow},     {kSelOneColumn, kClipColumn}, {kSelColumns, kClipColumn},
                            {kSelEverything, kClipRow}};
    for (const auto& k : kinds)
        EXPECT_EQ(EventClipKindOfSelection(k[0]), k[1]) << k[0];
    // The names are split at the tabs that EventClipText writes after them, so a closing tab must
    // not yield an extra empty name. A last name without its tab still counts, and an empty name
    // in front is kept so that the later names hold their positions.
    EXPECT_EQ(EventClipNames("E1\tE2\t"), (std::vector<std::string>{"E1", "E2"}));
    EXPECT_EQ(EventClipNames("E1\tlast"), (std::vector<std::string>{"E1", "last"}));
    EXPECT_EQ(EventClipNames("\tE2\t"), (std::vector<std::string>{"", "E2"}));
    EXPECT_TRUE(EventClipNames("").empty());
}

TEST(EventGridRulesTest, PasteEnabling)
{
    struct Case {
        int sel, clip, cols;
        const char* first;
        bool enabled;
    };
    // The first name matters only where cells are selected: a cell or row clip pastes there when
    // its first name equals the "A" passed last. A column clip fits a single selected row only in
    // a grid of one column, and not several rows even then. With nothing selected a column clip is
    // still accepted, but a cell clip is refused although its name matches.
    const Case cases[] = {
        {kSelCells, kClipCell, 3, "A", true},         {kSelCells, kClipCell, 3, "B", false},
        {kSelCells, kClipRow, 3, "A", true},          {kSelCells, kClipNone, 3, "A", false},
        {kSelOneRow, kClipRow, 3, "", true},          {kSelOneRow, kClipColumn, 3, "", false},
        {kSelOneRow, kClipColumn, 1, "", true},       {kSelRows, kClipColumn, 1, "", false},
        {kSelRows, kClipRow, 3, "", true},            {kSelOneColumn, kClipRow, 3, "", false},
        {kSelColumns, kClipColumn, 3, "", true},      {kSelNothing, kClipCell, 3, "A", false},
        {kSelNothing, kClipColumn, 3, "", true},      {kSelEverything, kClipRow, 3, "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventPasteEnabled(c.sel, c.clip, c.cols, c.first, "A"), c.enabled) << c.sel << " " << c.clip;
}

TEST(EventGridRulesTest, PastedNames)
{
    // Copy 0 keeps the name, copy 1 gets the prefix without a number, and numbers start with copy
    // 2.
    EXPECT_EQ(PastedEventName("X", 0), "X");
    EXPECT_EQ(PastedEventName("X", 1), "Copy_of_X");
    EXPECT_EQ(PastedEventName("X", 2), "Copy2_of_X");
    EXPECT_EQ(PastedEventName("X", 3), "Copy3_of_X");
    struct Case {
        const char* in;
        const char* name;
        bool refused;
        const char* mentions;
    };
    // Characters are dropped before the reserved words are checked. "Start Exerciser" with its
    // space is a reserved word, but it has become "StartExerciser" by the time of the check and
    // passes. The same order turns " .;" into an empty name, which is then refused. Case counts,
    // so "ALL" is refused and "all" is not.
    const Case cases[] = {
        {"Rd", "Rd", false, ""},
        {"a b", "ab", false, ""},
        {"ALL", "ALL", true, "sequencer"},
        {"all", "all", false, ""},
        {"If", "If", true, "reserved by the sequencer"},
        {" .;", "", true, "at least contain one character"},
        {"Start Exerciser", "StartExerciser", false, ""},
    };
    for (const Case& c : cases) {
        const PastedNameCheck r = CheckPastedEventName(c.in);
        EXPECT_EQ(r.name, c.name) << c.in;
        EXPECT_EQ(!r.message.empty(), c.refused) << c.in;
        // Searching for an empty text succeeds at position 0, so this line tests something only in
        // the refused rows; the line before covers the accepted ones.
        EXPECT_NE(r.message.find(c.mentions), std::string::npos) << c.in << ": " << r.message;
    }
}

TEST(EventGridRulesTest, EditMasks)
{
    using E = EventCellEditor;
    struct Case {
        E editor;
        unsigned flags;
        const char* text;
        const char* mask;
    };
    const unsigned range64 = kFieldFlagRange | kFieldFlag64Bit;
    // With the range flag a hex cell uses r when the 64 bit flag is set too and q when it is not,
    // and the dash stays a dash. Without the range flag the letter is x and the dash becomes an
    // ordinary position, so "12-34" gives five of them. A leading "!" is kept in both cases, and
    // each digit inside parentheses becomes B.
    const Case cases[] = {
        {E::HexA, range64, "12-34", "rr-rr"},
        {E::HexA, kFieldFlagRange, "12-34", "qq-qq"},
        {E::HexA, range64, "!12-34", "!rr-rr"},
        {E::HexA, range64, "!12", "!rr"},
        {E::HexA, range64, "1234", "rrrr"},
        {E::HexA, range64, "1(01x0)2", "r(BBBB)r"},
        {E::HexA, 0, "12-34", "xxxxx"},
        {E::HexA, 0, "!1f", "!xx"},
        {E::HexA, 0, "(01x0)(1xx0)", "(BBBB)(BBBB)"},
        {E::HexB, 0, "123", "###"},
        {E::Plain, 0, "01x", "bbb"},
        {E::Plain, 0, "!01", "!bb"},
        {E::SpinA, 0, "1", "B"},
        {E::SpinB, 0, "r", "E"},
        {E::BinDropList, kFieldFlagFreeTyping, "0101", "bbbb"},
        {E::HexDropList, kFieldFlagFreeTyping, "!ab", "!xx"},
        {E::KitDropList, kFieldFlagFreeTyping, "!1", "!b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventEditMask(c.editor, c.flags, c.text), c.mask) << c.text;
    // The mask follows the text and not the field's width: forty digits, more than 64 bits can
    // hold, still get forty letters.
    EXPECT_EQ(EventEditMask(E::HexA, range64, std::string(40, '1')), std::string(40, 'r'));
    // The variants go with the plain letters in the table above: 0 and 2 with b, 1 and 3 with x. A
    // spin cell has no variant and answers -1.
    EXPECT_EQ(EventEditVariant(E::HexA), 1);
    EXPECT_EQ(EventEditVariant(E::Plain), 0);
    EXPECT_EQ(EventEditVariant(E::SpinB), -1);
    EXPECT_EQ(EventEditVariant(E::BinDropList), 2);
    EXPECT_EQ(EventEditVariant(E::HexDropList), 3);
}

TEST(EventGridRulesTest, SpinCycles)
{
    // Each step starts from the last character of the string, so the string records the path. Six
    // steps from 0 must end at 0 again, which proves that the cycle has six values and that down
    // is the exact reverse of up.
    std::string up = "0", down = "0";
    for (int i = 0; i < 6; ++i) {
        up += EventSpinStep(true, up.back(), true);
        down += EventSpinStep(true, down.back(), false);
    }
    EXPECT_EQ(up, "01xfra0");
    EXPECT_EQ(down, "0arfx10");
    // With the first argument false the edge letters drop out and three steps close the cycle.
    std::string a = "0", b = "1";
    for (int i = 0; i < 3; ++i) {
        a += EventSpinStep(false, a.back(), true);
        b += EventSpinStep(false, b.back(), false);
    }
    EXPECT_EQ(a, "01x0");
    EXPECT_EQ(b, "10x1");
    // An edge letter is not part of the short cycle; stepping up from it lands on 0.
    EXPECT_EQ(EventSpinStep(false, 'f', true), '0');
}

TEST(EventGridRulesTest, ContextMenuEnabling)
{
    // Columns: cell, row heading, column heading, corner.
    struct Row {
        unsigned command;
        bool on[4];
    };
    // The last row stands for a command without a rule of its own, which stays enabled wherever
    // the menu opens.
    const Row table[] = {
        {kCmdDeleteEvents, {true, true, false, true}},    {kCmdDeleteFields, {true, false, true, true}},
        {kCmdInsertEvent, {true, true, false, false}},    {kCmdRenameEvent, {true, true, false, false}},
        {kCmdInsertFields, {true, false, true, false}},   {kCmdFieldProperties, {true, false, false, false}},
        {57634, {true, true, true, true}},
    };
    for (const Row& r : table)
        for (int kind = 0; kind < 4; ++kind)
            EXPECT_EQ(EventMenuEnabled(r.command, kind, true), r.on[kind]) << r.command << " kind " << kind;
    // The same command on a cell is enabled in the table, where the last argument is true, so that
    // argument alone switches it off here.
    EXPECT_FALSE(EventMenuEnabled(kCmdFieldProperties, 0, false));
}

TEST(EventGridRulesTest, ZoomSteps)
{
    // Each entry holds the zoom, the direction (1 for in) and the result. Between 80 and 120 the
    // steps are 20 wide, but 55 goes down to 40 and not to 35, and 170 goes up to 180 and not to
    // 190. At 40 and at 180 a further step changes nothing.
    const int cases[][3] = {{55, 0, 40}, {170, 1, 180}, {100, 1, 120}, {100, 0, 80}, {180, 1, 180}, {40, 0, 40}};
    for (const auto& c : cases)
        EXPECT_EQ(EventZoomStep(c[0], c[1] != 0), c[2]) << c[0];
}

} // namespace
