/*
 * Computes the CRCs of PCI Express packets from raw records and compares them with the ones the
 * packets carry. CheckPacketCrc sorts packets by type into TLPs and DLLPs and calls the matching
 * checks. Each check first makes sure that the record reaches the last CRC symbol, then runs a CRC
 * over fixed symbol positions and compares it with StoredCrc. Both CRC functions share one walk
 * over the 10-bit symbols and use tables built at compile time. Apart from this, GetScramblerByte
 * gives range-checked access to the scrambler sequences.
 */
#include "model/pcie/PcieCrc.h"

#include "model/DecodeContext.h"
#include "model/pcie/PcieRecord.h"

#include <array>

namespace pcie {
namespace {

// The link shifts every byte out least significant bit first, so both CRCs
// run as reflected table-driven CRCs; the final bit reversal of each result
// byte then turns into a byte swap of the reflected register.
template <typename T, T kReflectedPoly>
constexpr std::array<T, 256> MakeTable() {
    // Entry i is the result of shifting byte i out through eight steps, so the CRC loops need one
    // lookup for each data byte.
    std::array<T, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        T r = T(i);
        for (int k = 0; k < 8; ++k)
            r = (r & 1) ? T((r >> 1) ^ kReflectedPoly) : T(r >> 1);
        table[i] = r;
    }
    return table;
}

constexpr auto kCrc32Table = MakeTable<std::uint32_t, 0xEDB88320u>();   // 04C11DB7h reflected
constexpr auto kCrc16Table = MakeTable<std::uint16_t, 0xD008u>();       // 100Bh reflected

// Calls f(byte) for count data bytes at startBit, startBit + 10, ...
template <typename F>
inline void ForEachDataByte(const std::uint8_t* record, std::size_t size, std::uint32_t startBit,
                            std::uint32_t count, F&& f) {
    const RecordBits bits(record, size);
    // Kept in 64 bits so that adding 10 for each byte cannot wrap when count is large.
    std::uint64_t bit = startBit;
    for (std::uint32_t i = 0; i < count; ++i, bit += kSymbolBits)
        f(std::uint8_t(bits.Read(bit, 8)));
}

bool IsTlp(int type) { return type >= 1 && type <= 15; }
bool IsDllp(int type) { return type >= 16 && type <= 20; }

// Stored CRC of n symbols from record symbol first, most significant first.
std::uint32_t StoredCrc(const std::uint8_t* record, std::size_t size, std::uint64_t first, unsigned n) {
    const RecordBits bits(record, size);
    std::uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i)
        v = (v << 8) | bits.Read(kSymbolBits * (first + i), 8);
    return v;
}

// True when the record holds the data byte of record symbol last.
bool HoldsSymbol(std::size_t size, std::uint64_t last) {
    // Asks for the low 8 bits of the symbol, not all 10. Symbol 14 needs 148 bits, so 19 bytes are
    // enough and 18 are not.
    return kSymbolBits * last + 8 <= std::uint64_t(size) * 8;
}

} // namespace

std::uint16_t CalcDllpCrc16(const std::uint8_t* record, std::size_t size, std::uint32_t startBit,
                            std::uint32_t count) {
    std::uint16_t r = 0xFFFF;
    ForEachDataByte(record, size, startBit, count,
                    [&](std::uint8_t b) { r = std::uint16_t((r >> 8) ^ kCrc16Table[(r ^ b) & 0xFF]); });
    r = std::uint16_t(~r);
    return std::uint16_t((r >> 8) | (r << 8));
}

std::uint32_t CalcTlpCrc32(const std::uint8_t* record, std::size_t size, std::uint32_t startBit,
                           std::uint32_t count, bool ecrcVariant) {
    std::uint32_t r = 0xFFFFFFFFu;
    std::uint32_t index = 0;
    ForEachDataByte(record, size, startBit, count, [&](std::uint8_t b) {
        // b is a copy, so forcing these bits leaves the record unchanged.
        if (ecrcVariant) {
            if (index == 0)
                b |= 0x01;
            else if (index == 2)
                b |= 0x40;
        }
        ++index;
        r = (r >> 8) ^ kCrc32Table[(r ^ b) & 0xFF];
    });
    return __builtin_bswap32(~r);
}

