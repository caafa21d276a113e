/*
 * Turns packet records into statistics counters in one pass: Reset starts it, Process takes the
 * packets in trace order, and Finish derives the time-based counters from the first start and the
 * last end. Process settles every reason to reject a packet before it changes anything, then adds
 * to the totals and to the rows of the packet's class. Finish must run before Value is asked for
 * Total, LinkWidth or Direction, which read 0 from Reset until then.
 */
#include "model/pcie/PcieStatistics.h"

#include "model/CModelDefinition.h"
#include "model/DecodeContext.h"
#include "model/pcie/PciePacket.h"
#include "model/pcie/PcieRecord.h"
#include "model/pcie/PcieStatisticsTable.h"

namespace pcie {
namespace {

// Last subtype of each class's list (the packet mnemonic grid's rows).
constexpr std::uint32_t kLastTlpSubtype = 18, kLastDllpSubtype = 16, kLastPlpSubtype = 5;
constexpr std::uint64_t kTimeMask = 0xFFFFFFFFFFFFull;
// Symbol 10 of the packet, 80 + 10 * 10: after the framing symbol and two sequence number symbols
// it is header byte 7, the message code.
constexpr std::uint64_t kMessageCodeBit = 180;
constexpr std::uint32_t kMsgSubtype = 13;

// PayloadLen counter (20..27) of a payload of d double words, -1 for none.
int PayloadLengthCounter(std::uint64_t d) {
    // Upper bounds in double words, ascending, so the first match is the bucket: 16 double words
    // pass 0, 1 and 7 and stop at 31, which is counter 23.
    static constexpr std::uint64_t kLimits[] = {0, 1, 7, 31, 63, 127, 511, 1024};
    for (int i = 0; i < 8; ++i)
        if (d <= kLimits[i])
            return kCtrPayloadLen0 + i;
    return -1;
}

} // namespace

void PcieStatistics::Reset(const StatisticsParameters& p) {
    parameters_ = {p.first, p.last, p.windowLow, p.windowHigh, p.spare[0], p.spare[1]};
    selection_ = p.directionSelection;
    width_ = p.linkWidth == 0 ? 1u : p.linkWidth;
    running_ = 0;
    counters_.fill(0);
    counters_[kCtrSymbolTime] = p.clockPeriod;
    firstStart_ = kNotRecorded;
}

int PcieStatistics::Process(SampleWords record, std::uint32_t packetWord) {
    const bool direction = (packetWord & kDirectionBit) != 0;
    if ((selection_ == 0 && direction) || (selection_ == 1 && !direction))
        return 0;
    const RecordBits bits(record);
    if (!bits.Holds(kFirstSymbolBit, 9))
        return 0;
    const std::uint32_t cls = (packetWord >> 8) & 0xF;
    const std::uint32_t subtype = packetWord & 0xFF;
    // The subtype is added to a counter index below, so a larger one would count in rows of
    // something else. Other classes use no such index and pass.
    if ((cls == kClassTlp && subtype > kLastTlpSubtype) || (cls == kClassDllp && subtype > kLastDllpSubtype) ||
        (cls == kClassPlp && subtype > kLastPlpSubtype))
        return 0;

    DecodeContext ctx;
    ctx.LinkWidth = std::uint8_t(width_);
    InitDecodeContext(ctx, bits.Data(), bits.Size());
    const std::uint64_t length = ctx.PacketLength;
    const std::uint64_t start = (std::uint64_t(bits.Read(32, 16)) << 32 | bits.Read(0, 32)) & kTimeMask;

    if (firstStart_ == kNotRecorded)
        firstStart_ = std::int64_t(start);
    // Rounded up to whole symbol times: 10 symbols on 4 lanes take 3. The packet processed last
    // sets the end, hence the need for trace order.
    latestEnd_ = std::int64_t(start + (length + width_ - 1) / width_);
    ++running_;
    counters_[kCtrNoPackets] += 1;
    counters_[kCtrTransactions] += length;

    switch (cls) {
    case kClassTlp: {
        const std::uint64_t p = ctx.PayloadBits / 10;
        counters_[kCtrPayload] += p;
        if (p > 4)
            counters_[kCtrBlockPayload] += p;
        counters_[kCtrTlps] += 1;
        counters_[kCtrTlpReserved + subtype] += 1;
        counters_[kCtrBusXferRateUnknown] += p;
        const int bucket = PayloadLengthCounter(p / 4);
        if (bucket >= 0)
            counters_[std::size_t(bucket)] += 1;
        if (subtype == kMsgSubtype) {
            const std::uint32_t code = bits.Read(kMessageCodeBit, 8);
            if (code >= 0x20 && code <= 0x23) {
                const std::size_t x = code - 0x20;
                counters_[kCtrNoInta + x] += 1;
                assertTime_[x] = start;
                asserted_[x] = true;
            } else if (code >= 0x24 && code <= 0x27) {
                // Subtracting only the low 32 bits stays right when they wrap between the two
                // messages: 0x10 - 0xFFFFFFF0 gives 0x20.
                const std::size_t x = code - 0x24;
                // A deassert with no assert seen by this object adds nothing.
                if (asserted_[x])
                    counters_[kCtrInta + x] += std::uint32_t(std::uint32_t(start) - std::uint32_t(assertTime_[x]));
            }
        }
        break;
    }
    case kClassDllp:
        counters_[kCtrDllps] += 1;
        counters_[kCtrDllpReserved + subtype] += 1;
        break;
    case kClassPlp:
        counters_[kCtrPlps] += 1;
        counters_[kCtrPlpReserved + subtype] += 1;
        break;
    default:
        break;
    }
    return 1;
}

void PcieStatistics::Finish() {
    std::uint64_t covered = 0;
    if (firstStart_ != kNotRecorded && latestEnd_ > firstStart_)
        covered = std::uint64_t(latestEnd_ - firstStart_);
    const bool both = BothDirections();
    // Two directions double the symbol slots, so Total / Direction gives the covered time again:
    // 500 symbol times become 1000 and 2.
    counters_[kCtrTotal] = both ? 2 * covered : covered;
    counters_[kCtrDirection] = both ? 2 : 1;
    counters_[kCtrLinkWidth] = width_;
}

std::uint64_t PcieStatistics::Value(int counter) const {
    return counter >= 0 && counter < kCounters ? counters_[std::size_t(counter)] : 0;
}

} // namespace pcie
