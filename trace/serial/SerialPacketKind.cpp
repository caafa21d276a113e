#include "trace/serial/SerialPacketKind.h"

#include "trace/serial/SerialTraceFormat.h"

namespace serialkind {

namespace {

constexpr std::uint32_t kKindControlFlag = 0x100;
constexpr std::uint32_t kKindDisparityFlag = 0x200;

std::uint32_t KindByte(std::uint32_t symbol) { return symbol & 0xFF; }
bool KindIsControl(std::uint32_t symbol) { return (symbol & kKindControlFlag) != 0; }

} // namespace

std::uint32_t StoredSymbol(const std::uint8_t* symbols, std::uint32_t length, std::uint32_t k)
{
    const std::uint64_t bit = std::uint64_t(k) * 10;
    if (!symbols || bit + 10 > std::uint64_t(length) * 8)
        return 0;
    const std::uint64_t byte = bit >> 3;
    const unsigned shift = unsigned(bit & 7);
    std::uint32_t v = symbols[byte];
    if (byte + 1 < length)
        v |= std::uint32_t(symbols[byte + 1]) << 8;
    return (v >> shift) & 0x3FF;
}

int TlpTypeIndex(std::uint32_t fmtType)
{
    fmtType &= 0x7F;
    switch (fmtType) {
    case 0x00: return kMRd32;
    case 0x20: return kMRd64;
    case 0x01: return kMRdLk32;
    case 0x21: return kMRdLk64;
    case 0x40: return kMWr32;
    case 0x60: return kMWr64;
    case 0x02: return kIORd;
    case 0x42: return kIOWr;
    case 0x04: return kCfgRd0;
    case 0x44: return kCfgWr0;
    case 0x05: return kCfgRd1;
    case 0x45: return kCfgWr1;
    case 0x0A: return kCpl;
    case 0x4A: return kCplD;
    case 0x0B: return kCplLk;
    case 0x4B: return kCplDLk;
    default: break;
    }
    if (fmtType >= 0x30 && fmtType <= 0x37)
        return kMsg;
    if (fmtType >= 0x70 && fmtType <= 0x77)
        return kMsgD;
    return 0;
}

int ClassifyTlp(std::uint32_t length, const std::uint8_t* symbols)
{
    if (length < 25)
        return 0;
    return TlpTypeIndex(KindByte(StoredSymbol(symbols, length, 3)));
}

int ClassifyDllp(std::uint32_t length, const std::uint8_t* symbols)
{
    if (length < 10)
        return 0;
    const std::uint32_t t = KindByte(StoredSymbol(symbols, length, 1));
    switch (t) {
    case 0x00: return 1;
    case 0x10: return 2;
    case 0x20: return 3;
    case 0x21: return 4;
    case 0x23: return 5;
    case 0x24: return 6;
    case 0x30: return 7;
    default: break;
    }
    struct Range {
        std::uint32_t base;
        int code;
    };
    static constexpr Range kFlowControl[] = {{0x40, 8},  {0x50, 9},  {0x60, 10}, {0xC0, 11},
                                             {0xD0, 12}, {0xE0, 13}, {0x80, 14}, {0x90, 15}, {0xA0, 16}};
    for (const Range& r : kFlowControl)
        if (t >= r.base && t <= r.base + 7)
            return r.code;
    return 0;
}

int ClassifyOrderedSet(std::uint32_t length, const std::uint8_t* symbols, std::uint32_t linkWidth)
{
    const std::uint64_t w = linkWidth;
    if (w == 0 || length < 5 * w)
        return 0;
    const std::uint64_t s = std::uint64_t(length / 5) * 4;
    const std::uint32_t s1 = StoredSymbol(symbols, length, static_cast<std::uint32_t>(w));
    switch (KindByte(s1)) {
    case 0x1C: return s == 4 * w ? kSkp : 0;
    case 0x3C: return s == 4 * w ? kFts : 0;
    case 0x7C: return s == 4 * w ? kIdl : 0;
    default: break;
    }
    if (s == 16 * w) {
        if (KindIsControl(s1) && (s1 & 0x1FF) != 0x1F7)
            return 0;
        const std::uint32_t s6 = StoredSymbol(symbols, length, static_cast<std::uint32_t>(6 * w));
        if (KindIsControl(s6))
            return 0;
        if (KindByte(s6) == 0x4A)
            return kTs1;
        if (KindByte(s6) == 0x45)
            return kTs2;
        return 0;
    }
    if (s == 4 * w) {
        const std::uint32_t a = StoredSymbol(symbols, length, 0);
        const std::uint32_t b = StoredSymbol(symbols, length, static_cast<std::uint32_t>(w));
        const std::uint32_t c = StoredSymbol(symbols, length, static_cast<std::uint32_t>(2 * w));
        const std::uint32_t d = StoredSymbol(symbols, length, static_cast<std::uint32_t>(3 * w));
        if ((a & 0x1FF) == 0x1BC && !(a & kKindDisparityFlag) && (b & 0x1FF) == 0x0B5 && (c & 0x1FF) == 0x1BC &&
            (c & kKindDisparityFlag) && (d & 0x1FF) == 0x04A)
            return kCompliance;
        return 0;
    }
    return 0;
}

std::uint16_t ClassifyPacketKind(int direction, std::uint32_t length, const std::uint8_t* symbols,
                                 std::uint32_t linkWidth)
{
    std::uint16_t kind = kClassUnknown;
    const std::uint32_t first = StoredSymbol(symbols, length, 0);
    if (KindIsControl(first)) {
        int code = 0;
        std::uint16_t cls = kClassUnknown;
        switch (KindByte(first)) {
        case 0x00: cls = kClassMarker; code = -1; break;
        case 0x01:
        case 0x02: cls = kClassLinkEvent; code = static_cast<int>(KindByte(first)); break;
        case 0x5C: cls = kClassDllp; code = ClassifyDllp(length, symbols); break;
        case 0xBC: cls = kClassOrderedSet; code = ClassifyOrderedSet(length, symbols, linkWidth); break;
        case 0xFB: cls = kClassTlp; code = ClassifyTlp(length, symbols); break;
        default: break;
        }
        if (code < 0)
            kind = cls;
        else if (code > 0)
            kind = static_cast<std::uint16_t>(cls + code);
    }
    if (direction)
        kind = static_cast<std::uint16_t>(kind | kDirectionBit);
    return kind;
}

std::uint16_t ClassifyRecordKind(int direction, const std::uint8_t* record, std::uint32_t size, std::uint32_t linkWidth)
{
    if (!record || size < serialfile::kPacketRecordHead)
        return ClassifyPacketKind(direction, 0, nullptr, linkWidth);
    return ClassifyPacketKind(direction, size - serialfile::kPacketRecordHead, record + serialfile::kPacketRecordHead,
                              linkWidth);
}

DecodedSymbol DecodeSymbol(std::uint32_t value)
{
    DecodedSymbol d;
    d.byte = static_cast<std::uint8_t>(value & 0xFF);
    d.control = (value & kKindControlFlag) != 0;
    d.disparity = (value & kKindDisparityFlag) != 0;
    d.name = std::string(d.control ? "K" : "D") + std::to_string(d.byte & 0x1F) + "." + std::to_string(d.byte >> 5);
    return d;
}

int CounterIndexOf(std::uint16_t kind)
{
    const int c = KindCode(kind);
    switch (KindClass(kind)) {
    case kClassTlp: return c ? 1 + c : 1;
    case kClassDllp: return c ? 21 + c : 21;
    case kClassOrderedSet: return c ? 39 + c : 39;
    case kClassLinkEvent: return 51 + c;
    default: return -1;
    }
}

} // namespace serialkind
