// The Kind word of a packet from its stored symbols: every DLLP type, the
// 18 TLP Fmt/Type values and the ordered sets at widths 1, 4 and 8, markers
// and link events, data first symbols, the direction bit and packets too
// short to classify; and the decode of one stored symbol.

#include "support/GoldenSerialTraceFile.h"
#include "trace/serial/SerialPacketKind.h"

#include <gtest/gtest.h>

namespace {

using qbtest::kGoldenK;
using qbtest::kGoldenRd;

// Builds a whole record around the symbols and cuts off its first 10 bytes, leaving the packed
// symbol bytes the classifiers read. The record has to stay in a named local because both
// iterators must come from the same vector.
std::vector<std::uint8_t> SymbolArea(const std::vector<std::uint16_t>& symbols)
{
    qbtest::GoldenSerialPacket p;
    p.symbols = symbols;
    auto record = qbtest::GoldenSerialRecordBytes(p);
    return {record.begin() + 10, record.end()};
}

// The length handed over is in stored bytes, not symbols. Results carry a class in bits 8 to 11
// and a code in the low byte; 0xF00 stands for unknown.
std::uint16_t KindOf(const std::vector<std::uint16_t>& symbols, std::uint32_t w = 4, int direction = 0)
{
    const auto area = SymbolArea(symbols);
    return serialkind::ClassifyPacketKind(direction, static_cast<std::uint32_t>(area.size()), area.data(), w);
}

TEST(SerialPacketKindTest, EveryDllpType)
{
    struct Case {
        std::uint8_t type;
        std::uint16_t kind;
    };
    // 0x40 and 0x47 share a kind, as do 0x50 and 0x57, so the low three bits do not matter there,
    // while 0x48 is already unknown. 0x10 is known but 0x11 is not.
    const Case cases[] = {{0x00, 0x301}, {0x10, 0x302}, {0x20, 0x303}, {0x21, 0x304}, {0x23, 0x305}, {0x24, 0x306},
                          {0x30, 0x307}, {0x40, 0x308}, {0x47, 0x308}, {0x50, 0x309}, {0x57, 0x309}, {0x60, 0x30A},
                          {0xC0, 0x30B}, {0xD3, 0x30C}, {0xE7, 0x30D}, {0x80, 0x30E}, {0x91, 0x30F}, {0xA7, 0x310},
                          {0x11, 0xF00}, {0x48, 0xF00}, {0x22, 0xF00}, {0xFF, 0xF00}};
    for (std::uint32_t w : {1u, 4u, 8u})
        for (const Case& c : cases)
            EXPECT_EQ(KindOf(qbtest::GoldenDllp(c.type), w), c.kind) << "x" << w << std::hex << " type " << int(c.type);
}

TEST(SerialPacketKindTest, TheEighteenTlpTypes)
{
    struct Case {
        std::uint8_t fmtType;
        int code;
    };
    // The codes are decimal and are added to 0x200, so code 18 is expected as 0x212. 0x30 and 0x37
    // share code 13, and 0x70 and 0x74 share code 14.
    const Case cases[] = {{0x00, 1},  {0x20, 2},  {0x01, 3},  {0x21, 4},  {0x40, 5},  {0x60, 6},  {0x02, 7},
                          {0x42, 8},  {0x04, 9},  {0x44, 10}, {0x05, 11}, {0x45, 12}, {0x30, 13}, {0x37, 13},
                          {0x70, 14}, {0x74, 14}, {0x0A, 15}, {0x4A, 16}, {0x0B, 17}, {0x4B, 18}};
    for (std::uint32_t w : {1u, 4u, 8u}) {
        SCOPED_TRACE(testing::Message() << "x" << w);
        for (const Case& c : cases) {
            EXPECT_EQ(KindOf(qbtest::GoldenTlp(c.fmtType), w), 0x200 + c.code) << std::hex << int(c.fmtType);
            // Bit 7 of the Fmt/Type byte plays no part.
            EXPECT_EQ(KindOf(qbtest::GoldenTlp(static_cast<std::uint8_t>(c.fmtType | 0x80)), w), 0x200 + c.code);
            EXPECT_EQ(serialkind::TlpTypeIndex(c.fmtType), c.code);
        }
        for (std::uint8_t unknown : {0x03, 0x41, 0x38, 0x0C, 0x6A})
            EXPECT_EQ(KindOf(qbtest::GoldenTlp(unknown), w), 0xF00) << std::hex << int(unknown);
    }
}

TEST(SerialPacketKindTest, OrderedSetsAtEachWidth)
{
    const std::uint16_t com = kGoldenK | 0xBC;
    for (std::uint32_t w : {1u, 4u, 8u}) {
        SCOPED_TRACE(w);
        EXPECT_EQ(KindOf(qbtest::GoldenSkp(w), w), 0x403);
        EXPECT_EQ(KindOf(qbtest::GoldenOrderedSet({com, kGoldenK | 0x3C, kGoldenK | 0x3C, kGoldenK | 0x3C}, w), w), 0x402);
        EXPECT_EQ(KindOf(qbtest::GoldenOrderedSet({com, kGoldenK | 0x7C, kGoldenK | 0x7C, kGoldenK | 0x7C}, w), w), 0x401);
        EXPECT_EQ(KindOf(qbtest::GoldenTs(false, w), w), 0x404);
        EXPECT_EQ(KindOf(qbtest::GoldenTs(true, w), w), 0x405);
        // The two commas must differ in the disparity flag, clear on the first and set on the
        // second. The badDisparity list below sets it on both.
        const std::vector<std::uint16_t> compliance = {com, 0x0B5, static_cast<std::uint16_t>(com | kGoldenRd), 0x04A};
        EXPECT_EQ(KindOf(qbtest::GoldenOrderedSet(compliance, w), w), 0x406);
        // Wrong disparity of the first comma, a TS with a control symbol in
        // symbol time 6, a SKP of the wrong length: not recognised.
        const std::vector<std::uint16_t> badDisparity = {static_cast<std::uint16_t>(com | kGoldenRd), 0x0B5,
                                                         static_cast<std::uint16_t>(com | kGoldenRd), 0x04A};
        EXPECT_EQ(KindOf(qbtest::GoldenOrderedSet(badDisparity, w), w), 0xF00);
        auto ts = qbtest::GoldenTs(false, w);
        // Symbols are stored lane by lane within each symbol time, so 6 * w is lane 0 of symbol
        // time 6, index 24 at width 4. One wrong lane is enough to reject the set.
        ts[6 * w] = kGoldenK | 0x4A;
        EXPECT_EQ(KindOf(ts, w), 0xF00);
        // One comma and seven skip symbols make eight symbol times; the set must not pass as a SKP
        // just because it starts like one.
        std::vector<std::uint16_t> longSkp(8, kGoldenK | 0x1C);
        longSkp[0] = com;
        EXPECT_EQ(KindOf(qbtest::GoldenOrderedSet(longSkp, w), w), 0xF00);
        // A TS with a data symbol in symbol time 1 is still a TS.
        auto tsData = qbtest::GoldenTs(true, w);
        for (std::uint32_t lane = 0; lane < w; ++lane)
            tsData[w + lane] = 0x01;
        EXPECT_EQ(KindOf(tsData, w), 0x405);
    }
}

TEST(SerialPacketKindTest, MarkersLinkEventsDataAndDirection)
{
    EXPECT_EQ(KindOf({kGoldenK | 0x00, 0, 0, 0}), 0x100);
    EXPECT_EQ(KindOf({kGoldenK | 0x01, 0, 0, 0}), 0x501);
    EXPECT_EQ(KindOf({kGoldenK | 0x02, 0, 0, 0}), 0x502);
    EXPECT_EQ(KindOf({kGoldenK | 0x03, 0, 0, 0}), 0xF00);
    // A data symbol first: unknown, whatever follows.
    EXPECT_EQ(KindOf({0x5C, 0x00, 0, 0, 0, 0, 0, 0}), 0xF00);
    // 0x5C and 0xFB are the byte values of K28.2 and K27.7, which open a DLLP and a TLP. Without
    // the control flag they are plain data and start nothing.
    EXPECT_EQ(KindOf({0xFB, 0, 0, 0x4A}), 0xF00);
    // Direction bit 12.
    EXPECT_EQ(KindOf(qbtest::GoldenDllp(0x00), 4, 1), 0x1301);
    EXPECT_EQ(KindOf(qbtest::GoldenTlp(0x4A), 4, 1), 0x1210);
    // The direction bit is added to the unknown kind too: 0x1000 + 0xF00.
    EXPECT_EQ(KindOf({0x12}, 4, 1), 0x1F00);
}

TEST(SerialPacketKindTest, TooShortGivesNoCode)
{
    // The buffers below stay whole and only the length passed in shrinks, so the classifiers must
    // go by that length. Four 10-bit symbols fill five bytes: 20 symbols take 25 bytes, 8 take 10,
    // and a four-symbol SKP on 4 lanes takes 20.
    auto tlp = SymbolArea(qbtest::GoldenTlp(0x40));
    EXPECT_EQ(serialkind::ClassifyTlp(25, tlp.data()), 5);
    EXPECT_EQ(serialkind::ClassifyTlp(24, tlp.data()), 0);
    EXPECT_EQ(serialkind::ClassifyPacketKind(0, 24, tlp.data(), 4), 0xF00);
    auto dllp = SymbolArea(qbtest::GoldenDllp(0x10));
    EXPECT_EQ(serialkind::ClassifyDllp(10, dllp.data()), 2);
    EXPECT_EQ(serialkind::ClassifyDllp(9, dllp.data()), 0);
    auto skp = SymbolArea(qbtest::GoldenSkp(4));
    EXPECT_EQ(serialkind::ClassifyOrderedSet(20, skp.data(), 4), 3);
    EXPECT_EQ(serialkind::ClassifyOrderedSet(19, skp.data(), 4), 0);
    // Width 0 must give no code, although the bytes are a full SKP.
    EXPECT_EQ(serialkind::ClassifyOrderedSet(20, skp.data(), 0), 0);
    // With length 0 the null pointer must not be read.
    EXPECT_EQ(serialkind::ClassifyPacketKind(0, 0, nullptr, 4), 0xF00);
}

TEST(SerialPacketKindTest, DecodeSymbolAndCounters)
{
    // A symbol's name comes from its byte, low five bits first and then the top three: 0xBC is 101
    // 11100, giving 28.5. The control flag picks K or D.
    const auto k285 = serialkind::DecodeSymbol(kGoldenK | kGoldenRd | 0xBC);
    EXPECT_EQ(k285.byte, 0xBC);
    EXPECT_TRUE(k285.control);
    EXPECT_TRUE(k285.disparity);
    EXPECT_EQ(k285.name, "K28.5");
    const auto d215 = serialkind::DecodeSymbol(0x0B5);
    EXPECT_FALSE(d215.control);
    EXPECT_FALSE(d215.disparity);
    EXPECT_EQ(d215.name, "D21.5");
    EXPECT_EQ(serialkind::DecodeSymbol(0x1F7).name, "K23.7");
    // Each class has its own base to which the code is added: 0x201 gives 1 + 1 and 0x212 gives 1
    // + 18, while 0x310 gives 21 + 16. Unknown packets have no counter and return -1.
    EXPECT_EQ(serialkind::CounterIndexOf(0x201), 2);
    EXPECT_EQ(serialkind::CounterIndexOf(0x212), 19);
    EXPECT_EQ(serialkind::CounterIndexOf(0x301), 22);
    EXPECT_EQ(serialkind::CounterIndexOf(0x310), 37);
    EXPECT_EQ(serialkind::CounterIndexOf(0x406), 45);
    EXPECT_EQ(serialkind::CounterIndexOf(0x502), 53);
    EXPECT_EQ(serialkind::CounterIndexOf(0xF00), -1);
}

} // namespace
