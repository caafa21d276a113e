/*
 * Runs the PCI, PCI-X and VME statistics counts over short synthetic streams and compares the
 * counters with expected ones. A stream passes through reset, one call per sample and finish, and
 * then the whole counter vector is compared, so a counter that should have stayed at zero is
 * checked as well. PCI and PCI-X share one emulation class, told apart by its constructor flag.
 * Further tests cover the burst length bins, the bytes that VME strobes stand for, refused input,
 * and the match between counter indexes and the name tables.
 */
#include "model/services/PciStatisticsEmulation.h"
#include "model/services/StatisticsCounters.h"
#include "model/services/VmeStatisticsEmulation.h"

#include "model/parallel/PciStatisticsTable.h"
#include "model/pcix/PcixStatisticsTable.h"
#include "model/vme/VmeStatisticsTable.h"

#include "StatisticsStreams.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

using namespace services;
using namespace statstreams;

namespace {

// Passes size 0 to CountWith, so the getter is never called and the vector CountWith returns is
// empty. The result comes from Counters() after finish instead, at full length for the comparison
// with Vector().
template <class Clock>
std::vector<std::uint64_t> Count(StatisticsEmulation& e, const Range& r, const std::vector<Clock>& clocks)
{
    CountWith(
        r, clocks, 0, [&](const StatisticsParameters& p) { e.Reset(p); },
        [&](std::uint64_t i, SampleWords s) { return e.ProcessSample(i, s); }, [&] { e.Finish(); },
        [&](int i) { return e.GetCounterValue(i); });
    return e.Counters();
}

namespace pc = parallelcounter;
namespace pcc = pcicounter;
namespace pcx = pcixcounter;
namespace vc = vmecounter;

} // namespace

TEST(StatisticsEmulation, PciScenarios)
{
    const auto scenarios = PciStreams();
    for (const auto& sc : scenarios) {
        // A new object per scenario keeps the state of one stream out of the next.
        PciStatisticsEmulation e(false);
        EXPECT_EQ(Count(e, sc.range, sc.clocks), Vector(pcc::Count, sc.expected)) << sc.what;
    }
}

TEST(StatisticsEmulation, PcixScenarios)
{
    const auto scenarios = PcixStreams();
    for (const auto& sc : scenarios) {
        PciStatisticsEmulation e(true);
        EXPECT_EQ(Count(e, sc.range, sc.clocks), Vector(pcx::Count, sc.expected)) << sc.what;
    }
}

TEST(StatisticsEmulation, DataPhaseBins)
{
    struct Bin { int phases; int counter; };
    // The lengths sit on bin limits: 7 and 8 lie on either side of one, 511 and 512 on either side
    // of another, and 63 and 127 are the last lengths of their bins.
    for (const Bin& b : {Bin{1, pc::BurstLenSingle}, Bin{7, pc::BurstLen2_7}, Bin{8, pc::BurstLen8_31},
                         Bin{63, pc::BurstLen32_63}, Bin{127, pc::BurstLen64_127}, Bin{511, pc::BurstLen128_511},
                         Bin{512, pc::BurstLenGt512}}) {
        for (bool pcix : {false, true}) {
            std::vector<Pc> clocks{{.sig = F, .start = true, .cmd = 7}};
            // No idle clock follows the data, so the length must be binned although the transfer
            // is still running at the end. For 7 phases the stream has 8 clocks and DataBurst must
            // be 7.
            clocks.insert(clocks.end(), std::size_t(b.phases), Pc{.sig = F | I | D | T, .burst = true});
            PciStatisticsEmulation e(pcix);
            const auto counters = Count(e, {}, clocks);
            // Relies on the bin indexes being consecutive from BurstLenSingle to BurstLenGt512.
            // One bin holds 1 and the others must stay 0.
            for (int bin = pc::BurstLenSingle; bin <= pc::BurstLenGt512; ++bin)
                EXPECT_EQ(counters[std::size_t(bin)], bin == b.counter ? 1u : 0u) << b.phases << " pcix " << pcix;
            EXPECT_EQ(counters[pc::DataBurst], std::uint64_t(b.phases));
            // The index of NoBursts depends on the bus. The int casts give both branches of the
            // conditional the same type.
            EXPECT_EQ(counters[std::size_t(pcix ? int(pcx::NoBursts) : int(pcc::NoBursts))], 1u);
        }
    }
}

TEST(StatisticsEmulation, VmeScenarios)
{
    const auto scenarios = VmeStreams();
    for (const auto& sc : scenarios) {
        VmeStatisticsEmulation e;
        EXPECT_EQ(Count(e, sc.range, sc.clocks), Vector(vc::Count, sc.expected)) << sc.what;
    }
}

