// Mnemonic kinds: named values in values, patterns and drop-down lists.

#include "FieldTestSupport.h"
#include "model/CEllipsisFieldDefinition.h"
#include "model/CMnemonicBinFieldDefinition.h"
#include "model/CMnemonicFieldDefinition.h"
#include "model/CMnemonicHexFieldDefinition.h"

#include <gtest/gtest.h>

namespace {

// Each entry is a name, a value and the mask of compared bits. In a four-bit field Mem with 2 and
// 0xE ignores bit 0 and so stands for 2 and 3; IO stands for 4 alone.
const CMnemonicFieldValueArray kMemIo = {{"Mem", 2, 0xE}, {"IO", 4, 0xF}};

template <class Kind>
std::unique_ptr<Kind> MakeMnemonic(int bits, const CMnemonicFieldValueArray& values, std::uint32_t flags = 1)
{
    auto d = std::make_unique<Kind>();
    d->Init(flags, "Cmd", "command", Positions(0, bits), values);
    return d;
}

std::string Show(CFieldDefinition& d, std::uint32_t word, int mode)
{
    const std::uint32_t sample[] = {word, 0};
    std::string text;
    d.FormatValue(text, sample, mode, 0, nullptr, nullptr, {});
    return text;
}

TEST(MnemonicValue, Matching)
{
    const CMnemonicFieldValue v("Mem", 2, 0xE);
    // Odd starting values show whether a failed match leaves its outputs alone, and whether a
    // match without "!" sets negate back to 0.
    std::uint64_t value = 99, mask = 99;
    int negate = 9;
    EXPECT_EQ(v.MatchText("mem", value, mask, negate), 0);   // exact case only
    EXPECT_EQ(value, 99u);
    EXPECT_EQ(v.MatchText("!Mem", value, mask, negate), 1);
    EXPECT_EQ(negate, 1);
    EXPECT_EQ(v.MatchText("Mem", value, mask, negate), 1);
    EXPECT_EQ(negate, 0);
    EXPECT_EQ(v.MatchText("Me!m", value, mask, negate), 0);
    std::string text;
    // A value is masked before it is compared, and 3 & 0xE is 2. A pattern must equal the entry's
    // value and mask exactly, so 3 with the same mask fails below.
    EXPECT_EQ(v.MatchValue(3, text), 1);
    EXPECT_EQ(text, "Mem");
    EXPECT_EQ(v.MatchValue(4, text), 0);
    EXPECT_EQ(v.MatchPattern(2, 0xE, text), 1);
    EXPECT_EQ(v.MatchPattern(3, 0xE, text), 0);
}

TEST(MnemonicKinds, ValueTextsTable)
{
    // Any has mask 0 and matches every value. 3 matches all three entries and takes the last,
    // while 2 fails Low and Three and falls back to Any. Mode 1 asks for names, mode 0 for digits.
    const CMnemonicFieldValueArray overlap = {{"Any", 0, 0}, {"Low", 1, 1}, {"Three", 3, 3}};
    auto plain = MakeMnemonic<CMnemonicFieldDefinition>(4, overlap);
    auto bin = MakeMnemonic<CMnemonicBinFieldDefinition>(4, overlap);
    auto hex = MakeMnemonic<CMnemonicHexFieldDefinition>(8, overlap);
    const struct { CFieldDefinition* d; std::uint32_t word; int mode; const char* text; int result; } cases[] = {
        {plain.get(), 3, 1, "Three", 1},   // the later of two matches wins
        {plain.get(), 1, 1, "Low", 1},
        {plain.get(), 2, 1, "Any", 1},
        {plain.get(), 3, 0, "0011", 0},
        {bin.get(), 7, 1, "Three", 1},
        {bin.get(), 7, 0, "0111", 0},
        {hex.get(), 0x33, 1, "Three", 1},
        {hex.get(), 0x33, 0, "33", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::uint32_t sample[] = {c.word};
        std::string text;
        EXPECT_EQ(c.d->FormatValue(text, sample, c.mode, 0, nullptr, nullptr, {}), c.result);
        EXPECT_EQ(text, c.text);
    }
}

TEST(MnemonicKinds, ParseAndFormatTable)
{
    auto plain = MakeMnemonic<CMnemonicFieldDefinition>(4, kMemIo);
    auto bin = MakeMnemonic<CMnemonicBinFieldDefinition>(4, kMemIo);
    auto hex = MakeMnemonic<CMnemonicHexFieldDefinition>(8, kMemIo);
    // Text that is no name is read as digits from the right: "!101" yields three bits and then the
    // "!", so mask 7 and negate 1. The plain and hex kinds write a name when value and mask both
    // equal an entry, so "x4" becomes IO but "04" with mask 0xFF does not.
    const struct { CFieldDefinition* d; const char* in; std::uint64_t value, mask; int negate; const char* text; } cases[] = {
        {plain.get(), "Mem", 2, 0xE, 0, "Mem"},
        {plain.get(), "!Mem", 2, 0xE, 1, "!Mem"},
        {plain.get(), "!0101", 5, 0xF, 0, "0101"},   // four characters read, "!" never reached
        {plain.get(), "!101", 5, 0x7, 1, "!x101"},
        {plain.get(), "0100", 4, 0xF, 0, "IO"},      // a pattern equal to a name shows the name
        {plain.get(), "io", 0, 0, 0, "xxxx"},        // names are case-sensitive
        {bin.get(), "IO", 4, 0xF, 0, "0100"},        // binary patterns keep digits
        {bin.get(), "!Mem", 2, 0xE, 1, "!001x"},
        {bin.get(), "1x", 2, 2, 0, "xx1x"},
        {hex.get(), "Mem", 2, 0xE, 0, "Mem"},
        {hex.get(), "!IO", 4, 0xF, 1, "!IO"},
        {hex.get(), "04", 4, 0xFF, 0, "04"},
        {hex.get(), "x4", 4, 0xF, 0, "IO"},         // value and mask of a name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const Parsed p = Parse(*c.d, c.in);
        EXPECT_EQ(p.value, c.value);
        EXPECT_EQ(p.maskOrHigh, c.mask);
        EXPECT_EQ(p.negate, c.negate);
        EXPECT_EQ(p.edge, 0);
        EXPECT_EQ(p.text, c.text);
    }
    EXPECT_EQ(plain->FormatPattern(2, 0xE, kStyleNumbers, 0, 0, 0, 1, 2), "001x");
    EXPECT_EQ(hex->FormatPattern(4, 0xF, kStyleNumbers, 0, 0, 0, 1, 2), "x4");
}

TEST(MnemonicKinds, Lists)
{
    auto plain = MakeMnemonic<CMnemonicFieldDefinition>(4, kMemIo);
    std::vector<std::string> list;
    plain->GetMnemonicList(list, true);
    // With true, names are padded to the longest entry, at least the seven characters of
    // "<clear>", then one space and the pattern follow. The clear line carries the pattern that
    // compares nothing.
    EXPECT_EQ(list, (std::vector<std::string>{"Mem     001x", "IO      0100", "<clear> xxxx"}));
    list.clear();
    plain->GetMnemonicList(list, false);
    EXPECT_EQ(list, (std::vector<std::string>{"Mem", "IO"}));

    const CMnemonicFieldValueArray longNames = {{"LongerName", 0x12, 0xFF}, {"Half", 0x30, 0xF0}};
    auto hex = MakeMnemonic<CMnemonicHexFieldDefinition>(8, longNames);
    list.clear();
    hex->GetMnemonicList(list, true);
    EXPECT_EQ(list, (std::vector<std::string>{"LongerName 12", "Half       3x", "<clear>    xx"}));
    auto bin = MakeMnemonic<CMnemonicBinFieldDefinition>(3, {{"A", 5, 5}});
    list.clear();
    bin->GetMnemonicList(list, true);
    EXPECT_EQ(list, (std::vector<std::string>{"A       1x1", "<clear> xxx"}));
    // The longest name has ten letters, more than the two hex digits. The plain field needs four
    // places for its bits, as Cmd, Mem and IO are shorter.
    EXPECT_EQ(hex->GetDisplayWidth(), 10);
    EXPECT_EQ(plain->GetDisplayWidth(), 4);
}

TEST(BitSetKind, PatternsTable)
{
    auto three = MakeMnemonic<CEllipsisFieldDefinition>(8, {{"A", 1, 1}, {"B", 2, 2}, {"C", 4, 4}});
    // The value is first cut to the named bits, here 7. All of them set gives All, a single one
    // its name, and two give digits: 5 is A and C together and is written 05.
    const struct { std::uint64_t value, mask; int style; const char* text; } cases[] = {
        {7, 0xFF, 0, "All"},
        {2, 0xFF, 0, "B"},
        {5, 0xFF, 0, "05"},
        {5, 0x0F, 0, "x5"},
        {5, 0x07, 0, "x$"},
        {5, 0x07, kStyleBinaryGroups, "x(x101)"},
        {0xF7, 0xFF, 0, "All"},            // only the named bits count
        {0xF7, 0xFF, kStyleNumbers, "F7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(three->FormatPattern(c.value, c.mask, c.style, 0, 0, 0, 1, 2), c.text);
    }
    auto wide = MakeMnemonic<CEllipsisFieldDefinition>(40, {{"A", 1, 1}, {"B", 2, 2}});
    EXPECT_EQ(wide->FormatPattern(1, 0xFF, 0, 0, 0, 0, 1, 2), "A");
    EXPECT_EQ(wide->FormatPattern(0, 0xFFFFFFFF, 0, 0, 0, 0, 1, 2), "00000000...");
    // The three dots are skipped, then digits count from the right: 1 lands in bits 4 to 7 and 0
    // in bits 12 to 15, giving 0x10 and 0xF0F0. Only bits 0 and 1 have names, so the 1 is shown as
    // 0.
    const Parsed wideText = Parse(*wide, "xxxx0x1x...");   // its own suffix reads back
    EXPECT_EQ(wideText.value, 0x10u);
    EXPECT_EQ(wideText.maskOrHigh, 0xF0F0u);
    EXPECT_EQ(wideText.text, "xxxx0x0x...");   // only the named bits are shown

    EXPECT_EQ(Parse(*three, "All").value, 7u);
    // All compares the whole width of the field, not just the three named bits.
    EXPECT_EQ(Parse(*three, "All").maskOrHigh, 0xFFu);
    EXPECT_EQ(Parse(*three, "C  ").text, "C");
    const Parsed hexText = Parse(*three, "x3");
    EXPECT_EQ(hexText.value, 3u);
    EXPECT_EQ(hexText.maskOrHigh, 0xFu);
    EXPECT_EQ(hexText.text, "x3");
    EXPECT_EQ(Show(*three, 0x1C5, 1), "C5");   // values in hexadecimal, no names

    std::string tip;
    // 5 has the bits of A and C, so the tip gets a title row and one row for each of these names.
    three->GetPatternToolTip(tip, 5, 0xFF, 0, 0, 0, 1, nullptr, nullptr);
    EXPECT_EQ(tip, "<table border=1><tr><td><center><h2>Cmd</h2></center></td></tr>"
                   "<tr><td>A</td></tr><tr><td>C</td></tr></table>");
    auto none = MakeMnemonic<CEllipsisFieldDefinition>(8, {});
    // The string still holds the tip from before, so the empty result shows that a field without
    // names clears it.
    none->GetPatternToolTip(tip, 5, 0xFF, 0, 0, 0, 1, nullptr, nullptr);
    EXPECT_EQ(tip, "");
}

} // namespace
