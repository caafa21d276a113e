// The packet details pane's payload dump without widgets: byte enables in
// the hexadecimal and binary forms, a final half 8-byte element, the two
// address forms, the byte order, "No Data", the decimal and floating forms,
// padding of a short last row, the automatic row length, stored values out
// of range, and lengths that point past the bytes given.

#include "trace/serial/SerialPayloadText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace serialpayload;

namespace {

// Byte i is the letter 'A' + i, so an expected row shows which byte landed where: offset 2 is 43
// in hex and C in the text column.
std::vector<std::uint8_t> Letters(int count)
{
    std::vector<std::uint8_t> v;
    for (int i = 0; i < count; ++i)
        v.push_back(std::uint8_t('A' + i));
    return v;
}

// dataPerRow keeps its default, which the automatic row length test expects to be 4; BuildDump
// takes its row length as a separate argument.
Options Make(int width, int format, bool bigEndian, bool text)
{
    Options o;
    o.dataWidth = width;
    o.intFormat = format;
    o.bigEndian = bigEndian;
    o.showText = text;
    return o;
}

} // namespace

TEST(SerialPayloadText, RowsUnderTheOptions)
{
    const std::vector<std::uint8_t> abcd = Letters(4);
    const std::vector<std::uint8_t> twelve = Letters(12);
    const std::vector<std::uint8_t> pair = {0x12, 0x34, 0x56, 0x78};
    const std::vector<std::uint8_t> one = {0x00, 0x00, 0x80, 0x3F};                         // 1.0f
    const std::vector<std::uint8_t> oneBig = {0x3F, 0x80, 0x00, 0x00};
    const std::vector<std::uint8_t> dbl = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};                   // 1.0
    // Read little endian, the eight bytes form FFFFFFFFFFFFFEFF, which is -257 signed, and the
    // first four form FFFFFEFF, 4294967039 unsigned.
    const std::vector<std::uint8_t> minus = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}; // -2 (8 bytes)
    // One blank 8-byte hex element: the separating space and 16 digits.
    const std::string pad17(17, ' ');
    const struct {
        const char* name;
        std::uint64_t address;
        const std::vector<std::uint8_t>* bytes;
        // Bit i of a mask enables byte i of its DW: first covers the first DW, last the final one
        // when there is more than one. 0x6 prints only bytes 1 and 2, and 0x3 over 3 DW keeps
        // bytes 8 and 9 and dots 10 and 11.
        int dwords, first, last;
        // Hex, binary and text show a disabled byte as dots, while the unsigned form prints the
        // full value: with byte 0 disabled, 12 34 is still 0x3412 = 13330. The dots follow the
        // byte order, on the right for little endian and on the left for big endian.
        Options options;
        // Counts elements, not bytes. 3 DW at 8 bytes make one and a half elements: hex prints the
        // absent half as blanks, and the unsigned and floating forms blank the whole element.
        // Elements missing from a short row are padded too, which keeps the text column in place.
        int perRow;
        // The address form is chosen for each row: the dump from FFFFFFFC prints 8 digits first
        // and then 0000000100000000, since its second row starts at 2^32.
        std::vector<std::string> rows;
    } cases[] = {
        {"mask 0x6, 1-byte hex: bytes 0 and 3 dotted, also in the text", 0x1000, &abcd, 1, 0x6, 0x0,
         Make(kInt1, kHex, false, true), 4, {"00001000 : .. 42 43 .. .BC."}},
        {"one DW: the last-DW mask is not consulted", 0x1000, &abcd, 1, 0xF, 0x0, Make(kInt1, kHex, false, true), 4,
         {"00001000 : 41 42 43 44 ABCD"}},
        {"1-byte binary, byte 1 disabled", 0, &abcd, 1, 0xD, 0xF, Make(kInt1, kBinary, false, false), 2,
         {"00000000 : 01000001 ........", "00000002 : 01000011 01000100"}},
        {"3 DW as 8-byte: upper half blank, lower half under the last-DW mask", 0, &twelve, 3, 0xF, 0x3,
         Make(kInt8, kHex, false, true), 2, {"00000000 : 4847464544434241         ....4A49 ABCDEFGHIJ.."}},
        {"3 DW as 8-byte, one a row", 0, &twelve, 3, 0xF, 0x3, Make(kInt8, kHex, false, false), 1,
         {"00000000 : 4847464544434241", "00000008 :         ....4A49"}},
        {"3 DW as 8-byte, four a row: padded by the last element's length", 0, &twelve, 3, 0xF, 0x3,
         Make(kInt8, kHex, false, true), 4,
         {"00000000 : 4847464544434241         ....4A49" + pad17 + pad17 + " ABCDEFGHIJ.."}},
        {"3 DW as 8-byte, big endian: the missing bytes on the right", 0, &twelve, 3, 0xF, 0x3,
         Make(kInt8, kHex, true, false), 2, {"00000000 : 4142434445464748 494A....        "}},
        {"3 DW as 8-byte unsigned: the half element is blank", 0, &twelve, 3, 0xF, 0xF,
         Make(kInt8, kUnsigned, false, false), 2, {"00000000 : 5208208757389214273" + std::string(20, ' ')}},
        {"3 DW as 8-byte float: the half element is blank", 0, &twelve, 3, 0xF, 0xF,
         Make(kFloat8, kHex, false, false), 1,
         {"00000000 :  1.583980010380482440292607e+40", "00000008 :" + std::string(32, ' ')}},
        {"address 2^32: the 16-digit form", std::uint64_t(1) << 32, &abcd, 1, 0xF, 0xF, Make(kInt4, kHex, false, true),
         1, {"0000000100000000 : 44434241 ABCD"}},
        {"address 2^32 - 1: the 8-digit form", (std::uint64_t(1) << 32) - 1, &abcd, 1, 0xF, 0xF,
         Make(kInt4, kHex, false, true), 1, {"FFFFFFFF : 44434241 ABCD"}},
        {"a row crossing 2^32 switches form", (std::uint64_t(1) << 32) - 4, &twelve, 2, 0xF, 0xF,
         Make(kInt4, kHex, false, false), 1, {"FFFFFFFC : 44434241", "0000000100000000 : 48474645"}},
        {"12 34 as 2 bytes, little endian", 0, &pair, 1, 0xF, 0xF, Make(kInt2, kHex, false, false), 2,
         {"00000000 : 3412 7856"}},
        {"12 34 as 2 bytes, big endian", 0, &pair, 1, 0xF, 0xF, Make(kInt2, kHex, true, false), 2,
         {"00000000 : 1234 5678"}},
        {"byte 0 disabled, little endian: the right pair", 0, &pair, 1, 0xE, 0xF, Make(kInt2, kHex, false, false), 2,
         {"00000000 : 34.. 7856"}},
        {"byte 0 disabled, big endian: the left pair", 0, &pair, 1, 0xE, 0xF, Make(kInt2, kHex, true, false), 2,
         {"00000000 : ..34 5678"}},
        {"byte 0 disabled: decimal forms are not masked", 0, &pair, 1, 0xE, 0xF, Make(kInt2, kUnsigned, false, false),
         2, {"00000000 : 13330 30806"}},
        {"No Data: address and text only, 1 byte an element, text on", 0x20, &twelve, 2, 0xF, 0xF,
         Make(kNoData, kHex, false, false), 4, {"00000020 : ABCD", "00000024 : EFGH"}},
        {"2-byte binary", 0, &pair, 1, 0xF, 0xF, Make(kInt2, kBinary, false, false), 1,
         {"00000000 : 0011010000010010", "00000002 : 0111100001010110"}},
        {"1-byte signed and unsigned of FF", 0, &minus, 1, 0xF, 0xF, Make(kInt1, kSigned, false, false), 2,
         {"00000000 :   -1   -2", "00000002 :   -1   -1"}},
        {"8-byte signed: FF FE FF .. FF is -257", 0, &minus, 2, 0xF, 0xF, Make(kInt8, kSigned, false, false), 1,
         {"00000000 :                  -257"}},
        {"4-byte unsigned", 0, &minus, 1, 0xF, 0xF, Make(kInt4, kUnsigned, false, false), 1,
         {"00000000 : 4294967039"}},
        {"4-byte float, little endian bytes", 0, &one, 1, 0xF, 0xF, Make(kFloat4, kBinary, false, false), 1,
         {"00000000 :  1.000000000000000e+00"}},
        {"4-byte float read after the byte order", 0, &oneBig, 1, 0xF, 0xF, Make(kFloat4, kHex, true, false), 1,
         {"00000000 :  1.000000000000000e+00"}},
        {"8-byte float", 0, &dbl, 2, 0xF, 0xF, Make(kFloat8, kSigned, false, false), 1,
         {"00000000 :  1.000000000000000000000000e+00"}},
        {"3 DW, 4-byte hex, 4 a row: one element's blanks of padding", 0, &twelve, 3, 0xF, 0xF,
         Make(kInt4, kHex, false, true), 4, {"00000000 : 44434241 48474645 4C4B4A49          ABCDEFGHIJKL"}},
    };
    for (const auto& c : cases) {
        const Dump d = BuildDump(c.address, *c.bytes, c.dwords, c.first, c.last, c.options, c.perRow);
        EXPECT_TRUE(d.heading) << c.name;
        EXPECT_EQ(d.rows, c.rows) << c.name;
    }
}

