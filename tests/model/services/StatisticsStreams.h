/*
 * Builds trace samples bit by bit from readable clock descriptions and pairs short streams of them
 * with the counters a count should give. CountWith encodes each clock with the Make overload of
 * its bus and drives a counter through reset, samples and finish, while Vector widens the sparse
 * expected map into a full list to compare with. The counter is passed in as callables, so the
 * same streams can serve different implementations. Expected values are literals tied to the
 * clocks of their stream, so changing a clock means working out its numbers again.
 */
#pragma once
// Short synthetic trace streams of PCI, PCI-X and VME and the counters a
// statistics count over each gives, shared by the tests of the count itself
// and of the models that forward to it.

#include "model/CModelDefinition.h"
#include "model/services/StatisticsCounters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace statstreams {

using namespace services;

using Sample = std::array<std::uint32_t, 10>;
using Expected = std::map<int, std::uint64_t>;

// Bit b of a sample is bit b % 32 of word b / 32, lowest value bit first, and a field may cross
// words. A cmd of 7 at bit 164 lands in word 5 from bit 4: it sets 164 to 166 and clears 167.
// Value bits above count are dropped. count must not exceed 64, the width of value, and first +
// count must not exceed 320, the bits in ten words.
inline void SetBits(Sample& s, unsigned first, unsigned count, std::uint64_t value)
{
    for (unsigned i = 0; i < count; ++i) {
        const unsigned b = first + i;
        // Zeros are written as well as ones, so a later call fully replaces what an earlier one
        // left in the same bits.
        if ((value >> i) & 1)
            s[b / 32] |= 1u << (b % 32);
        else
            s[b / 32] &= ~(1u << (b % 32));
    }
}

// Sets an active-low signal: asserted writes 0.
inline void SetLow(Sample& s, unsigned bit, bool asserted) { SetBits(s, bit, 1, asserted ? 0 : 1); }

// One PCI / PCI-X clock; sig lists the asserted bus signals.
enum : unsigned { F = 1, I = 2, D = 4, T = 8, S = 16 };
// The defaults describe an idle clock. Designated initializers must name members in declaration
// order, so moving a member can stop the streams from compiling.
struct Pc {
    unsigned sig = 0;
    // Marks the address clock of a transfer. A stream may lack it when its first sample already
    // lies inside a transfer.
    bool start = false;
    std::uint64_t addr = 0;
    unsigned cmd = 0;
    unsigned cbe = 0xFF;   // C/BE[7:0]# as on the bus: 0 = asserted
    // d64 widens a data phase to eight byte lanes: cbe 0x00 with it moves 8 bytes, while cbe 0xF0
    // without it moves 4.
    bool d64 = false, burst = false, bit209 = false, mabort = false, a64 = false;
    // Stored in 6, 3 and 16 bits, so larger values lose their upper bits. rel stands for clocks
    // passed since the sample before; it adds to the total except on the first sample, so tags of
    // 5, 0 and 2 on three samples give 3 + 2 = 5.
    unsigned lat = 0, dec = 0, rel = 0;
    std::int64_t abs = 0;   // picoseconds from the trigger: negative before it
    // attrBe is active low like cbe, so 0xC enables two bytes. byteCnt has room for twelve bits.
    unsigned attrBe = 0xF, byteCnt = 0;
};

inline Sample Make(const Pc& c)
{
    // Zero is the asserted state of an active-low line. The signals below therefore have to be
    // written even when sig leaves them out, and an idle clock is not an all-zero sample.
    Sample s{};
    SetBits(s, 0, 64, c.addr);
    SetBits(s, 128, 12, c.byteCnt);
    // These four bits are also the top four of the twelve that byteCnt has just written. The later
    // write decides them, so swapping the two lines would change the sample.
    SetBits(s, 136, 4, c.attrBe);
    SetBits(s, 164, 4, c.cmd);
    SetBits(s, 168, 1, c.a64);
    SetBits(s, 169, 1, c.d64);
    SetBits(s, 170, 8, c.cbe);
    // The masked value converts to true when the signal is listed in sig, so a listed signal is
    // stored as 0 and an absent one as 1.
    SetLow(s, 178, c.sig & F);
    SetLow(s, 180, c.sig & I);
    SetLow(s, 181, c.sig & D);
    SetLow(s, 183, c.sig & T);
    SetLow(s, 184, c.sig & S);
    SetBits(s, 207, 1, c.start);
    SetBits(s, 208, 1, c.burst);
    SetBits(s, 209, 1, c.bit209);
    SetBits(s, 210, 1, c.mabort);
    SetBits(s, 211, 6, c.lat);
    SetBits(s, 217, 3, c.dec);
    SetBits(s, 228, 16, c.rel);
    // The cast keeps the two's complement pattern: -2000 is stored as 2^64 - 2000 and gives -2000
    // again when read as a signed 64-bit number.
    SetBits(s, 256, 64, static_cast<std::uint64_t>(c.abs));
    return s;
}