TEST(StatisticsEmulation, VmeStrobeBytes)
{
    struct B { unsigned sig; std::uint64_t addr; unsigned bytes; };
    // LWORD* and the address change what the strobes stand for: DS1* with DS0* gives 2 bytes at
    // address 0, and one strobe with LWORD* at address 0 gives 3.
    const B cases[] = {
        {DS1 | DS0, 0, 2}, {DS1, 1, 1}, {DS0, 0, 1}, {DS1 | DS0 | LWORD, 2, 2}, {DS1 | LWORD, 0, 3},
        {DS0 | LWORD, 0, 3}, {DS1 | DS0 | LWORD, 0, 0}, {DS1 | LWORD, 2, 0}, {LWORD, 0, 0},
    };
    for (const B& b : cases) {
        VmeStatisticsEmulation e;
        // d64 and d32 stay false, so the bytes follow from strobes, LWORD* and address alone. The
        // default am of 0x09 books them under BusXferRateSCT.
        const auto counters = Count(e, {}, std::vector<Vc>{{.sig = b.sig | DTACK, .addr = b.addr, .valid = true}});
        EXPECT_EQ(counters[vc::BusXferRateSCT], b.bytes) << std::hex << b.sig << " A " << b.addr;
    }
}

TEST(StatisticsEmulation, BadInputChangesNothing)
{
    PciStatisticsEmulation e(false);
    StatisticsParameters p;
    p.first = 0;
    p.last = 3;
    p.clockPeriod = 500;
    e.Reset(p);
    const auto before = e.Counters();
    // Four words instead of the ten of a full sample, which ProcessSample must refuse by returning
    // 0.
    const std::uint32_t shortSample[4] = {0, 0, 0, 0};
    EXPECT_EQ(e.ProcessSample(0, SampleWords(shortSample, 4)), 0);
    EXPECT_EQ(e.Counters(), before);
    EXPECT_EQ(e.GetCounterValue(-1), 0u);
    EXPECT_EQ(e.GetCounterValue(pcc::Count), 0u);
    // Total comes from the range, 3 - 0 + 1 = 4, and not from accepted samples, of which there are
    // none.
    EXPECT_EQ(e.GetCounterValue(pc::Total), 4u);
    // A range whose last sample lies before its first counts no sample.
    p.last = 0;
    // The same formula would give 0 - 5 + 1 = -4 here, so an inverted range needs a result of its
    // own.
    p.first = 5;
    e.Reset(p);
    EXPECT_EQ(e.GetCounterValue(pc::Total), 0u);
}

TEST(StatisticsEmulation, CounterIndexesMatchTheCounterLists)
{
    struct N { int index; const char* name; };
    // Indexes from pc and from pcc point into the same row table. A row inserted before one of
    // these entries shifts it and makes its name differ.
    const N pciNames[] = {{pc::Total, "Total"}, {pc::BusXferRateUnknown, "BusXferRateUnknown"},
                          {pc::BurstLenGt512, "BurstLenGt512"}, {pc::WaitStates, "WaitStates"},
                          {pcc::TargetDisconWithoutData, "TargetDisconWithoutData"}, {pcc::MWrInv, "MWrInv"},
                          {pcc::DecodeSpeed, "DecodeSpeed"}, {pcc::InitialWaitStates, "InitialWaitStates"},
                          {pcc::NoBursts, "NoBursts"}, {pc::RetriesNoHwMask, "RetriesNoHwMask"}};
    for (const N& n : pciNames)
        EXPECT_STREQ(::pci::kCounterRows[n.index].name, n.name);
    // Catches a row added or dropped where no name above would notice it.
    EXPECT_EQ(::pci::kCounterRowCount, std::size_t(pcc::Count));
    // TargetAbort and MasterAbort come from pc, which checks that the shared indexes hold in the
    // PCI-X table as well.
    const N pcixNames[] = {{pcx::SingleDataPhaseDisconnect, "SingleDataPhaseDisconnect"},
                           {pcx::DisconnectAtNextADB, "DisconnectAtNextADB"}, {pcx::MemRdDW, "MemRdDW"},
                           {pcx::SpComp, "SpComp"}, {pcx::MWrBlk, "MWrBlk"}, {pcx::DecodeSpeed, "DecodeSpeed"},
                           {pcx::InitialWaitStates, "InitialWaitStates"}, {pcx::NoBursts, "NoBursts"},
                           {pc::TargetAbort, "TargetAbort"}, {pc::MasterAbort, "MasterAbort"}};
    for (const N& n : pcixNames)
        EXPECT_STREQ(::pcix::kCounterRows[n.index].name, n.name);
    EXPECT_EQ(::pcix::kCounterRowCount, std::size_t(pcx::Count));
    const N vmeNames[] = {{vc::DTBNoHwMask, "DTBNoHwMask"}, {vc::AStoDTACK, "AStoDTACK"},
                          {vc::BlockLenNull, "BlockLenNull"}, {vc::RMW, "RMW"}, {vc::BussError, "BussError"},
                          {vc::BusXferRate2ESST, "BusXferRate2ESST"}, {vc::BusXferRateBLUnknown, "BusXferRateBLUnknown"},
                          {vc::IntacksOnIRQ1, "IntacksOnIRQ1"}, {vc::IRQ1Clocks, "IRQ1Clocks"},
                          {vc::BusRequest0, "BusRequest0"}, {vc::NoBlocks, "NoBlocks"}};
    for (const N& n : vmeNames)
        EXPECT_STREQ(::vme::kCounterRows[n.index].name, n.name);
    EXPECT_EQ(::vme::kCounterRowCount, std::size_t(vc::Count));
}
