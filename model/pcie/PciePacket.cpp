/*
 * Classifies packet records and fills the decode context that field extraction and the CRC and
 * rule checks work with. The start symbol chooses the path: a TLP is told by its Fmt/Type byte and
 * message code, a DLLP by its type byte, an ordered set by the symbols after COM. Records are read
 * at fixed bit positions, one symbol every 10 bits, with header byte n of a TLP starting at bit
 * 110 + 10n. ClassifyRecord works from raw records and ClassifyDecoded from values already
 * extracted, and both share ClassifyTlp and ClassifyDllp.
 */
#include "model/pcie/PciePacket.h"

#include "model/DecodeContext.h"
#include "model/pcie/PcieRecord.h"

namespace pcie {
namespace {

// True for a short ordered set (skip, fast training, idle or the compliance
// pattern), told by the second and third symbols of lane 0 after COM.
bool IsShortOrderedSet(const RecordBits& bits, unsigned width) {
    // Symbols are interleaved across the lanes, so lane 0 recurs every width symbols: on a x4 link
    // its second symbol is number 4 and its third number 8.
    const std::uint32_t second = bits.PacketSymbol(width);
    if (second == kSymSKP || second == kSymFTS || second == kSymIDL)
        return true;
    return second == kSymD21_5 && bits.PacketSymbol(2 * width) == kSymCOM;
}

// A width of 0 would make symbol number width the COM itself and every ordered set 0 symbols long,
// so unset widths count as one lane.
unsigned ClampWidth(int width) { return width < 1 ? 1u : unsigned(width); }

bool IsMessageCodeVendor(std::uint32_t code) { return code == 0x7E || code == 0x7F; }

// Split (mode 1) or link (modes 2, 3) category of a TLP.
int TlpCategory(std::uint32_t x, std::uint32_t code, bool split) {
    // The offsets 0 to 6 mean the same in both category ranges; 6 lands on kTypeSplitOther (39) or
    // kTypeLinkOther (32), the value ClassifyRecord also gives to records that are not TLPs.
    const int base = split ? kTypeSplitFirst : kTypeLinkFirst;
    switch (x) {
    case 0x00: case 0x01: case 0x02: case 0x20: case 0x21: case 0x40: case 0x42: case 0x60:
        return base + 0;
    case 0x04: case 0x05: case 0x44: case 0x45:
        return base + 1;
    case 0x0A: case 0x0B: case 0x4A: case 0x4B:
        return base + 5;
    case 0x31: case 0x71:
        return base + 3;
    case 0x32: case 0x72:
        return base + 4;
    case 0x30: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37:
    case 0x70: case 0x73: case 0x74: case 0x75: case 0x76: case 0x77:
        return base + (IsMessageCodeVendor(code) ? 4 : 2);
    default:
        return base + 6;
    }
}

} // namespace

int ClassifyTlp(std::uint32_t x, std::uint32_t code) {
    // The mask matters for ClassifyDecoded, which passes a whole word instead of seven bits.
    switch (x & 0x7F) {
    case 0x00: case 0x01: case 0x02: case 0x20: case 0x21:
        return kTypeMemIoRead;
    case 0x40: case 0x42: case 0x60:
        return kTypeMemIoWrite;
    case 0x04: case 0x05:
        return kTypeCfgRead;
    case 0x44: case 0x45:
        return kTypeCfgWrite;
    case 0x0A: case 0x0B:
        return kTypeCpl;
    case 0x4A: case 0x4B:
        return kTypeCplData;
    case 0x31:
        return kTypeMsgAddr;
    case 0x71:
        return kTypeMsgDataAddr;
    case 0x32:
        return kTypeMsgId;
    case 0x72:
        return kTypeMsgDataId;
    case 0x30: case 0x33: case 0x34: case 0x35: case 0x36: case 0x37:
        // Vendor codes 0x7E and 0x7F are grouped with the ID-routed messages here, even when the
        // type bits name another routing. Address-routed messages were sorted out above, whatever
        // their code.
        return IsMessageCodeVendor(code) ? kTypeMsgId : kTypeMsg;
    case 0x70: case 0x73: case 0x74: case 0x75: case 0x76: case 0x77:
        return IsMessageCodeVendor(code) ? kTypeMsgDataId : kTypeMsgData;
    default:
        // Bit 6 of Fmt/Type marks a packet with data, so even an unknown type keeps that
        // distinction.
        return (x & 0x40) ? kTypeTlpUnknownData : kTypeTlpUnknown;
    }
}

int ClassifyDllp(std::uint32_t t) {
    t &= 0xFF;
    if (t == 0x00 || t == 0x10)
        return kTypeDllpAckNak;
    if (t == 0x20 || t == 0x21 || t == 0x23 || t == 0x24)
        return kTypeDllpPower;
    // The low three bits are ignored, so 0x40 to 0x47 are all flow control, while 0x48 keeps bit 3
    // and falls to vendor.
    switch (t & 0xF8) {
    case 0x40: case 0x50: case 0x60: case 0x80: case 0x90: case 0xA0: case 0xC0: case 0xD0: case 0xE0:
        return kTypeDllpFlowControl;
    default:
        return kTypeDllpVendor;
    }
}

void InitDecodeContext(DecodeContext& ctx, const std::uint8_t* record, std::size_t size) {
    const RecordBits bits(record, size);
    ctx.FirstSymbolBit = std::int32_t(kFirstSymbolBit);
    ctx.HeaderEndBit = 0;
    ctx.PayloadBits = 0;
    // Digest starts as 1 so that only a TLP whose digest bit reads 0 loses its ECRC column in
    // IsColumnAbsent.
    ctx.Digest = 1;
    ctx.SymbolBits = std::uint8_t(kSymbolBits);
    ctx.StartSymbol = std::uint16_t(bits.Read(80, 9));
    ctx.ScramblerPosition = std::uint16_t(bits.Read(67, 10));
    ctx.RequestHasFirstBE = 1;
    ctx.RequestHasLastBE = 1;
    ctx.ByteOffset = 0;
    ctx.StartPhase = std::uint16_t(bits.Read(49, 3));

    const unsigned width = ClampWidth(ctx.LinkWidth);
    switch (ctx.StartSymbol) {
    case kSymSDP:
        ctx.PacketLength = 8;
        break;
    case kSymIDL:
        ctx.PacketLength = 4;
        break;
    case kSymCOM:
        // The length covers all lanes: on a x4 link a short set has 16 symbols and a long one 64.
        ctx.PacketLength = (IsShortOrderedSet(bits, width) ? 4u : 16u) * width;
        break;
    case kSymSTP: {
        const std::uint32_t format = bits.Read(115, 2);
        const bool fourDw = (format & 1) != 0;
        ctx.HeaderEndBit = fourDw ? 270 : 230;
        // Without payload, 24 symbols are the start symbol, 2 for the sequence number, 12 of
        // header, 4 of digest, 4 of LCRC and the end symbol. A 4DW header adds 4.
        ctx.PacketLength = fourDw ? 28 : 24;
        if (format & 2) {
            std::uint32_t length = (bits.Read(130, 2) << 8) | bits.Read(140, 8);
            // A stored length of 0 stands for 1024 DWORDs. Each DWORD takes 4 symbols, or 40
            // record bits.
            if (length == 0)
                length = 1024;
            ctx.PayloadBits = 40 * length;
            ctx.PacketLength += 4 * length;
        }
        ctx.Digest = bits.Read(137, 1);
        if (ctx.Digest == 0)
            ctx.PacketLength -= 4;
        ctx.SequenceNumber = std::uint16_t((bits.Read(90, 4) << 8) | bits.Read(100, 8));
        break;
    }
    // PacketLength keeps the caller's value here, and SequenceNumber does so for everything but a
    // TLP.
    default:
        break;
    }
}

int ClassifyRecord(int mode, int linkWidth, const std::uint8_t* record, std::size_t size,
                   std::uint32_t length) {
    const RecordBits bits(record, size);
    const std::uint32_t start = bits.Read(80, 9);
    if (mode != kClassifyNormal) {
        const bool split = mode == kClassifySplit;
        if (start != kSymSTP)
            return split ? kTypeSplitOther : kTypeLinkOther;
        return TlpCategory(bits.Read(110, 7), bits.Read(180, 8), split);
    }
    switch (start) {
    case kSymLinkUp:
    case kSymLinkDown:
        return kTypeLinkChange;
    case kSymSDP:
        return ClassifyDllp(bits.Read(90, 8));
    case kSymCOM: {
        const unsigned width = ClampWidth(linkWidth);
        if (IsShortOrderedSet(bits, width))
            return kTypePlpShort;
        // A set not recognised by its symbols counts as training only at the full length, such as
        // 64 symbols for four lanes.
        return length == 16u * width ? kTypePlpTraining : kTypePlpShort;
    }
    case kSymSTP:
        return ClassifyTlp(bits.Read(110, 7), bits.Read(180, 8));
    default:
        return kTypeUndefined;
    }
}

int ClassifyDecoded(int startSymbol, const std::uint32_t* words, std::size_t wordCount,
                    const int* complete) {
    // Without a completeness flag the header is taken as known; otherwise the answer falls back to
    // the general TLP, DLLP or ordered-set type.
    const bool known = complete == nullptr || *complete != 0;
    const std::uint32_t w0 = (words && wordCount > 0) ? words[0] : 0;
    const std::uint32_t w8 = (words && wordCount > 8) ? words[8] : 0;
    switch (std::uint32_t(startSymbol) & 0x1FF) {
    case kSymLinkUp:
    case kSymLinkDown:
        return kTypeLinkChange;
    case kSymSDP:
        return known ? ClassifyDllp(w0) : kTypeDllp;
    case kSymCOM: {
        if (!known)
            return kTypePlp;
        const std::uint32_t second = w0 & 0x1FF;
        // Neither the third symbol nor the length is available here, so every other second symbol
        // counts as training.
        return (second == kSymSKP || second == kSymFTS || second == kSymIDL) ? kTypePlpShort
                                                                              : kTypePlpTraining;
    }
    case kSymSTP:
        return known ? ClassifyTlp(w0, (w8 >> 4) & 0xFF) : kTypeTlp;
    default:
        return kTypeAny;
    }
}

int GetPacketTypeParameter(int type) {
    switch (type) {
    case kTypeAny: case kTypeDllp: case kTypePlp: case kTypeSymbol: case kTypeLinkFirst:
        return 1;
    case kTypeTlp:
        return 4;
    default:
        return 0;
    }
}

int ExtractPatternSelector(std::uint32_t* words, std::size_t wordCount, std::size_t planeWords,
                           bool second) {
    const std::size_t word = second ? 2 : 0;
    // Reading word 2 needs at least three words per plane, and both planes must fit before
    // anything is written.
    if (!words || planeWords <= word || wordCount < 2 * planeWords)
        return 3;
    const unsigned shift = second ? 30 : 0;
    const std::uint32_t mask = 3u << shift;
    std::uint32_t& maskWord = words[word];
    std::uint32_t& valueWord = words[planeWords + word];
    const int code = int((valueWord & mask) >> shift);
    // The code is taken before the clearing, since both references write straight into the
    // caller's buffer. With planeWords 4 and second set, words 2 and 6 change, and a value word of
    // 0x80000000 returns 2.
    maskWord &= ~mask;
    valueWord &= ~mask;
    return code == 0 ? 3 : code;
}

bool IsColumnAbsent(std::string_view columnName, const DecodeContext& ctx) {
    return ctx.Digest == 0 && columnName == "ECRC";
}

} // namespace pcie
