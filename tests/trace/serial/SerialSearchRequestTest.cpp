// The serial search request and the matching of one packet: the request's
// refusals (short head, patterns beyond its end, more than 8 patterns), the
// direction filter and code masks of the kind search, the pattern type
// table, and the payload modes 0-7 against payloads of 0, 4, 5, 10 and 20
// bytes with the header compare cut at the payload's start, and the header
// compare over a record where it lies (what follows it read as zeros).

#include "SerialSearchSupport.h"

#include "trace/serial/SerialSearchRequest.h"
#include "trace/serial/SerialPacketKind.h"
#include "trace/serial/SerialTraceFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using namespace serialsearchtest;

// Each row gives the parser a zeroed buffer with only the pattern count filled in, and checks
// three things together: the verdict, the exact error text, and what happens to the output
// request. Acceptance and refusal are tested right at the boundary, at 68 against 67 bytes and at
// 8 against 9 patterns.
TEST(SerialSearchRequest, RefusesWhatItCannotTake)
{
    const struct {
        const char* name;
        // A pattern takes 96 bytes, 12 mask words and 12 value words of 4 bytes. Two patterns
        // therefore need 68 + 192 = 260 bytes, and the row that is one byte short gives 259.
        std::size_t size;      // bytes given
        std::uint32_t count;   // pattern count in the head
        // The row with count 0xFFFFFFFF has only a bare head, yet must report too many patterns
        // rather than a short request. The count limit thus has to win over the length check,
        // which also keeps a huge count out of the size arithmetic.
        const char* text;      // null: taken
    } cases[] = {
        {"a head alone", 68, 0, nullptr},
        {"shorter than its head", 67, 0, serialsearch::kShortRequestText},
        {"eight whole patterns", 68 + 8 * kPatternBytes, 8, nullptr},
        {"one byte short of its patterns", 68 + 2 * kPatternBytes - 1, 2, serialsearch::kShortRequestText},
        {"nine patterns", 68 + 9 * kPatternBytes, 9, serialsearch::kTooManyPatternsText},
        {"a huge count", 68, 0xFFFFFFFFu, serialsearch::kTooManyPatternsText},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes(c.size, 0);
        if (c.size >= 36)
            std::memcpy(bytes.data() + serialsearch::kOffPatternCount, &c.count, 4);
        serialsearch::Request r;
        // 77 is a count no row uses, so finding it again after a refusal shows that the parser
        // left the caller's request alone, and finding the row's count after success shows that it
        // was written.
        r.patternCount = 77;
        std::string error;
        const bool ok = serialsearch::ParseRequest(bytes.data(), bytes.size(), kWords, 2, r, error);
        EXPECT_EQ(ok, c.text == nullptr) << c.name;
        if (c.text) {
            EXPECT_EQ(error, c.text) << c.name;
            EXPECT_EQ(r.patternCount, 77u) << c.name << ": unchanged";
        } else {
            EXPECT_EQ(r.patternCount, c.count) << c.name;
        }
    }
    std::string error;
    serialsearch::Request r;
    std::vector<std::uint8_t> head(68, 0);
    // The same 68 zero bytes are accepted with two planes in the first row above, so the plane
    // count alone causes this refusal.
    EXPECT_FALSE(serialsearch::ParseRequest(head.data(), head.size(), kWords, 1, r, error)) << "one plane";
    EXPECT_FALSE(serialsearch::ParseRequest(nullptr, 0, kWords, 2, r, error));
}

