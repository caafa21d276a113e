/*
 * Checks the CRCs of serial packets and the scrambler bytes. TLP CRCs are compared with zlib and
 * DLLP CRCs with a bit-by-bit model written out here. Built trace records are then damaged in
 * chosen symbols and given to CheckPacketCrc, which needs a context that InitDecodeContext has
 * filled from the record. Records hold 10-bit symbols; the packet's first symbol after the start
 * symbol lies at bit 90, and the offsets in the tests follow from that.
 */
#include "model/pcie/PcieCrc.h"
#include "model/DecodeContext.h"
#include "model/pcie/PciePacket.h"
#include "model/pcie/PcieRecordBuilder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

using namespace pcie;
using pcie::test::RecordBuilder;
using pcie::test::RequestHeader;

namespace {

// Bit-serial DLLP CRC as the PCI Express Base Specification draws it: the
// bits of bytes 0 to 3 enter least significant bit first into a 16-bit
// register seeded with FFFFh and the polynomial 100Bh; the inverted
// register goes out as CRC bit 15 in bit 0 of the first CRC byte down to
// CRC bit 0 in bit 7 of the second.
std::uint16_t ReferenceDllpCrc(const std::uint8_t (&bytes)[4]) {
    std::vector<int> stream;
    for (std::uint8_t b : bytes)
        for (int i = 0; i < 8; ++i)
            stream.push_back((b >> i) & 1);
    std::uint32_t reg = 0xFFFF;
    for (int bit : stream) {
        // The bit shifted out and the incoming bit together decide whether the polynomial is
        // applied, so the top bit must be read before the shift.
        const int top = (reg >> 15) & 1;
        reg = (reg << 1) & 0xFFFF;
        if (top ^ bit)
            reg ^= 0x100B;
    }
    const std::uint32_t crc = ~reg & 0xFFFF;
    std::uint8_t first = 0, second = 0;
    // Mirrors each half of the CRC. A value of 8000h has only bit 15 set, which lands in bit 0 of
    // the first byte, so the function returns 0100h.
    for (int i = 0; i < 8; ++i) {
        first |= std::uint8_t(((crc >> (15 - i)) & 1) << i);
        second |= std::uint8_t(((crc >> (7 - i)) & 1) << i);
    }
    return std::uint16_t(first << 8 | second);
}

// Record whose symbols from bit 90 carry the given data bytes.
RecordBuilder SymbolsOf(const std::vector<std::uint8_t>& data) {
    // Odd symbols get both upper bits set, so a CRC that took in more than the low eight bits
    // would differ: byte 12h at index 1 is stored as 312h at bit 100.
    RecordBuilder r;
    for (std::size_t i = 0; i < data.size(); ++i)
        r.SetBits(90 + 10 * i, 10, data[i] | ((i & 1) ? 0x300u : 0u));   // K and disparity bits ignored
    return r;
}

} // namespace

TEST(PcieCrc, TlpCrcIsZlibCrc32ByteSwapped) {
    // The fixed seed makes a failing round repeat on the next run.
    std::mt19937 rng(1);
    for (int round = 0; round < 200; ++round) {
        // Lengths run from 1 to 300; an empty packet is not tried.
        std::vector<std::uint8_t> data(1 + rng() % 300);
        for (auto& b : data)
            b = std::uint8_t(rng());
        const RecordBuilder r = SymbolsOf(data);
        const std::uint32_t z = crc32(crc32(0, nullptr, 0), data.data(), uInt(data.size()));
        EXPECT_EQ(CalcTlpCrc32(r.Bytes().data(), r.Bytes().size(), 90, std::uint32_t(data.size()), false),
                  __builtin_bswap32(std::uint32_t(z)));
        // The ECRC variant counts Type bit 0 and EP as set.
        if (data.size() >= 3) {
            // Only the copy for zlib is changed. The record keeps the original bytes, so the
            // function has to force the two bits itself. Byte 2 is touched, hence the minimum
            // length of 3.
            auto forced = data;
            forced[0] |= 0x01;
            forced[2] |= 0x40;
            const std::uint32_t zf = crc32(crc32(0, nullptr, 0), forced.data(), uInt(forced.size()));
            EXPECT_EQ(CalcTlpCrc32(r.Bytes().data(), r.Bytes().size(), 90, std::uint32_t(data.size()), true),
                      __builtin_bswap32(std::uint32_t(zf)));
        }
    }
}

