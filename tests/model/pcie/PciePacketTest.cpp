/*
 * Tests how a captured record is turned into a decode context and a packet type. Records are built
 * symbol by symbol, InitDecodeContext works out lengths and bit positions, and ClassifyRecord then
 * takes the packet length from that context or as a plain number. The first symbol picks the
 * branch: TLP, DLLP, ordered set or link change. ClassifyDecoded is tested on values already
 * extracted, and the last tests cover the type parameter, the pattern selector and the absent ECRC
 * column.
 */
#include "model/pcie/PciePacket.h"
#include "model/DecodeContext.h"
#include "model/pcie/PcieRecord.h"
#include "model/pcie/PcieRecordBuilder.h"

#include <gtest/gtest.h>

using namespace pcie;
using pcie::test::RecordBuilder;
using pcie::test::RequestHeader;

namespace {

RequestHeader Request(std::uint8_t fmtType, std::uint16_t length, bool digest) {
    RequestHeader h;
    h.fmtType = fmtType;
    h.length = length;
    h.td = digest;
    return h;
}

// The length field has no code for zero DWORDs: 0 stands for 1024, so the payload must then hold
// 1024 words.
std::vector<std::uint32_t> Payload(std::uint16_t lengthField) {
    return std::vector<std::uint32_t>(lengthField == 0 ? 1024 : lengthField, 0xA5A5A5A5u);
}

// An ordered set on a link of width lanes: the symbols of lane 0 repeated
// on every lane.
RecordBuilder OrderedSet(unsigned width, const std::vector<std::uint32_t>& lane0) {
    RecordBuilder r;
    // Symbols of the lanes are interleaved in ten-bit slots from bit 80. On four lanes, symbol 1
    // of lane 2 is slot 2 + 4 * 1 = 6 and starts at bit 140. Nine bits are written, so the tenth
    // bit of a slot is not touched.
    for (std::size_t k = 0; k < lane0.size(); ++k)
        for (unsigned lane = 0; lane < width; ++lane)
            r.SetBits(80 + 10 * (lane + width * k), 9, lane0[k]);
    return r;
}

std::vector<std::uint32_t> Ts1() {
    std::vector<std::uint32_t> s = {kSymCOM, kSymPAD, kSymPAD, 0x0F, 0x02, 0x00};
    // Fills up from 6 to 16 symbols, the length per lane at which a set counts as a training
    // sequence.
    s.resize(16, 0x4A);
    return s;
}

} // namespace

// One TLP and the context expected from it. headerEnd is a bit position counted from the start of
// the record, payloadBits counts ten bits per symbol, and packetLength counts symbols including
// framing, sequence number and CRCs.
struct ContextCase {
    const char* what;
    std::uint8_t fmtType;
    std::uint16_t lengthField;
    bool digest;
    std::uint32_t headerEnd, payloadBits, packetLength;
    int type;
};

class PcieTlpContext : public ::testing::TestWithParam<ContextCase> {};

TEST_P(PcieTlpContext, FillsContextAndType) {
    const ContextCase& c = GetParam();
    const RequestHeader h = Request(c.fmtType, c.lengthField, c.digest);
    // Bit 0x40 of Fmt/Type marks a packet with data; without it the length field is just a
    // requested size and no payload is added.
    const bool data = c.fmtType & 0x40;
    RecordBuilder r = RecordBuilder::Tlp(h.Bytes(), data ? Payload(c.lengthField) : std::vector<std::uint32_t>{},
                                         0xABC);
    DecodeContext ctx;
    ctx.LinkWidth = 4;
    InitDecodeContext(ctx, r.Bytes().data(), r.Bytes().size());
    EXPECT_EQ(ctx.FirstSymbolBit, 80);
    EXPECT_EQ(ctx.SymbolBits, 10);
    EXPECT_EQ(ctx.StartSymbol, kSymSTP);
    EXPECT_EQ(ctx.HeaderEndBit, c.headerEnd);
    EXPECT_EQ(ctx.PayloadBits, c.payloadBits);
    EXPECT_EQ(ctx.PacketLength, c.packetLength);
    // The builder's own count guards against a wrong number in the table.
    EXPECT_EQ(ctx.PacketLength, r.SymbolCount());
    EXPECT_EQ(ctx.Digest, c.digest ? 1u : 0u);
    EXPECT_EQ(ctx.SequenceNumber, 0xABC);
    EXPECT_EQ(ctx.RequestHasFirstBE, 1);
    EXPECT_EQ(ctx.ByteOffset, 0);
    // The length argument comes from the context, so InitDecodeContext has to run first.
    EXPECT_EQ(ClassifyRecord(kClassifyNormal, 4, r.Bytes().data(), r.Bytes().size(), ctx.PacketLength), c.type);
}