// Round trip through the request builder: every field gets a value that differs from its
// neighbours or defaults, so a swapped offset or a mask plane read as a value plane shows up.
TEST(SerialSearchRequest, TakesTheHeadAndThePlanesInOrder)
{
    RequestBytes b(1234, true, true);
    // Replaces the direction 2 that the RequestBytes constructor writes by default.
    b.Put32(serialsearch::kOffDirection, 1);
    // The code masks are consecutive 32-bit words, so byte offset 8 is the third one, checked
    // below as codeMasks[2].
    b.Put32(serialsearch::kOffCodeMasks + 8, 0x30);
    Pattern p(TypeWord(3, 2, 1));
    // Bit 80 is bit 16 of word 2, since 80 = 2 * 32 + 16. The ten bits asked for therefore come
    // back as 0x3FF << 16 in the mask and 0x1FB << 16 in the value.
    p.SetBits(80, 10, 0x1FB);
    b.Add(p);
    serialsearch::Request r;
    std::string error;
    ASSERT_TRUE(serialsearch::ParseRequest(b.bytes.data(), b.bytes.size(), kWords, 2, r, error)) << error;
    EXPECT_EQ(r.start, 1234u);
    EXPECT_TRUE(r.wrap);
    EXPECT_TRUE(r.backward);
    EXPECT_EQ(r.direction, 1u);
    EXPECT_EQ(r.codeMasks[2], 0x30u);
    EXPECT_EQ(r.typeWords[0], TypeWord(3, 2, 1));
    EXPECT_EQ(r.Mask(0)[2], 0x3FFu << 16);
    EXPECT_EQ(r.Value(0)[2], 0x1FBu << 16);
}

TEST(SerialSearchRequest, DirectionFilterAndCodeMasks)
{
    // In a kind the bits 0xF00 give the class and the low byte the code. This bit is added on top
    // for Up, and a kind without it counts as the other direction.
    const std::uint16_t up = serialkind::kDirectionBit;
    const struct {
        const char* name;
        std::uint32_t filter;
        // One mask per class, in the order TLP (0x200), DLLP (0x300), ordered set (0x400), link
        // event (0x500); bit n selects code n. Kind 0x308 thus needs bit 8 of the second mask.
        // Kind 0x220 has code 32, which a 32-bit mask cannot hold, so it must be refused even with
        // all bits set and not wrap round to code 0. Classes 0x100 and 0xF00 have no mask and are
        // never selected.
        std::array<std::uint32_t, 4> masks;
        std::uint16_t kind;
        bool selected;
    } cases[] = {
        {"filter 0 takes Up", 0, {~0u, ~0u, ~0u, ~0u}, std::uint16_t(0x201 | up), true},
        {"filter 0 refuses the other direction", 0, {~0u, ~0u, ~0u, ~0u}, 0x201, false},
        {"filter 1 takes the other direction", 1, {~0u, ~0u, ~0u, ~0u}, 0x201, true},
        {"filter 1 refuses Up", 1, {~0u, ~0u, ~0u, ~0u}, std::uint16_t(0x201 | up), false},
        {"filter 2 takes Up", 2, {~0u, ~0u, ~0u, ~0u}, std::uint16_t(0x201 | up), true},
        {"filter 2 takes the other", 2, {~0u, ~0u, ~0u, ~0u}, 0x201, true},
        {"filter 3 takes nothing", 3, {~0u, ~0u, ~0u, ~0u}, 0x201, false},
        {"filter 3 takes nothing Up", 3, {~0u, ~0u, ~0u, ~0u}, std::uint16_t(0x201 | up), false},
        {"TLP code with its bit", 2, {1u << 5, 0, 0, 0}, 0x205, true},
        {"TLP code without its bit", 2, {1u << 5 | 1u << 1, 0, 0, 0}, 0x203, false},
        {"TLP code 0", 2, {1u, 0, 0, 0}, 0x200, true},
        {"DLLP mask", 2, {0, 1u << 8, 0, 0}, 0x308, true},
        {"the DLLP mask is not the TLP's", 2, {1u << 8, 0, 0, 0}, 0x308, false},
        {"ordered set mask", 2, {0, 0, 0x30, 0}, 0x404, true},
        {"link event mask", 2, {0, 0, 0, 0x6}, 0x502, true},
        {"an empty mask", 2, {0, 0, 0, 0}, 0x502, false},
        {"code 31", 2, {1u << 31, 0, 0, 0}, 0x21F, true},
        {"a code beyond the mask", 2, {~0u, 0, 0, 0}, 0x220, false},
        {"a marker", 2, {~0u, ~0u, ~0u, ~0u}, 0x101, false},
        {"an unknown packet", 2, {~0u, ~0u, ~0u, ~0u}, 0xF00, false},
    };
    for (const auto& c : cases) {
        serialsearch::Request r;
        r.direction = c.filter;
        r.codeMasks = c.masks;
        // The ranges are derived from the masks and passed next to the request, so they have to be
        // rebuilt whenever the masks change; a stale pair would disagree.
        const auto ranges = serialsearch::MakeKindRanges(r.codeMasks);
        EXPECT_EQ(serialsearch::KindSelected(r, ranges, c.kind), c.selected) << c.name;
    }
    // Each range is half open, from the lowest set bit to one past the highest. Mask 0x30 has bits
    // 4 and 5 and gives 4 to 6, bit 31 alone gives 31 to 32, and an empty mask gives 0 to 0, which
    // contains no code.
    const auto ranges = serialsearch::MakeKindRanges({0x30, 0, 1u << 31, 1});
    EXPECT_EQ(ranges.lowest[0], 4u);
    EXPECT_EQ(ranges.end[0], 6u);
    EXPECT_EQ(ranges.lowest[1], 0u);
    EXPECT_EQ(ranges.end[1], 0u);
    EXPECT_EQ(ranges.lowest[2], 31u);
    EXPECT_EQ(ranges.end[2], 32u);
    EXPECT_EQ(ranges.end[3], 1u);
}

