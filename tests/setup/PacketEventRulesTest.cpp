// The packet event editor's rules: spin cycles, direction steps, packet
// types of new and retyped events, edit masks, drop-list values and where
// an inserted field goes.

#include "setup/PacketEventRules.h"

#include "model/CFieldDefinition.h"
#include "model/pcie/CPCIeModelDefinition.h"

#include <gtest/gtest.h>

using namespace setup;

TEST(PacketEventRulesTest, Spins)
{
    struct Case {
        const char* in;
        const char* bitUp;
        const char* bitDown;
        const char* edgeUp;
        const char* edgeDown;
    };
    // Up runs 0, 1, x for a bit and 0, a, r, f, x, 1 for an edge, which is the opposite way round
    // from the event grid's six-value spin. The two must not be merged without turning one of
    // them. Text outside the cycle, capital edge letters and the empty text included, becomes x in
    // either direction, and so do the small edge letters in a bit field.
    const Case cases[] = {
        {"0", "1", "x", "a", "1"},
        {"1", "x", "0", "0", "x"},
        {"x", "0", "1", "1", "f"},
        {"a", "x", "x", "r", "0"},
        {"r", "x", "x", "f", "a"},
        {"f", "x", "x", "x", "r"},
        {"A", "x", "x", "x", "x"},
        {"R", "x", "x", "x", "x"},
        {"F", "x", "x", "x", "x"},
        {"", "x", "x", "x", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SpinBit(c.in, true), c.bitUp) << c.in;
        EXPECT_EQ(SpinBit(c.in, false), c.bitDown) << c.in;
        EXPECT_EQ(SpinEdge(c.in, true), c.edgeUp) << c.in;
        EXPECT_EQ(SpinEdge(c.in, false), c.edgeDown) << c.in;
    }
}

TEST(PacketEventRulesTest, Direction)
{
    struct Case {
        std::uint32_t flags;
        bool up;
        std::uint32_t next;
        const char* text;
    };
    // Stepping up goes from both directions to "01", then "10", then back to "xx", and down goes
    // the other way. The result holds the direction bit alone: the 0x200 in the input does not
    // come back, so a caller has to merge it with the field's other flags. Flags without a
    // direction bit, as in the last row, step as if they meant both.
    const Case cases[] = {
        {0x10200, true, 0x4000, "01"},   {0x4200, true, 0x8000, "10"}, {0x8200, true, 0x10000, "xx"},
        {0x10200, false, 0x8000, "10"},  {0x8200, false, 0x4000, "01"}, {0x4200, false, 0x10000, "xx"},
        {0x200, true, 0x4000, "01"},
    };
    for (const Case& c : cases) {
        const DirectionStep step = StepDirection(c.flags, c.up);
        EXPECT_EQ(step.flags, c.next) << std::hex << c.flags << " " << c.up;
        EXPECT_EQ(step.text, c.text);
    }
    EXPECT_EQ(DirectionFlagsOf("10"), kDirUp);
    EXPECT_EQ(DirectionFlagsOf("01"), kDirDown);
    EXPECT_EQ(DirectionFlagsOf("11"), kDirBoth);
    EXPECT_EQ(DirectionFlagsOf("xx"), kDirBoth);
    // A half-open text is no direction, and 0 tells it apart from the three valid answers.
    EXPECT_EQ(DirectionFlagsOf("1x"), 0u);
}