// A 3DW header ends at 80 + 10 * (1 start + 2 sequence + 12 header symbols) = 230, a 4DW header
// four symbols later at 270. A DWORD of payload is 4 symbols or 40 bits. The 3DW write of 1 DW is
// 1 + 2 + 12 + 4 + 4 LCRC + 1 end = 24 symbols, and a digest adds 4 to make 28.
INSTANTIATE_TEST_SUITE_P(
    Cases, PcieTlpContext,
    ::testing::Values(
        ContextCase{"3DW write of 1 DW without digest", 0x40, 1, false, 230, 40, 24, kTypeMemIoWrite},
        ContextCase{"3DW write of 1 DW with digest", 0x40, 1, true, 230, 40, 28, kTypeMemIoWrite},
        ContextCase{"Length 0 is 1024 DW", 0x40, 0, true, 230, 40960, 24 + 4096, kTypeMemIoWrite},
        ContextCase{"Length 0 without digest", 0x40, 0, false, 230, 40960, 20 + 4096, kTypeMemIoWrite},
        ContextCase{"4DW write", 0x60, 2, false, 270, 80, 32, kTypeMemIoWrite},
        ContextCase{"3DW read", 0x00, 1, false, 230, 0, 20, kTypeMemIoRead},
        ContextCase{"4DW read with digest", 0x20, 1, true, 270, 0, 28, kTypeMemIoRead},
        ContextCase{"config write", 0x44, 1, false, 230, 40, 24, kTypeCfgWrite}));

TEST(PciePacket, ClassifiesTlpsByFmtType) {
    struct Case { std::uint32_t x, code; int type; } cases[] = {
        {0x00, 0, 2}, {0x01, 0, 2}, {0x02, 0, 2}, {0x20, 0, 2}, {0x21, 0, 2},
        {0x40, 0, 3}, {0x42, 0, 3}, {0x60, 0, 3}, {0x04, 0, 4}, {0x05, 0, 4},
        {0x44, 0, 5}, {0x45, 0, 5}, {0x0A, 0, 12}, {0x0B, 0, 12}, {0x4A, 0, 13}, {0x4B, 0, 13},
        {0x31, 0x7E, 8}, {0x71, 0, 9}, {0x32, 0, 10}, {0x72, 0, 11},
        {0x30, 0x20, 6}, {0x30, 0x7E, 10}, {0x30, 0x7F, 10}, {0x35, 0x50, 6},
        {0x70, 0x50, 7}, {0x70, 0x7F, 11}, {0x77, 0x7E, 11},
        {0x61, 0, 15}, {0x41, 0, 15}, {0x03, 0, 14}, {0x38, 0x7E, 14}};
    // For 0x30 the message code decides: 0x20 gives type 6, while 0x7E and 0x7F give 10. For 0x31
    // and 0x32 the table expects 8 and 10 from Fmt/Type, even with code 0x7E on 0x31. Values that
    // match no known kind fall to 14 without data, such as 0x03, and to 15 with data, such as
    // 0x41.
    for (const Case& c : cases) {
        std::vector<std::uint8_t> header(12, 0);
        header[0] = std::uint8_t(c.x);
        header[7] = std::uint8_t(c.code);
        // Twelve header bytes are enough even for 4DW types, since the test sets nothing beyond
        // bytes 0 and 7. The total is 1 + 2 + 12 + 4 + 1 = 20 symbols.
        RecordBuilder r = RecordBuilder::Tlp(header, {});
        EXPECT_EQ(ClassifyRecord(0, 1, r.Bytes().data(), r.Bytes().size(), 20), c.type) << std::hex << c.x;
        // In decoded form Fmt/Type is word 0 and the message code sits four bits up in word 8.
        const std::uint32_t words[9] = {c.x, 0, 0, 0, 0, 0, 0, 0, c.code << 4};
        const int complete = 1;
        EXPECT_EQ(ClassifyDecoded(kSymSTP, words, 9, &complete), c.type) << std::hex << c.x;
    }
}