TEST(SerialSearchRequest, PatternTypesNameTheirCodes)
{
    // Each type's codes; every other code of the class (0-20) does not match.
    const struct {
        // Used directly as a type word, so mode and direction are 0, and direction 0 accepts both
        // directions.
        std::uint32_t type;
        std::uint16_t cls;
        // An empty list means that the type matches nothing. This holds for 0 and 25, at either
        // end of the table, and also for 23 inside it.
        std::vector<int> codes;
    } cases[] = {
        {1, 0x200, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {2, 0x200, {1, 2, 3, 4, 7}},
        {3, 0x200, {5, 6, 8}},
        {4, 0x200, {9, 11}},
        {5, 0x200, {10, 12}},
        {6, 0x200, {13}},
        {8, 0x200, {13}},
        {10, 0x200, {13}},
        {7, 0x200, {14}},
        {9, 0x200, {14}},
        {11, 0x200, {14}},
        {12, 0x200, {15, 17}},
        {13, 0x200, {16, 18}},
        {14, 0x200, {0}},
        {15, 0x200, {0}},
        {16, 0x300, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {17, 0x300, {1, 2}},
        {18, 0x300, {3, 4, 5, 6}},
        {19, 0x300, {8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {20, 0x300, {0, 7}},
        {21, 0x400, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {22, 0x400, {4, 5}},
        {23, 0x400, {}},
        {24, 0x500, {1, 2}},
        {0, 0x200, {}},
        {25, 0x500, {}},
    };
    for (const auto& c : cases) {
        for (int code = 0; code <= 20; ++code) {
            const bool expected = std::find(c.codes.begin(), c.codes.end(), code) != c.codes.end();
            const auto kind = static_cast<std::uint16_t>(c.cls | code);
            EXPECT_EQ(serialsearch::PatternKindMatches(c.type, kind), expected)
                << "type " << c.type << " class " << std::hex << c.cls << " code " << std::dec << code;
        }
        // A type names one class only.
        for (std::uint16_t other : {0x200, 0x300, 0x400, 0x500, 0x100, 0xF00}) {
            // The type's own class was checked code by code above. In the remaining classes,
            // including 0x100 and 0xF00, even types that take every code of their class must match
            // nothing.
            if (other == c.cls)
                continue;
            for (int code = 0; code <= 20; ++code) {
                EXPECT_FALSE(serialsearch::PatternKindMatches(c.type, static_cast<std::uint16_t>(other | code)))
                    << "type " << c.type << " in class " << std::hex << other;
            }
        }
    }
    const std::uint16_t up = serialkind::kDirectionBit;
    const struct {
        std::uint32_t direction;
        // A pattern's direction is coded differently from the request's filter: 0 and 3 take both
        // directions, 1 takes Up only and 2 the other only. In the request filter 0 means Up only,
        // 2 means both and 3 means nothing, so the two values must not be interchanged.
        bool down, upMatches;
    } directions[] = {{0, true, true}, {1, false, true}, {2, true, false}, {3, true, true}};
    for (const auto& d : directions) {
        EXPECT_EQ(serialsearch::PatternKindMatches(TypeWord(1, 0, d.direction), 0x201), d.down) << d.direction;
        EXPECT_EQ(serialsearch::PatternKindMatches(TypeWord(1, 0, d.direction), std::uint16_t(0x201 | up)),
                  d.upMatches)
            << d.direction;
    }
}

// Payload DWORD k of the test records: a distinct 40-bit value.
std::uint64_t Dword(int k)
{
    // For the four DWORDs used, k = 0 to 3, the factors 3 to 6 give different non-zero values, so
    // a match at a wrong position cannot pass by accident. The mask keeps the result within the 40
    // bits of a DWORD on the line.
    return (0x0123456789ull * std::uint64_t(k + 3)) & 0xFFFFFFFFFFull;
}

// The record stays the same in all rows; only the stated payload length, the mode and the pattern
// change. DWORDs beyond the stated length are still present in the buffer, so a search that runs
// past the payload would find them and fail the row.
TEST(SerialSearchRequest, PayloadModesAgainstPayloadLengths)
{
    // The STP symbol is at bit 80, and 230 lies 15 ten-bit symbols further on: the STP itself, two
    // for the sequence number and twelve for the header. The payload starts inside word 7, at its
    // bit 6 (230 = 7 * 32 + 6), so a header compare cut there may use only the low six bits of
    // that word.
    constexpr std::uint32_t kS = 230;   // a 3-DWORD header's payload start
    // The record: the STP symbol and four payload DWORDs whatever the length says.
    std::vector<std::uint8_t> record(serialfile::kMaxPacketRecord + 16, 0);
    PutBits(record.data(), 80, 10, 0x1FB);
    for (int k = 0; k < 4; ++k)
        PutBits(record.data(), kS + 40 * k, 40, Dword(k));
    struct Case {
        const char* name;
        std::uint32_t mode;
        // Counted in bytes of the packed ten-bit symbols, so a DWORD takes 5 bytes, not 4: 20
        // bytes are four DWORDs, 10 are two, and 4 bytes are less than one.
        std::uint32_t payloadBytes;   // N
        // The pattern holds these at bits 230 and 270 whatever position they should be found at.
        // In "the last DWORD of 4" the pattern has DWORD 3 where the record has DWORD 0, and it
        // matches only because the header compare stops at bit 230. Modes 0, 3 and 7 compare in
        // place, so there only DWORD 0 fits.
        int first, second;            // the DWORDs the data pattern asks for (-1: none)
        bool match;
        // Last and with a default, so that only the rows which want the header compare to fail
        // need to name a value.
        std::uint32_t headerValue = 0x1FB;
    };
    const Case cases[] = {
        {"mode 0: the header words take the payload's first DWORD too", 0, 20, 0, -1, true},
        {"mode 0: another first DWORD", 0, 20, 1, -1, false},
        {"mode 0: another header", 0, 20, 0, -1, false, 0x15C},
        {"mode 7 as mode 0", 7, 0, 0, -1, true},
        {"mode 1: the last DWORD of 4", 1, 20, 3, -1, true},
        {"mode 1: not the last", 1, 20, 0, -1, false},
        {"mode 1: the only DWORD", 1, 5, 0, -1, true},
        {"mode 1: fewer than five bytes", 1, 4, 0, -1, false},
        {"mode 1: no payload", 1, 0, 0, -1, false},
        {"mode 1: another header", 1, 20, 3, -1, false, 0x15C},
        {"mode 2: any DWORD", 2, 20, 2, -1, true},
        {"mode 2: not within the payload", 2, 10, 2, -1, false},
        {"mode 2: four bytes hold position 0", 2, 4, 0, -1, true},
        {"mode 2: no payload", 2, 0, 0, -1, false},
        {"mode 3: one DWORD is not more than 40 bits", 3, 5, 0, -1, false},
        {"mode 3: two DWORDs", 3, 10, 0, -1, true},
        {"mode 3: the header words decide", 3, 10, 1, -1, false},
        {"mode 4: the last two of 4", 4, 20, 2, 3, true},
        {"mode 4: two before them", 4, 20, 1, 2, false},
        {"mode 4: the last two of 2", 4, 10, 0, 1, true},
        {"mode 4: one DWORD", 4, 5, 0, 1, false},
        {"mode 5: two in a row", 5, 20, 1, 2, true},
        {"mode 5: the first two", 5, 10, 0, 1, true},
        {"mode 5: not in a row", 5, 20, 0, 2, false},
        {"mode 5: the second beyond the payload", 5, 15, 2, 3, false},
        {"mode 5: one DWORD", 5, 5, 0, 1, false},
        {"mode 6: the second after the first", 6, 20, 1, 3, true},
        {"mode 6: the second before the first", 6, 20, 3, 1, false},
        {"mode 6: both at one position", 6, 20, 2, 2, true},
        {"mode 6: one DWORD", 6, 5, 0, 0, false},
        {"mode 6: the first missing", 6, 10, 3, 1, false},
    };
    for (const Case& c : cases) {
        Pattern p(TypeWord(1, c.mode, 0));
        p.SetBits(80, 10, c.headerValue);
        // With -1 the mask bits stay zero, so the pattern asks nothing of that DWORD.
        if (c.first >= 0)
            p.SetBits(kS, 40, Dword(c.first));
        if (c.second >= 0)
            p.SetBits(kS + 40, 40, Dword(c.second));
        RequestBytes b(0, false, false);
        b.Add(p);
        serialsearch::Request r;
        std::string error;
        ASSERT_TRUE(serialsearch::ParseRequest(b.bytes.data(), b.bytes.size(), kWords, 2, r, error));
        // The shape takes the payload length in bits, hence the factor 8: 5 bytes give the 40 bits
        // of one DWORD.
        const serialsearch::PacketShape shape{kS, c.payloadBytes * 8};
        // Checked before the match because the match may read this many bytes; stopping here keeps
        // a wrong size from becoming a read beyond the record buffer.
        ASSERT_LE(serialsearch::MatchBytesNeeded(r, shape), record.size());
        EXPECT_EQ(serialsearch::PatternMatches(r, 0, record.data(), record.size(), shape), c.match) << c.name;
    }
}

// The length 22 is chosen to be no multiple of 4: five whole words and two bytes. The sixth word
// is therefore part record and part padding, and the six words after it are padding only.
TEST(SerialSearchRequest, HeaderComparesOverARecordWhereItLies)
{
    // A record of 22 bytes: byte b holds 0x80 + b; the bytes after it (the
    // next record where it lies) are 0xEE and must read as zeros.
    constexpr std::uint32_t kLength = 22;
    // 52 bytes in all, more than the 48 of a pattern's 12 words, so the foreign 0xEE bytes fill
    // the whole rest of the layout and any of them that leaks into the compare changes the result.
    std::vector<std::uint8_t> lying(kLength + 30, 0xEE);
    for (std::uint32_t b = 0; b < kLength; ++b)
        lying[b] = static_cast<std::uint8_t>(0x80 + b);
    // The same record alone in a buffer of its own bytes (nothing to read past).
    const std::vector<std::uint8_t> alone(lying.begin(), lying.begin() + kLength);
    struct Case {
        const char* name;
        std::uint32_t at, bits;   // record bits the pattern asks for
        std::uint64_t value;
        bool match;
    };
    // Words are little endian: bytes 20 and 21 are 0x94 and 0x95, so the word at bit 160 reads
    // 0x00009594. The eight bits at 172 are the high half of byte 21, which is 9, followed by four
    // zero bits, giving 0x09. The record ends at bit 176, and bit 352 starts word 11, the last
    // one.
    const Case cases[] = {
        {"the first byte", 0, 8, 0x80, true},
        {"the first byte, another value", 0, 8, 0x81, false},
        {"a word inside the record", 32, 32, 0x87868584, true},
        {"the last whole word", 128, 32, 0x93929190, true},
        {"the word the record ends in: its two bytes, then zeros", 160, 32, 0x00009594, true},
        {"the word the record ends in: ones after the end", 160, 32, 0x00019594, false},
        {"its last byte alone", 168, 8, 0x95, true},
        {"the bits across the end", 172, 8, 0x09, true},
        {"the bits across the end, ones after it", 172, 8, 0x19, false},
        {"zeros after the end", 176, 48, 0, true},
        {"a one bit after the end", 176, 48, 1ull << 40, false},
        {"the last word of the layout, zero", 352, 32, 0, true},
        {"the last word of the layout, not zero", 352, 32, 0xEE, false},
        {"bytes 15 to 22: inside, then a zero", 120, 64, 0x009594939291908Full, true},
        {"bytes 15 to 22: inside, then what lies after", 120, 64, 0xEE9594939291908Full, false},
        {"no bits asked: any record", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        Pattern p(TypeWord(16, 0, 0));
        if (c.bits)
            p.SetBits(c.at, c.bits, c.value);
        RequestBytes b(0, false, false);
        b.Add(p);
        serialsearch::Request r;
        std::string error;
        ASSERT_TRUE(serialsearch::ParseRequest(b.bytes.data(), b.bytes.size(), kWords, 2, r, error));
        const serialsearch::HeaderCompare compare = serialsearch::MakeHeaderCompare(r, 0);
        EXPECT_EQ(serialsearch::HeaderCompareMatches(compare, lying.data(), kLength), c.match) << c.name;
        // Same record, same answer: the result may depend only on the bytes within the length, not
        // on what follows. This buffer ends with the record, so a memory checker would also report
        // a read beyond it.
        EXPECT_EQ(serialsearch::HeaderCompareMatches(compare, alone.data(), kLength), c.match) << c.name;
    }
    // Value bits outside the mask: no record matches, as no record holds them.
    Pattern p(TypeWord(16, 0, 0));
    // Sets bit 8 of the value while the mask stays all zero. A masked record word is then 0 and
    // can never equal the value, so the compare has to keep such value bits and not drop them as
    // not asked for.
    p.value[1] = 0x01;
    RequestBytes b(0, false, false);
    b.Add(p);
    serialsearch::Request r;
    std::string error;
    ASSERT_TRUE(serialsearch::ParseRequest(b.bytes.data(), b.bytes.size(), kWords, 2, r, error));
    EXPECT_FALSE(serialsearch::HeaderCompareMatches(serialsearch::MakeHeaderCompare(r, 0), lying.data(), kLength));
    // Records shorter than a word, and none at all.
    Pattern q(TypeWord(16, 0, 0));
    // Asks for bytes 0x80, 0x81, 0, 0. With length 2 the missing bytes read as zeros and it
    // matches; with 3 the third byte is 0x82, with 1 the second reads as 0 rather than 0x81, and
    // with 0 the whole word is 0, so those three fail.
    q.SetBits(0, 32, 0x00008180);
    RequestBytes bq(0, false, false);
    bq.Add(q);
    ASSERT_TRUE(serialsearch::ParseRequest(bq.bytes.data(), bq.bytes.size(), kWords, 2, r, error));
    const serialsearch::HeaderCompare compare = serialsearch::MakeHeaderCompare(r, 0);
    EXPECT_TRUE(serialsearch::HeaderCompareMatches(compare, alone.data(), 2));
    EXPECT_FALSE(serialsearch::HeaderCompareMatches(compare, alone.data(), 3));
    EXPECT_FALSE(serialsearch::HeaderCompareMatches(compare, alone.data(), 1));
    EXPECT_FALSE(serialsearch::HeaderCompareMatches(compare, alone.data(), 0));
}

} // namespace
