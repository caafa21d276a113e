// Parse and format tables of the numeric display kinds.

#include "FieldTestSupport.h"
#include "model/CBinFieldDefinition.h"
#include "model/CDecFieldDefinition.h"
#include "model/CHexFieldDefinition.h"
#include "model/FieldText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

// One row of a parse table. maskOrHigh is the mask of compared bits, or the upper bound when range
// is 1: "12-3F" gives value 0x12 and maskOrHigh 0x3F.
struct ParseCase {
    const char* input;
    std::uint64_t value, maskOrHigh;
    int negate, range, edge;
    const char* normalised;
};

TEST(BinaryKind, ParseTable)
{
    // The text is read from its right end, one character per bit. In "1101" the last 1 and the 0
    // before it fill bits 0 and 1, so the result is 01. In "1!0" the 0 sets mask bit 0 and the "!"
    // stops the reading before the 1 is seen.
    auto two = MakeField<CBinFieldDefinition>("B", 2);
    const ParseCase cases[] = {
        {"!x1", 1, 1, 1, 0, 0, "!x1"},
        {"1101", 1, 3, 0, 0, 0, "01"},      // stops at the third character
        {"", 0, 0, 0, 0, 0, "xx"},
        {"10", 2, 3, 0, 0, 0, "10"},
        {"x1!", 0, 0, 1, 0, 0, "!xx"},      // "!" ends the reading at once
        {"1!0", 0, 1, 1, 0, 0, "!x0"},      // "!" ends the reading
        {"zz", 0, 0, 0, 0, 0, "xx"},
        {"r", 1, 1, 0, 0, 1, "x1"},         // edge letters count as ones here
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.input);
        const Parsed p = Parse(*two, c.input);
        EXPECT_EQ(p.value, c.value);
        EXPECT_EQ(p.maskOrHigh, c.maskOrHigh);
        EXPECT_EQ(p.negate, c.negate);
        EXPECT_EQ(p.range, c.range);
        EXPECT_EQ(p.edge, c.edge);
        EXPECT_EQ(p.text, c.normalised);
    }
}

// The kind follows from width and flag: one bit is an edge bit with kFlagEdgeOrTimeTag and a
// binary bit without it, three bits are plain binary.
TEST(BinaryKind, EdgeBitAndKinds)
{
    auto edge = MakeField<CBinFieldDefinition>("E", 1, kFlagConsecutive | kFlagEdgeOrTimeTag);
    auto bit = MakeField<CBinFieldDefinition>("b", 1);
    auto wide = MakeField<CBinFieldDefinition>("w", 3);
    EXPECT_EQ(edge->GetKind(), kKindEdgeBit);
    EXPECT_EQ(bit->GetKind(), kKindBinaryBit);
    EXPECT_EQ(wide->GetKind(), kKindBinary);
    const struct { const char* in; int edgeCode; const char* edgeText; const char* plainText; } cases[] = {
        {"r", 1, "r", "1"}, {"f", 2, "f", "1"}, {"a", 3, "a", "1"}, {"0", 0, "0", "0"}, {"x", 0, "x", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const Parsed e = Parse(*edge, c.in);
        EXPECT_EQ(e.edge, c.edgeCode);
        EXPECT_EQ(e.text, c.edgeText);
        EXPECT_EQ(Parse(*bit, c.in).text, c.plainText);
    }
    const Parsed r = Parse(*edge, "r");
    EXPECT_EQ(r.value, 1u);
    EXPECT_EQ(r.maskOrHigh, 1u);
    // Codes 1 to 3 have letters. Code 7 has none and is shown as x, although value 1 and mask 1
    // alone would describe a compared one.
    EXPECT_EQ(edge->FormatPattern(1, 1, 0, 0, 0, 7, 1, 2), "x");
}

struct HexFormatCase {
    std::uint64_t value, mask;
    int style, negate, range, fullWidth;
    const char* text;
};

TEST(HexKind, FormatTable)
{
    // Ten bits need three digits, and the top digit has just two bits. Mask 0x3FF therefore
    // compares that digit in full and shows 2. Mask 0x3F7 leaves bit 3 out, so the lowest digit
    // 0101 becomes x101 in a group with style 1, or $ with style 0.
    auto ten = MakeField<CHexFieldDefinition>("H", 10);
    const HexFormatCase cases[] = {
        {0x2A5, 0x3FF, 0, 0, 0, 1, "2A5"},
        {0x2A5, 0x0FF, 0, 0, 0, 1, "xA5"},
        {0x2A5, 0x3F7, 1, 0, 0, 1, "2A(x101)"},
        {0x2A5, 0x3F7, 0, 0, 0, 1, "2A$"},
        {0x2A5, 0x000, 0, 0, 0, 1, "xxx"},
        {0x2A5, 0x3FF, 0, 1, 0, 1, "!2A5"},
        {0x012, 0x03F, 0, 0, 1, 1, "012-03F"},
        {0x012, 0x03F, 0, 1, 1, 1, "!012-03F"},
        {0x2A5, 0x1FF, 1, 0, 0, 1, "(xxx0)A5"},   // top digit: one compared bit of two
        {0x015, 0x01F, 0, 0, 0, 0, "15"},         // half width: 5 bits, two digits
    };
    for (const HexFormatCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ten->FormatPattern(c.value, c.mask, c.style, c.negate, c.range, 0, c.fullWidth, 2), c.text);
    }
}