TEST(PciePacket, SplitAndLinkCategories) {
    struct Case { std::uint32_t x, code; int split; } cases[] = {
        {0x00, 0, 33}, {0x60, 0, 33}, {0x45, 0, 34}, {0x4B, 0, 38}, {0x71, 0, 36}, {0x32, 0, 37},
        {0x30, 0x7F, 37}, {0x74, 0x20, 35}, {0x7B, 0, 39}};
    for (const Case& c : cases) {
        std::vector<std::uint8_t> header(12, 0);
        header[0] = std::uint8_t(c.x);
        header[7] = std::uint8_t(c.code);
        RecordBuilder r = RecordBuilder::Tlp(header, {});
        EXPECT_EQ(ClassifyRecord(1, 1, r.Bytes().data(), r.Bytes().size(), 20), c.split);
        // Modes 2 and 3 use the same split seven numbers lower, so 33 becomes 26 and 39 becomes
        // 32.
        EXPECT_EQ(ClassifyRecord(2, 1, r.Bytes().data(), r.Bytes().size(), 20), c.split - 7);
        EXPECT_EQ(ClassifyRecord(3, 1, r.Bytes().data(), r.Bytes().size(), 20), c.split - 7);
    }
    RecordBuilder dllp = RecordBuilder::Dllp(0, 0, 0, 0);
    // A DLLP lands in the last category, the same one as the unmatched TLP 0x7B.
    EXPECT_EQ(ClassifyRecord(1, 1, dllp.Bytes().data(), dllp.Bytes().size(), 8), 39);
    EXPECT_EQ(ClassifyRecord(2, 1, dllp.Bytes().data(), dllp.Bytes().size(), 8), 32);
}

TEST(PciePacket, ClassifiesDllps) {
    struct Case { std::uint8_t t; int type; } cases[] = {
        {0x00, 17}, {0x10, 17}, {0x20, 18}, {0x21, 18}, {0x23, 18}, {0x24, 18}, {0x22, 20},
        {0x40, 19}, {0x47, 19}, {0x57, 19}, {0x60, 19}, {0x80, 19}, {0x97, 19}, {0xA3, 19},
        {0xC0, 19}, {0xD5, 19}, {0xE7, 19}, {0x48, 20}, {0x70, 20}, {0xB0, 20}, {0x30, 20}, {0xFF, 20}};
    // Type 19 needs a matching high nibble and bit 3 clear: 0x47 gives 19, but 0x48 gives 20. 0x22
    // sits among the power types 0x20 to 0x24 and still gives 20.
    for (const Case& c : cases) {
        RecordBuilder r = RecordBuilder::Dllp(c.t, 0, 0, 0);
        DecodeContext ctx;
        InitDecodeContext(ctx, r.Bytes().data(), r.Bytes().size());
        EXPECT_EQ(ctx.PacketLength, 8u);
        EXPECT_EQ(ctx.HeaderEndBit, 0u);
        // Digest is 1 although a DLLP carries none; with 0, IsColumnAbsent would report the ECRC
        // column as absent.
        EXPECT_EQ(ctx.Digest, 1u);
        EXPECT_EQ(ClassifyRecord(0, 1, r.Bytes().data(), r.Bytes().size(), 8), c.type) << int(c.t);
    }
}