CrcResult CheckEcrc(const DecodeContext& ctx, const std::uint8_t* record, std::size_t size,
                    std::uint32_t* computed) {
    const std::uint64_t L = ctx.PacketLength;
    // The lower limit on L keeps L - 12 below from wrapping to a huge count.
    if (ctx.Digest == 0 || L < 12 || !HoldsSymbol(size, L + 2))
        return CrcResult::NotChecked;
    // Bit 110 is the start of symbol 11. With L = 24 the CRC covers the 12 symbols 11 to 22, and
    // the stored value sits in 23 to 26.
    const std::uint32_t value = CalcTlpCrc32(record, size, 110, std::uint32_t(L - 12), true);
    if (computed)
        *computed = value;
    return value == StoredCrc(record, size, L - 1, 4) ? CrcResult::Match : CrcResult::Mismatch;
}

CrcResult CheckLcrc(const DecodeContext& ctx, const std::uint8_t* record, std::size_t size,
                    std::uint32_t* computed) {
    const std::uint64_t L = ctx.PacketLength;
    if (L < 6 || !HoldsSymbol(size, L + 6))
        return CrcResult::NotChecked;
    // Starts at symbol 9, two before the ECRC range, and takes in the stored ECRC too. With L = 24
    // it covers symbols 9 to 26, and the stored value sits in 27 to 30.
    const std::uint32_t value = CalcTlpCrc32(record, size, 90, std::uint32_t(L - 6), false);
    if (computed)
        *computed = value;
    return value == StoredCrc(record, size, L + 3, 4) ? CrcResult::Match : CrcResult::Mismatch;
}

CrcResult CheckDllpCrc(const std::uint8_t* record, std::size_t size, std::uint32_t* computed) {
    if (!HoldsSymbol(size, 14))
        return CrcResult::NotChecked;
    // The four data bytes are in symbols 9 to 12, the CRC in 13 and 14.
    const std::uint32_t value = CalcDllpCrc16(record, size, 90, 4);
    if (computed)
        *computed = value;
    return value == StoredCrc(record, size, 13, 2) ? CrcResult::Match : CrcResult::Mismatch;
}

int CheckPacketCrc(int packetType, int selector, const DecodeContext& ctx, const std::uint8_t* record,
                   std::size_t size, std::uint32_t* computed) {
    std::uint32_t value = 0;
    if (IsTlp(packetType)) {
        if (selector < 0 || selector > 2)
            return 0;
        if (selector != 2) {
            const CrcResult ecrc = CheckEcrc(ctx, record, size, &value);
            if (ecrc != CrcResult::NotChecked && computed)
                *computed = value;
            // A mismatch ends the check with the ECRC left in computed; after a match with
            // selector 0 the LCRC overwrites it if it can be checked.
            if (ecrc == CrcResult::Mismatch)
                return 1;
            if (selector == 1)
                return 0;
        }
        const CrcResult lcrc = CheckLcrc(ctx, record, size, &value);
        // The LCRC ends four symbols after the ECRC, so a cut-off record can pass the first check
        // and stop here.
        if (lcrc == CrcResult::NotChecked)
            return 0;
        if (computed)
            *computed = value;
        return lcrc == CrcResult::Mismatch ? 1 : 0;
    }
    if (IsDllp(packetType)) {
        const CrcResult crc = CheckDllpCrc(record, size, &value);
        if (crc == CrcResult::NotChecked)
            return 0;
        if (computed)
            *computed = value;
        return crc == CrcResult::Mismatch ? 1 : 0;
    }
    return 0;
}

} // namespace pcie

#include "model/LaneCodes.h"

namespace pcie {

std::uint8_t GetScramblerByte(int position, int variant) {
    // The tests run on the signed values, since a negative one would become a huge index in the
    // casts below.
    if (variant < 0 || variant >= lanecodes::kScramblerSequences || position < 0 ||
        position >= lanecodes::kScramblerLength)
        return 0;
    return lanecodes::ScramblingByte(unsigned(variant), unsigned(position));
}

} // namespace pcie
