/*
 * Holds the tree of protocol rules and decides for one packet record whether a given rule applies.
 * The tree is constant data linked through successor and first-child pointers; GetProtocolRules
 * hands out its entry point, and the numeric ids in its leaves are what EvaluatePacketCheck takes.
 * That function answers symbol, end-symbol and CRC rules directly from the record. For the
 * remaining rules it first makes sure that the packet is a TLP with a complete header, then reads
 * the header fields once and passes them to the request or message checks. The decode context must
 * already be filled for the same record, because the length and CRC checks depend on it.
 */
#include "model/pcie/PcieProtocolRules.h"

#include "model/pcie/PcieCrc.h"
#include "model/DecodeContext.h"
#include "model/pcie/PciePacket.h"
#include "model/pcie/PcieRecord.h"

namespace pcie {
namespace {

// Joins adjacent string literals at compile time, so section has to be a literal and not a
// variable.
#define PCIE_REF(section) "See PCI Express specification 1.1 section " section

// The lane macro builds the names kInvalidSymbolText and kDisparityText from its kind argument, so
// these constants cannot be renamed on their own.
constexpr const char* kInvalidSymbolText = "Invalid 10bits code received. ";
constexpr const char* kInvalidSymbolRef = PCIE_REF("4.2.1.2.");
constexpr const char* kDisparityText =
    "Disparity error, the wrong version of the 8b/10b encoded symbol is used for a symbol. ";
constexpr const char* kDisparityRef = PCIE_REF("4.3.1.3.");

// Records are laid out in reverse order of the tree so that each one can
// point at its successor and first child.

// Warning/Info
constexpr ProtocolRule kRule122 = {nullptr, nullptr, 0x122, 0x122, "Error Signaling Msg",
                                   "Error Signaling message detected. ", PCIE_REF("2.2.8.3."), 0x33EA};
// Each entry starts with its successor and its first child. The id follows twice, and for the
// single rules the last number is 0x32C8 plus the id: 0x121 gives 0x33E9.
constexpr ProtocolRule kRule121 = {&kRule122, nullptr, 0x121, 0x121, "Power Managemet Msg",
                                   "Power Managemet message detected. ", PCIE_REF("2.2.8.2."), 0x33E9};
constexpr ProtocolRule kRule120 = {&kRule121, nullptr, 0x120, 0x120, "Ignored Msg",
                                   "Ignored message detected. ", PCIE_REF("2.2.8.7."), 0x33E8};
// Groups carry -1 instead of an id, which EvaluatePacketCheck answers with false. This group has
// no successor and so ends the top level.
constexpr ProtocolRule kWarningGroup = {nullptr, &kRule120, -1, -1, "Warning/Info",
                                        "Warning and Information Group", nullptr, 0};

// Packet Header: message TC rules
constexpr ProtocolRule kRule11A = {nullptr, nullptr, 0x11A, 0x11A, "Illegal TC for set slot power limit message",
    "Illegal traffic class field value for set_slot_power_limit message. ", PCIE_REF("2.2.8.5."), 0x33E2};
// The chain runs in ascending id order when followed, although it is written in descending order
// here: 0x116 leads to 0x117 and finally to 0x11A.
constexpr ProtocolRule kRule119 = {&kRule11A, nullptr, 0x119, 0x119, "Illegal TC for unlock message",
    "Illegal traffic class field value for unlock message. ", PCIE_REF("2.2.8.4."), 0x33E1};
constexpr ProtocolRule kRule118 = {&kRule119, nullptr, 0x118, 0x118, "Illegal TC for error signaling message",
    "Illegal traffic class field value for error signaling message. ", PCIE_REF("2.2.8.3."), 0x33E0};
constexpr ProtocolRule kRule117 = {&kRule118, nullptr, 0x117, 0x117, "Illegal TC for power management message",
    "Illegal traffic class field value for power management message. ", PCIE_REF("2.2.8.2."), 0x33DF};
constexpr ProtocolRule kRule116 = {&kRule117, nullptr, 0x116, 0x116, "Illegal TC for interrupt message",
    "Illegal traffic class field value for assert_INTx / deassert_INTx interrupt message. ",
    PCIE_REF("2.2.8.1."), 0x33DE};

// Packet Header: message routing rules
constexpr ProtocolRule kRule115 = {nullptr, nullptr, 0x115, 0x115, "Illegal routing for vendor message",
    "Illegal routing field value for vendor message. ", PCIE_REF("2.2.8.6."), 0x33DD};
constexpr ProtocolRule kRule114 = {&kRule115, nullptr, 0x114, 0x114, "Illegal routing for set slot power limit message",
    "Illegal routing field value for set slot power limit message. ", PCIE_REF("2.2.8.5."), 0x33DC};
constexpr ProtocolRule kRule113 = {&kRule114, nullptr, 0x113, 0x113, "Illegal routing for unlock message",
    "Illegal routing field value for unlock message. ", PCIE_REF("2.2.8.4."), 0x33DB};
constexpr ProtocolRule kRule112 = {&kRule113, nullptr, 0x112, 0x112, "Illegal routing for error signaling message",
    "Illegal routing field value for error signaling message. ", PCIE_REF("2.2.8.3."), 0x33DA};
constexpr ProtocolRule kRule111 = {&kRule112, nullptr, 0x111, 0x111, "Illegal routing for power management message",
    "Illegal routing field value for power management message. ", PCIE_REF("2.2.8.2."), 0x33D9};
constexpr ProtocolRule kRule110 = {&kRule111, nullptr, 0x110, 0x110, "Illegal routing for interrupt message",
    "Illegal routing field value for assert_INTx / deassert_INTx interrupt message. ",
    PCIE_REF("2.2.8.1"), 0x33D8};

// Packet Header
constexpr ProtocolRule kRule11D = {nullptr, nullptr, 0x11D, 0x11D, "Illegal completion status",
    "Illegal completion status field value. ", PCIE_REF("2.2.9."), 0x33E5};
// The second pointer opens the child list at its lowest id, 0x116, while the first continues with
// the siblings of the group.
constexpr ProtocolRule kMsgTcGroup = {&kRule11D, &kRule116, -1, -1, "Illegal message TC",
    "Illegal message traffic class (TC). ", PCIE_REF("2.2.8."), 0};
constexpr ProtocolRule kMsgRoutingGroup = {&kMsgTcGroup, &kRule110, -1, -1, "Illegal message routing",
    "Illegal message routing value. ", PCIE_REF("2.2.8."), 0};
// The two message groups follow this rule as siblings, so a walk shows 0x10F, then routing, then
// TC, then 0x11D.
constexpr ProtocolRule kRule10F = {&kMsgRoutingGroup, nullptr, 0x10F, 0x10F, "Illegal message code",
    "Illegal message code value. ", PCIE_REF("2.2.8."), 0x33D7};
constexpr ProtocolRule kRule10E = {&kRule10F, nullptr, 0x10E, 0x10E, "Illegal last DW BE for configuration request",
    "Illegal last DW byte enable field value for configuration request. ", PCIE_REF("2.2.7."), 0x33D6};
constexpr ProtocolRule kRule10D = {&kRule10E, nullptr, 0x10D, 0x10D, "Illegal length for configuration request",
    "Illegal length field value for configuration request. ", PCIE_REF("2.2.7."), 0x33D5};
constexpr ProtocolRule kRule10C = {&kRule10D, nullptr, 0x10C, 0x10C, "Illegal attribute for configuration request",
    "Illegal attribute field value for configuration request. ", PCIE_REF("2.2.7."), 0x33D4};
constexpr ProtocolRule kRule10B = {&kRule10C, nullptr, 0x10B, 0x10B, "Illegal TC for configuration request",
    "Illegal traffic class field value for configuration request. ", PCIE_REF("2.2.7."), 0x33D3};
constexpr ProtocolRule kRule10A = {&kRule10B, nullptr, 0x10A, 0x10A, "Illegal last DW BE for I/O request",
    "Illegal last DW byte enable field value for I/O request. ", PCIE_REF("2.2.7."), 0x33D2};
constexpr ProtocolRule kRule109 = {&kRule10A, nullptr, 0x109, 0x109, "Illegal length for I/O request",
    "Illegal length field value for I/O request. ", PCIE_REF("2.2.7."), 0x33D1};
constexpr ProtocolRule kRule108 = {&kRule109, nullptr, 0x108, 0x108, "Illegal attribute for I/O request",
    "Illegal attribute field value for I/O request. ", PCIE_REF("2.2.7."), 0x33D0};
constexpr ProtocolRule kRule107 = {&kRule108, nullptr, 0x107, 0x107, "Illegal TC for I/O request",
    "Illegal traffic class field value for I/O request. ", PCIE_REF("2.2.7."), 0x33CF};
constexpr ProtocolRule kRule106 = {&kRule107, nullptr, 0x106, 0x106, "Memory access crossing 4 Kbyte boundary",
    "A memory space access must not cross a 4 Kbyte boundary. ", PCIE_REF("2.2.7."), 0x33CE};
constexpr ProtocolRule kRule105 = {&kRule106, nullptr, 0x105, 0x105, "No snoop attribute illegally set",
    "The no snoop attribute bit in the TLP header is not applicable for all transaction types. ",
    PCIE_REF("2.2.6.5."), 0x33CD};
constexpr ProtocolRule kRule104 = {&kRule105, nullptr, 0x104, 0x104, "Relaxed ordering attribute illegally set",
    "The relaxed ordering attribute bit in the TLP header is not applicable for all transaction types. ",
    PCIE_REF("2.2.6.4."), 0x33CC};
constexpr ProtocolRule kRule103 = {&kRule104, nullptr, 0x103, 0x103, "Requesters DW BE / length mismatch ",
    "Requesters First DW Byte Enable field = 0000 when Length field value > 1 DW. "
    "Requesters Last DW Byte Enable field /= 0000 when Length field value = 1 DW. ",
    "Requesters Last DW Byte Enable field = 0000 when Length field value > 1 DW. " PCIE_REF("2.2.5."), 0x33CB};
constexpr ProtocolRule kRule102 = {&kRule103, nullptr, 0x102, 0x102, "64 bit addressing used below 4 GB",
    "64 bit addressing must not be used when addressing the memory space below 4 GB. ",
    PCIE_REF("2.2.4.1."), 0x33CA};
constexpr ProtocolRule kRule101 = {&kRule102, nullptr, 0x101, 0x101, "Reserved TLP format & type",
    "Some format field and type field values are reserved. ", PCIE_REF("2.2.1."), 0x33C9};
constexpr ProtocolRule kRule100 = {&kRule101, nullptr, 0x100, 0x100, "Reserved field in TLP header not zero",
    "All reserved fields in the TLP header must be zero. ", PCIE_REF("2.2."), 0x33C8};
// Entry point for variant 0. The warning group hangs behind it as successor, so both variants
// reach it.
constexpr ProtocolRule kHeaderGroup = {&kWarningGroup, &kRule100, -1, -1, "Packet Header",
                                       "Packet Header Group", nullptr, 0};

// Data Integrity: one rule per lane.
#define PCIE_LANE_RULE(lane, nextRule, base, kind, text, ref, help) \
    constexpr ProtocolRule k##kind##lane = {nextRule, nullptr, base + lane, base + lane, \
                                            "Lane " #lane " " text, k##kind##Text, ref, help};
// Lanes are defined from 7 down to 0 because each rule takes the address of the next higher lane,
// which must already be declared. Lane 7 ends the list, and the group points at lane 0.
#define PCIE_LANE_RULES(base, kind, text, ref, help)              \
    PCIE_LANE_RULE(7, nullptr, base, kind, text, ref, help)       \
    PCIE_LANE_RULE(6, &k##kind##7, base, kind, text, ref, help)   \
    PCIE_LANE_RULE(5, &k##kind##6, base, kind, text, ref, help)   \
    PCIE_LANE_RULE(4, &k##kind##5, base, kind, text, ref, help)   \
    PCIE_LANE_RULE(3, &k##kind##4, base, kind, text, ref, help)   \
    PCIE_LANE_RULE(2, &k##kind##3, base, kind, text, ref, help)   \
    PCIE_LANE_RULE(1, &k##kind##2, base, kind, text, ref, help)   \
    PCIE_LANE_RULE(0, &k##kind##1, base, kind, text, ref, help)

// The bases give the ids 0x00 to 0x07 and 0x20 to 0x27, the same ranges that EvaluatePacketCheck
// tests. Changing a base or the number of lanes means changing those tests too. All eight lanes of
// a kind share one help number.
PCIE_LANE_RULES(0x00, Disparity, "Disparity Error", kDisparityRef, 0x32C8)
PCIE_LANE_RULES(0x20, InvalidSymbol, "Invalid Symbol", kInvalidSymbolRef, 0x32E8)

constexpr ProtocolRule kDisparityGroup = {nullptr, &kDisparity0, -1, -1, "Disparity Error",
                                          kDisparityText, kDisparityRef, 0x32C8};
constexpr ProtocolRule kInvalidSymbolGroup = {&kDisparityGroup, &kInvalidSymbol0, -1, -1, "Invalid Symbol",
                                              kInvalidSymbolText, nullptr, 0x32E8};
// Placed in front of the header group, so that a start here walks through data integrity, packet
// header and warnings, while a start at kHeaderGroup leaves out only this part.
constexpr ProtocolRule kDataIntegrityGroup = {&kHeaderGroup, &kInvalidSymbolGroup, -1, -1, "Data Integrity",
                                              "Data Integrity Group", nullptr, 0};

#undef PCIE_LANE_RULES
#undef PCIE_LANE_RULE
#undef PCIE_REF

// TLP header fields as the checks read them.
struct TlpHeader {
    // The byte enables and the message code overlay the same header byte, and status belongs to
    // completions. Which members mean something therefore depends on the packet type, which the
    // callers test first.
    std::uint32_t fmtType, type, routing, tc, attr, length, firstBe, lastBe, code, status;
};

// The caller must have checked that the record holds the whole header, since reads past the end
// give 0 and would look like real field values.
TlpHeader ReadHeader(const RecordBits& b) {
    TlpHeader h;
    h.fmtType = b.Read(110, 7);
    // The type is the low five bits of the Fmt/Type byte and the routing its low three, so 0x74
    // gives type 0x14 and routing 4.
    h.type = b.Read(110, 5);
    h.routing = b.Read(110, 3);
    h.tc = b.Read(124, 3);
    h.attr = b.Read(134, 2);
    // The two high bits come from header byte 2 and the low eight from byte 3: 1 and 0x00 make
    // 256. Unlike in InitDecodeContext, 0 is not turned into 1024.
    h.length = (b.Read(130, 2) << 8) | b.Read(140, 8);
    h.firstBe = b.Read(180, 4);
    h.lastBe = b.Read(184, 4);
    h.code = b.Read(180, 8);
    h.status = b.Read(175, 3);
    return h;
}

bool Between(std::uint32_t v, std::uint32_t lo, std::uint32_t hi) { return v >= lo && v <= hi; }
bool IsRequest(int type) { return type >= kTypeMemIoRead && type <= kTypeCfgWrite; }
bool IsMessage(int type) { return type >= kTypeMsg && type <= kTypeMsgDataId; }
bool IsCompletion(int type) { return type == kTypeCpl || type == kTypeCplData; }
bool IsFourDw(const TlpHeader& h) { return (h.fmtType & 0x20) != 0; }

bool ReservedHeaderBits(const RecordBits& b, int type, const TlpHeader& h) {
    // These positions are reserved in every TLP: bit 7 of header byte 0, bits 3..0 and 7 of byte
    // 1, and bits 3..2 of byte 2. The tests below add the ones that depend on the type.
    if (b.Read(117, 1) || b.Read(120, 4) || b.Read(127, 1) || b.Read(132, 2))
        return true;
    // The two lowest address bits sit in the last header byte, which is byte 15 at bit 260 for a
    // 4DW header and byte 11 at bit 220 for 3DW.
    if (type == kTypeMemIoRead || type == kTypeMemIoWrite)
        return b.Read(IsFourDw(h) ? 260 : 220, 2) != 0;
    // For configuration requests these are the low two bits of header byte 11 and the high four
    // bits of byte 10.
    if (type == kTypeCfgRead || type == kTypeCfgWrite)
        return b.Read(220, 2) != 0 || b.Read(214, 4) != 0;
    if (IsCompletion(type))
        return b.Read(227, 1) != 0;
    return false;
}

// Byte offset inside the 4 KB page of a memory request's address.
std::uint32_t PageOffset(const RecordBits& b, const TlpHeader& h) {
    const std::uint64_t lowDw = IsFourDw(h) ? 230 : 190;   // header byte 12 or 8
    const std::uint32_t byte2 = b.Read(lowDw + 20, 8);     // address bits 15..8
    const std::uint32_t byte3 = b.Read(lowDw + 30, 8);     // address bits 7..0
    // Keeps address bits 11..2. Bytes 0x1F and 0xF8 give 0xFF8, or 4088, so two DWORDs end exactly
    // at 4096 and pass rule 0x106, while three reach 4100 and break it.
    return ((byte2 & 0x0F) << 8 | byte3) & 0xFFC;
}

// The ranges are accepted as a whole, including codes for which no description text exists; only
// codes outside them trigger rule 0x10F.
bool MessageCodeKnown(std::uint32_t c) {
    return c == 0x00 || Between(c, 0x10, 0x27) || Between(c, 0x30, 0x33) || Between(c, 0x40, 0x50) ||
           c == 0x7E || c == 0x7F;
}

bool CheckRequest(int ruleId, int type, const RecordBits& b, const TlpHeader& h) {
    const std::uint32_t L = h.length;   // a stored 0 counts as 0 here
    // The type bits alone separate the request kinds: 0 and 1 are memory, 2 is I/O, and what
    // remains in this function is configuration.
    const bool memory = h.type <= 1;
    const bool io = h.type == 2;
    switch (ruleId) {
    case 0x102:
        if (type != kTypeMemIoRead && type != kTypeMemIoWrite)
            return false;
        // Upper address DWORD: header bytes 8 to 11.
        return IsFourDw(h) && (b.Read(190, 8) | b.Read(200, 8) | b.Read(210, 8) | b.Read(220, 8)) == 0;
    case 0x103:
        // One DWORD has no separate last DWORD, so its last byte enables must be 0, while longer
        // requests need both enables nonzero. Length 1 with lastBe 0xF and length 4 with lastBe 0
        // both match.
        return (L > 1 && (h.firstBe == 0 || h.lastBe == 0)) || (L == 1 && h.lastBe != 0);
    // Only memory requests may carry these attributes. Bit 1 of attr is relaxed ordering and bit
    // 0, tested by the next rule, is no snoop.
    case 0x104: return h.type > 1 && (h.attr & 2);
    case 0x105: return h.type > 1 && (h.attr & 1);
    case 0x106: return memory && PageOffset(b, h) + 4 * L > 4096;
    case 0x107: return io && h.tc != 0;
    case 0x108: return io && h.attr != 0;
    case 0x109: return io && L != 1;
    case 0x10A: return io && h.lastBe != 0;
    }
    // Every id handled above has returned, so only the configuration rules are left and other
    // request types cannot break them.
    if (type != kTypeCfgRead && type != kTypeCfgWrite)
        return false;
    switch (ruleId) {
    case 0x10B: return h.tc != 0;
    case 0x10C: return h.attr != 0;
    case 0x10D: return L != 1;
    case 0x10E: return h.lastBe != 0;
    }
    return false;
}

// True means that the rule matches. For 0x120 to 0x122 this merely reports that a message of that
// kind is present; the lower ids report an illegal value or combination.
bool CheckMessage(int ruleId, unsigned flags, const TlpHeader& h) {
    const std::uint32_t c = h.code, r = h.routing;
    const bool intx = Between(c, 0x20, 0x27);
    const bool error = Between(c, 0x30, 0x33);
    switch (ruleId) {
    case 0x10F: return !MessageCodeKnown(c);
    case 0x110: return intx && r != 4;
    case 0x111:
        // Each of these power management codes has one permitted routing. Other codes from 0x10 to
        // 0x1F are not tested for routing, only for traffic class by 0x117.
        return (c == 0x14 && r != 4) || (c == 0x18 && r != 0) || (c == 0x19 && r != 3) ||
               (c == 0x1B && r != 5);
    case 0x112: return error && r != 0;
    case 0x113: return c == 0x00 && r != 3;
    case 0x114: return c == 0x50 && r != 4;
    // Vendor messages may use routing 0, 2, 3 or 4; address routing and everything above 4 is
    // illegal.
    case 0x115: return (c == 0x7E || c == 0x7F) && (r == 1 || r > 4);
    case 0x116: return intx && h.tc != 0;
    case 0x117: return Between(c, 0x10, 0x1F) && h.tc != 0;
    case 0x118: return error && h.tc != 0;
    case 0x119: return c == 0x00 && h.tc != 0;
    case 0x11A: return c == 0x50 && h.tc != 0;
    // The direction flag decides between this pair: an error message routed to the root (0)
    // matches when not travelling towards it, a broadcast one (3) matches when it does.
    case 0x11E: return error && !(flags & kFlagTowardsRoot) && r == 0;
    case 0x11F: return error && (flags & kFlagTowardsRoot) && r == 3;
    // Indicator and button codes count as ignored messages, without 0x42 and 0x46, the two codes
    // in the range that stand for no indicator action.
    case 0x120: return Between(c, 0x40, 0x48) && c != 0x42 && c != 0x46;
    case 0x121: return Between(c, 0x10, 0x1F);
    case 0x122: return error;
    }
    return false;
}

} // namespace

const ProtocolRule* GetProtocolRules(int variant) {
    // Variant 0 skips the data integrity rules; any other value starts with them and reaches the
    // header rules through the successor pointer.
    return variant ? &kDataIntegrityGroup : &kHeaderGroup;
}

bool EvaluatePacketCheck(int ruleId, int packetType, unsigned flags, const DecodeContext& ctx,
                         const std::uint8_t* record, std::size_t size) {
    const RecordBits b(record, size);
    // One record bit answers for the whole id range, so the lane within the range makes no
    // difference. The unsigned cast turns a group's -1 into a huge number that lies in no range.
    if (Between(std::uint32_t(ruleId), 0x00, 0x07))
        return b.Holds(56, 1) && b.Read(56, 1);
    if (Between(std::uint32_t(ruleId), 0x20, 0x27))
        return b.Holds(57, 1) && b.Read(57, 1);
    if (ruleId == 0x41) {
        // Length 0 means there is no last symbol, and subtracting 1 from it would give a position
        // far outside the record.
        if (ctx.PacketLength == 0)
            return false;
        // Points at the last symbol of the packet: a length of 24 skips 23 symbols from the first.
        // The rule matches when that symbol is EDB.
        const std::uint64_t bit = kFirstSymbolBit + kSymbolBits * std::uint64_t(ctx.PacketLength - 1);
        return b.Holds(bit, 9) && b.Read(bit, 9) == kSymEDB;
    }
    // Only a definite mismatch is reported for the three CRC rules; any other result of the check
    // gives false. The type test keeps each CRC routine to its own kind of packet.
    if (ruleId == 0x86)
        return IsDllpType(packetType) && CheckDllpCrc(record, size, nullptr) == CrcResult::Mismatch;
    if (ruleId == 0x87)
        return IsTlpType(packetType) && CheckLcrc(ctx, record, size, nullptr) == CrcResult::Mismatch;
    if (ruleId == 0x123)
        return IsTlpType(packetType) && CheckEcrc(ctx, record, size, nullptr) == CrcResult::Mismatch;

    // The rules above work without a decoded header, so they come before this test and the length
    // test after it.
    if (!IsTlpType(packetType))
        return false;
    // The header checks read no further than the end of the header.
    if (!b.Holds(110, 7) || !b.Holds(0, (b.Read(110, 7) & 0x20) ? 270 : 230))
        return false;
    // From here on the header is complete: 270 record bits for a 4DW format and 230 for 3DW. A
    // shorter record matches no header rule.
    const TlpHeader h = ReadHeader(b);
    if (ruleId == 0x100)
        return ReservedHeaderBits(b, packetType, h);
    // Relies on ClassifyTlp, which returns these two types for each Fmt/Type value it does not
    // list, such as 0x03 or 0x43.
    if (ruleId == 0x101)
        return packetType == kTypeTlpUnknown || packetType == kTypeTlpUnknownData;
    if (Between(std::uint32_t(ruleId), 0x102, 0x10E))
        return IsRequest(packetType) && CheckRequest(ruleId, packetType, b, h);
    // Status values 0, 1, 2 and 4 are defined, which leaves 3 and 5 to 7 as illegal.
    if (ruleId == 0x11D)
        return IsCompletion(packetType) && (h.status == 3 || h.status > 4);
    // The ids 0x11B and 0x11C lie inside the range but are no message rules, and 0x11D has already
    // returned above.
    if (Between(std::uint32_t(ruleId), 0x10F, 0x122) && ruleId != 0x11B && ruleId != 0x11C)
        return IsMessage(packetType) && CheckMessage(ruleId, flags, h);
    return false;
}

} // namespace pcie