// One VME clock; sig lists the asserted strobes and lines.
enum : unsigned { AS = 1, DS1 = 2, DS0 = 4, DTACK = 8, BERR = 16, RETRY = 32, RESP = 64, LWORD = 128, IACK = 256 };
// An idle clock by default, with the same rule on member order as Pc.
struct Vc {
    unsigned sig = 0;
    std::uint64_t addr = 0;
    // Both are stored in 6 bits. xam matters with am 0x20 and 0x21, where 0x11 books the bytes
    // under BusXferRate2ESST and 0x01 under BusXferRate2EVME.
    unsigned am = 0x09, xam = 0;
    bool valid = false, rmw = false, d64 = false, d32 = false;
    // The streams set this to 1 on the clock that opens a transfer and leave it 0 on the data
    // clocks.
    unsigned phase = 0;   // AddrPh
    // Selects the counter BusXferRateBL0 + level for the bytes moved. Two bits are stored, so the
    // range is 0 to 3.
    unsigned level = 0;
    bool noLevel = false;
    // AStoDTACK is expected to grow by twice this value: 5 and 3 in one stream give 16. Six bits
    // hold at most 63.
    unsigned asToData = 0;
    unsigned irq = 0;   // bit n: IRQ(n+1)* asserted
    unsigned br = 0;    // bit n: BRn* asserted
    std::int64_t abs = 0;   // picoseconds from the trigger: negative before it
};

inline Sample Make(const Vc& c)
{
    Sample s{};
    SetBits(s, 0, 64, c.addr);
    SetBits(s, 128, 6, c.am);
    // The position in this array is the offset from bit 134, so AS goes to 134, DS1 to 135 and
    // RESP to 140. Reordering the array would move signals to other bits. LWORD and IACK lie
    // outside this run and are written on their own.
    const unsigned lows[] = {AS, DS1, DS0, DTACK, BERR, RETRY, RESP};
    for (unsigned i = 0; i < 7; ++i)
        SetLow(s, 134 + i, c.sig & lows[i]);
    SetLow(s, 142, c.sig & LWORD);
    for (unsigned n = 0; n < 4; ++n)
        SetLow(s, 147 + n, (c.br >> n) & 1);
    // An irq of 0x4 has bit 2 set and stores 0 at bit 155, which is IRQ3*; the other six lines get
    // 1. The bus requests above work the same way from bit 147.
    for (unsigned n = 0; n < 7; ++n)
        SetLow(s, 153 + n, (c.irq >> n) & 1);
    SetLow(s, 160, c.sig & IACK);
    SetBits(s, 168, 1, c.d64);
    SetBits(s, 169, 1, c.d32);
    SetBits(s, 170, 1, c.valid);
    SetBits(s, 171, 1, c.rmw);
    SetBits(s, 173, 2, c.phase);
    SetBits(s, 175, 6, c.xam);
    SetBits(s, 201, 2, c.level);
    SetBits(s, 203, 1, c.noLevel);
    SetBits(s, 204, 6, c.asToData);
    SetBits(s, 256, 64, static_cast<std::uint64_t>(c.abs));
    return s;
}

// The defaults count from sample 0 with a clock of 1000 ps and a window that admits every address.
// The TRANSFER and STATE scenarios use mode 0, where a nonzero period makes the total a span of
// time instead of a number of samples.
struct Range {
    std::uint64_t first = 0;
    int mode = 1;
    std::uint32_t period = 1000;
    std::uint64_t low = 0, high = ~std::uint64_t(0);
};

inline StatisticsParameters Parameters(const Range& r, std::size_t samples)
{
    StatisticsParameters p;
    p.first = r.first;
    // last is inclusive: one clock at first 7 gives last 7 and a total of 1. samples must be at
    // least 1, because 0 would put last before first or, with first at 0, wrap it to the largest
    // value.
    p.last = r.first + samples - 1;
    p.windowLow = r.low;
    p.windowHigh = r.high;
    p.clockPeriod = r.period;
    p.samplingMode = r.mode;
    return p;
}

// The counters a count over the clocks gives: reset(parameters),
// process(index, sample) per clock (its result expected 1), finish(),
// then counter(i) for i from 0 to size-1.
template <class Clock, class Reset, class Process, class Finish, class Counter>
std::vector<std::uint64_t> CountWith(const Range& r, const std::vector<Clock>& clocks, std::size_t size,
                                     Reset reset, Process process, Finish finish, Counter counter)
{
    // Comes before the samples because range, window and clock period decide how a sample is
    // counted.
    reset(Parameters(r, clocks.size()));
    for (std::size_t i = 0; i < clocks.size(); ++i) {
        // Lives for one round of the loop, so process must be done with these words when it
        // returns.
        const Sample s = Make(clocks[i]);
        // The index starts at r.first and not at 0, in step with the range given to reset.
        EXPECT_EQ(process(r.first + i, SampleWords(s.data(), s.size())), 1);
    }
    // Must run before the counters are read. Some streams stop inside a transfer and still expect
    // its length in a bin.
    finish();
    std::vector<std::uint64_t> counters(size);
    // With size 0 nothing is read, which suits a caller that fetches the counters itself.
    for (std::size_t i = 0; i < size; ++i)
        counters[i] = counter(int(i));
    return counters;
}

