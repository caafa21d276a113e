#include "plugins/simulator/xmc/XmcPacketCrc.h"

#include "plugins/simulator/xmc/XmcLinkTrace.h"

#include <array>

namespace xmclink {
namespace {

template <typename T, T kReflected>
constexpr std::array<T, 256> CrcTable()
{
    std::array<T, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        T r = T(i);
        for (int k = 0; k < 8; ++k)
            r = (r & 1) ? T((r >> 1) ^ kReflected) : T(r >> 1);
        table[i] = r;
    }
    return table;
}

constexpr auto kLcrcTable = CrcTable<std::uint32_t, 0xEDB88320u>();
constexpr auto kDllpTable = CrcTable<std::uint16_t, 0xD008u>();

std::uint32_t DataByte(const std::uint8_t* packed, std::uint32_t k)
{
    const std::uint32_t bit = k * 10;
    const std::uint32_t v = std::uint32_t(packed[bit / 8]) | (std::uint32_t(packed[bit / 8 + 1]) << 8);
    return (v >> (bit % 8)) & 0xFF;
}

// Replaces the data byte of symbol k, its K flag and disparity mark kept.
void SetDataByte(std::uint8_t* packed, std::uint32_t k, std::uint32_t b)
{
    const std::uint32_t bit = k * 10;
    std::uint32_t v = std::uint32_t(packed[bit / 8]) | (std::uint32_t(packed[bit / 8 + 1]) << 8);
    v = (v & ~(0xFFu << (bit % 8))) | ((b & 0xFF) << (bit % 8));
    packed[bit / 8] = std::uint8_t(v);
    packed[bit / 8 + 1] = std::uint8_t(v >> 8);
}

std::uint32_t Symbol(const std::uint8_t* packed, std::uint32_t k)
{
    const std::uint32_t bit = k * 10;
    const std::uint32_t v = std::uint32_t(packed[bit / 8]) | (std::uint32_t(packed[bit / 8 + 1]) << 8);
    return (v >> (bit % 8)) & 0x3FF;
}

constexpr std::uint32_t kStp = 0x1FB;
constexpr std::uint32_t kSdp = 0x15C;

} // namespace

std::uint32_t Lcrc(const std::uint8_t* packed, std::uint32_t first, std::uint32_t count)
{
    std::uint32_t r = 0xFFFFFFFFu;
    for (std::uint32_t k = first; k < first + count; ++k)
        r = (r >> 8) ^ kLcrcTable[(r ^ DataByte(packed, k)) & 0xFF];
    return __builtin_bswap32(~r);
}

std::uint16_t DllpCrc(const std::uint8_t* packed, std::uint32_t first, std::uint32_t count)
{
    std::uint16_t r = 0xFFFF;
    for (std::uint32_t k = first; k < first + count; ++k)
        r = std::uint16_t((r >> 8) ^ kDllpTable[(r ^ DataByte(packed, k)) & 0xFF]);
    r = std::uint16_t(~r);
    return std::uint16_t((r >> 8) | (r << 8));
}

bool Renumber(std::uint8_t* packed, std::uint32_t symbols, int width, std::uint32_t tlpStep, std::uint32_t ackStep)
{
    if (symbols < 8)
        return false;
    const std::uint32_t first = Symbol(packed, 0) & 0x1FF;
    if (first == kStp) {
        std::uint32_t needed = 0;
        const XmcPacketInfo info = CXmcLinkTrace::ClassifySymbols(packed, symbols, width, &needed);
        if (info.packetClass != 1 || needed > symbols || info.length > symbols || info.length < 8)
            return false;
        const std::uint32_t seq = (info.sequence + tlpStep) & 0xFFF;
        SetDataByte(packed, 1, (DataByte(packed, 1) & 0xF0) | (seq >> 8));
        SetDataByte(packed, 2, seq & 0xFF);
        // The LCRC covers everything from the sequence number to the last
        // byte before it; END follows it.
        const std::uint32_t lcrc = Lcrc(packed, 1, info.length - 6);
        for (std::uint32_t i = 0; i < 4; ++i)
            SetDataByte(packed, info.length - 5 + i, lcrc >> (24 - 8 * i));
        return true;
    }
    if (first == kSdp) {
        const std::uint32_t type = DataByte(packed, 1);
        if (type != 0x00 && type != 0x10)
            return false;   // only Ack and Nak carry a number
        const std::uint32_t seq = ((((DataByte(packed, 3) & 0x0F) << 8) | DataByte(packed, 4)) + ackStep) & 0xFFF;
        SetDataByte(packed, 3, (DataByte(packed, 3) & 0xF0) | (seq >> 8));
        SetDataByte(packed, 4, seq & 0xFF);
        const std::uint16_t crc = DllpCrc(packed, 1, 4);
        SetDataByte(packed, 5, crc >> 8);
        SetDataByte(packed, 6, crc & 0xFF);
        return true;
    }
    return false;
}

} // namespace xmclink