TEST(HexKind, DigitsOfAValue)
{
    // Upper case, zeros in front up to the digit count, every digit the
    // value has beyond it; above 8 digits the upper 32 bits, then the lower 8.
    const struct {
        std::uint64_t value;
        int digits;
        const char* text;
    } cases[] = {
        {0, 0, ""},
        {0x5, -1, ""},
        {0, 1, "0"},
        {0, 3, "000"},
        {0xA, 1, "A"},
        {0x1F, 4, "001F"},
        {0xABC, 2, "ABC"},
        {0xFFFFFFFFull, 8, "FFFFFFFF"},
        {0x1234567812345678ull, 4, "12345678"},     // the lower 32 bits alone up to 8 digits
        {0x100000000ull, 9, "100000000"},
        {0x123456789Aull, 10, "123456789A"},
        {0x123456789Aull, 12, "00123456789A"},
        {0xFFF00000000ull, 9, "FFF00000000"},
        {0xDEADBEEF0000CAFEull, 16, "DEADBEEF0000CAFE"},
        {0x1ull, 16, "0000000000000001"},
        {0x1ull, 20, "00000000000000000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // For 0xFFF00000000 with 9 digits the upper half is given one digit but writes all three,
        // and the lower half takes exactly eight, so eleven characters result.
        EXPECT_EQ(fieldtext::HexDigits(c.value, c.digits), c.text);
    }
    // HexValue takes a width in bits, not digits: ten bits round up to three digits, one bit to
    // one.
    EXPECT_EQ(fieldtext::HexValue(0x2A5, 10), "2A5");
    EXPECT_EQ(fieldtext::HexValue(0x5, 1), "5");
}

// Unlike HexDigits, these writers add to the text already there, and the hex one writes at least
// one digit and does not cut to 32 bits: 0 with count 0 gives "0", where HexDigits gives nothing.
TEST(DigitWriters, HexAndDecimalAppendedAsPrintfWritesThem)
{
    const struct {
        std::uint64_t value;
        int digits;
        const char* text;
    } hex[] = {
        {0, 0, "0"},
        {0, -3, "0"},
        {0, 2, "00"},
        {0x7, 1, "7"},
        {0x1F, 2, "1F"},
        {0x1F, 1, "1F"},
        {0xABCDEF, 3, "ABCDEF"},
        {0x3FF, 3, "3FF"},
        {0x12345678ABCDull, 8, "12345678ABCD"},   // all its digits, not only 32 bits
        {0xFFFFFFFFFFFFFFFFull, 16, "FFFFFFFFFFFFFFFF"},
        {0x1, 16, "0000000000000001"},
        {0xA, 20, "0000000000000000000A"},
    };
    for (const auto& c : hex) {
        SCOPED_TRACE(c.text);
        std::string text = "<";
        fieldtext::AppendHex(text, c.value, c.digits);
        EXPECT_EQ(text, std::string("<") + c.text);
    }
    std::string text = "#";
    fieldtext::AppendDecimal(text, 0);
    fieldtext::AppendDecimal(text, -42);
    // The smallest 64-bit number is built as a subtraction because 9223372036854775808 does not
    // fit the signed type. It also has no positive counterpart, so a writer cannot get its digits
    // by plain signed negation.
    fieldtext::AppendDecimal(text, std::int64_t(-9223372036854775807LL - 1));
    fieldtext::AppendDecimal(text, std::uint64_t(18446744073709551615ull));
    fieldtext::AppendDecimal(text, unsigned(4000000000u));
    EXPECT_EQ(text, "#0-42-922337203685477580818446744073709551615" "4000000000");
}

TEST(DigitWriters, SameTextAsPrintfOverRandomValues)
{
    // printf is the reference the writers replace.
    auto printed = [](const char* format, auto... args) {
        char buffer[64];
        // snprintf returns the length without the closing zero. The longest text here is twenty
        // characters, so 64 bytes hold it and n is the full length.
        const int n = std::snprintf(buffer, sizeof buffer, format, args...);
        return std::string(buffer, std::size_t(n));
    };
    std::mt19937_64 rng(56);
    for (int i = 0; i < 20000; ++i) {
        // Values of every length, digit counts around them.
        const std::uint64_t value = rng() >> (rng() % 64);
        const int digits = int(rng() % 22) - 2;
        std::string hex, dec, signedDec, hexDigits;
        fieldtext::AppendHex(hex, value, digits);
        // printf takes a negative star width as left alignment with the positive width, so the
        // count is raised to zero to match what AppendHex does with it.
        ASSERT_EQ(hex, printed("%0*llX", digits < 0 ? 0 : digits, static_cast<unsigned long long>(value)))
            << value << " " << digits;
        fieldtext::AppendDecimal(dec, value);
        ASSERT_EQ(dec, printed("%llu", static_cast<unsigned long long>(value)));
        // Values with the top bit set turn negative in the cast, which brings the minus sign into
        // the comparison.
        fieldtext::AppendDecimal(signedDec, static_cast<std::int64_t>(value));
        ASSERT_EQ(signedDec, printed("%lld", static_cast<long long>(value)));
        // The field kinds' hex text: the lower 32 bits up to 8 digits.
        const int width = digits < 1 ? 1 : digits;
        const unsigned long long shown = width <= 8 ? (value & 0xFFFFFFFFull) : value;
        ASSERT_EQ(fieldtext::HexDigits(value, width), printed("%0*llX", width, shown)) << value << " " << width;
    }
}

TEST(HexKind, ParseTable)
{
    // Reading runs from the right here too. A ")" starts a binary group: "01)" gives value 1 and
    // mask 3, and a digit with two of its four bits compared is shown as $. In "1-2-3" the last
    // number is dropped and the range 1 to 2 remains.
    auto ten = MakeField<CHexFieldDefinition>("H", 10);
    const ParseCase cases[] = {
        {"12-3F", 0x12, 0x3F, 0, 1, 0, "012-03F"},
        {"2A5", 0x2A5, 0x3FF, 0, 0, 0, "2A5"},
        {"2a5  ", 0x2A5, 0x3FF, 0, 0, 0, "2A5"},
        {"xA5", 0xA5, 0x0FF, 0, 0, 0, "xA5"},
        {"2A(x101)", 0x2A5, 0x3F7, 0, 0, 0, "2A$"},
        {"!2A5", 0x2A5, 0x3FF, 1, 0, 0, "!2A5"},
        {"FFFF", 0x3FF, 0x3FF, 0, 0, 0, "3FF"},     // cut to the width
        {"", 0, 0, 0, 0, 0, "xxx"},
        {"0101)", 0x5, 0xF, 0, 0, 0, "xx5"},        // no "(": the reading ends
        {"01)", 0x1, 0x3, 0, 0, 0, "xx$"},          // text ends inside the group
        {")", 0, 0, 0, 0, 0, "xxx"},
        {"!(", 0, 0, 1, 0, 0, "!xxx"},
        {"1-2-3", 0x1, 0x2, 0, 1, 0, "001-002"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.input);
        const Parsed p = Parse(*ten, c.input);
        EXPECT_EQ(p.value, c.value);
        EXPECT_EQ(p.maskOrHigh, c.maskOrHigh);
        EXPECT_EQ(p.negate, c.negate);
        EXPECT_EQ(p.range, c.range);
        EXPECT_EQ(p.text, c.normalised);
    }
}

TEST(HexKind, AddressWidthAndSeqCodes)
{
    auto addr = MakeField<CHexFieldDefinition>("Addr", 64, kFlagConsecutive | kFlagAddress);
    // Text of up to eight digits lowers fullWidth to 0 and shows eight places; nine digits or an
    // empty text keep it at 1 and show sixteen. The full-width sequence codes lie three above the
    // half-width ones, so "123456789" turns 2 into 5 and the suffix seq1 gives 1 or 4. A group
    // counts as one digit.
    const struct { const char* in; int seqIn; int fullWidth; int seq; std::uint64_t mask; const char* text; } cases[] = {
        {"1234", 2, 0, 2, 0xFFFF, "xxxx1234"},
        {"123456789", 2, 1, 5, 0xFFFFFFFFF, "xxxxxxx123456789"},
        {"12345678", 2, 0, 2, 0xFFFFFFFF, "12345678"},
        {"1234seq1", 2, 0, 1, 0xFFFF, "xxxx1234"},
        {"123456789seq1", 2, 1, 4, 0xFFFFFFFFF, "xxxxxxx123456789"},
        {"123456789", 4, 1, 4, 0xFFFFFFFFF, "xxxxxxx123456789"},
        {"1234seqZ", 2, 0, 2, 0xFFFF, "xxxx1234"},   // no digit: the code stays
        {"1234seq", 2, 0, 2, 0xFFFF, "xxxx1234"},
        {"", 2, 1, 5, 0, "xxxxxxxxxxxxxxxx"},
        {"12345678(x101)", 2, 1, 5, 0xFFFFFFFF7, "xxxxxxx12345678$"},  // nine digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        const Parsed p = Parse(*addr, c.in, 1, c.seqIn);
        EXPECT_EQ(p.fullWidth, c.fullWidth);
        EXPECT_EQ(p.seq, c.seq);
        EXPECT_EQ(p.maskOrHigh, c.mask);
        EXPECT_EQ(p.text, c.text);
    }
    // A fixed full-width address field keeps the caller's flag.
    auto fixed = MakeField<CHexFieldDefinition>("A", 64, kFlagConsecutive | kFlagAddress | kFlagFixedFullWidth);
    // Four digits would lower an ordinary address field to half width. Here the flag stays 1, and
    // the incoming code 2 still moves to its full-width form 5.
    const Parsed p = Parse(*fixed, "1234", 1, 2);
    EXPECT_EQ(p.fullWidth, 1);
    EXPECT_EQ(p.seq, 5);
    EXPECT_EQ(p.maskOrHigh, 0xFFFFu);
}

TEST(HexKind, ValueTextAndWidth)
{
    // Bit 0 is the lowest bit of the first word, and higher bits continue in the second. The
    // ten-bit field takes 0x1EF from 0x89ABCDEF; the forty-bit one adds the low byte 0x67 of the
    // second word. The third word is all ones, so reading it would show up as F digits.
    const std::uint32_t sample[] = {0x89ABCDEF, 0x01234567, 0xFFFFFFFF};
    auto ten = MakeField<CHexFieldDefinition>("Hexadecimal", 10);
    auto wide = MakeField<CHexFieldDefinition>("W", 40);
    auto full = MakeField<CHexFieldDefinition>("F", 64);
    std::string text;
    ten->FormatValue(text, sample, 0, 0, nullptr, nullptr, {});
    EXPECT_EQ(text, "1EF");
    wide->FormatValue(text, sample, 0, 0, nullptr, nullptr, {});
    EXPECT_EQ(text, "6789ABCDEF");
    full->FormatValue(text, sample, 0, 0, nullptr, nullptr, {});
    EXPECT_EQ(text, "0123456789ABCDEF");
    // The wider of name and digits counts: "Hexadecimal" has eleven letters against three digits,
    // while forty bits need ten digits against one letter.
    EXPECT_EQ(ten->GetDisplayWidth(), 11);
    EXPECT_EQ(wide->GetDisplayWidth(), 10);
}

TEST(DecimalKind, FormatAndParseTable)
{
    // Eight bits reach 255, hence three digits. Outside a range a decimal pattern compares all
    // bits or none: a digit sets mask 0xFF, and without one the mask stays 0. In "1x5" the x holds
    // its place as zero, giving 105.
    auto eight = MakeField<CDecFieldDefinition>("D", 8);
    EXPECT_EQ(eight->FormatPattern(7, 0xFF, 0, 0, 0, 0, 1, 2), "007");
    EXPECT_EQ(eight->FormatPattern(7, 0, 0, 0, 0, 0, 1, 2), "xxx");
    const ParseCase cases[] = {
        {"12-20", 12, 20, 0, 1, 0, "012-020"},
        {"12-200", 12, 200, 0, 1, 0, "012-200"},   // a full high side still leaves the range
        {"!12", 12, 0xFF, 1, 0, 0, "!012"},
        {"!255", 255, 0xFF, 1, 0, 0, "!255"},      // and the negation
        {"1234-5", 234, 5, 0, 1, 0, "234-005"},    // digits past the width's count are dropped
        {"", 0, 0, 0, 0, 0, "xxx"},
        {"xxx", 0, 0, 0, 0, 0, "xxx"},
        {"1x5", 105, 0xFF, 0, 0, 0, "105"},
        {"999", 999, 0xFF, 0, 0, 0, "999"},       // kept as typed
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.input);
        const Parsed p = Parse(*eight, c.input);
        EXPECT_EQ(p.value, c.value);
        EXPECT_EQ(p.maskOrHigh, c.maskOrHigh);
        EXPECT_EQ(p.negate, c.negate);
        EXPECT_EQ(p.range, c.range);
        EXPECT_EQ(p.text, c.normalised);
    }
    const std::uint32_t sample[] = {0xFFFFFFFF, 0xFFFFFFFF};
    std::string text;
    MakeField<CDecFieldDefinition>("D", 64)->FormatValue(text, sample, 0, 0, nullptr, nullptr, {});
    EXPECT_EQ(text, "-1");   // signed 64-bit display
}