// Counters absent from values become 0, so a scenario lists what should be counted and thereby
// also demands that the rest stay untouched.
inline std::vector<std::uint64_t> Vector(std::size_t size, const Expected& values)
{
    std::vector<std::uint64_t> v(size, 0);
    // at() throws for an index beyond size, and a negative index converts to a huge one and throws
    // too, so a wrong entry cannot write outside the vector.
    for (const auto& [i, value] : values)
        v.at(std::size_t(i)) = value;
    return v;
}


// A memory write at addr of the given data phases, 4 bytes each, then an
// idle clock unless the range ends with the transfer still running.
inline std::vector<Pc> MemoryWrite(std::uint64_t addr, unsigned phases, bool idleAfter = true)
{
    // The address clock moves no data. The expected counters book it as one wait state and one
    // clock of decode speed.
    std::vector<Pc> clocks{{.sig = F, .start = true, .addr = addr, .cmd = 7}};
    // F is left out on the last data phase, so a transfer of one phase never has F together with
    // data. A cbe of 0xF0 asserts the lower four enables, which gives the 4 bytes. Two phases plus
    // the closing idle clock make a stream of 4 clocks.
    for (unsigned i = 0; i < phases; ++i)
        clocks.push_back({.sig = (i + 1 < phases ? F : 0u) | I | D | T, .cbe = 0xF0});
    if (idleAfter)
        clocks.push_back({});
    return clocks;
}