TEST(SerialPayloadText, LengthsBeyondTheBytesGivenAreLimited)
{
    const std::vector<std::uint8_t> six = Letters(6);
    const struct {
        const char* name;
        std::span<const std::uint8_t> bytes;
        // Only whole DWs present in the bytes count: 6 / 4 = 1, even when more are asked for.
        // 0x7FFFFFFF also tests the arithmetic, as four times that does not fit a 32-bit int.
        int dwords;
        std::size_t rows;
    } cases[] = {
        {"a null payload with a length", {}, 5, 0},
        {"zero length", std::span<const std::uint8_t>(six), 0, 0},
        {"negative length", std::span<const std::uint8_t>(six), -3, 0},
        {"3 DW asked, 6 bytes given: one DW", std::span<const std::uint8_t>(six), 3, 1},
        {"a huge length", std::span<const std::uint8_t>(six), 0x7FFFFFFF, 1},
    };
    for (const auto& c : cases) {
        const Dump d = BuildDump(0, c.bytes, c.dwords, 0xF, 0xF, Make(kInt1, kHex, false, true), 4);
        EXPECT_EQ(d.rows.size(), c.rows) << c.name;
        EXPECT_EQ(d.heading, c.rows > 0) << c.name;
    }
    const Dump d = BuildDump(0, six, 3, 0xF, 0xF, Make(kInt1, kHex, false, true), 8);
    ASSERT_EQ(d.rows.size(), 1u);
    // The row has room for 8 elements but 4 exist; each absent one takes three blanks, a space and
    // two digits, which gives 12 before the text.
    EXPECT_EQ(d.rows[0], "00000000 : 41 42 43 44" + std::string(4 * 3, ' ') + " ABCD");
    // A full TLP of 1100 DW one byte a row: 4400 rows (the list keeps its limit).
    const std::vector<std::uint8_t> big(4400, 0x41);
    EXPECT_EQ(BuildDump(0, big, 1100, 0xF, 0xF, Make(kInt1, kHex, false, false), 1).rows.size(), 4400u);
}