TEST(PacketEventRulesTest, PacketTypes)
{
    // Kinds outside 0 to 4 fall back to the type of kind 0.
    const int kinds[][2] = {{0, 1}, {1, 16}, {2, 21}, {3, 25}, {4, 26}, {5, 1}, {-1, 1}};
    for (const auto& k : kinds)
        EXPECT_EQ(PacketTypeOfKind(k[0]), k[1]) << k[0];
    // The rows sit on the edges of the type ranges: 15 and 16, 20 and 21, 23 and 24. Type 24 has
    // no start symbol and gives 0, and it is not an ordered set either.
    const int symbols[][2] = {{0, 0x1FB}, {15, 0x1FB}, {16, 0x15C}, {20, 0x15C}, {21, 0x1BC}, {23, 0x1BC}, {24, 0}};
    for (const auto& s : symbols)
        EXPECT_EQ(StartSymbolOfType(s[0]), s[1]) << s[0];
    EXPECT_TRUE(IsOrderedSetType(22));
    EXPECT_FALSE(IsOrderedSetType(24));
    EXPECT_EQ(RowBitmapOf("Mem Rd TLP"), 0);
    EXPECT_EQ(RowBitmapOf("Ack DLLP"), 1);
    EXPECT_EQ(RowBitmapOf("TS PLP"), 2);
    EXPECT_EQ(RowBitmapOf("Symbol"), 3);

    CPCIeModelDefinition model;
    struct Case {
        int type;
        std::uint64_t value, mask;
        int bits;
        int result;
    };
    // The mask tells which bits of the value are fixed. Type 3 shows the difference: with all
    // seven bits fixed, 0x0A narrows it to 12, while the mask 0 fixes nothing and the type widens
    // to 1.
    const Case cases[] = {
        {1, 0x00, 0x7F, 7, 2},   // a memory read TLP
        {2, 0x40, 0x7F, 7, 3},   // a memory write TLP
        {3, 0x0A, 0x7F, 7, 12},  // a completion
        {3, 0x00, 0x00, 7, 1},   // open bits: any TLP
        {16, 0x00, 0xFF, 8, 17}, // Ack/Nak DLLP
        {17, 0x20, 0xFF, 8, 18}, // power DLLP
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyPacketTypeField(model, c.type, c.value, c.mask, c.bits), c.result) << c.type << " " << c.value;
}