TEST(PciePacket, OrderedSetsByLaneZero) {
    struct Case { const char* what; unsigned width; std::vector<std::uint32_t> lane0; std::uint32_t length; int type; };
    // Lengths count the symbols of all lanes: a short set has 4 per lane, so 16 on x4, and a
    // training sequence has 16 per lane, so 64 on x4.
    const Case cases[] = {
        {"SKP on x4", 4, {kSymCOM, kSymSKP, kSymSKP, kSymSKP}, 16, kTypePlpShort},
        {"FTS on x1", 1, {kSymCOM, kSymFTS, kSymFTS, kSymFTS}, 4, kTypePlpShort},
        {"IDL on x8", 8, {kSymCOM, kSymIDL, kSymIDL, kSymIDL}, 32, kTypePlpShort},
        {"compliance on x2", 2, {kSymCOM, kSymD21_5, kSymCOM, 0x14A}, 8, kTypePlpShort},
        {"TS1 on x4", 4, Ts1(), 64, kTypePlpTraining},
        {"TS1 on x1", 1, Ts1(), 16, kTypePlpTraining},
    };
    for (const Case& c : cases) {
        RecordBuilder r = OrderedSet(c.width, c.lane0);
        DecodeContext ctx;
        // The width must be set before InitDecodeContext, which needs it to get the length of an
        // ordered set.
        ctx.LinkWidth = std::uint8_t(c.width);
        InitDecodeContext(ctx, r.Bytes().data(), r.Bytes().size());
        EXPECT_EQ(ctx.PacketLength, c.length) << c.what;
        EXPECT_EQ(ClassifyRecord(0, int(c.width), r.Bytes().data(), r.Bytes().size(), ctx.PacketLength), c.type)
            << c.what;
    }
    // A COM with another second symbol is a training sequence only at 16 x W symbols.
    RecordBuilder r = OrderedSet(4, Ts1());
    EXPECT_EQ(ClassifyRecord(0, 4, r.Bytes().data(), r.Bytes().size(), 64), kTypePlpTraining);
    // The record is the same in both calls; the length argument alone changes the type.
    EXPECT_EQ(ClassifyRecord(0, 4, r.Bytes().data(), r.Bytes().size(), 16), kTypePlpShort);
}

TEST(PciePacket, OtherStartSymbols) {
    struct Case { std::uint32_t first; int type; std::uint32_t length; } cases[] = {
        {kSymLinkUp, kTypeLinkChange, 99}, {kSymLinkDown, kTypeLinkChange, 99},
        {0x0FB, kTypeUndefined, 99},   // a data symbol
        {0x000, kTypeUndefined, 99},
        {kSymPAD, kTypeUndefined, 99}, {kSymEND, kTypeUndefined, 99},
        {kSymIDL, kTypeUndefined, 4}};
    for (const Case& c : cases) {
        RecordBuilder r;
        r.Symbol(0, c.first | 0x200);   // the disparity bit does not count
        r.Symbol(1, 0x12);
        DecodeContext ctx;
        // The preset 99 shows whether InitDecodeContext writes a length. It stays for the start
        // symbols here except IDL, which gets 4 and is still undefined as a type.
        ctx.PacketLength = 99;
        InitDecodeContext(ctx, r.Bytes().data(), r.Bytes().size());
        EXPECT_EQ(ctx.PacketLength, c.length);
        EXPECT_EQ(ClassifyRecord(0, 1, r.Bytes().data(), r.Bytes().size(), 1), c.type) << std::hex << c.first;
    }
    // A null record of size zero is accepted and gives the undefined type.
    EXPECT_EQ(ClassifyRecord(0, 1, nullptr, 0, 0), kTypeUndefined);
}

TEST(PciePacket, ContextCopiesRecordBits) {
    RecordBuilder r = RecordBuilder::Dllp(0, 0, 0, 0);
    // Both fields lie in front of bit 80, where the symbols begin: bits 49 to 51 and bits 67 to
    // 76. The values set the top bit of each field, so a field read too narrow would show.
    r.SetBits(49, 3, 5);
    r.SetBits(67, 10, 0x3A5);
    DecodeContext ctx;
    InitDecodeContext(ctx, r.Bytes().data(), r.Bytes().size());
    EXPECT_EQ(ctx.StartPhase, 5);
    EXPECT_EQ(ctx.ScramblerPosition, 0x3A5);
}