TEST(PcieCrc, DllpCrcMatchesBitSerialReference) {
    std::mt19937 rng(2);
    for (int round = 0; round < 500; ++round) {
        const std::uint8_t bytes[4] = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()),
                                       std::uint8_t(rng())};
        const RecordBuilder r = SymbolsOf({bytes[0], bytes[1], bytes[2], bytes[3]});
        EXPECT_EQ(CalcDllpCrc16(r.Bytes().data(), r.Bytes().size(), 90, 4), ReferenceDllpCrc(bytes));
    }
}

TEST(PcieCrc, DllpCheckAndSwappedCrcBytes) {
    RecordBuilder r = RecordBuilder::Dllp(0x00, 0x00, 0x01, 0x23);
    DecodeContext ctx;
    InitDecodeContext(ctx, r.Bytes().data(), r.Bytes().size());
    std::uint32_t computed = 0xDEAD;
    // The computed CRC is handed out even when it matches, and the test takes its good value from
    // there.
    EXPECT_EQ(CheckPacketCrc(kTypeDllpAckNak, 0, ctx, r.Bytes().data(), r.Bytes().size(), &computed), 0);
    const std::uint32_t good = computed;
    EXPECT_EQ(good, CalcDllpCrc16(r.Bytes().data(), r.Bytes().size(), 90, 4));
    // Swapping two equal bytes would change nothing, so the test needs a CRC whose halves differ.
    ASSERT_NE(good >> 8, good & 0xFF);
    // The CRC follows the four DLLP bytes in symbols 1 to 4, high byte first. Writing the low byte
    // into symbol 5 therefore swaps the pair.
    r.Symbol(5, good & 0xFF);
    r.Symbol(6, good >> 8);
    computed = 0;
    EXPECT_EQ(CheckPacketCrc(kTypeDllpAckNak, 0, ctx, r.Bytes().data(), r.Bytes().size(), &computed), 1);
    EXPECT_EQ(computed, good);
}

TEST(PcieCrc, TlpSelectors) {
    RequestHeader h;
    h.td = true;
    RecordBuilder r = RecordBuilder::Tlp(h.Bytes(), {0x11223344});
    DecodeContext ctx;
    InitDecodeContext(ctx, r.Bytes().data(), r.Bytes().size());
    // 28 symbols: start, 2 for the sequence number, 12 header, 4 payload, 4 ECRC, 4 LCRC and end.
    ASSERT_EQ(ctx.PacketLength, 28u);
    const std::uint8_t* d = r.Bytes().data();
    const std::size_t n = r.Bytes().size();
    std::uint32_t out = 0;
    // Selector 0 looks at both CRCs, 1 at the ECRC and 2 at the LCRC; an intact packet gives 0 for
    // all three.
    for (int selector : {0, 1, 2})
        EXPECT_EQ(CheckPacketCrc(kTypeMemIoWrite, selector, ctx, d, n, &out), 0) << selector;

    // A corrupt payload byte breaks both CRCs; the ECRC is reported first.
    RecordBuilder bad = r;
    // Symbol 15 is the first payload byte, after the start symbol, the sequence number and the 12
    // header bytes.
    bad.Symbol(15, 0x99);
    // The ECRC starts at the header, two symbols after bit 90, and covers 28 - 12 = 16 bytes of
    // header and payload. The LCRC also covers the sequence number and the ECRC, which makes 28 -
    // 6 = 22 bytes from bit 90.
    const std::uint32_t ecrc = CalcTlpCrc32(bad.Bytes().data(), n, 110, ctx.PacketLength - 12, true);
    const std::uint32_t lcrc = CalcTlpCrc32(bad.Bytes().data(), n, 90, ctx.PacketLength - 6, false);
    EXPECT_EQ(CheckPacketCrc(kTypeMemIoWrite, 0, ctx, bad.Bytes().data(), n, &out), 1);
    EXPECT_EQ(out, ecrc);
    EXPECT_EQ(CheckPacketCrc(kTypeMemIoWrite, 1, ctx, bad.Bytes().data(), n, &out), 1);
    EXPECT_EQ(out, ecrc);
    EXPECT_EQ(CheckPacketCrc(kTypeMemIoWrite, 2, ctx, bad.Bytes().data(), n, &out), 1);
    EXPECT_EQ(out, lcrc);
    // A selector outside 0 to 2 checks nothing and leaves the output as it was.
    out = 7;
    EXPECT_EQ(CheckPacketCrc(kTypeMemIoWrite, 3, ctx, bad.Bytes().data(), n, &out), 0);
    EXPECT_EQ(out, 7u);
}

