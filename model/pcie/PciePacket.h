#pragma once
// PCI Express packet types, packet classification and the decode context
// of one packet record.

#include <cstddef>
#include <cstdint>
#include <string_view>

struct DecodeContext;

namespace pcie {

// Packet type indexes, shared by every per-type table of the model.
enum PacketType : int {
    kTypeAny = 0,
    kTypeTlp = 1,
    kTypeMemIoRead = 2,
    kTypeMemIoWrite = 3,
    kTypeCfgRead = 4,
    kTypeCfgWrite = 5,
    kTypeMsg = 6,
    kTypeMsgData = 7,
    kTypeMsgAddr = 8,
    kTypeMsgDataAddr = 9,
    kTypeMsgId = 10,
    kTypeMsgDataId = 11,
    kTypeCpl = 12,
    kTypeCplData = 13,
    kTypeTlpUnknown = 14,
    kTypeTlpUnknownData = 15,
    kTypeDllp = 16,
    kTypeDllpAckNak = 17,
    kTypeDllpPower = 18,
    kTypeDllpFlowControl = 19,
    kTypeDllpVendor = 20,
    kTypePlp = 21,
    kTypePlpTraining = 22,
    kTypePlpShort = 23,
    kTypeLinkChange = 24,
    kTypeSymbol = 25,
    kTypeLinkFirst = 26,   // 26..32 link statistics categories
    kTypeLinkOther = 32,
    kTypeSplitFirst = 33,  // 33..39 split statistics categories
    kTypeSplitOther = 39,
    kTypeUndefined = 40,
    kPacketTypeCount = 41,
};

inline bool IsTlpType(int type) { return type >= kTypeTlp && type <= kTypeTlpUnknownData; }
inline bool IsDllpType(int type) { return type >= kTypeDllp && type <= kTypeDllpVendor; }

// Classification modes of a record.
enum ClassifyMode : int { kClassifyNormal = 0, kClassifySplit = 1, kClassifyLink = 2, kClassifyLink2 = 3 };

// Fills ctx for one record; ctx.LinkWidth must be set before. Bits past
// the record's end read as 0.
void InitDecodeContext(DecodeContext& ctx, const std::uint8_t* record, std::size_t size);

// Packet type of a record: mode 0 normal, 1 split categories, 2 and 3 link
// categories; length is the packet length in symbols.
int ClassifyRecord(int mode, int linkWidth, const std::uint8_t* record, std::size_t size,
                   std::uint32_t length);

// Packet type from decoded values: startSymbol is the 9-bit framing symbol,
// words[0] the Fmt/Type byte, DLLP type or second ordered-set symbol,
// bits 11..4 of words[8] a message's code; complete (optional) is 0 when the
// packet's header is not known. Missing words count as 0.
int ClassifyDecoded(int startSymbol, const std::uint32_t* words, std::size_t wordCount,
                    const int* complete);

// Type of a TLP from its Fmt/Type byte and message code (mode 0).
int ClassifyTlp(std::uint32_t fmtType, std::uint32_t msgCode);
// Type of a DLLP from its type byte.
int ClassifyDllp(std::uint32_t dllpType);

// 1 for types 0, 16, 21, 25 and 26, 4 for type 1, else 0.
int GetPacketTypeParameter(int type);

// Takes the two direction bits out of an encoded event pattern (mask plane
// then value plane, planeWords words each): bits 1..0 of word 0, or with
// second set bits 31..30 of word 2. Returns the value bits, 3 when both
// are 0; clears them in both planes. A buffer smaller than two planes is
// left as it is and answers 3.
int ExtractPatternSelector(std::uint32_t* words, std::size_t wordCount, std::size_t planeWords,
                           bool second);

// True for the trace column "ECRC" of a packet without digest.
bool IsColumnAbsent(std::string_view columnName, const DecodeContext& ctx);

} // namespace pcie