TEST(PacketEventRulesTest, EditMasks)
{
    struct Case {
        const char* text;
        char letter;
        bool ranges, groups;
        const char* mask;
    };
    // Each switch decides whether its signs stay or take the letter like any other character. With
    // ranges off the dash in "12-34" becomes an x, and with groups off "1(0101)2" gives eight b,
    // parentheses included. The mask is as long as the text in every row.
    const Case cases[] = {
        {"12-34", 'r', true, true, "rr-rr"},
        {"!12-34", 'r', true, true, "!rr-rr"},
        {"12-34", 'x', false, true, "xxxxx"},
        {"!1234", 'q', true, true, "!qqqq"},
        {"1(0101)2", 'x', false, true, "x(BBBB)x"},
        {"1(0101)2", 'b', false, false, "bbbbbbbb"},
        {"xxxx", '#', false, false, "####"},
        {"", 'x', true, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildEditMask(c.text, c.letter, c.ranges, c.groups), c.mask) << c.text;
    // Letters and the number sign all become C, while "!", the dash and the parentheses stay, so
    // positions in the two masks correspond.
    EXPECT_EQ(GridEditMaskOf("!rr-rr"), "!CC-CC");
    EXPECT_EQ(GridEditMaskOf("x(BBBB)x"), "C(CCCC)C");
    EXPECT_EQ(GridEditMaskOf("####"), "CCCC");
    struct Form {
        int kind;
        std::uint32_t flags;
        bool editable;
        int form;
        char letter;
    };
    // For hex fields 0x200 brings the range letters, and 0x40 on top of it turns q into r. The
    // mnemonic kinds depend on 0x2000: without it the plain one cannot be edited. An ellipsis
    // field cannot be edited even with that flag.
    const Form forms[] = {
        {kKindHex, 0x240, true, 1, 'r'},     {kKindHex, 0x200, true, 1, 'q'},      {kKindHex, 0, true, 1, 'x'},
        {kKindDecimal, 0, true, 1, '#'},     {kKindBinary, 0, true, 0, 'b'},       {kKindBinaryBit, 0, true, 0, 'B'},
        {kKindEdgeBit, 0, true, 0, 'E'},     {kKindMnemonic, 0x2000, true, 2, 'b'}, {kKindMnemonic, 0, false, 0, 0},
        {kKindMnemonicBin, 0x2000, true, 2, 'b'}, {kKindMnemonicHex, 0x2000, true, 3, 'x'},
        {kKindEllipsis, 0x2000, false, 0, 0},
    };
    for (const Form& f : forms) {
        const EditForm e = EditFormOf(f.kind, f.flags);
        EXPECT_EQ(e.editable, f.editable) << f.kind;
        // Form and letter are compared only for editable kinds; the zeros in the other rows are
        // not expectations.
        if (f.editable) {
            EXPECT_EQ(e.textForm, f.form) << f.kind;
            EXPECT_EQ(e.letter, f.letter) << f.kind;
        }
    }
}

TEST(PacketEventRulesTest, DropListAndNegation)
{
    // The last word is dropped as the value's code, except when it is the "<clear>" entry, which
    // is itself the answer. The trailing space in the second text shields 0001, so it stays. A
    // single word has nothing to drop.
    EXPECT_EQ(DropListValue("Posted 000"), "Posted");
    EXPECT_EQ(DropListValue("  Mem Read 0001 "), "Mem Read 0001");
    EXPECT_EQ(DropListValue("Clear all <clear>"), "<clear>");
    EXPECT_EQ(DropListValue("Single"), "Single");
    EXPECT_EQ(ToggleNegation("Posted"), "!Posted");
    EXPECT_EQ(ToggleNegation("!Posted"), "Posted");
}

TEST(PacketEventRulesTest, FieldInsertPosition)
{
    // Fields are told apart by address, and their order in the model decides where a new one goes.
    // With 0, 1 and 4 present, field 2 goes before 4, at position 2.
    CFieldDefinition d[6];
    const std::vector<const CFieldDefinition*> model = {&d[0], &d[1], &d[2], &d[3], &d[4], &d[5]};
    struct Case {
        std::vector<const CFieldDefinition*> present;
        int chosen;
        int position;
    };
    // The position can be larger than the number of present fields: with only the first one there
    // the answer is still 2.
    const Case cases[] = {
        {{&d[0], &d[1], &d[4]}, 2, 2},        // before all present fields: column 2, not before the direction
        {{&d[0], &d[1], &d[2], &d[4]}, 3, 3}, // between
        {{&d[0], &d[1], &d[2]}, 5, 3},        // after the last
        {{&d[0], &d[1]}, 3, 2},               // no field yet
        {{&d[0]}, 3, 2},                      // never below 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldInsertPosition(model, c.present, &d[c.chosen]), c.position) << c.chosen;
}

TEST(PacketEventRulesTest, PacketColourEntries)
{
    // Entries are numbered through all the lists in turn, with each list's heading counted too.
    // "Length" occurs at 2 and again at 6, and the first one wins.
    const std::vector<std::vector<std::string>> lists = {{"TLP", "FmtType", "Length"}, {"DLLP", "Type"}, {"Other", "Length"}};
    const std::pair<const char*, int> cases[] = {{"TLP", 0}, {"Length", 2}, {"DLLP", 3}, {"Type", 4}, {"Other", 5},
                                                 {"Address", -1}, {"", -1}};
    for (const auto& [key, entry] : cases)
        EXPECT_EQ(PacketColourEntry(lists, key), entry) << key;
    EXPECT_EQ(PacketCategoryOf("MRd TLP"), "TLP");
    EXPECT_EQ(PacketCategoryOf("Ack DLLP"), "DLLP");
    EXPECT_EQ(PacketCategoryOf("TS1 PLP"), "PLP");
    EXPECT_EQ(PacketCategoryOf("Symbol"), "Other");
    std::uint32_t rgb = 7;
    ASSERT_TRUE(PacketColourRgb(0xFF6400, &rgb));   // blue, green, red
    EXPECT_EQ(rgb, 0x0064FFu);
    EXPECT_FALSE(PacketColourRgb(0x80000000u, &rgb));
    // A refused colour leaves the output alone, so the value of the successful call before is
    // still there.
    EXPECT_EQ(rgb, 0x0064FFu);
}