TEST(SerialPayloadText, AutomaticRowLength)
{
    // 10-pixel characters; 4-byte hex with text: (8 + 5) × 10 pixels an element.
    const Options hexText = Make(kInt4, kHex, false, true);
    Options automatic = hexText;
    // 0 requests the computed length. hexText keeps its non-zero default, so its case returns 4
    // where the same width would compute to 3.
    automatic.dataPerRow = 0;
    const std::uint64_t high = std::uint64_t(1) << 32;
    const struct {
        const char* name;
        Options options;
        std::uint64_t address;
        // want is the width left after the address over the element width, rounded down: (500 -
        // 100) / 130 = 3, and with 18 address characters 320 / 130 = 2. The result is at least 1,
        // and a charWidth of 0 must be caught before dividing. For No Data, 11 characters precede
        // the text in a row, so 50 columns leave 39.
        int width, charWidth, want;
    } cases[] = {
        {"the option when set", hexText, 0, 500, 10, 4},
        {"below 2^32: 10 address characters", automatic, high - 1, 500, 10, 3},
        {"2^32: 18 address characters", automatic, high, 500, 10, 2},
        {"too narrow: 1", automatic, 0, 20, 10, 1},
        {"no character width yet: 1", automatic, 0, 500, 0, 1},
        {"text off: (8 + 1) × 10", [&] { Options o = automatic; o.showText = false; return o; }(), 0, 500, 10, 4},
        {"No Data counts the text column", [&] { Options o = automatic; o.dataWidth = kNoData; o.showText = false;
                                                 return o; }(), 0, 500, 10, 39},
        {"8-byte float: 25 + 9", [&] { Options o = automatic; o.dataWidth = kFloat8; return o; }(), 0, 800, 10, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElementsPerRow(c.options, c.address, c.width, c.charWidth), c.want) << c.name;
}

TEST(SerialPayloadText, StoredValuesOutOfRangeReadAsDefaults)
{
    EXPECT_EQ(ReadDataWidth(6), 6);
    EXPECT_EQ(ReadDataWidth(7), 3);
    // As a signed int this value is -1, so a check of the upper bound alone would let it through.
    EXPECT_EQ(ReadDataWidth(0xFFFFFFFF), 3);
    EXPECT_EQ(ReadIntFormat(3), 3);
    EXPECT_EQ(ReadIntFormat(4), 0);
    // 0 passes through because it selects the automatic length. 3 lies between accepted values,
    // and 65 and 128 are above 64, so each of these becomes the default 4.
    const struct {
        std::uint32_t stored;
        int want;
    } rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {16, 16}, {64, 64}, {65, 4}, {128, 4}};
    for (const auto& r : rows)
        EXPECT_EQ(ReadDataPerRow(r.stored), r.want) << r.stored;
    EXPECT_TRUE(ReadBoolean(1, false));
    EXPECT_FALSE(ReadBoolean(0, true));
    // Only 0 and 1 count as stored values; 2 gives back the second argument, as this call and the
    // next show.
    EXPECT_TRUE(ReadBoolean(2, true));
    EXPECT_FALSE(ReadBoolean(2, false));
    // An element form out of range prints as the default width's.
    const std::vector<std::uint8_t> b = Letters(4);
    // These values do not pass through the Read functions, so BuildDump has to handle them itself.
    // Width 9 and format 7 give one little-endian 4-byte hex element: 41 42 43 44 prints as
    // 44434241.
    Options bad = Make(9, 7, false, false);
    EXPECT_EQ(BuildDump(0, b, 1, 0xF, 0xF, bad, 1).rows, std::vector<std::string>{"00000000 : 44434241"});
}
