#pragma once
// The Kind word of a serial trace packet (packet table, bits 0-7 code,
// 8-11 class, 12 direction) from the packet's stored symbols, and the
// decode of one stored symbol. A stored symbol is 10 bits: the byte in
// bits 0-7, the control (K) flag in bit 8, the running disparity in bit 9;
// symbol k of a symbol area occupies its bits 10k to 10k+9, least
// significant first.

#include <cstdint>
#include <string>

namespace serialkind {

inline constexpr std::uint16_t kClassMarker = 0x100;
inline constexpr std::uint16_t kClassTlp = 0x200;
inline constexpr std::uint16_t kClassDllp = 0x300;
inline constexpr std::uint16_t kClassOrderedSet = 0x400;
inline constexpr std::uint16_t kClassLinkEvent = 0x500;
inline constexpr std::uint16_t kClassUnknown = 0xF00;
inline constexpr std::uint16_t kClassMask = 0xF00;
inline constexpr std::uint16_t kCodeMask = 0xFF;
inline constexpr std::uint16_t kDirectionBit = 0x1000;

// TLP codes.
enum TlpCode : int {
    kMRd32 = 1, kMRd64, kMRdLk32, kMRdLk64, kMWr32, kMWr64, kIORd, kIOWr, kCfgRd0, kCfgWr0, kCfgRd1, kCfgWr1,
    kMsg, kMsgD, kCpl, kCplD, kCplLk, kCplDLk
};
// DLLP codes.
enum DllpCode : int { kAck = 1, kNak = 2 };
// Ordered-set codes.
enum OrderedSetCode : int { kIdl = 1, kFts, kSkp, kTs1, kTs2, kCompliance };

inline int KindClass(std::uint16_t kind) { return kind & kClassMask; }
inline int KindCode(std::uint16_t kind) { return kind & kCodeMask; }
inline int KindDirection(std::uint16_t kind) { return (kind & kDirectionBit) ? 1 : 0; }
inline bool IsTlp(std::uint16_t kind) { return KindClass(kind) == kClassTlp; }
inline bool IsDllp(std::uint16_t kind) { return KindClass(kind) == kClassDllp; }
// A non-posted request (memory, I/O and configuration reads and writes but
// memory writes): TLP codes 1-4 and 7-12.
inline bool IsNonPostedRequest(std::uint16_t kind)
{
    const int c = KindCode(kind);
    return IsTlp(kind) && ((c >= kMRd32 && c <= kMRdLk64) || (c >= kIORd && c <= kCfgWr1));
}

// Stored symbol k of a symbol area of length bytes; 0 past its end.
std::uint32_t StoredSymbol(const std::uint8_t* symbols, std::uint32_t length, std::uint32_t k);

// The Kind word of a packet: direction 0 or 1, length the bytes of its
// symbol area (the record without its 10-byte head), linkWidth the trace's
// link width (for the ordered sets).
std::uint16_t ClassifyPacketKind(int direction, std::uint32_t length, const std::uint8_t* symbols,
                                 std::uint32_t linkWidth);
// The same from a whole packet record (time stamp and record bits first).
std::uint16_t ClassifyRecordKind(int direction, const std::uint8_t* record, std::uint32_t size,
                                 std::uint32_t linkWidth);
// Codes within a class (0: not recognised).
int ClassifyDllp(std::uint32_t length, const std::uint8_t* symbols);
int ClassifyOrderedSet(std::uint32_t length, const std::uint8_t* symbols, std::uint32_t linkWidth);
int ClassifyTlp(std::uint32_t length, const std::uint8_t* symbols);
int TlpTypeIndex(std::uint32_t fmtType);

struct DecodedSymbol {
    std::uint8_t byte = 0;
    bool control = false;
    bool disparity = false;   // set: positive
    std::string name;         // "D21.5", "K28.5"
};
DecodedSymbol DecodeSymbol(std::uint32_t value);

// The header counter of a Kind word (TLP code c at 1 + c, DLLP at 21 + c,
// ordered set at 39 + c, link event at 51 + c), or -1.
int CounterIndexOf(std::uint16_t kind);

} // namespace serialkind