TEST(DecimalKind, DigitCountsAndWidths)
{
    // Ten bits reach 1023 and need four digits. The name is left empty so that it cannot widen the
    // column; the 32-bit field still asks for twenty places although its pattern has ten.
    const struct { int bits; const char* empty; int width; } cases[] = {
        {1, "x", 1}, {8, "xxx", 3}, {10, "xxxx", 4}, {32, "xxxxxxxxxx", 20}, {64, "xxxxxxxxxxxxxxxxxxxx", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        auto d = MakeField<CDecFieldDefinition>("", c.bits);
        EXPECT_EQ(d->FormatPattern(0, 0, 0, 0, 0, 0, 1, 2), c.empty);
        EXPECT_EQ(d->GetDisplayWidth(), c.width);
    }
    auto big = MakeField<CDecFieldDefinition>("D", 64);
    // Twenty nines exceed the largest 64-bit value, 18446744073709551615, and end at all ones
    // instead of wrapping. The next line parses exactly that limit, so both give the same value.
    EXPECT_EQ(Parse(*big, "99999999999999999999").value, ~std::uint64_t(0));   // saturates
    EXPECT_EQ(Parse(*big, "18446744073709551615").value, ~std::uint64_t(0));
}

// parse(format(parse(x))) = parse(x): the normalised text reads back to the same pattern.
TEST(PatternRoundTrip, NormalisedTextReadsBackTheSame)
{
    auto bin = MakeField<CBinFieldDefinition>("B", 6);
    auto edge = MakeField<CBinFieldDefinition>("E", 1, kFlagConsecutive | kFlagEdgeOrTimeTag);
    auto hex = MakeField<CHexFieldDefinition>("H", 10);
    auto addr = MakeField<CHexFieldDefinition>("A", 64, kFlagConsecutive | kFlagAddress);
    auto dec = MakeField<CDecFieldDefinition>("D", 12);
    const struct { CFieldDefinition* d; const char* in; } cases[] = {
        {bin.get(), "1x0x1"}, {bin.get(), "!11"}, {bin.get(), ""}, {bin.get(), "junk"},
        {edge.get(), "f"}, {edge.get(), "!1"},
        {hex.get(), "2A5"}, {hex.get(), "12-3F"}, {hex.get(), "!x5"}, {hex.get(), "(1x0x)5"},
        {hex.get(), "zz"}, {hex.get(), ""},
        {addr.get(), "1234"}, {addr.get(), "123456789"}, {addr.get(), "1-FFFF"}, {addr.get(), "!12x4seq1"},
        {addr.get(), "1(10x1)"},
        {dec.get(), "42"}, {dec.get(), "!7"}, {dec.get(), "10-20"}, {dec.get(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // "(1x0x)5" gives value 0x85 and mask 0xAF. Its normalised text has only a $ for the
        // second digit, from which that mask could not be read back.
        const Parsed first = Parse(*c.d, c.in);
        // Groups keep partly compared digits, so format with them before reading again.
        const std::string again = c.d->FormatPattern(first.value, first.maskOrHigh, kStyleBinaryGroups, first.negate,
                                                     first.range, first.edge, first.fullWidth, first.seq);
        // Parsing gets the first result's fullWidth and seq, since the formatted text does not
        // repeat them: "!12x4seq1" comes back without its suffix.
        const Parsed second = Parse(*c.d, again, first.fullWidth, first.seq);
        EXPECT_EQ(second.value, first.value);
        EXPECT_EQ(second.maskOrHigh, first.maskOrHigh);
        EXPECT_EQ(second.negate, first.negate);
        EXPECT_EQ(second.range, first.range);
        EXPECT_EQ(second.edge, first.edge);
        EXPECT_EQ(second.fullWidth, first.fullWidth);
        EXPECT_EQ(second.text, first.text);
    }
}

} // namespace