// Takes a by value, so the caller's stream stays as it was and can be used in several scenarios.
inline std::vector<Pc> Then(std::vector<Pc> a, const std::vector<Pc>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One stream with its range and result. what is printed when the comparison fails, and expected
// needs only the counters that are not zero.
template <class Clock>
struct Scenario {
    const char* what;
    Range range;
    std::vector<Clock> clocks;
    Expected expected;
};

// Transfers in and out of the address window in each order: every transfer's
// length is binned once, by its own window, whatever follows it. In: 0x1000
// with two data phases, or 0x1800 with one; out: 0x8000.
inline std::vector<Scenario<Pc>> WindowOrderStreams(int memWr, int decodeSpeed, int noBursts)
{
    namespace pc = parallelcounter;
    // 0x1000 and 0x1800 fall inside this window and 0x8000 falls outside.
    const Range window{.low = 0x1000, .high = 0x1FFF};
    // With address and idle clock included, in2 takes 4 clocks, in1 takes 3 and out takes 5.
    const auto in2 = MemoryWrite(0x1000, 2), in1 = MemoryWrite(0x1800, 1), out = MemoryWrite(0x8000, 3);
    // The counters of in2 (or in1) alone, with the total and the unmasked
    // counters of the whole stream.
    const auto counts = [&](std::uint64_t total, std::uint64_t transactionsNoHwMask, std::uint64_t dataNoHwMask,
                            Expected inWindow) {
        // insert leaves a key alone that is already present, so an entry given by the caller would
        // win over these four. inWindow is a copy, which lets in2Counts serve two cases unchanged.
        inWindow.insert({{pc::Clock, 1000}, {pc::Total, total}, {pc::TransactionsNoHwMask, transactionsNoHwMask},
                         {pc::DataNoHwMask, dataNoHwMask}});
        return inWindow;
    };
    // The address clock and two data clocks make 3 in Transactions, and two phases of 4 bytes make
    // 8 bytes. The indexes passed as parameters differ between PCI and PCI-X, while those from pc
    // are common to both.
    const Expected in2Counts{{pc::NoTransfers, 1}, {pc::Transactions, 3}, {pc::Data, 2},
                             {pc::BusXferRateUnknown, 8}, {memWr, 1}, {pc::WaitStates, 1}, {decodeSpeed, 1},
                             {pc::BurstLen2_7, 1}, {noBursts, 1}};
    // The three numbers are sums over both transfers, inside the window or not. For in then out
    // they are 4 + 5 = 9 clocks, 3 + 4 = 7 without the idle ones, and 2 + 3 = 5 data phases. In
    // the last case no idle clock closes the stream, which gives 3 + 3 = 6 clocks, and the
    // transfer left open outside the window must add no bin, so noBursts stays 1.
    return {
        {"in then out", window, Then(in2, out), counts(9, 7, 5, in2Counts)},
        {"out then in", window, Then(out, in2), counts(9, 7, 5, in2Counts)},
        {"in then in", window, Then(in2, in1),
         counts(7, 5, 3,
                {{pc::NoTransfers, 2}, {pc::Transactions, 5}, {pc::Data, 3}, {pc::BusXferRateUnknown, 12},
                 {memWr, 2}, {pc::WaitStates, 2}, {decodeSpeed, 2}, {pc::BurstLenSingle, 1}, {pc::BurstLen2_7, 1},
                 {noBursts, 2}})},
        {"out then out", window, Then(out, out), counts(10, 8, 6, {{noBursts, 0}})},
        {"the last transfer outside, still running", window, Then(in1, MemoryWrite(0x8000, 2, false)),
         counts(6, 5, 3,
                {{pc::NoTransfers, 1}, {pc::Transactions, 2}, {pc::Data, 1}, {pc::BusXferRateUnknown, 4},
                 {memWr, 1}, {pc::WaitStates, 1}, {decodeSpeed, 1}, {pc::BurstLenSingle, 1}, {noBursts, 1}})},
    };
}

// In TRANSFER mode the first sample stands for 6 clocks, and the time between samples is added:
// 10000 to 13000 ps at 1000 ps is 3 clocks, so the total is 9. From -12000 to -3000 ps it is 6 + 9
// = 15. The InitialWaitStates value 0xFFFFFFFE is -2 in 32 bits; WaitStates is 2 more than that in
// 64 bits, so it reads 0x100000000 and not 0.
inline std::vector<Scenario<Pc>> PciStreams()
{
    namespace pc = parallelcounter;
    namespace pcc = pcicounter;
    namespace pcx = pcixcounter;
    namespace vc = vmecounter;
    // On PCI an idle clock adds to Total and to nothing else.
    const Pc idle{};
    // In the byte enable case 0xF9 has two zeros in its lower half and moves 2 bytes, and 0x00
    // with d64 moves 8, which gives 10. The stream that begins mid-transfer still counts one
    // transfer, but no wait state or decode clock, since its address clock was not seen. The two
    // clocks with D and S but no T count as retries and as disconnects without data; with no data
    // moved, no burst is binned.
    std::vector<Scenario<Pc>> streams{
        {"one-sample range", {.first = 7}, {idle}, {{pc::Clock, 1000}, {pc::Total, 1}}},
        {"transfer outside the window",
         {.low = 0x1000, .high = 0x1FFF},
         {idle, {.sig = F, .start = true, .addr = 0x8000, .cmd = 7}, {.sig = F | I | D | T, .cbe = 0xF0},
          {.sig = I | D | T, .cbe = 0xF0}, idle, {.sig = F, .start = true, .addr = 0x1000, .cmd = 6},
          {.sig = I | D | T, .cbe = 0xF0}, idle},
         {{pc::Clock, 1000}, {pc::Total, 8}, {pc::TransactionsNoHwMask, 5}, {pc::DataNoHwMask, 3},
          {pc::NoTransfers, 1}, {pc::Transactions, 2}, {pc::Data, 1}, {pc::BusXferRateUnknown, 4}, {pcc::MemRd, 1},
          {pc::WaitStates, 1}, {pcc::DecodeSpeed, 1}, {pc::BurstLenSingle, 1}, {pcc::NoBursts, 1}}},
        {"start taken mid-transfer at sample 0",
         {},
         {{.sig = F | I | D | T, .addr = 0x10, .cmd = 7, .cbe = 0xF0}, {.sig = I | D | T, .cbe = 0xF0}, idle},
         {{pc::Clock, 1000}, {pc::Total, 3}, {pc::NoTransfers, 1}, {pc::TransactionsNoHwMask, 2},
          {pc::DataNoHwMask, 2}, {pc::Transactions, 2}, {pc::Data, 2}, {pc::BusXferRateUnknown, 8}, {pcc::MemWr, 1},
          {pc::BurstLen2_7, 1}, {pcc::NoBursts, 1}}},
        {"byte enables, 32 and 64 bits",
         {},
         {{.sig = F, .start = true, .cmd = 7}, {.sig = F | I | D | T, .cbe = 0xF9},
          {.sig = I | D | T, .cbe = 0x00, .d64 = true}, idle},
         {{pc::Clock, 1000}, {pc::Total, 4}, {pc::NoTransfers, 1}, {pc::TransactionsNoHwMask, 3},
          {pc::DataNoHwMask, 2}, {pc::Transactions, 3}, {pc::Data, 2}, {pc::BusXferRateUnknown, 10}, {pcc::MemWr, 1},
          {pc::WaitStates, 1}, {pcc::DecodeSpeed, 1}, {pc::BurstLen2_7, 1}, {pcc::NoBursts, 1}}},
        {"retries and disconnects without data",
         {},
         {{.sig = F, .start = true, .cmd = 2}, {.sig = F | D | S}, {.sig = F | D | S}, idle},
         {{pc::Clock, 1000}, {pc::Total, 4}, {pc::NoTransfers, 1}, {pc::TransactionsNoHwMask, 3},
          {pc::RetriesNoHwMask, 2}, {pc::Transactions, 3}, {pc::Retry, 2}, {pcc::IoRd, 1}, {pc::WaitStates, 1},
          {pcc::DecodeSpeed, 1}, {pcc::TargetDisconWithoutData, 2}, {pcc::NoBursts, 0}}},
        {"relative time tags add the clocks between samples",
         {},
         {{.rel = 5}, {.rel = 0}, {.rel = 2}},
         {{pc::Clock, 1000}, {pc::Total, 5}}},
        {"TRANSFER mode: clock span, negative initial wait states carry into the upper half",
         {.mode = 0},
         {{.sig = F | I | D | T, .start = true, .cmd = 6, .cbe = 0xF0, .a64 = true, .lat = 2, .dec = 3, .abs = 10000},
          {.sig = I | D | T, .cbe = 0xF0, .rel = 2, .abs = 13000}},
         {{pc::Clock, 1000}, {pc::Total, 9}, {pc::NoTransfers, 1}, {pc::TransactionsNoHwMask, 9},
          {pc::DataNoHwMask, 2}, {pc::Transactions, 9}, {pc::Data, 2}, {pc::BusXferRateUnknown, 8}, {pcc::MemRd, 1},
          {pc::WaitStates, 0x100000000ull}, {pcc::DecodeSpeed, 3}, {pcc::InitialWaitStates, 0xFFFFFFFEull},
          {pc::BurstLen2_7, 1}, {pcc::NoBursts, 1}}},
        // Times before the trigger are negative: the span is the clocks of
        // the first sample (lat 2 + base 4) plus the clocks from the first
        // sample's time to the last's.
        {"TRANSFER mode: a range across the trigger, -2 us to +1 us",
         {.mode = 0},
         {{.sig = F | I | D | T, .start = true, .cmd = 6, .cbe = 0xF0, .a64 = true, .lat = 2, .dec = 3, .abs = -2000},
          {.sig = I | D | T, .cbe = 0xF0, .rel = 2, .abs = 1000}},
         {{pc::Clock, 1000}, {pc::Total, 9}, {pc::NoTransfers, 1}, {pc::TransactionsNoHwMask, 9},
          {pc::DataNoHwMask, 2}, {pc::Transactions, 9}, {pc::Data, 2}, {pc::BusXferRateUnknown, 8}, {pcc::MemRd, 1},
          {pc::WaitStates, 0x100000000ull}, {pcc::DecodeSpeed, 3}, {pcc::InitialWaitStates, 0xFFFFFFFEull},
          {pc::BurstLen2_7, 1}, {pcc::NoBursts, 1}}},
        {"TRANSFER mode: a range wholly before the trigger, -12 us to -3 us",
         {.mode = 0},
         {{.sig = F | I | D | T, .start = true, .cmd = 6, .cbe = 0xF0, .a64 = true, .lat = 2, .dec = 3, .abs = -12000},
          {.sig = I | D | T, .cbe = 0xF0, .rel = 2, .abs = -3000}},
         {{pc::Clock, 1000}, {pc::Total, 15}, {pc::NoTransfers, 1}, {pc::TransactionsNoHwMask, 9},
          {pc::DataNoHwMask, 2}, {pc::Transactions, 9}, {pc::Data, 2}, {pc::BusXferRateUnknown, 8}, {pcc::MemRd, 1},
          {pc::WaitStates, 0x100000000ull}, {pcc::DecodeSpeed, 3}, {pcc::InitialWaitStates, 0xFFFFFFFEull},
          {pc::BurstLen2_7, 1}, {pcc::NoBursts, 1}}},
        // A part clock rounds towards zero on either side: -2.5 -> -2, 1.5 -> 1.
        {"TRANSFER mode: times between clocks round towards zero",
         {.mode = 0},
         {{.sig = F | I | D | T, .start = true, .cmd = 6, .cbe = 0xF0, .a64 = true, .lat = 2, .dec = 3, .abs = -2500},
          {.sig = I | D | T, .cbe = 0xF0, .rel = 2, .abs = 1500}},
         {{pc::Clock, 1000}, {pc::Total, 9}, {pc::NoTransfers, 1}, {pc::TransactionsNoHwMask, 9},
          {pc::DataNoHwMask, 2}, {pc::Transactions, 9}, {pc::Data, 2}, {pc::BusXferRateUnknown, 8}, {pcc::MemRd, 1},
          {pc::WaitStates, 0x100000000ull}, {pcc::DecodeSpeed, 3}, {pcc::InitialWaitStates, 0xFFFFFFFEull},
          {pc::BurstLen2_7, 1}, {pcc::NoBursts, 1}}},
        {"TRANSFER mode with a clock period of 0 keeps the sample count",
         {.mode = 0, .period = 0},
         {{.sig = F | I | D | T, .start = true, .cmd = 6, .cbe = 0xF0, .a64 = true, .lat = 2, .dec = 3, .abs = 10000},
          {.sig = I | D | T, .cbe = 0xF0, .rel = 2, .abs = 13000}},
         {{pc::Clock, 0}, {pc::Total, 2}, {pc::NoTransfers, 1}, {pc::TransactionsNoHwMask, 9},
          {pc::DataNoHwMask, 2}, {pc::Transactions, 9}, {pc::Data, 2}, {pc::BusXferRateUnknown, 8}, {pcc::MemRd, 1},
          {pc::WaitStates, 0x100000000ull}, {pcc::DecodeSpeed, 3}, {pcc::InitialWaitStates, 0xFFFFFFFEull},
          {pc::BurstLen2_7, 1}, {pcc::NoBursts, 1}}},
    };
    // The temporary vector lives until the loop ends, and its elements are not const, so each
    // scenario can be moved out instead of copied.
    for (auto& sc : WindowOrderStreams(pcc::MemWr, pcc::DecodeSpeed, pcc::NoBursts))
        streams.push_back(std::move(sc));
    return streams;
}

inline std::vector<Scenario<Pc>> PcixStreams()
{
    namespace pc = parallelcounter;
    namespace pcc = pcicounter;
    namespace pcx = pcixcounter;
    namespace vc = vmecounter;
    const Pc idle{};
    // In the DWORD case the bytes come from the attribute clock: attrBe 0xC has two zeros, so 2
    // bytes. Address and attribute clock make 2 wait states. In the burst case address 0x106
    // leaves 2 lanes of a 32-bit word, and the 64-bit phase at 0x200 adds 8, which gives 10. In
    // the last case D, S and T tell the endings apart: D and S without T is the retry, S and T
    // without D the single data phase disconnect, all three the disconnect at next ADB, and S
    // alone the target abort.
    std::vector<Scenario<Pc>> streams{
        {"one-sample range", {}, {idle}, {{pc::Clock, 1000}, {pc::Total, 1}}},
        {"DWORD command: bytes of the attribute phase",
         {},
         {idle, {.sig = F, .start = true, .addr = 0x100, .cmd = 2}, {.sig = F, .bit209 = true, .attrBe = 0xC},
          {.sig = I | D | T}, idle},
         {{pc::Clock, 1000}, {pc::Total, 5}, {pc::NoTransfers, 1}, {pc::TransactionsNoHwMask, 3},
          {pc::DataNoHwMask, 1}, {pc::Transactions, 3}, {pc::Data, 1}, {pc::BusXferRateUnknown, 2}, {pcx::IoRd, 1},
          {pc::WaitStates, 2}, {pcx::DecodeSpeed, 2}, {pc::BurstLenSingle, 1}, {pcx::NoBursts, 1}}},
        {"burst: lanes from the address, at most the byte count (0 is 4096)",
         {},
         {{.sig = F, .start = true, .addr = 0x106, .cmd = 14}, {.sig = F, .bit209 = true, .byteCnt = 3},
          {.sig = F | I | D | T, .addr = 0x106, .byteCnt = 3},
          {.sig = I | D | T, .addr = 0x200, .d64 = true, .byteCnt = 0}},
         {{pc::Clock, 1000}, {pc::Total, 4}, {pc::NoTransfers, 1}, {pc::TransactionsNoHwMask, 4},
          {pc::DataNoHwMask, 2}, {pc::Transactions, 4}, {pc::Data, 2}, {pc::BusXferRateUnknown, 10},
          {pcx::MRdBlk, 1}, {pc::WaitStates, 2}, {pcx::DecodeSpeed, 2}, {pc::BurstLen2_7, 1}, {pcx::NoBursts, 1}}},
        {"retry, single data phase disconnect, disconnect at next ADB, target abort",
         {},
         {{.sig = F, .start = true, .cmd = 7}, {.sig = F | I | D | S}, idle, {.sig = F, .start = true, .cmd = 12},
          {.sig = F | I | S | T}, idle, {.sig = F, .start = true, .cmd = 6}, {.sig = I | D | S | T}, {.sig = I | S}},
         {{pc::Clock, 1000}, {pc::Total, 9}, {pc::NoTransfers, 3}, {pc::TransactionsNoHwMask, 7},
          {pc::Transactions, 7}, {pc::DataNoHwMask, 2}, {pc::Data, 2}, {pc::RetriesNoHwMask, 1}, {pc::Retry, 1},
          {pc::BusXferRateUnknown, 4}, {pc::BurstLenSingle, 2}, {pc::TargetAbort, 1},
          {pcx::SingleDataPhaseDisconnect, 1}, {pcx::DisconnectAtNextADB, 1}, {pcx::MemWr, 1}, {pcx::SpComp, 1},
          {pcx::MemRdDW, 1}, {pc::WaitStates, 3}, {pcx::DecodeSpeed, 3}, {pcx::NoBursts, 3}}},
    };
    // Runs the same window cases again with the PCI-X indexes, so both buses are held to the same
    // rules on windows.
    for (auto& sc : WindowOrderStreams(pcx::MemWr, pcx::DecodeSpeed, pcx::NoBursts))
        streams.push_back(std::move(sc));
    return streams;
}

// In STATE mode the total is twice the asToData of the first sample plus the time between first
// and last: 2 x 5 + (3000 - 1000) / 100 = 30. The sample at 0x19000 lies above the window's
// 0xFFFF, so DTBNoHwMask is 6 but DTB is 5. In that stream d32 moves 4 bytes and d64 moves 8,
// which makes the 12 in BusXferRateBL0.
inline std::vector<Scenario<Vc>> VmeStreams()
{
    namespace pc = parallelcounter;
    namespace pcc = pcicounter;
    namespace pcx = pcixcounter;
    namespace vc = vmecounter;
    // Unlike on PCI, a range of one idle clock already counts as one empty block here.
    const Vc idle{};
    // The strobe case adds up to 2 + 0 + 3 = 5 bytes. In the IACK* case address 0x6 carries level
    // 3 in its bits 1 to 3, hence IntacksOnIRQ1 + 2. irq 0x4 is held for three clocks and gives 3
    // in IRQ1Clocks + 2, whereas br 0x2 is held for two and counts as one request. In the last
    // case both data clocks have level 3, so 8 + 4 = 12 bytes go to BusXferRateBL0 + 3.
    return {
        {"one-sample range (an empty block)", {.first = 3}, {idle},
         {{vc::Clock, 1000}, {vc::Total, 1}, {vc::BlockLenNull, 1}, {vc::NoBlocks, 1}}},
        {"D16 and LWORD* strobe bytes",
         {},
         {{.sig = AS, .addr = 0x100, .phase = 1}, {.sig = AS | DS1 | DS0 | DTACK, .addr = 0x100, .valid = true},
          {.sig = AS, .addr = 0x104, .phase = 1},
          {.sig = AS | DS1 | DS0 | DTACK | LWORD, .addr = 0x104, .valid = true, .noLevel = true},
          {.sig = AS | DS1 | DTACK | LWORD, .addr = 0x104, .valid = true, .level = 2}, idle},
         {{vc::Clock, 1000}, {vc::Total, 6}, {vc::NoTransfers, 2}, {vc::DTBNoHwMask, 5}, {vc::DTB, 5},
          {vc::DataNoHwMask, 3}, {vc::Data, 3}, {vc::BusXferRateSCT, 5}, {vc::BusXferRateBL0, 2},
          {vc::BusXferRateBL0 + 2, 3}, {vc::BlockLenSingle, 1}, {vc::BlockLen2_7, 1}, {vc::NoBlocks, 2}}},
        {"IACK* held over many samples counts once",
         {},
         {{.sig = AS | IACK, .addr = 0x6, .phase = 1, .irq = 0x4, .br = 0x2},
          {.sig = AS | IACK | DS0, .addr = 0x6, .irq = 0x4, .br = 0x2},
          {.sig = AS | IACK | DS0, .addr = 0x6, .irq = 0x4}, {.sig = AS | IACK | DS0, .addr = 0x6},
          {.sig = AS | IACK | DS0, .addr = 0x6}, idle},
         {{vc::Clock, 1000}, {vc::Total, 6}, {vc::NoTransfers, 1}, {vc::DTBNoHwMask, 5}, {vc::DTB, 5},
          {vc::DataNoHwMask, 4}, {vc::Data, 4}, {vc::IntacksOnIRQ1 + 2, 1}, {vc::IRQ1Clocks + 2, 3},
          {vc::BusRequest0 + 1, 1}, {vc::BlockLenNull, 1}, {vc::NoBlocks, 1}}},
        {"STATE mode: span, RMW, block classes, bus error, a sample outside the window",
         {.mode = 0, .period = 100, .high = 0xFFFF},
         {{.sig = AS, .am = 0x0B, .phase = 1, .asToData = 5, .abs = 1000},
          {.sig = AS | DS0 | DS1 | DTACK, .am = 0x0B, .valid = true, .rmw = true, .d32 = true},
          {.sig = AS, .am = 0x08, .phase = 1, .asToData = 3},
          {.sig = AS | DS0 | DTACK, .am = 0x08, .valid = true, .d64 = true}, {.sig = AS | BERR, .am = 0x08},
          {.sig = AS, .addr = 0x19000, .am = 0x20, .phase = 1, .abs = 3000}},
         {{vc::Clock, 100}, {vc::Total, 30}, {vc::NoTransfers, 3}, {vc::DTBNoHwMask, 6}, {vc::DTB, 5},
          {vc::DataNoHwMask, 2}, {vc::Data, 2}, {vc::BlockDataNoHwMask, 2}, {vc::BlockData, 2},
          {vc::RetryNoHwMask, 1}, {vc::Retry, 1}, {vc::AStoDTACK, 16}, {vc::RMW, 1}, {vc::BussError, 1},
          {vc::BusXferRateBLT, 4}, {vc::BusXferRateMBLT, 8}, {vc::BusXferRateBL0, 12}, {vc::BlockLenNull, 1},
          {vc::NoBlocks, 2}}},
        // The span of the case above, its range moved to -1 us .. +1 us
        // around the trigger: 2 x AStoData (10) + 20 clocks of 100 ps.
        {"STATE mode: a range across the trigger",
         {.mode = 0, .period = 100, .high = 0xFFFF},
         {{.sig = AS, .am = 0x0B, .phase = 1, .asToData = 5, .abs = -1000},
          {.sig = AS | DS0 | DS1 | DTACK, .am = 0x0B, .valid = true, .rmw = true, .d32 = true},
          {.sig = AS, .am = 0x08, .phase = 1, .asToData = 3},
          {.sig = AS | DS0 | DTACK, .am = 0x08, .valid = true, .d64 = true}, {.sig = AS | BERR, .am = 0x08},
          {.sig = AS, .addr = 0x19000, .am = 0x20, .phase = 1, .abs = 1000}},
         {{vc::Clock, 100}, {vc::Total, 30}, {vc::NoTransfers, 3}, {vc::DTBNoHwMask, 6}, {vc::DTB, 5},
          {vc::DataNoHwMask, 2}, {vc::Data, 2}, {vc::BlockDataNoHwMask, 2}, {vc::BlockData, 2},
          {vc::RetryNoHwMask, 1}, {vc::Retry, 1}, {vc::AStoDTACK, 16}, {vc::RMW, 1}, {vc::BussError, 1},
          {vc::BusXferRateBLT, 4}, {vc::BusXferRateMBLT, 8}, {vc::BusXferRateBL0, 12}, {vc::BlockLenNull, 1},
          {vc::NoBlocks, 2}}},
        // Wholly before the trigger: -5050 ps is -50 clocks and -4250 ps is -42
        // (towards zero), so the span is 10 (AStoData) + 50 - 42.
        {"STATE mode: a range wholly before the trigger, times between clocks",
         {.mode = 0, .period = 100},
         {{.sig = AS, .am = 0x0B, .phase = 1, .asToData = 5, .abs = -5050}, {.abs = -4250}},
         {{vc::Clock, 100}, {vc::Total, 18}, {vc::NoTransfers, 1}, {vc::DTBNoHwMask, 1}, {vc::DTB, 1},
          {vc::AStoDTACK, 10}, {vc::BlockLenNull, 1}, {vc::NoBlocks, 1}}},
        {"STATE mode with a clock period of 0 keeps the sample count",
         {.mode = 0, .period = 0},
         {{.sig = AS, .am = 0x0B, .phase = 1, .asToData = 5, .abs = 1000}, idle},
         {{vc::Clock, 0}, {vc::Total, 2}, {vc::NoTransfers, 1}, {vc::DTBNoHwMask, 1}, {vc::DTB, 1},
          {vc::AStoDTACK, 10}, {vc::BlockLenNull, 1}, {vc::NoBlocks, 1}}},
        {"2eSST and 2eVME by the XAM code, bus grant level",
         {},
         {{.sig = AS, .am = 0x20, .xam = 0x11, .phase = 1},
          {.sig = AS | DS0 | DTACK, .am = 0x20, .xam = 0x11, .valid = true, .d64 = true, .level = 3},
          {.sig = AS | DTACK, .am = 0x21, .xam = 0x01, .valid = true, .d32 = true, .level = 3}},
         {{vc::Clock, 1000}, {vc::Total, 3}, {vc::NoTransfers, 1}, {vc::DTBNoHwMask, 3}, {vc::DTB, 3},
          {vc::DataNoHwMask, 2}, {vc::Data, 2}, {vc::BlockDataNoHwMask, 2}, {vc::BlockData, 2},
          {vc::BusXferRate2ESST, 8}, {vc::BusXferRate2EVME, 4}, {vc::BusXferRateBL0 + 3, 12}, {vc::BlockLen2_7, 1},
          {vc::NoBlocks, 1}}},
    };
}

} // namespace statstreams
