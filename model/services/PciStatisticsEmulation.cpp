/*
 * Counts bus events from recorded PCI or PCI-X samples, fed one at a time and in order, since what
 * a sample means depends on the transfer begun by earlier ones. ResetState clears that running
 * state, Process updates it and adds to the counters, and FinishCount closes the last transfer and
 * derives the burst total. Process first decides whether a sample begins a transfer, then works
 * out its data, bytes and clocks, and then adds the counters that ignore the address window before
 * those that respect it. Both buses share this path; a Layout supplies the counter numbers that
 * differ between them.
 */
#include "model/services/PciStatisticsEmulation.h"

#include "model/TimeTag.h"
#include "model/services/SampleBits.h"
#include "model/services/StatisticsCounters.h"

#include <algorithm>
#include <array>

namespace services {

using namespace parallelcounter;

// Counter numbers that the two buses place differently. Counters used by plain name in Process,
// such as Data or Retry, are common to both.
struct PciStatisticsEmulation::Layout {
    int decodeSpeed;
    int initialWaitStates;
    int noBursts;
    std::array<int, 16> commandCounter;   // by bus command; -1 for none
};

namespace {

// Trace sample bits.
enum : unsigned {
    // First bit of each field; the widths stand at the reads in Process. kAttrBe (136-139) lies
    // inside the 12 bits of kByteCount (128-139): the same bits hold byte enables for a doubleword
    // command and the top of the byte count for a burst, so the command must be known before they
    // are read.
    kAddress = 0, kByteCount = 128, kAttrBe = 136, kCommand = 164, kA64 = 168, kD64 = 169, kCbe = 170,
    kFrame = 178, kIrdy = 180, kDevsel = 181, kTrdy = 183, kStop = 184,
    kStart = 207, kBurst = 208, kRetryOrAttrib = 209, kMasterAbort = 210, kLatency = 211, kDecode = 217,
    kRelTime = 228, kAbsTime = 256,
};

constexpr std::uint32_t kDualAddressCycle = 13;
constexpr std::uint32_t kMemoryWrite = 7;
// Lies outside the 4-bit command range and past the 16 entries of commandCounter, so a sample
// carrying it counts no command and is never taken for a dual address cycle.
constexpr std::uint32_t kNoCommand = 255;

constexpr int kNone = -1;

// Declared ahead because the constructor needs them; the definitions at the end of the file reopen
// the same unnamed namespace.
const PciStatisticsEmulation::Layout& PciLayout();
const PciStatisticsEmulation::Layout& PcixLayout();

} // namespace

PciStatisticsEmulation::PciStatisticsEmulation(bool pcix)
    : StatisticsEmulation(pcix ? int(pcixcounter::Count) : int(pcicounter::Count)),
      layout_(pcix ? PcixLayout() : PciLayout()),
      pcix_(pcix)
{
}

// With inWindow_ false and dataPhases_ 0, the first transfer of a count finds no earlier burst to
// bin, and kNoCommand keeps it from looking like the second half of a dual address cycle.
void PciStatisticsEmulation::ResetState()
{
    inWindow_ = start_ = afterDac_ = devsel_ = attribute_ = memoryWrite_ = dwordCommand_ = false;
    dataPhases_ = 0;
    command_ = kNoCommand;
    attributeBytes_ = 0;
}

void PciStatisticsEmulation::BinBurst(std::uint32_t n)
{
    // A transfer that moved no data, such as a master abort or the first half of a dual address
    // cycle, has no burst length.
    if (n == 0)
        return;
    // Upper limits are exclusive: 7 data phases go to BurstLen2_7, 8 to BurstLen8_31, and 512
    // already to BurstLenGt512.
    const int bin = n == 1 ? BurstLenSingle
                  : n < 8 ? BurstLen2_7
                  : n < 32 ? BurstLen8_31
                  : n < 64 ? BurstLen32_63
                  : n < 128 ? BurstLen64_127
                  : n < 512 ? BurstLen128_511
                            : BurstLenGt512;
    Add(bin, 1);
}

void PciStatisticsEmulation::Process(std::uint64_t a, SampleWords s)
{
    const bool frame = Asserted(s, kFrame), irdy = Asserted(s, kIrdy), devsel = Asserted(s, kDevsel);
    const bool trdy = Asserted(s, kTrdy), stop = Asserted(s, kStop);
    const bool idle = !frame && !irdy;
    // One bit with two meanings: a retry on PCI, the attribute phase on PCI-X.
    const bool retryOrAttrib = SampleBit(s, kRetryOrAttrib);
    const bool burst = SampleBit(s, kBurst), masterAbort = SampleBit(s, kMasterAbort);
    const std::uint32_t a64 = SampleBit(s, kA64) ? 1 : 0;
    const bool d64 = SampleBit(s, kD64);
    const auto latency = std::uint32_t(SampleBitsValue(s, kLatency, 6));
    const auto decode = std::uint32_t(SampleBitsValue(s, kDecode, 3));
    const auto relTag = std::uint16_t(SampleBitsValue(s, kRelTime, 16));
    const std::uint64_t rel = DecodeTimeTag(relTag, 1);
    // Clocks added to the recorded latency up to the first data phase: 3, or 4 with a 64-bit
    // address. A latency of 5 thus gives 8 or 9 clocks.
    const std::uint32_t base = a64 + 3;
    const std::uint64_t address = SampleBitsValue(s, kAddress, 64);
    const unsigned lanes = d64 ? 8 : 4;

    // 1-2: does this sample begin a transfer?
    start_ = SampleBit(s, kStart);
    // Must be read before command_ is overwritten below. The sample after a dual address cycle
    // carries the real command, so it is decoded like a start, but start_ stays as recorded and
    // the pair counts as one transfer.
    afterDac_ = command_ == kDualAddressCycle;
    // Length and window of the transfer that may end here, saved before the new one resets them.
    const std::uint32_t previous = dataPhases_;
    const bool previousInWindow = inWindow_;
    if (pcix_)
        attribute_ = retryOrAttrib;
    if (start_ || afterDac_ || (!idle && a == 0)) {
        // Decided where the transfer begins and kept for its later samples.
        inWindow_ = InWindow(address);
        command_ = std::uint32_t(SampleBitsValue(s, kCommand, 4));
        dataPhases_ = 0;
        if (pcix_) {
            memoryWrite_ = command_ == kMemoryWrite;
            // PCI-X commands whose byte count comes from the byte enables of the attribute phase
            // rather than from a byte count.
            dwordCommand_ = command_ <= 6 || command_ == 10 || command_ == 11;
        }
        // The first sample has no predecessor, so a transfer already under way there is counted as
        // starting with it.
        if (a == 0) {
            start_ = true;
            if (pcix_) {
                attribute_ = true;
                if (dwordCommand_)
                    attributeBytes_ = AssertedCount(s, kAttrBe, 4);
            }
        }
    } else if (pcix_ && attribute_) {
        // dwordCommand_ still describes the transfer begun earlier; the result is kept for its
        // data phase.
        if (dwordCommand_)
            attributeBytes_ = AssertedCount(s, kAttrBe, 4);
        if (a == 0)
            start_ = true;
        else
            command_ = kNoCommand;
    } else {
        // Later samples of a transfer drop the command, so it is counted once, at the beginning.
        command_ = kNoCommand;
    }

    // 3: a data transfer and its bytes.
    const bool data = irdy && trdy && (!pcix_ || devsel || stop);
    std::uint32_t bytes = 0;
    if (data) {
        // Incremented before the tests below, so dataPhases_ <= 1 covers everything up to and
        // including the first data phase.
        ++dataPhases_;
        if (!pcix_ || memoryWrite_) {
            bytes = AssertedCount(s, kCbe, lanes);
        } else if (!dwordCommand_) {
            // A burst carries the lanes from the address up to the bus width,
            // at most the bytes left (a byte count of 0 stands for 4096).
            std::uint64_t left = SampleBitsValue(s, kByteCount, 12);
            if (left == 0)
                left = 4096;
            // With 8 lanes and an address ending in 3, a phase carries 8 - 3 = 5 bytes, or 2 if
            // just 2 are left.
            bytes = std::uint32_t(std::min<std::uint64_t>(lanes - address % lanes, left));
        } else {
            bytes = attributeBytes_;
        }
    }

    // 4: clocks of the sample, the span and the total.
    const std::uint64_t clocks = dataPhases_ <= 1 ? latency + base : rel;
    if (PhaseMode())
        SpanSample(a, std::int64_t(a == 0 && dataPhases_ > 1 ? base : clocks), SampleBitsValue(s, kAbsTime, 64));
    else if (a != 0 && relTag != 0)
        Add(Total, rel - 1);

    // 5-6: what counts in and out of the address window.
    devsel_ = devsel;
    // On PCI, FRAME# with STOP# also counts as a retry, which includes disconnects without data;
    // FinishCount takes those out of the burst total again.
    const bool retry = pcix_ ? irdy && devsel && stop && !trdy : retryOrAttrib || (frame && stop);
    // Weighted by clocks in phase mode; otherwise one for each sample that is not idle.
    const std::uint64_t transactions = PhaseMode() ? clocks : (idle ? 0 : 1);
    if (inWindow_)
        Add(NoTransfers, start_);
    Add(TransactionsNoHwMask, transactions);
    Add(DataNoHwMask, data);
    Add(BurstDataNoHwMask, data && burst);
    Add(RetriesNoHwMask, retry);
    // A new transfer ends the previous one: its length counts once, when
    // that transfer lay in the window, whatever window this one lies in.
    if ((start_ || afterDac_) && previousInWindow)
        BinBurst(previous);
    // Everything above this point must stay there: the NoHwMask counters ignore the window, and
    // the previous burst may have been inside it even when this transfer is not.
    if (!inWindow_)
        return;

    // 7: the transfer lies in the window.
    Add(Transactions, transactions);
    Add(Data, data);
    Add(DataBurst, data && burst);
    Add(Retry, retry);
    Add(BusXferRateUnknown, bytes);
    Add(TargetAbort, irdy && !devsel_ && stop && !trdy);
    if (pcix_) {
        // With STOP# and TRDY# both active, DEVSEL# tells the two PCI-X disconnects apart:
        // released here, still asserted in the next counter.
        Add(pcixcounter::SingleDataPhaseDisconnect, irdy && !devsel_ && stop && trdy);
        Add(pcixcounter::DisconnectAtNextADB, irdy && devsel_ && stop && trdy);
    } else {
        Add(pcicounter::TargetDisconWithData, data && stop);
        Add(pcicounter::TargetDisconWithoutData, frame && stop && !retryOrAttrib);
    }
    Add(MasterAbort, masterAbort);
    // The size test must come first, since kNoCommand (255) would index past the 16 entries.
    if (command_ < layout_.commandCounter.size() && layout_.commandCounter[command_] != kNone)
        Add(layout_.commandCounter[command_], 1);
    if (PhaseMode()) {
        // Latency without the decode time and the extra address clock: 6 - 2 - 1 leaves 3 wait
        // states.
        const std::uint32_t initialWaits = latency - decode - a64;   // unsigned 32-bit when negative
        Add(WaitStates, dataPhases_ <= 1 ? initialWaits : rel - 1);
        Add(layout_.decodeSpeed, dataPhases_ <= 1 ? decode : 0);
        Add(layout_.initialWaitStates, dataPhases_ <= 1 ? initialWaits : 0);
    } else {
        const bool wait = !idle && !afterDac_ && !data && !stop && !masterAbort;
        Add(WaitStates, wait);
        // Waits before the target answers count as decode time; once DEVSEL# is active and no data
        // has moved, the next counter takes over.
        Add(layout_.decodeSpeed, wait && !devsel_ && dataPhases_ == 0);
        Add(layout_.initialWaitStates,
            !idle && devsel_ && !stop && !masterAbort && dataPhases_ == 0 && (!pcix_ || irdy));
    }
}

void PciStatisticsEmulation::FinishCount()
{
    // The last transfer ends with the range.
    if (inWindow_)
        BinBurst(dataPhases_);
    std::uint64_t bursts = Get(Retry);
    // Relies on the burst bins being numbered consecutively from BurstLenSingle to BurstLenGt512.
    for (int bin = BurstLenSingle; bin <= BurstLenGt512; ++bin)
        bursts += Get(bin);
    if (!pcix_) {
        // Disconnects without data are retries counted twice; a count never
        // goes below 0.
        const std::uint64_t withoutData = Get(pcicounter::TargetDisconWithoutData);
        // With 5 retries, 10 binned bursts and 2 disconnects without data, the total is 15 - 2 =
        // 13.
        bursts = bursts > withoutData ? bursts - withoutData : 0;
    }
    Set(layout_.noBursts, bursts);
    FinishSpan();
}

namespace {

const PciStatisticsEmulation::Layout& PciLayout()
{
    using namespace pcicounter;
    // The position in the list is the bus command, so the 16 entries must keep their order. Entry
    // 13, the dual address cycle, has no counter because the command that follows it is counted
    // instead.
    static const PciStatisticsEmulation::Layout layout = {
        DecodeSpeed, InitialWaitStates, NoBursts,
        {IntAck, Special, IoRd, IoWr, kNone, kNone, MemRd, MemWr, kNone, kNone, CfgRd, CfgWr, MRdMul, kNone, MRdLn,
         MWrInv}};
    return layout;
}

const PciStatisticsEmulation::Layout& PcixLayout()
{
    using namespace pcixcounter;
    // Differs from the PCI list at commands 6, 8, 9, 12, 14 and 15; 8 and 9 have counters here but
    // none on PCI.
    static const PciStatisticsEmulation::Layout layout = {
        DecodeSpeed, InitialWaitStates, NoBursts,
        {IntAck, Special, IoRd, IoWr, kNone, kNone, MemRdDW, MemWr, AMRdBlk, AMWrBlk, CfgRd, CfgWr, SpComp, kNone,
         MRdBlk, MWrBlk}};
    return layout;
}

} // namespace

} // namespace services
