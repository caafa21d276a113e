/*
 * Counts VME bus activity sample by sample. Process decodes the signals of one sample, adds to the
 * counters, and only then stores the state that the next sample is compared with, so samples must
 * arrive in order. An address phase closes the block before it through EndBlock, and FinishCount
 * closes the last one and sums the blocks. Some counters ignore the address window; the rest are
 * added only when the sample's address lies inside it.
 */
#include "model/services/VmeStatisticsEmulation.h"

#include "model/services/SampleBits.h"
#include "model/services/StatisticsCounters.h"

namespace services {

using namespace vmecounter;

namespace {

// Trace sample bits.
enum : unsigned {
    kAddress = 0, kAm = 128, kAs = 134, kDs1 = 135, kDs0 = 136, kDtack = 137, kBerr = 138, kRetry = 139,
    kResp = 140, kLword = 142, kBusRequest0 = 147, kIrq1 = 153, kIack = 160, kD64 = 168, kD32 = 169,
    kDataValid = 170, kRmw = 171, kAddressPhase = 173, kXam = 175, kGrantLevel = 201, kNoGrantLevel = 203,
    kAsToData = 204, kAbsTime = 256,
};

enum class TransferClass { Single, Block, Multiplexed, TwoEdge };

TransferClass ClassOf(std::uint32_t am)
{
    switch (am) {
    case 0x00: case 0x08: case 0x0C: case 0x38: case 0x3C: return TransferClass::Multiplexed;
    case 0x03: case 0x0B: case 0x0F: case 0x37: case 0x3B: case 0x3F: return TransferClass::Block;
    case 0x20: case 0x21: return TransferClass::TwoEdge;
    default: return TransferClass::Single;
    }
}

// Bytes of a D08/D16/D24 cycle by its strobes, LWORD* and A1.
std::uint32_t StrobeBytes(bool ds1, bool ds0, bool lword, bool a1)
{
    // Process asks here only when neither the D64 nor the D32 bit is set, so 8 and 4 are never
    // results of this function. Strobe patterns without a byte count give 0, which adds nothing to
    // the rate counters.
    if (!lword) {
        if (ds1 && ds0)
            return 2;
        return ds1 != ds0 ? 1 : 0;
    }
    if (ds1 && ds0)
        return a1 ? 2 : 0;
    if (ds1 != ds0)
        return a1 ? 0 : 3;
    return 0;
}

} // namespace

VmeStatisticsEmulation::VmeStatisticsEmulation() : StatisticsEmulation(vmecounter::Count) {}

void VmeStatisticsEmulation::ResetState()
{
    dataPhases_ = 0;
    previousRmw_ = previousIack_ = false;
    previousRequest_.fill(false);
}

void VmeStatisticsEmulation::EndBlock()
{
    // Process updates previousRmw_ after calling this, so the flag still describes the block being
    // closed. Such a block goes to RMW instead of a length bin, which keeps it from being counted
    // twice in NoBlocks.
    if (previousRmw_) {
        Add(RMW, 1);
        return;
    }
    // 40 data phases land in BlockLen32_127, and a block without any lands in BlockLenNull. The
    // count is not cleared here; Process does that at the address phase.
    const std::uint32_t n = dataPhases_;
    Add(n >= 128 ? BlockLenGt128
        : n >= 32 ? BlockLen32_127
        : n >= 8 ? BlockLen8_31
        : n >= 2 ? BlockLen2_7
        : n == 1 ? BlockLenSingle
                 : BlockLenNull,
        1);
}

void VmeStatisticsEmulation::Process(std::uint64_t a, SampleWords s)
{
    // 1-4: the sample's phase, transfer class and bytes.
    const std::uint64_t address = SampleBitsValue(s, kAddress, 64);
    const bool inWindow = InWindow(address);
    const auto am = std::uint32_t(SampleBitsValue(s, kAm, 6));
    const auto xam = std::uint32_t(SampleBitsValue(s, kXam, 6));
    // Phase mode reads one bit, the other modes two. The value 1 marks the start of a new block;
    // any nonzero value keeps the sample out of busyData.
    const auto addressPhase = std::uint32_t(SampleBitsValue(s, kAddressPhase, PhaseMode() ? 1 : 2));
    const bool as = Asserted(s, kAs), ds1 = Asserted(s, kDs1), ds0 = Asserted(s, kDs0);
    const bool dtack = Asserted(s, kDtack), berr = Asserted(s, kBerr), lword = Asserted(s, kLword);
    const bool retry = Asserted(s, kRetry) || Asserted(s, kResp);
    const bool rmw = SampleBit(s, kRmw), iack = Asserted(s, kIack);
    // Relies on the sample's data-valid bit and drives the byte rates and the block length,
    // whereas busyData below is derived from the strobes and DTACK* and drives the data counters.
    const bool data = SampleBit(s, kDataValid) && !berr && !retry;
    const TransferClass transfer = ClassOf(am);
    const std::uint32_t bytes = SampleBit(s, kD64)   ? 8
                              : SampleBit(s, kD32) ? 4
                                                   : StrobeBytes(ds1, ds0, lword, SampleBit(s, kAddress + 1));
    const bool busyData = (dtack || ds0 || ds1) && !berr && !retry && addressPhase == 0;
    const bool busBusy = as || dtack || ds1 || ds0 || berr || retry;
    // The six-bit field is doubled, so the result is at most 126, and it is 0 outside address
    // phases.
    const std::uint64_t asToDtack = addressPhase != 0 ? 2 * SampleBitsValue(s, kAsToData, 6) : 0;

    // 5-6: the span, and what counts in and out of the window.
    if (PhaseMode())
        SpanSample(a, std::int64_t(asToDtack), SampleBitsValue(s, kAbsTime, 64));
    Add(NoTransfers, addressPhase == 1);
    Add(DTBNoHwMask, busBusy);
    Add(DataNoHwMask, busyData);
    Add(BlockDataNoHwMask, busyData && transfer != TransferClass::Single);
    Add(RetryNoHwMask, retry || berr);

    // 7: the sample's address lies in the window.
    if (inWindow) {
        Add(DTB, busBusy);
        Add(Data, busyData);
        Add(BlockData, busyData && transfer != TransferClass::Single);
        Add(Retry, retry || berr);
        Add(AStoDTACK, asToDtack);
        // The first sample of the range has no block before it to close. The call must come before
        // the state update at the end, which clears the length of the old block.
        if (addressPhase == 1 && a != Parameters().first)
            EndBlock();
        Add(BussError, berr);
        if (data) {
            const int rate = transfer == TransferClass::TwoEdge ? (xam >= 0x10 ? BusXferRate2ESST : BusXferRate2EVME)
                           : transfer == TransferClass::Multiplexed ? BusXferRateMBLT
                           : transfer == TransferClass::Block       ? BusXferRateBLT
                                                                    : BusXferRateSCT;
            Add(rate, bytes);
            Add(SampleBit(s, kNoGrantLevel) ? BusXferRateBLUnknown
                                            : BusXferRateBL0 + int(SampleBitsValue(s, kGrantLevel, 2)),
                bytes);
        }
        const auto level = std::uint32_t(SampleBitsValue(s, kAddress + 1, 3));
        // Counts an acknowledge once, at the sample where IACK* becomes asserted. Level 3 goes to
        // counter 41 + 3 - 1 = 43; level 0 is left out because it would fall on 40, which is
        // BusXferRateBLUnknown.
        if (iack && !previousIack_ && level >= 1)
            Add(IntacksOnIRQ1 + int(level) - 1, 1);
        for (int n = 0; n < 7; ++n)
            Add(IRQ1Clocks + n, Asserted(s, kIrq1 + unsigned(n)));
        // A request counts when it is released: asserted in the previous sample and no longer in
        // this one.
        for (int n = 0; n < 4; ++n)
            Add(BusRequest0 + n, previousRequest_[std::size_t(n)] && !Asserted(s, kBusRequest0 + unsigned(n)));
    }

    // 8: the state the next sample reads.
    previousRmw_ = rmw;
    previousIack_ = iack;
    for (int n = 0; n < 4; ++n)
        previousRequest_[std::size_t(n)] = Asserted(s, kBusRequest0 + unsigned(n));
    // Clearing comes before counting, so a sample that both starts a block and carries data counts
    // as the first phase of the new block.
    if (addressPhase == 1)
        dataPhases_ = 0;
    if (data)
        ++dataPhases_;
}

void VmeStatisticsEmulation::FinishCount()
{
    // No address phase follows the last block, so it is binned here, before the sum. The loop
    // relies on the length bins having consecutive indexes from BlockLenGt128 to BlockLenNull.
    EndBlock();
    std::uint64_t blocks = Get(RMW);
    for (int bin = BlockLenGt128; bin <= BlockLenNull; ++bin)
        blocks += Get(bin);
    Set(NoBlocks, blocks);
    FinishSpan();
}

} // namespace services
