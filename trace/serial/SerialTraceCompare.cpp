/*
 * Supplies the pieces for comparing two traces: the offsets between their aligned positions, the
 * start packet and bytes of a search request, and a payload comparison of two records.
 * CompareOffsets reduces each side to one aligned packet and subtracts, in packets and in rows of
 * two displays. CompareStart yields a packet number of the kind CompareRequest writes into its
 * first word. PayloadsDiffer decodes both records through PacketPayload with the same model.
 */
#include "trace/serial/SerialTraceCompare.h"

#include "model/CModelDefinition.h"

#include <algorithm>
#include <string>

namespace serialcompare {

namespace {

// Writes the low byte first on any host; the caller must have sized bytes to at least at + 4.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The packet a side is aligned at, or false for an unknown kind. The
// first-packet alignment has no row term (its rows count from 0).
bool AlignedPacket(const Alignment& a, std::int64_t trigger, std::int64_t& packet, bool& fromStart)
{
    fromStart = false;
    switch (a.kind) {
    case 0: packet = trigger; return true;
    case 1: packet = 0; fromStart = true; return true;
    case 2: packet = trigger + a.offset; return true;
    default: return false;
    }
}

} // namespace

Offsets CompareOffsets(const Alignment& own, std::int64_t ownTrigger, const RowOfPacket& ownRow,
                       const Alignment& other, std::int64_t otherTrigger, const RowOfPacket& otherRow)
{
    std::int64_t ownPacket = 0, otherPacket = 0;
    bool ownStart = false, otherStart = false;
    if (!AlignedPacket(own, ownTrigger, ownPacket, ownStart) ||
        !AlignedPacket(other, otherTrigger, otherPacket, otherStart))
        return {};
    Offsets o;
    // Offsets are the other side less this one: a trigger at 100 here against trigger 250 with
    // offset 5 there gives 255 - 100 = 155.
    o.packet = otherPacket - ownPacket;
    const auto rows = [&](int mode) {
        // A side without a row function counts as row 0, just like one aligned at its first
        // packet.
        const std::int64_t theirs = otherStart || !otherRow ? 0 : otherRow(otherPacket, mode);
        const std::int64_t ours = ownStart || !ownRow ? 0 : ownRow(ownPacket, mode);
        return theirs - ours;
    };
    o.dataRows = rows(kDataRows);
    o.laneRows = rows(kLaneRows);
    return o;
}

std::uint32_t CompareStart(std::int64_t markerPacket, std::uint32_t firstPacket, std::uint32_t count, int direction,
                           bool step)
{
    // An empty trace is treated as ending at firstPacket. With firstPacket 100 and count 50 the
    // last packet is 149, so marker 70 is held at 149 and a negative marker starts at 100.
    const std::int64_t last = static_cast<std::int64_t>(firstPacket) + (count > 0 ? count - 1 : 0);
    std::int64_t start = static_cast<std::int64_t>(firstPacket) + (markerPacket < 0 ? 0 : markerPacket);
    if (start > last)
        start = last;
    if (step) {
        if (direction == 0)
            start = start <= static_cast<std::int64_t>(firstPacket) ? last : start - 1;
        else
            start = start >= last ? static_cast<std::int64_t>(firstPacket) : start + 1;
    }
    return static_cast<std::uint32_t>(start);
}

std::vector<std::uint8_t> CompareRequest(std::uint32_t start, int direction)
{
    std::vector<std::uint8_t> bytes(kRequestSize, 0);
    PutWord(bytes, 0, start);
    PutWord(bytes, 4, 1);
    PutWord(bytes, 8, static_cast<std::uint32_t>(direction));
    return bytes;
}

std::vector<std::uint8_t> PacketPayload(CModelDefinition& model, DecodeContext context, SampleWords record,
                                        const CAddrMnemonicArray* mnemonics)
{
    std::string html;
    std::uint64_t address = 0;
    std::vector<std::uint8_t> bytes;
    int dwords = 0, firstBe = 0, lastBe = 0;
    model.GetPacketToolTip(0, context, record, {}, 0, mnemonics, html, address, bytes, dwords, firstBe, lastBe);
    // The length follows the decoded DWORD count, not the bytes delivered: 3 DWORDs give 12 bytes,
    // cut or filled with zeros, and a negative count gives none.
    bytes.resize(std::size_t(std::max(dwords, 0)) * 4);
    return bytes;
}

bool PayloadsDiffer(CModelDefinition& model, const DecodeContext& contextA, SampleWords recordA,
                    const CAddrMnemonicArray* mnemonicsA, const DecodeContext& contextB, SampleWords recordB,
                    const CAddrMnemonicArray* mnemonicsB)
{
    // Vectors of unequal length compare as different, so a differing DWORD count is enough.
    return PacketPayload(model, contextA, recordA, mnemonicsA) != PacketPayload(model, contextB, recordB, mnemonicsB);
}

} // namespace serialcompare
