// The recorded statistics chart the 27x simulator replays ("PCIe/PCIe.sch"):
// its counters agree with each other as the PCI Express counter table
// defines them, and with the packets of the trace they were counted from.
#include "tools/simdata/PcieTraffic.h"
#include "tools/simdata/SimDataFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

// The samples of a chart file read as the board reads them: after the
// marker text (its length byte in front) the counter count, the sample
// count and the samples of 84 values of 8 bytes, low word first.
std::vector<std::vector<std::uint64_t>> ReadSamples(const std::vector<std::uint8_t>& image)
{
    const std::string marker = "STATISTICS CHART DATA START";
    const auto at = std::search(image.begin(), image.end(), marker.begin(), marker.end());
    if (at == image.end())
        return {};
    std::size_t d = static_cast<std::size_t>(at - image.begin()) + marker.size();
    auto word = [&](std::size_t offset) {
        std::uint32_t v = 0;
        std::memcpy(&v, image.data() + offset, 4);
        return v;
    };
    if (image.size() < d + 8)
        return {};
    const std::uint32_t n = word(d), m = word(d + 4);
    d += 8;
    std::vector<std::vector<std::uint64_t>> samples;
    for (std::uint32_t j = 0; j < m && image.size() >= d + 8 * n; ++j) {
        std::vector<std::uint64_t> s(n);
        for (std::uint32_t k = 0; k < n; ++k, d += 8)
            s[k] = word(d) | std::uint64_t(word(d + 4)) << 32;
        samples.push_back(std::move(s));
    }
    return samples;
}

std::uint64_t Sum(const std::vector<std::uint64_t>& s, std::size_t first, std::size_t last)
{
    return std::accumulate(s.begin() + static_cast<std::ptrdiff_t>(first), s.begin() + static_cast<std::ptrdiff_t>(last) + 1,
                           std::uint64_t{0});
}

// Counter indexes of the PCI Express counter table, written out.
enum : std::size_t {
    kTotal = 1, kNoPackets = 2, kNoEventSamples = 3, kEvExp0 = 4, kEvExp4 = 8, kEvExp5 = 9, kEvExp6 = 10, kEvExp7 = 11,
    kTransactions = 12, kPayload = 13, kBlockPayload = 14, kPayloadLen0 = 20, kPayloadLen512 = 27,
    kTlps = 28, kTlpReserved = 29, kTlpCplDLk = 47, kDllps = 48, kDllpReserved = 49, kDllpUpdateFcCpl = 65,
    kPlps = 66, kPlpReserved = 67, kPlpTs2 = 72, kReserved = 73, kLinkWidth = 82, kDirection = 83,
};

TEST(PcieDemoChart, CountersAgreeWithEachOtherAndWithTheTrace)
{
    simdata::PcieTrafficOptions o;
    o.width = 4;
    o.packets = 1500;
    const simdata::PcieTrace trace = simdata::BuildPcieTrace(o);
    const std::uint32_t windows = 5;
    const auto samples = ReadSamples(simdata::PcieChartFileImage(simdata::BuildPcieChartScript(trace, windows)));
    ASSERT_EQ(samples.size(), windows);
    const auto count = static_cast<std::uint32_t>(trace.packets.size());
    std::uint64_t allTlps = 0;
    for (std::uint32_t j = 0; j < windows; ++j) {
        SCOPED_TRACE(j);
        const std::vector<std::uint64_t>& s = samples[j];
        ASSERT_EQ(s.size(), 84u);
        // The packets of the window, by the class the trace gave them.
        std::uint64_t tlps = 0, dllps = 0;
        for (std::uint32_t i = simdata::PcieChartWindowStart(count, windows, j);
             i < simdata::PcieChartWindowStart(count, windows, j + 1); ++i) {
            tlps += trace.packets[i].packetClass == 1;
            dllps += trace.packets[i].packetClass == 2;
        }
        EXPECT_EQ(s[kTlps], tlps);
        EXPECT_EQ(s[kDllps], dllps);
        // The events of a new setup: StatPCIe0..3 any TLP, StatPCIe4 any
        // DLLP, StatPCIe5 any PLP, StatPCIe6 symbols, StatPCIe7 link.
        for (std::size_t k = kEvExp0; k < kEvExp0 + 4; ++k)
            EXPECT_EQ(s[k], s[kTlps]) << "EvExp" << k - kEvExp0;
        EXPECT_EQ(s[kEvExp4], s[kDllps]);
        EXPECT_EQ(s[kEvExp5], s[kPlps]);
        // Class totals are the sums of their type counters.
        EXPECT_EQ(s[kTlps], Sum(s, kTlpReserved, kTlpCplDLk));
        EXPECT_EQ(s[kTlps], Sum(s, kPayloadLen0, kPayloadLen512));
        EXPECT_EQ(s[kDllps], Sum(s, kDllpReserved, kDllpUpdateFcCpl));
        EXPECT_EQ(s[kPlps], Sum(s, kPlpReserved, kPlpTs2));
        EXPECT_EQ(s[kReserved], 0u);
        EXPECT_GE(s[kNoPackets], s[kEvExp0] + s[kEvExp4] + s[kEvExp5] + s[kEvExp6] + s[kEvExp7]);
        // The events look at every packet: the event counting chart's base.
        EXPECT_EQ(s[kNoEventSamples], s[kNoPackets]);
        for (std::size_t k = kEvExp0; k <= kEvExp7; ++k)
            EXPECT_LE(s[k], s[kNoEventSamples]) << "EvExp" << k - kEvExp0;
        // Payload symbols lie within the packets' symbols, and these within
        // the symbol times of both directions on the link's lanes.
        EXPECT_GE(s[kPayload], s[kBlockPayload]);
        EXPECT_GE(s[kTransactions], s[kPayload]);
        EXPECT_EQ(s[kLinkWidth], 4u);
        EXPECT_EQ(s[kDirection], 2u);
        EXPECT_LE(s[kTransactions], s[kTotal] * s[kLinkWidth]);
        allTlps += s[kEvExp0];
    }
    EXPECT_GT(allTlps, 0u);
}

} // namespace