TEST(PcieCrc, NoDigestSelectorOneComputesNothing) {
    RequestHeader h;
    RecordBuilder r = RecordBuilder::Tlp(h.Bytes(), {0x1});
    r.Symbol(4, 0x55);   // corrupt: the LCRC no longer matches
    DecodeContext ctx;
    InitDecodeContext(ctx, r.Bytes().data(), r.Bytes().size());
    std::uint32_t out = 0xABCD;
    // Without a digest there is no ECRC to check, so selector 1 reports no error and does not
    // touch out, although the packet is damaged. Selector 0 goes on to the LCRC and finds the
    // damage.
    EXPECT_EQ(CheckPacketCrc(kTypeMemIoWrite, 1, ctx, r.Bytes().data(), r.Bytes().size(), &out), 0);
    EXPECT_EQ(out, 0xABCDu);
    EXPECT_EQ(CheckPacketCrc(kTypeMemIoWrite, 0, ctx, r.Bytes().data(), r.Bytes().size(), &out), 1);
}

TEST(PcieCrc, OtherTypesAndShortRecordsAreNotChecked) {
    RequestHeader h;
    RecordBuilder r = RecordBuilder::Tlp(h.Bytes(), {0x1});
    // The packet is damaged on purpose: a type checked by mistake would return 1 instead of
    // passing unnoticed.
    r.Symbol(4, 0x55);
    DecodeContext ctx;
    InitDecodeContext(ctx, r.Bytes().data(), r.Bytes().size());
    std::uint32_t out = 5;
    for (int type : {0, 21, 22, 23, 24, 25, 26, 39, 40, 41, -1, 1000})
        EXPECT_EQ(CheckPacketCrc(type, 0, ctx, r.Bytes().data(), r.Bytes().size(), &out), 0) << type;
    EXPECT_EQ(out, 5u);
    // Cut before the last LCRC symbol: nothing is read past the end.
    const std::size_t cut = (10 * (ctx.PacketLength + 6)) / 8;
    std::vector<std::uint8_t> shortRecord(r.Bytes().begin(), r.Bytes().begin() + cut);
    EXPECT_EQ(CheckPacketCrc(kTypeMemIoWrite, 0, ctx, shortRecord.data(), shortRecord.size(), &out), 0);
    EXPECT_EQ(out, 5u);
    // Ten bytes end at bit 80, before the first symbol to be checked.
    EXPECT_EQ(CheckPacketCrc(kTypeDllp, 0, ctx, shortRecord.data(), 10, &out), 0);
    EXPECT_EQ(CheckPacketCrc(kTypeMemIoWrite, 0, ctx, nullptr, 0, &out), 0);
}

TEST(PcieCrc, ScramblerBytes) {
    const std::uint8_t expected[16] = {0xFF, 0x17, 0xC0, 0x14, 0xB2, 0xE7, 0x02, 0x82,
                                       0x72, 0x6E, 0x28, 0xA6, 0xBE, 0x6D, 0xBF, 0x8D};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(GetScramblerByte(1 + i, 1), expected[i]) << i;
    // Positions count from 1, so 0 is already outside and yields 0.
    EXPECT_EQ(GetScramblerByte(0, 1), 0);
    // Variant 0 has its own starting point: its first byte equals the sixteenth of variant 1.
    EXPECT_EQ(GetScramblerByte(1, 0), 0x8D);
    // 5662 is one past the last position of variant 1; unknown variants give 0 too.
    for (auto [position, variant] : {std::pair{5662, 1}, {-1, 1}, {1, 2}, {1, -1}, {100000, 0}})
        EXPECT_EQ(GetScramblerByte(position, variant), 0) << position << " " << variant;
    // A scrambler byte may itself be zero, so the last three positions are tested together rather
    // than one by one.
    EXPECT_NE(GetScramblerByte(5661, 1) | GetScramblerByte(5660, 1) | GetScramblerByte(5659, 1), 0);
}