TEST(PciePacket, ClassifiesDecodedValues) {
    // The flag says whether the value beside it is known. At 0 the result stays at the general
    // type, such as kTypeDllp; at 1 the value may refine it to kTypeDllpPower.
    const int unknown = 0, known = 1;
    const std::uint32_t skp[1] = {kSymSKP};
    const std::uint32_t ts[1] = {kSymPAD};
    const std::uint32_t pm[1] = {0x20};
    EXPECT_EQ(ClassifyDecoded(kSymLinkUp, nullptr, 0, nullptr), kTypeLinkChange);
    EXPECT_EQ(ClassifyDecoded(kSymSDP, pm, 1, &unknown), kTypeDllp);
    EXPECT_EQ(ClassifyDecoded(kSymSDP, pm, 1, &known), kTypeDllpPower);
    EXPECT_EQ(ClassifyDecoded(kSymCOM, skp, 1, &unknown), kTypePlp);
    EXPECT_EQ(ClassifyDecoded(kSymCOM, skp, 1, &known), kTypePlpShort);
    EXPECT_EQ(ClassifyDecoded(kSymCOM, ts, 1, nullptr), kTypePlpTraining);
    EXPECT_EQ(ClassifyDecoded(kSymSTP, pm, 1, &unknown), kTypeTlp);
    // An unmatched start symbol gives kTypeAny here, whereas ClassifyRecord answers kTypeUndefined
    // for the same 0x0FB.
    EXPECT_EQ(ClassifyDecoded(0x0FB, pm, 1, &known), kTypeAny);
}

TEST(PciePacket, TypeParameter) {
    // The range goes one step past both ends of the 41 types, and -1 and 41 are expected to give
    // 0.
    for (int t = -1; t <= 41; ++t) {
        const int expected = (t == 0 || t == 16 || t == 21 || t == 25 || t == 26) ? 1 : t == 1 ? 4 : 0;
        EXPECT_EQ(GetPacketTypeParameter(t), expected) << t;
    }
}

TEST(PciePacket, PatternSelector) {
    struct Case { bool second; std::uint32_t mask, value; int code; } cases[] = {
        {false, 0x3, 0x1, 1}, {false, 0x3, 0x2, 2}, {false, 0x3, 0x3, 3}, {false, 0x0, 0x0, 3},
        {true, 0xC0000000u, 0x40000000u, 1}, {true, 0, 0x80000000u, 2}, {true, 0, 0, 3}};
    // Mask words come first and value words 14 later. The selector is bits 1..0 of word 0, or bits
    // 31..30 of word 2 for the second one. The value alone gives the code, so 0x80000000 with mask
    // 0 is 2, and a value of 0 reads as 3.
    for (const Case& c : cases) {
        std::uint32_t words[28] = {};
        const std::size_t w = c.second ? 2 : 0;
        // The filler bits lie outside both selector positions and must survive, because the call
        // clears the selector in mask and value and nothing else.
        words[w] = c.mask | 0x00F0F0F0u;
        words[14 + w] = c.value | 0x000F0F00u;
        EXPECT_EQ(ExtractPatternSelector(words, 28, 14, c.second), c.code);
        EXPECT_EQ(words[w], 0x00F0F0F0u);
        EXPECT_EQ(words[14 + w], 0x000F0F00u);
    }
    // Ten words cannot hold a value plane that starts at word 14, so the call answers 3 and leaves
    // the mask word as it was.
    std::uint32_t small[10] = {3, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(ExtractPatternSelector(small, 10, 14, false), 3);
    EXPECT_EQ(small[0], 3u);
}

TEST(PciePacket, EcrcColumnAbsentWithoutDigest) {
    DecodeContext ctx;
    ctx.Digest = 0;
    EXPECT_TRUE(IsColumnAbsent("ECRC", ctx));
    EXPECT_FALSE(IsColumnAbsent("LCRC", ctx));
    ctx.Digest = 1;
    EXPECT_FALSE(IsColumnAbsent("ECRC", ctx));
}
