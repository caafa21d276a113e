// The generated PCI Express traffic of the 27x board, read back with the
// PCI Express model's own code: every packet classifies as scripted, its
// CRCs check, every lane's code groups decode with an unbroken running
// disparity, and scrambler positions restart at each ordered set.

#include "model/DecodeContext.h"
#include "model/LaneCodes.h"
#include "model/pcie/CPCIeModelDefinition.h"
#include "model/pcie/PciePacket.h"
#include "tools/simdata/PcieTraffic.h"
#include "tools/simdata/SimDataFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>
#include <map>
#include <vector>

namespace {

using simdata::PciePacket;
using simdata::PcieTrace;
using simdata::PcieTrafficOptions;

// Rounds the size up to whole 32-bit words and leaves the missing tail bytes zero: 5 bytes become
// 2 words, the second holding one byte of data. The bytes are copied unchanged, so each word has
// the byte order of the machine.
std::vector<std::uint32_t> WordsOf(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint32_t> w((bytes.size() + 3) / 4, 0);
    std::memcpy(w.data(), bytes.data(), bytes.size());
    return w;
}

// One generated trace: the lane count, the requested trigger position and whether packets may also
// start in lane 4.
struct TrafficCase {
    int width;
    int trigger;
    bool odd;
};

// Gives names such as x8_t50_odd. The suffix is needed because width 8 with trigger 50 is run
// twice, and gtest demands distinct names made of letters, digits and underscores.
std::string CaseName(const testing::TestParamInfo<TrafficCase>& info) {
    return "x" + std::to_string(info.param.width) + "_t" + std::to_string(info.param.trigger) +
           (info.param.odd ? "_odd" : "");
}

class PcieTrafficTest : public testing::TestWithParam<TrafficCase> {
protected:
    // Builds the trace for a case at its first use and shares it between the tests of this
    // process. The returned reference stays valid while further cases are added, because a
    // std::map does not move its elements. All three fields must be in the key, or two cases would
    // share one trace.
    static const PcieTrace& Trace(const TrafficCase& c) {
        static std::map<std::tuple<int, int, bool>, PcieTrace> cache;
        auto key = std::make_tuple(c.width, c.trigger, c.odd);
        auto it = cache.find(key);
        if (it == cache.end()) {
            PcieTrafficOptions o;
            o.width = c.width;
            o.trigger = c.trigger;
            o.oddStarts = c.odd;
            o.naks = true;   // the replays after a Nak too
            it = cache.emplace(key, simdata::BuildPcieTrace(o)).first;
        }
        return it->second;
    }
};

// Every packet: the model's type and length are the scripted ones (never
// "undefined"), its CRCs check, and a flipped bit is caught.
TEST_P(PcieTrafficTest, ModelClassifiesAndChecksEveryPacket) {
    const TrafficCase c = GetParam();
    const PcieTrace& trace = Trace(c);
    // Keeps the per-packet checks below from passing on an empty or very short trace.
    ASSERT_GT(trace.packets.size(), 3000u);
    CPCIeModelDefinition model;
    std::map<int, int> types;
    int flipped = 0;
    for (std::size_t i = 0; i < trace.packets.size(); ++i) {
        const PciePacket& p = trace.packets[i];
        SCOPED_TRACE(i);
        std::vector<std::uint8_t> record = p.UploadRecord();
        const auto words = WordsOf(record);
        DecodeContext ctx;
        ctx.LinkWidth = std::uint8_t(c.width);
        ctx.PacketLength = 0;
        // Must run before the classification, which takes the packet length from this context. The
        // length was set to 0 above, so the comparison with modelLength sees only what this call
        // worked out.
        model.InitDecodeContext(ctx, words);
        const int type = model.ClassifyPacket(1, 0, c.width, words, int(ctx.PacketLength), nullptr);
        EXPECT_EQ(type, p.modelType);
        EXPECT_NE(type, pcie::kTypeUndefined);
        EXPECT_EQ(ctx.PacketLength, p.modelLength);
        ++types[type];
        EXPECT_LT(ctx.ScramblerPosition, 1024);
        EXPECT_EQ(ctx.ScramblerPosition, p.position);
        if (p.packetClass == 3) {
            EXPECT_EQ(ctx.ScramblerPosition, 0);
        }
        // Only classes 1 and 2 go on to the CRC checks; the others end here after type, length and
        // position.
        if (p.packetClass != 1 && p.packetClass != 2)
            continue;
        std::uint32_t computed = 0;
        // On the intact record each of the three selectors must report 0. After the bit flip,
        // selectors 0 and 2 must report 1 for both classes, while selector 1 depends on the
        // packet.
        for (int selector : {0, 1, 2})
            EXPECT_EQ(model.CheckPacketCrc(type, selector, ctx, record, computed), 0) << selector;
        // One bit of the payload (TLP data, else the last header byte; DLLP byte 1).
        std::uint32_t symbol = 0;
        // Picks the symbol to damage. Symbols are 10 bits wide and start at bit 80 of the record,
        // so a HeaderEndBit of 210 gives symbol 13, the first after the header, or 12, the last
        // header symbol, when there is no payload.
        if (p.packetClass == 2)
            symbol = 1;
        else
            symbol = ctx.PayloadBits ? (ctx.HeaderEndBit - 80) / 10 : (ctx.HeaderEndBit - 80) / 10 - 1;
        // Bit 3 of the chosen symbol: symbol 12 gives bit 80 + 120 + 3 = 203, which is bit 3 of
        // byte 25. The record belongs to this pass of the loop, so the damage need not be undone.
        const std::size_t bit = 80 + 10 * std::size_t(symbol) + 3;
        record[bit / 8] ^= std::uint8_t(1u << (bit % 8));
        EXPECT_EQ(model.CheckPacketCrc(type, 0, ctx, record, computed), 1);
        EXPECT_EQ(model.CheckPacketCrc(type, 2, ctx, record, computed), 1);
        // Selector 1 notices the flip in a class 2 packet, and in a class 1 packet only when that
        // carries a digest; without one the result stays 0.
        EXPECT_EQ(model.CheckPacketCrc(type, 1, ctx, record, computed), p.packetClass == 1 && ctx.Digest ? 1 : p.packetClass == 2 ? 1 : 0);
        ++flipped;
    }
    EXPECT_GT(flipped, 1000);
    // The script's packet types all occur.
    for (int t : {pcie::kTypeMemIoRead, pcie::kTypeMemIoWrite, pcie::kTypeCfgRead, pcie::kTypeCfgWrite,
                  pcie::kTypeMsg, pcie::kTypeMsgData, pcie::kTypeCpl, pcie::kTypeCplData, pcie::kTypeDllpAckNak,
                  pcie::kTypeDllpFlowControl, pcie::kTypeDllpPower, pcie::kTypeDllpVendor, pcie::kTypePlpTraining,
                  pcie::kTypePlpShort, pcie::kTypeLinkChange})
        EXPECT_GT(types[t], 0) << t;
}

// Per link and lane: every code group of the bytes as sent (data scrambled
// at the symbol time's position, logical idle between packets) decodes to
// that byte, the disparity bit of each symbol is the running disparity
// before it, and each packet's position counts from the last COM.
TEST_P(PcieTrafficTest, LanesDecodeWithUnbrokenDisparity) {
    const TrafficCase c = GetParam();
    const PcieTrace& trace = Trace(c);
    const auto table = lanecodes::CodeGroupTable();
    const unsigned w = unsigned(c.width);
    for (int link = 0; link < 2; ++link) {
        SCOPED_TRACE(link);
        std::vector<const PciePacket*> ps;
        for (const PciePacket& p : trace.packets)
            if (p.link == link)
                ps.push_back(&p);
        // Puts the link's packets in line order. Two packets can share a start time when one
        // begins in lane 4, so the start lane decides between them.
        std::stable_sort(ps.begin(), ps.end(), [](const PciePacket* a, const PciePacket* b) {
            return a->start != b->start ? a->start < b->start : a->startLane < b->startLane;
        });
        // Ordered sets from the records: a COM first symbol.
        std::vector<std::pair<std::uint64_t, bool>> coms;
        // The mask drops bit 9, the disparity, and keeps the control bit with the byte. Symbols
        // are dealt out over w lanes, so symbols[w] is the second symbol of lane 0; 0x11C there
        // marks a skip ordered set.
        for (const PciePacket* p : ps)
            if ((p->symbols[0] & 0x1FF) == 0x1BC)
                coms.emplace_back(p->start, (p->symbols[w] & 0x1FF) == 0x11C);
        // Scrambler position at symbol time t, counted from the latest COM at or before t. The
        // three skip symbols do not advance it: with a skip set at 100 the position is 0 up to
        // time 103 and 1 at 104, while another ordered set gives 4 at 104. Before the first COM it
        // is simply t + 1.
        auto positionAt = [&](std::uint64_t t) -> unsigned {
            unsigned pos = unsigned(t + 1);
            for (auto it = coms.rbegin(); it != coms.rend(); ++it)
                if (it->first <= t) {
                    const std::uint64_t skip = it->second ? 3 : 0;
                    pos = t < it->first + skip ? 0u : unsigned(t - it->first - skip);
                    break;
                }
            return pos;
        };
        std::vector<int> rd(w, -1);   // unknown until the first symbol
        std::vector<std::int64_t> last(w, -1);
        std::size_t checked = 0;
        // Encodes one byte for a lane, decodes it again and moves the lane's running disparity on.
        // The table index is the byte plus 0x100 for a control symbol and 0x200 for positive
        // disparity, so control byte 0xBC at positive disparity is entry 0x3BC. A failed ASSERT
        // leaves only this lambda, not the test.
        auto send = [&](unsigned lane, std::uint32_t byte, bool k) {
            ASSERT_NE(rd[lane], -1);
            const std::uint16_t cg = table[byte | (k ? 0x100u : 0u) | (rd[lane] ? 0x200u : 0u)];
            ASSERT_NE(cg, 0u) << byte << " " << k;
            const lanecodes::DecodeRecord& d = lanecodes::DecodeCodeGroup(cg);
            ASSERT_EQ(d.value, byte);
            ASSERT_EQ((d.flags & lanecodes::kControlFlag) != 0, k);
            // A 10-bit code group has four, five or six ones. Six make the running disparity
            // positive, four make it negative, and five leave it as it was.
            const int ones = std::popcount(unsigned(cg));
            if (ones > 5)
                rd[lane] = 1;
            else if (ones < 5)
                rd[lane] = 0;
            ++checked;
        };
        std::uint32_t lastPositionChecked = 0;
        for (const PciePacket* p : ps) {
            if (p->packetClass != 3) {
                ASSERT_EQ(p->position, positionAt(p->start)) << p->start;
            }
            lastPositionChecked = p->position;
            for (std::size_t k = 0; k < p->symbols.size(); ++k) {
                // Finds the lane and time of symbol k. At width 8 with start lane 4, symbol 5 has
                // u = 9, so it is in lane 1 one symbol time after the start.
                const std::uint64_t u = std::uint64_t(p->startLane) + k;
                const unsigned lane = unsigned(u % w);
                const std::int64_t t = std::int64_t(p->start + u / w);
                // A lane carries one symbol per symbol time, so packets that overlap on a lane
                // fail here.
                ASSERT_GT(t, last[lane]);
                const std::uint16_t s = p->symbols[k];
                if (rd[lane] == -1) {   // the chain starts at the lane's first recorded symbol
                    rd[lane] = (s >> 9) & 1;
                    last[lane] = t - 1;
                }
                // Fills the lane's gap since its last symbol with logical idle, which is a zero
                // byte after scrambling and thus the scrambling byte itself. With the last symbol
                // at 10 and the next at 13, times 11 and 12 are sent. Without them the disparity
                // would not match at the next packet.
                for (std::int64_t idle = last[lane] + 1; idle < t; ++idle)
                    send(lane, lanecodes::ScramblingByte(1, positionAt(std::uint64_t(idle))), false);
                last[lane] = t;
                // The time was already marked as used above, so no idle is sent for it later, and
                // the lane's disparity stays unchanged.
                if (p->packetClass == 4)
                    continue;   // the recorder's link event marks are not line symbols
                ASSERT_EQ(int((s >> 9) & 1), rd[lane]) << "lane " << lane << " time " << t;
                const bool k8 = (s & 0x100) != 0;
                std::uint32_t byte = s & 0xFF;
                // Records hold data unscrambled, so it is scrambled here to get the byte on the
                // line. Control symbols and the contents of ordered sets are sent as they are.
                if (!k8 && p->packetClass != 3)
                    byte ^= lanecodes::ScramblingByte(1, positionAt(std::uint64_t(t)));
                send(lane, byte, k8);
            }
        }
        (void)lastPositionChecked;
        EXPECT_GT(checked, 10000u);
    }
}

// Trace order, times and the x8 layout.
TEST_P(PcieTrafficTest, PacketsMergeByEndTimeAndKeepTheirLinksApart) {
    const TrafficCase c = GetParam();
    const PcieTrace& trace = Trace(c);
    std::uint64_t lastEnd[2] = {0, 0};
    bool seen[2] = {false, false};
    int pads = 0, odd = 0;
    for (std::size_t i = 0; i < trace.packets.size(); ++i) {
        const PciePacket& p = trace.packets[i];
        if (i) {
            const PciePacket& q = trace.packets[i - 1];
            // Packets are ordered by end time; at equal ends link 0 comes before link 1.
            ASSERT_TRUE(q.end < p.end || (q.end == p.end && q.link <= p.link)) << i;
        }
        if (seen[p.link]) {
            // Stamps give back the start; gaps per direction fit 24 bits.
            ASSERT_TRUE(p.start > lastEnd[p.link] || (p.startLane == 4 && p.start == lastEnd[p.link])) << i;
        }
        // Converts a stamp back to symbol times at 125/133, with 66 added to round to the nearest:
        // stamp 106 gives 13316 / 133 = 100.
        EXPECT_EQ((p.stamp * 125 + 66) / 133, p.start);
        seen[p.link] = true;
        lastEnd[p.link] = p.end;
        EXPECT_EQ(p.Length() % 4, 0u);
        pads += p.pad;
        odd += p.startLane == 4;
        if (p.pad) {
            EXPECT_EQ(c.width, 8);
        }
        if (p.startLane == 4) {
            EXPECT_EQ(p.link, 0);
        }
    }
    if (c.width == 8) {
        EXPECT_GT(pads, 10);
    }
    EXPECT_EQ(odd > 0, c.odd);
    EXPECT_EQ(trace.packets[trace.triggerPacket].startLane, 0);
    const std::size_t n = trace.packets.size();
    const double where = double(trace.triggerPacket) / double(n);
    // The trigger packet sits about a tenth, half or nine tenths into the trace for triggers 0, 50
    // and 100, within 2 percent of the packet count.
    EXPECT_NEAR(where, c.trigger <= 25 ? 0.1 : c.trigger > 74 ? 0.9 : 0.5, 0.02);
}

// The census counts every packet once by class, and the index results are
// plausible: acknowledged TLPs, non-posted requests, time covered.
TEST_P(PcieTrafficTest, CensusCountsEveryPacket) {
    const PcieTrace& trace = Trace(GetParam());
    const auto& c = trace.census;
    // These four entries are the class totals, so a packet left out or counted twice breaks the
    // sum.
    EXPECT_EQ(c[0] + c[20] + c[38] + c[50], trace.packets.size());
    std::uint32_t tlps = 0, nonPosted = 0, retried = 0;
    std::map<std::uint32_t, int> seqs[2];
    for (const PciePacket& p : trace.packets) {
        if (p.packetClass != 1)
            continue;
        ++tlps;
        nonPosted += p.kind == 1 || p.kind == 3;
        // Counts a TLP when its sequence number was already seen on the same link: the first
        // sending adds 0, the second adds 1.
        retried += ++seqs[p.link][p.sequence] > 1;
    }
    EXPECT_EQ(c[46], nonPosted);
    EXPECT_GT(retried, 0u);   // some TLPs were sent again after a Nak
    EXPECT_LE(c[47], tlps);
    EXPECT_GT(c[47], tlps * 9 / 10);
    std::uint32_t sum = 0;
    for (int i = 2; i <= 19; ++i)
        sum += c[std::size_t(i)];
    EXPECT_EQ(sum + c[1], c[0]);
    EXPECT_GT(c[49], 0u);
    // Packets are sorted by end time, so the last one has the latest end and bounds the time
    // covered.
    EXPECT_LE(c[49], trace.packets.back().end + 1);
    // The script must produce each of these at least once, while the entries in the next list must
    // stay 0.
    for (int i : {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                  31, 32, 33, 34, 35, 36, 37, 40, 41, 42, 43, 44, 52, 53})
        EXPECT_GT(c[std::size_t(i)], 0u) << i;
    for (int i : {1, 4, 21, 39, 45, 51, 54, 55, 56, 57, 58, 59})
        EXPECT_EQ(c[std::size_t(i)], 0u) << i;
    // Relations: every completion points back to its request.
    int linked = 0;
    for (std::size_t i = 0; i < trace.packets.size(); ++i) {
        const PciePacket& p = trace.packets[i];
        // splitBackward is a distance in packets back to the request, and 0 means there is none to
        // follow.
        if ((p.kind == 5 || p.kind == 6) && p.splitBackward) {
            const PciePacket& q = trace.packets[i - p.splitBackward];
            EXPECT_EQ(q.transactionId, p.transactionId);
            ++linked;
        }
        // The low 15 bits are the distance forward to the acknowledging packet, which travels on
        // the other link: 0x8003 leads to packet i + 3.
        if (p.packetClass == 1 && p.kind >= 1 && p.kind <= 6 && p.linkDistance) {
            const PciePacket& a = trace.packets[i + (p.linkDistance & 0x7FFF)];
            EXPECT_TRUE(a.kind == 7 || a.kind == 8);
            EXPECT_NE(a.link, p.link);
        }
    }
    EXPECT_GT(linked, 100);
}

INSTANTIATE_TEST_SUITE_P(Generated, PcieTrafficTest,
                         testing::Values(TrafficCase{4, 0, false}, TrafficCase{8, 50, false}, TrafficCase{1, 100, false},
                                         TrafficCase{8, 50, true}, TrafficCase{4, 100, false}),
                         CaseName);

// Compares whole file images, so any run-dependent value in the generator would show. The names
// cover the trigger ranges too: up to 25 gives 0, 30 gives 50 and 80 gives 100.
TEST(PcieTraffic, SameOptionsSameTrace) {
    PcieTrafficOptions o;
    o.packets = 500;
    const PcieTrace a = simdata::BuildPcieTrace(o);
    const PcieTrace b = simdata::BuildPcieTrace(o);
    ASSERT_EQ(a.packets.size(), b.packets.size());
    EXPECT_EQ(simdata::PcieTraceFileImage(a), simdata::PcieTraceFileImage(b));
    EXPECT_EQ(simdata::PcieTraceFileName(30), "PCIe/pcie_transfer_50.trc");
    EXPECT_EQ(simdata::PcieTraceFileName(25), "PCIe/pcie_transfer_0.trc");
    EXPECT_EQ(simdata::PcieTraceFileName(80), "PCIe/pcie_transfer_100.trc");
}

// The 27x board's statistics chart: sample j is the model's count of
// window j of the served trace's packets, both directions.
TEST(PcieChartSamples, EachSampleCountsItsWindowOfTheTrace)
{
    PcieTrafficOptions o;
    o.width = 4;
    o.packets = 1200;
    const PcieTrace trace = simdata::BuildPcieTrace(o);
    const std::uint32_t samples = 6;
    const simdata::ChartScript chart = simdata::BuildPcieChartScript(trace, samples);
    ASSERT_EQ(chart.counters, 84u);
    ASSERT_EQ(chart.samples.size(), samples);
    const auto count = static_cast<std::uint32_t>(trace.packets.size());
    std::uint64_t packets = 0;
    for (std::uint32_t j = 0; j < samples; ++j) {
        SCOPED_TRACE(j);
        const auto& c = chart.samples[j];
        ASSERT_EQ(c.size(), 84u);
        // A window ends where the next one starts, so the windows neither overlap nor leave gaps
        // and their packet counts add up to the whole trace.
        const std::uint32_t first = simdata::PcieChartWindowStart(count, samples, j);
        const std::uint32_t end = simdata::PcieChartWindowStart(count, samples, j + 1);
        ASSERT_LT(first, end);
        std::uint64_t tlps = 0, dllps = 0;
        for (std::uint32_t i = first; i < end; ++i) {
            tlps += trace.packets[i].packetClass == 1;
            dllps += trace.packets[i].packetClass == 2;
        }
        const PciePacket& a = trace.packets[first];
        const PciePacket& z = trace.packets[end - 1];
        // Time from the first packet's stamp to the end of the last one, whose length is spread
        // over 4 lanes and rounded up: 10 symbols take 3 symbol times. Entry 1 holds twice this,
        // once per direction.
        const std::uint64_t covered = z.stamp + (z.modelLength + 3) / 4 - a.stamp;
        EXPECT_EQ(c[0], simdata::kPcieSymbolPeriod);
        EXPECT_EQ(c[1], 2 * covered);
        EXPECT_EQ(c[2], end - first);
        EXPECT_EQ(c[28], tlps);
        EXPECT_EQ(c[48], dllps);
        EXPECT_EQ(c[82], 4u);
        EXPECT_EQ(c[83], 2u);
        EXPECT_GT(c[13], 0u);   // payload symbols
        packets += c[2];
    }
    EXPECT_EQ(packets, count);
    // The file as the board reads it: the start text, 84 and M, the samples.
    const auto image = simdata::PcieChartFileImage(chart);
    const std::string start = "STATISTICS CHART DATA START";
    const auto at = std::search(image.begin(), image.end(), start.begin(), start.end());
    ASSERT_NE(at, image.end());
    // Steps back to the byte before the text, which holds its length, 27. Length byte and text
    // take 28 bytes, so the counter and sample counts follow at text + 28 and the samples at text
    // + 36.
    const auto text = static_cast<std::size_t>(at - image.begin()) - 1;
    ASSERT_GT(image.size(), text + 36 + samples * 84 * 8);
    EXPECT_EQ(image[text], 27);
    const std::size_t d = text + 28;
    auto le32 = [&](std::size_t at) { std::uint32_t v; std::memcpy(&v, image.data() + at, 4); return v; };
    EXPECT_EQ(le32(d), 84u);
    EXPECT_EQ(le32(d + 4), samples);
    // Samples are stored one after another as 84 values of 8 bytes. Skipping all of sample 0
    // reaches entry 13 of sample 1, of which the low 32 bits are compared.
    EXPECT_EQ(le32(d + 8 + 8 * (84 + 13)), static_cast<std::uint32_t>(chart.samples[1][13]));
}

} // namespace
