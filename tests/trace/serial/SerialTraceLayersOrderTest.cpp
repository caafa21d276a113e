// The per-block layer build against the whole-file one: many small random
// traces (link groups and split chains spanning several blocks, blocks of
// 1 to 5 packets) in many arrival orders, each finishing with exactly
// RebuildLayers' link, split and data layers; and the named cases behind
// it.

#include "SerialTraceTestSource.h"
#include "SerialUploadSupport.h"
#include "support/BusModels.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTraceLayers.h"
#include "trace/serial/CSerialTraceLines.h"
#include "trace/serial/SerialGridRules.h"
#include "trace/serial/SerialPacketKind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <sstream>

namespace {

using qbtest::GoldenKind;
using qbtest::GoldenSerialTrace;

// A small deterministic generator (the same numbers everywhere).
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    std::uint32_t Below(std::uint32_t n)
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>((state_ >> 33) % n);
    }

private:
    std::uint64_t state_;
};

using Layers = qbtest::SerialLayers;

// Header counters and block line counts as an instrument gives them (Split
// the split transactions: their implicitly acknowledged elements leave
// lines of the split layer unused at its end).
void Count(GoldenSerialTrace& t)
{
    qbtest::GiveBlockLineCounts(t);
    t.counters = {};
    for (const qbtest::GoldenSerialBlock& b : t.blocks) {
        t.counters[47] += b.linkLines;
        t.counters[48] += b.dataLines;
    }
    for (const auto& p : t.packets) {
        if (serialkind::IsNonPostedRequest(p.kind))
            ++t.counters[46];
        if (serialkind::IsTlp(p.kind))
            ++t.counters[0];
        if (serialkind::IsTlp(p.kind) && serialkind::KindCode(p.kind) == 1)
            ++t.counters[2];
    }
}

void CutBlocks(GoldenSerialTrace& t, const std::vector<std::uint32_t>& sizes)
{
    t.blocks.clear();
    std::uint32_t end = 0;
    for (std::size_t k = 0; end < t.packets.size(); ++k) {
        end = std::min<std::uint32_t>(end + sizes[k % sizes.size()], static_cast<std::uint32_t>(t.packets.size()));
        t.blocks.push_back({end - 1});
    }
    Count(t);
}

// Packets emitted one at a time: posted writes and non-posted requests
// (MRd32, IORd, CfgRd0), each TLP acknowledged by its own DLLP some
// packets later or implicitly, requests answered by one to three
// completions spread over the following packets, filler between.
GoldenSerialTrace RandomTrace(std::uint32_t seed, std::uint32_t packets)
{
    Lcg rng(seed);
    GoldenSerialTrace t;
    t.linkWidth = 4;
    struct Due {
        std::uint32_t at;
        bool ack;               // an Ack for tlp, else a completion after tlp
        std::uint32_t tlp;
        std::uint32_t left;     // completions still to come after this one
    };
    std::vector<Due> due;
    auto add = [&t](std::uint16_t cls, std::uint16_t code, int dir) {
        qbtest::GoldenSerialPacket p;
        p.kind = GoldenKind(cls, code, dir);
        p.symbols = cls == 0x300 ? qbtest::GoldenDllp(0) : qbtest::GoldenTlp(0x40);
        p.time = 100 + 10 * t.packets.size();
        t.packets.push_back(p);
        return static_cast<std::uint32_t>(t.packets.size() - 1);
    };
    auto acknowledge = [&](std::uint32_t tlp, std::uint32_t now) {
        if (rng.Below(4) == 0)
            t.packets[tlp].linkDistance = 0x8000;
        else
            due.push_back({now + 1 + rng.Below(12), true, tlp, 0});
    };
    while (t.packets.size() < packets) {
        const auto now = static_cast<std::uint32_t>(t.packets.size());
        auto ready = std::find_if(due.begin(), due.end(), [now](const Due& d) { return d.at <= now; });
        if (ready != due.end() && rng.Below(3) != 0) {
            const Due d = *ready;
            due.erase(ready);
            const int dir = serialkind::KindDirection(t.packets[d.tlp].kind);
            if (d.ack) {
                const auto ack = add(0x300, 1, 1 - dir);
                t.packets[d.tlp].linkDistance = static_cast<std::uint16_t>(ack - d.tlp);
                t.packets[ack].linkDistance = static_cast<std::uint16_t>(ack - d.tlp);
            } else {
                const auto cpl = add(0x200, 16, 1 - dir);
                t.packets[d.tlp].splitForward = static_cast<std::uint16_t>(cpl - d.tlp);
                t.packets[cpl].splitBackward = static_cast<std::uint16_t>(cpl - d.tlp);
                acknowledge(cpl, cpl);
                if (d.left > 0)
                    due.push_back({cpl + 1 + rng.Below(8), false, cpl, d.left - 1});
            }
            continue;
        }
        switch (rng.Below(5)) {
        case 0:
        case 1: {
            const auto wr = add(0x200, rng.Below(2) ? 5 : 6, static_cast<int>(rng.Below(2)));
            acknowledge(wr, wr);
            break;
        }
        case 2:
        case 3: {
            static constexpr std::uint16_t kReads[] = {1, 7, 9};
            const auto rd = add(0x200, kReads[rng.Below(3)], static_cast<int>(rng.Below(2)));
            acknowledge(rd, rd);
            due.push_back({rd + 1 + rng.Below(10), false, rd, rng.Below(3)});
            break;
        }
        default:
            add(0x400, 3, 0);
        }
    }
    return t;
}

std::vector<std::vector<std::uint32_t>> Orders(std::uint32_t count, std::uint32_t seed, int shuffles)
{
    std::vector<std::uint32_t> forward(count), backward(count), middle;
    std::iota(forward.begin(), forward.end(), 0u);
    std::iota(backward.rbegin(), backward.rend(), 0u);
    // From the middle outward, alternately after and before it.
    for (std::uint32_t k = 0; k < count; ++k) {
        const std::int64_t mid = count / 2;
        const std::int64_t b = k % 2 ? mid - (k + 1) / 2 : mid + k / 2;
        middle.push_back(static_cast<std::uint32_t>(b));
    }
    std::vector<std::vector<std::uint32_t>> orders = {forward, backward, middle};
    Lcg rng(seed);
    std::vector<std::uint32_t> shuffled = forward;
    for (int s = 0; s < shuffles; ++s) {
        for (std::size_t i = shuffled.size(); i-- > 1;)
            std::swap(shuffled[i], shuffled[rng.Below(static_cast<std::uint32_t>(i + 1))]);
        orders.push_back(shuffled);
    }
    return orders;
}

std::string Describe(const GoldenSerialTrace& t)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < t.packets.size(); ++i) {
        const auto& p = t.packets[i];
        out << i << ":" << std::hex << p.kind << std::dec << " l" << p.linkDistance << " f" << p.splitForward
            << " b" << p.splitBackward << "  ";
    }
    out << "\nblocks ends:";
    for (const auto& b : t.blocks)
        out << " " << b.lastPacket;
    return out.str();
}

// How far the traces reach over their blocks (the property must meet the
// hard cases, not only the easy ones).
struct Reach {
    int linkOver3 = 0, chainOver3 = 0;
};

void MeasureReach(const GoldenSerialTrace& t, Reach& r)
{
    std::vector<std::uint32_t> blockOf(t.packets.size());
    std::uint32_t b = 0;
    for (std::uint32_t i = 0; i < t.packets.size(); ++i) {
        while (t.blocks[b].lastPacket < i)
            ++b;
        blockOf[i] = b;
    }
    for (std::uint32_t i = 0; i < t.packets.size(); ++i) {
        const auto& p = t.packets[i];
        if (serialkind::IsTlp(p.kind) && p.linkDistance && p.linkDistance < 0x8000 &&
            blockOf[i + p.linkDistance] >= blockOf[i] + 2)
            ++r.linkOver3;
        if (serialkind::IsNonPostedRequest(p.kind) && p.splitForward) {
            std::uint32_t last = i;
            while (t.packets[last].splitForward)
                last += t.packets[last].splitForward;
            if (blockOf[last] >= blockOf[i] + 2)
                ++r.chainOver3;
        }
    }
}

TEST(SerialTraceLayersOrderTest, EveryBlockSizeAndArrivalOrderGivesTheWholeFileLayers)
{
    Reach reach;
    int builds = 0;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        GoldenSerialTrace t = RandomTrace(seed, 12 + seed % 29);
        Lcg rng(seed + 1000);
        std::vector<std::uint32_t> sizes;
        for (int k = 0; k < 8; ++k)
            sizes.push_back(1 + rng.Below(5));
        if (seed % 10 == 0)
            sizes = {1};   // a packet per block
        CutBlocks(t, sizes);
        MeasureReach(t, reach);
        const Layers whole = qbtest::WholeFileLayers(t);
        // The counts fit the trace: the whole-file build fills every line
        // the block table counts.
        std::uint32_t splitLines = 0;
        for (const auto& b : t.blocks)
            splitLines += b.splitLines + b.linkLines;
        const auto filled = [](const std::vector<_SerialRemap_T>& layer, std::size_t lines) {
            return std::count(layer.begin(), layer.begin() + std::min(lines, layer.size()), _SerialRemap_T{0, -1}) == 0;
        };
        ASSERT_TRUE(filled(whole.link, t.packets.size() + t.counters[47])) << Describe(t);
        ASSERT_TRUE(filled(whole.split, t.packets.size() + splitLines)) << Describe(t);
        for (const auto& order : Orders(static_cast<std::uint32_t>(t.blocks.size()), seed, 12)) {
            const Layers got = qbtest::LayersInOrder(t, order);
            ++builds;
            ASSERT_EQ(got.link, whole.link) << "seed " << seed << " order " << testing::PrintToString(order) << "\n"
                                            << Describe(t);
            ASSERT_EQ(got.split, whole.split) << "seed " << seed << " order " << testing::PrintToString(order)
                                              << "\n" << Describe(t);
            ASSERT_EQ(got.data, whole.data) << "seed " << seed;
        }
    }
    EXPECT_EQ(builds, 300 * 15);
    // The traces did hold what the property is about.
    EXPECT_GT(reach.linkOver3, 300);
    EXPECT_GT(reach.chainOver3, 300);
}

} // namespace
namespace {

// Named traces of the hard cases, each in every arrival order of its
// blocks, with the whole-file lines written out.
struct NamedCase {
    const char* name;
    GoldenSerialTrace trace;
    std::vector<_SerialRemap_T> link, split;
};

std::vector<NamedCase> NamedCases()
{
    std::vector<NamedCase> cases;
    auto add = [](GoldenSerialTrace& t, std::uint16_t cls, std::uint16_t code, int dir) {
        qbtest::GoldenSerialPacket p;
        p.kind = GoldenKind(cls, code, dir);
        p.symbols = cls == 0x300 ? qbtest::GoldenDllp(0) : qbtest::GoldenTlp(0x40);
        t.packets.push_back(p);
        return static_cast<std::uint32_t>(t.packets.size() - 1);
    };
    auto ack = [](GoldenSerialTrace& t, std::uint32_t tlp, std::uint32_t dllp) {
        t.packets[tlp].linkDistance = t.packets[dllp].linkDistance = static_cast<std::uint16_t>(dllp - tlp);
    };
    auto split = [](GoldenSerialTrace& t, std::uint32_t from, std::uint32_t to) {
        t.packets[from].splitForward = t.packets[to].splitBackward = static_cast<std::uint16_t>(to - from);
    };
    {
        // A write acknowledged three blocks later (blocks of one packet).
        NamedCase c{"link group over four blocks", {}, {}, {}};
        const auto wr = add(c.trace, 0x200, 5, 0);
        add(c.trace, 0x400, 3, 0);
        add(c.trace, 0x400, 3, 0);
        ack(c.trace, wr, add(c.trace, 0x300, 1, 1));
        add(c.trace, 0x400, 3, 0);
        CutBlocks(c.trace, {1});
        c.link = {{2, 0}, {6, 0}, {6, 3}, {0, 1}, {0, 2}, {0, 4}};
        c.split = c.link;
        cases.push_back(std::move(c));
    }
    {
        // Two writes whose Acks come after two blocks that are shorter than
        // the lines the writes carry into them.
        NamedCase c{"two link groups over short blocks", {}, {}, {}};
        const auto a = add(c.trace, 0x200, 5, 0);
        const auto b = add(c.trace, 0x200, 5, 0);
        add(c.trace, 0x400, 3, 0);
        add(c.trace, 0x400, 3, 0);
        ack(c.trace, a, add(c.trace, 0x300, 1, 1));
        ack(c.trace, b, add(c.trace, 0x300, 1, 1));
        CutBlocks(c.trace, {2, 1});
        c.link = {{2, 0}, {6, 0}, {6, 4}, {2, 1}, {6, 1}, {6, 5}, {0, 2}, {0, 3}};
        c.split = c.link;
        cases.push_back(std::move(c));
    }
    {
        // A read, its Ack, two completions (each acknowledged) a block each:
        // the chain's middle blocks may come before the request's.
        NamedCase c{"split chain over five blocks", {}, {}, {}};
        const auto rd = add(c.trace, 0x200, 1, 0);
        ack(c.trace, rd, add(c.trace, 0x300, 1, 1));
        add(c.trace, 0x400, 3, 0);
        const auto c1 = add(c.trace, 0x200, 16, 1);
        ack(c.trace, c1, add(c.trace, 0x300, 1, 0));
        add(c.trace, 0x400, 3, 0);
        const auto c2 = add(c.trace, 0x200, 16, 1);
        c.trace.packets[c2].linkDistance = 0x8000;
        split(c.trace, rd, c1);
        split(c.trace, c1, c2);
        add(c.trace, 0x400, 3, 0);
        CutBlocks(c.trace, {2, 1, 2, 1});
        c.link = {{2, 0}, {6, 0}, {6, 1}, {0, 2}, {2, 3}, {6, 3}, {6, 4}, {0, 5}, {2, 6}, {6, 6}, {0, 7}};
        c.split = {{1, 0}, {3, 0}, {7, 0}, {7, 1}, {3, 3}, {7, 3}, {7, 4}, {5, 6}, {0, 2}, {0, 5}, {0, 7}};
        cases.push_back(std::move(c));
    }
    return cases;
}

TEST(SerialTraceLayersOrderTest, NamedCasesInEveryArrivalOrder)
{
    for (NamedCase& c : NamedCases()) {
        SCOPED_TRACE(c.name);
        const Layers whole = qbtest::WholeFileLayers(c.trace);
        ASSERT_EQ(whole.link, c.link);
        ASSERT_EQ(std::vector<_SerialRemap_T>(whole.split.begin(), whole.split.begin() + c.split.size()), c.split);
        std::vector<std::uint32_t> order(c.trace.blocks.size());
        std::iota(order.begin(), order.end(), 0u);
        int orders = 0;
        do {
            SCOPED_TRACE(testing::PrintToString(order));
            const Layers got = qbtest::LayersInOrder(c.trace, order);
            ASSERT_EQ(got.link, whole.link);
            ASSERT_EQ(got.split, whole.split);
            ASSERT_EQ(got.data, whole.data);
            ++orders;
        } while (std::next_permutation(order.begin(), order.end()));
        EXPECT_GE(orders, 24);
    }
}

// A block built before its neighbours holds its own packets' lines where
// the block table puts them; the lines its neighbours' packets carry into
// it appear, and its own move, when they arrive.
TEST(SerialTraceLayersOrderTest, ABlockIsPlacedAgainWhenItsNeighbourArrives)
{
    NamedCase c = std::move(NamedCases()[1]);   // two link groups over short blocks
    qbtest::MemorySerialSource source(c.trace);
    source.SetAllAvailable(false);
    CSerialTraceLayers layers;
    layers.Reset(qbtest::GoldenSerialHeader(c.trace), qbtest::GoldenSerialBlocks(c.trace));
    auto arrive = [&](std::uint32_t b) {
        source.SetAvailable(layers.GetBlockFirst(b), layers.GetBlockEnd(b), true);
        std::string error;
        ASSERT_TRUE(layers.BuildBlock(source, b, nullptr, error)) << error;
    };
    arrive(1);   // packet 2 alone: placed at its block's first line
    EXPECT_EQ(layers.GetLinkLayer()[4], (_SerialRemap_T{0, 2}));
    arrive(0);   // the writes carry both Acks' lines: packet 2 moves down
    EXPECT_EQ(layers.GetLinkLayer()[6], (_SerialRemap_T{0, 2}));
    EXPECT_EQ(layers.GetLinkLayer()[2], (_SerialRemap_T{6, 4}));
    EXPECT_EQ(layers.GetLinkLayer()[5], (_SerialRemap_T{6, 5}));
    arrive(3);
    arrive(2);
    EXPECT_EQ(layers.GetLinkLayer(), c.link);
}

} // namespace

namespace {

// An opened file builds its layers block by block on the cache worker, the
// view's block first: with one- and two-packet blocks under link groups
// and chains that span several of them, every line it serves is the
// whole-file build's.
TEST(SerialTraceLayersOrderTest, AnOpenedFileOfSmallBlocksServesTheWholeFileLines)
{
    qbtest::RegisterBusModels();
    tracetest::TempFolder folder;
    tracetest::NoteRecorder rec;
    tracetest::TestDocument doc;
    // (the default block cache, and one of a block: every line read after
    // the first of a block is made again, the lines read from both ends)
    for (const std::size_t cacheBytes : {std::size_t(0), std::size_t(1)})
    for (std::uint32_t seed : {80u, 81u, 82u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << " cache " << cacheBytes);
        CSerialTraceLayers::SetDefaultCacheBytesForTesting(cacheBytes);
        GoldenSerialTrace t = RandomTrace(seed, 40);
        CutBlocks(t, {1, 2});
        t.viewPosition = 20;
        t.setupBytes = qbtest::GoldenSerialSetupBytes();
        const Layers whole = qbtest::WholeFileLayers(t);
        const std::string path = folder.path + "small-blocks-" + std::to_string(seed) + ".str";
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
        rec.notes.clear();
        CSerialTrace trace(&rec.bus);
        trace.SetDocument(&doc);
        ASSERT_TRUE(trace.OpenFile(path)) << trace.GetErrorText();
        ASSERT_TRUE(tracetest::WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) >= 1; }));
        std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
        auto expectLayer = [&](const std::vector<_SerialRemap_T>& layer, int kind) {
            for (std::uint32_t k = 0; k < layer.size(); ++k) {
                const std::uint32_t line = k % 2 ? static_cast<std::uint32_t>(layer.size()) - 1 - k / 2 : k / 2;
                SCOPED_TRACE(testing::Message() << "kind " << kind << " line " << line);
                CSerialTraceCache::PacketData data;
                const bool read = trace.GetPacketData(line, kind, buffer.data(), data);
                ASSERT_EQ(read, layer[line].Packet >= 0);
                if (!read)
                    continue;
                const auto& p = t.packets[std::size_t(layer[line].Packet)];
                EXPECT_EQ(data.layer, layer[line].Layer);
                EXPECT_EQ(data.kind, p.kind);
                EXPECT_EQ(data.link.LinkDistance, p.linkDistance);
                EXPECT_EQ(data.link.SplitForward, p.splitForward);
                EXPECT_EQ(data.link.SplitBackward, p.splitBackward);
            }
        };
        expectLayer(whole.link, CSerialTraceCache::kLinkLine);
        expectLayer(whole.split, CSerialTraceCache::kSplitLine);
        for (std::uint32_t k = 0; k < whole.data.size(); ++k) {
            const std::uint32_t row = k % 2 ? static_cast<std::uint32_t>(whole.data.size()) - 1 - k / 2 : k / 2;
            EXPECT_EQ(trace.GetDataRowPacket(row),
                      whole.data[row] == 0xFFFFFFFFu ? -1 : std::int64_t(whole.data[row]))
                << "data row " << row;
        }
        CSerialTraceLayers::SetDefaultCacheBytesForTesting(0);
    }
}

} // namespace

namespace {

// The layers keep only the blocks' places: a block's lines are made again
// from its packets when read, into a cache of the blocks read last. With a
// cache of one block, lines read in an order that jumps between the ends
// of the trace (every read but a few in the same block makes its block
// again, after it left the cache) and ranges copied across block borders
// are the whole-file build's, in every arrival order; the cache never
// keeps more than the block read last.
TEST(SerialTraceLayersOrderTest, LinesMadeAgainAfterTheirBlockLeftTheCacheAreTheWholeFileLines)
{
    int evictedReads = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        GoldenSerialTrace t = RandomTrace(seed, 50 + seed % 37);
        Lcg rng(seed + 5000);
        std::vector<std::uint32_t> sizes;
        for (int k = 0; k < 6; ++k)
            sizes.push_back(2 + rng.Below(6));
        CutBlocks(t, sizes);
        ASSERT_GE(t.blocks.size(), 6u);
        const Layers whole = qbtest::WholeFileLayers(t);
        for (const auto& order : Orders(static_cast<std::uint32_t>(t.blocks.size()), seed, 2)) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " order " << testing::PrintToString(order));
            qbtest::MemorySerialSource source(t);
            source.SetAllAvailable(false);
            CSerialTraceLayers layers;
            layers.Reset(qbtest::GoldenSerialHeader(t), qbtest::GoldenSerialBlocks(t));
            layers.SetCacheBytes(1);
            for (std::size_t k = 0; k < order.size(); ++k) {
                const std::uint32_t b = order[k];
                source.SetAvailable(layers.GetBlockFirst(b), layers.GetBlockEnd(b), true);
                std::string error;
                ASSERT_TRUE(layers.BuildBlock(source, b, nullptr, error)) << error;
                if (k + 1 != order.size() / 2)
                    continue;
                // Half of the blocks built: a copy over lines no block holds
                // yet reads them as none, as single reads do.
                for (const bool ofSplit : {false, true}) {
                    const auto lines = ofSplit ? layers.GetSplitLayer() : layers.GetLinkLayer();
                    std::vector<_SerialRemap_T> copied;
                    ASSERT_TRUE(layers.CopyLines(ofSplit, 0, lines.size(), copied));
                    ASSERT_EQ(copied, std::vector<_SerialRemap_T>(lines)) << (ofSplit ? "split" : "link");
                    EXPECT_NE(std::count(copied.begin(), copied.end(), _SerialRemap_T{}), 0);
                }
            }
            const auto link = layers.GetLinkLayer();
            const auto split = layers.GetSplitLayer();
            const auto data = layers.GetDataView();
            ASSERT_EQ(link.size(), whole.link.size());
            ASSERT_EQ(split.size(), whole.split.size());
            ASSERT_EQ(data.size(), whole.data.size());
            // From both ends inward, alternately.
            auto jumping = [](std::size_t n) {
                std::vector<std::size_t> at;
                for (std::size_t i = 0; i < (n + 1) / 2; ++i) {
                    at.push_back(i);
                    if (n - 1 - i != i)
                        at.push_back(n - 1 - i);
                }
                return at;
            };
            std::size_t largest = 0;
            for (std::size_t line : jumping(link.size())) {
                ASSERT_EQ(link[line], whole.link[line]) << "link line " << line;
                ASSERT_EQ(split[line], whole.split[line]) << "split line " << line;
                largest = std::max(largest, layers.CachedBytes());
                ++evictedReads;
            }
            for (std::size_t line = link.size(); line < split.size(); ++line)
                ASSERT_EQ(split[line], whole.split[line]) << "split line " << line;
            for (std::size_t entry : jumping(data.size()))
                ASSERT_EQ(data[entry], whole.data[entry]) << "data entry " << entry;
            // One block's lines at most: less than half of them.
            EXPECT_LT(largest, 64 + 8 * split.size() / 2);
            // Ranges over block borders and lines no block holds.
            for (int r = 0; r < 20; ++r) {
                const bool ofSplit = r % 2 != 0;
                const std::vector<_SerialRemap_T>& expected = ofSplit ? whole.split : whole.link;
                const auto first = rng.Below(static_cast<std::uint32_t>(expected.size()));
                const auto count = rng.Below(static_cast<std::uint32_t>(expected.size() - first + 1));
                std::vector<_SerialRemap_T> got = {{9, 9}};
                ASSERT_TRUE(layers.CopyLines(ofSplit, first, count, got));
                ASSERT_EQ(got.size(), count + 1u);
                EXPECT_EQ(std::vector<_SerialRemap_T>(got.begin() + 1, got.end()),
                          std::vector<_SerialRemap_T>(expected.begin() + first, expected.begin() + first + count))
                    << (ofSplit ? "split" : "link") << " lines " << first << "+" << count;
            }
            std::vector<_SerialRemap_T> past;
            EXPECT_FALSE(layers.CopyLines(false, link.size(), 1, past));
            EXPECT_TRUE(past.empty());
        }
    }
    EXPECT_GT(evictedReads, 10000);
}

} // namespace

namespace {

// The views read an opened file's lines while its worker builds them (the
// blocks placed alone are built beside the reads, under no common lock):
// reads in the middle of the build give lines or none, never a fault, and
// once the trace is loaded every line is the whole-file build's, with a
// block cache of one block as with the default one.
TEST(SerialTraceLayersOrderTest, LinesReadWhileAnOpenedFileBuildsThemAreTheWholeFileLinesOnceLoaded)
{
    qbtest::RegisterBusModels();
    tracetest::TempFolder folder;
    for (const std::size_t cacheBytes : {std::size_t(0), std::size_t(1)}) {
        SCOPED_TRACE(testing::Message() << "cache " << cacheBytes);
        CSerialTraceLayers::SetDefaultCacheBytesForTesting(cacheBytes);
        tracetest::NoteRecorder rec;
        tracetest::TestDocument doc;
        GoldenSerialTrace t = RandomTrace(90, 4000);
        CutBlocks(t, {3, 5, 4});
        t.viewPosition = 1500;
        t.setupBytes = qbtest::GoldenSerialSetupBytes();
        const Layers whole = qbtest::WholeFileLayers(t);
        const std::string path = folder.path + "read-while-built-" + std::to_string(cacheBytes) + ".str";
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
        CSerialTrace trace(&rec.bus);
        trace.SetDocument(&doc);
        ASSERT_TRUE(trace.OpenFile(path)) << trace.GetErrorText();
        std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
        Lcg rng(7);
        int readsDuringBuild = 0;
        while (rec.Count(WM_TRACE_LOADED) == 0 && readsDuringBuild < 2'000'000) {
            const auto line = rng.Below(static_cast<std::uint32_t>(whole.split.size()));
            CSerialTraceCache::PacketData data;
            trace.GetPacketData(line, line % 2 ? CSerialTraceCache::kSplitLine : CSerialTraceCache::kLinkLine,
                                buffer.data(), data);
            trace.GetDataRowPacket(rng.Below(static_cast<std::uint32_t>(whole.data.size())));
            std::vector<_SerialRemap_T> lines;
            trace.CopyLayerLines(CSerialTraceCache::kLinkLine, line % whole.link.size(), 1, lines);
            ++readsDuringBuild;
        }
        ASSERT_TRUE(tracetest::WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) >= 1; }));
        EXPECT_GT(readsDuringBuild, 0);
        for (const bool ofSplit : {false, true}) {
            const std::vector<_SerialRemap_T>& expected = ofSplit ? whole.split : whole.link;
            std::vector<_SerialRemap_T> got;
            ASSERT_TRUE(trace.CopyLayerLines(ofSplit ? CSerialTraceCache::kSplitLine : CSerialTraceCache::kLinkLine, 0,
                                             expected.size(), got));
            EXPECT_EQ(got, expected) << (ofSplit ? "split" : "link");
        }
        for (std::uint32_t row = 0; row < whole.data.size(); ++row)
            ASSERT_EQ(trace.GetDataRowPacket(row), whole.data[row] == 0xFFFFFFFFu ? -1 : std::int64_t(whole.data[row]))
                << "data row " << row;
        CSerialTraceLayers::SetDefaultCacheBytesForTesting(0);
    }
}

} // namespace

namespace {

// The farthest packet any packet's marks reach past it in a trace (link
// targets and split steps with what their link group adds), as the layers'
// rule reads the records, written out here on the trace itself.
std::uint32_t LongestReach(const GoldenSerialTrace& t)
{
    std::uint32_t longest = 0;
    const auto n = static_cast<std::uint32_t>(t.packets.size());
    for (std::uint32_t e = 0; e < n; ++e) {
        const auto& p = t.packets[e];
        const bool tlp = serialkind::IsTlp(p.kind);
        const std::uint32_t d = p.linkDistance & 0x7FFF;
        const bool grouped = tlp && d != 0 && !(p.linkDistance & 0x8000);
        std::uint32_t reach = grouped ? d : 0;
        if (p.splitForward) {
            std::uint32_t extra = 0;
            if (grouped && e + d < n)
                for (std::uint32_t j = e + 1; j < e + d; ++j)
                    if (serialkind::IsTlp(t.packets[j].kind) && j + t.packets[j].linkDistance == e + d)
                        extra += t.packets[j].splitForward;
            reach = std::max(reach, p.splitForward + extra);
        }
        longest = std::max(longest, reach);
    }
    return longest;
}

struct Windows {
    std::uint64_t maxReach;
    std::uint32_t quietSearch;
};

// An opened file's layers placed when read (no block built ahead): the
// blocks met first in every order (forward, backward, from the middle,
// shuffled), with blocks of 1 to 7 packets and the default windows or small
// ones (quiet points looked for 1 to 16 packets back, so that many proofs
// fail and blocks are placed from the nearest placed one), every line and
// data entry is the whole-file build's, through a cache of one block. With
// windows shorter than what the trace's packets reach, the lines are the
// whole file's once the background check has passed every block (and
// found the long reach).
TEST(SerialTraceLayersOrderTest, BlocksPlacedWhenReadGiveTheWholeFileLayersInEveryReadingOrder)
{
    const Windows windows[] = {{0, 0}, {64, 16}, {64, 4}, {64, 1}, {24, 3}, {6, 2}};
    int exactBeforeCheck = 0, exactAfterCheck = 0, longReaches = 0;
    std::uint64_t quiet = 0, placed = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        GoldenSerialTrace t = RandomTrace(seed, 40 + seed % 150);
        Lcg rng(seed + 9000);
        std::vector<std::uint32_t> sizes;
        for (int k = 0; k < 6; ++k)
            sizes.push_back(1 + rng.Below(7));
        CutBlocks(t, sizes);
        const Layers whole = qbtest::WholeFileLayers(t);
        const std::uint32_t longest = LongestReach(t);
        for (const Windows& w : windows) {
            CSerialTraceLayers::SetWindowsForTesting(w.maxReach, w.quietSearch);
            const std::uint64_t maxReach = w.maxReach ? w.maxReach : CSerialTraceLayers::kMaxReach;
            for (const auto& order : Orders(static_cast<std::uint32_t>(t.blocks.size()), seed, 1)) {
                for (const bool checkFirst : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "seed " << seed << " windows " << w.maxReach << "/"
                                                    << w.quietSearch << " check first " << checkFirst << " order "
                                                    << testing::PrintToString(order));
                    qbtest::MemorySerialSource source(t);
                    CSerialTraceLayers layers;
                    layers.Reset(qbtest::GoldenSerialHeader(t), qbtest::GoldenSerialBlocks(t));
                    layers.SetOnDemand(source);
                    layers.SetCacheBytes(1);
                    std::string error;
                    if (checkFirst)
                        for (std::uint32_t b = 0; b < layers.GetBlockCount(); ++b)
                            ASSERT_TRUE(layers.CheckBlock(b, error)) << error;
                    ASSERT_EQ(layers.GetPlacedBlockCount(), 0u);
                    // Each block's first lines met in the order.
                    const auto link = layers.GetLinkLayer();
                    const auto split = layers.GetSplitLayer();
                    for (const std::uint32_t b : order) {
                        const std::uint64_t at = layers.GetLinkPosition(b);
                        if (at < link.size() && (longest <= maxReach || checkFirst))
                            ASSERT_EQ(link[at], whole.link[at]) << "link line " << at << "\n" << Describe(t);
                        const std::uint64_t sp = layers.GetSplitPosition(b);
                        if (sp < split.size() && (longest <= maxReach || checkFirst))
                            ASSERT_EQ(split[sp], whole.split[sp]) << "split line " << sp << "\n" << Describe(t);
                    }
                    if (!checkFirst)
                        for (std::uint32_t b = 0; b < layers.GetBlockCount(); ++b)
                            ASSERT_TRUE(layers.CheckBlock(b, error)) << error;
                    EXPECT_EQ(layers.HasLongReach(), longest > maxReach);
                    longReaches += layers.HasLongReach() ? 1 : 0;
                    quiet += layers.GetQuietPlacements();
                    placed += layers.GetPlacedBlockCount();
                    ASSERT_EQ(link.size(), whole.link.size());
                    ASSERT_EQ(split.size(), whole.split.size());
                    ASSERT_EQ(std::vector<_SerialRemap_T>(link), whole.link) << Describe(t);
                    ASSERT_EQ(std::vector<_SerialRemap_T>(split), whole.split) << Describe(t);
                    ASSERT_EQ(std::vector<std::uint32_t>(layers.GetDataView()), whole.data);
                    for (const bool ofSplit : {false, true}) {
                        std::vector<_SerialRemap_T> copied;
                        ASSERT_TRUE(layers.CopyLines(ofSplit, 0, ofSplit ? split.size() : link.size(), copied));
                        ASSERT_EQ(copied, ofSplit ? whole.split : whole.link);
                    }
                    ++(longest <= maxReach && !checkFirst ? exactBeforeCheck : exactAfterCheck);
                }
            }
        }
    }
    CSerialTraceLayers::SetWindowsForTesting(0, 0);
    // The cases did meet what the rule is about: proofs that held and
    // failed, windows too short for the trace's reach.
    std::printf("exact before the check %d, after it %d, long reaches %d, placements %llu, from quiet points %llu\n",
                exactBeforeCheck, exactAfterCheck, longReaches, static_cast<unsigned long long>(placed),
                static_cast<unsigned long long>(quiet));
    EXPECT_GT(exactBeforeCheck, 600);
    EXPECT_GT(exactAfterCheck, 900);
    EXPECT_GT(longReaches, 250);
    EXPECT_GT(quiet, 5000u);
    EXPECT_GT(placed - quiet, 15000u);
}

// A split step that reaches past the window (a request whose completion
// comes 40 packets on, windows of 6 packets): a block after the request
// found a quiet point that is none, and its lines miss the completion the
// chain took; the background check finds the long step and every block is
// placed again, in order: the whole-file lines.
TEST(SerialTraceLayersOrderTest, AStepPastTheWindowFoundByTheCheckPlacesEveryBlockAgain)
{
    GoldenSerialTrace t;
    t.linkWidth = 4;
    auto add = [&t](std::uint16_t cls, std::uint16_t code) {
        qbtest::GoldenSerialPacket p;
        p.kind = GoldenKind(cls, code, 0);
        p.symbols = cls == 0x300 ? qbtest::GoldenDllp(0) : qbtest::GoldenTlp(0x40);
        t.packets.push_back(p);
        return static_cast<std::uint32_t>(t.packets.size() - 1);
    };
    const auto rd = add(0x200, 1);
    t.packets[rd].linkDistance = 0x8000;
    for (int k = 0; k < 39; ++k)
        add(0x400, 3);
    const auto cpl = add(0x200, 16);
    t.packets[cpl].linkDistance = 0x8000;
    t.packets[rd].splitForward = t.packets[cpl].splitBackward = static_cast<std::uint16_t>(cpl - rd);
    for (int k = 0; k < 8; ++k)
        add(0x400, 3);
    CutBlocks(t, {4});
    const Layers whole = qbtest::WholeFileLayers(t);
    CSerialTraceLayers::SetWindowsForTesting(6, 2);
    qbtest::MemorySerialSource source(t);
    CSerialTraceLayers layers;
    layers.Reset(qbtest::GoldenSerialHeader(t), qbtest::GoldenSerialBlocks(t));
    layers.SetOnDemand(source);
    // (the lines from the completion's block on, read first)
    const std::uint32_t completionBlock = cpl / 4;
    ASSERT_EQ(layers.GetBlockFirst(completionBlock), cpl);
    const std::uint64_t from = layers.GetSplitPosition(completionBlock);
    const std::uint64_t count = whole.split.size() - from;
    std::vector<_SerialRemap_T> before;
    ASSERT_TRUE(layers.CopyLines(true, from, count, before));
    EXPECT_GT(layers.GetQuietPlacements(), 0u);
    EXPECT_NE(before, std::vector<_SerialRemap_T>(whole.split.begin() + std::ptrdiff_t(from), whole.split.end()));
    std::string error;
    for (std::uint32_t b = 0; b < layers.GetBlockCount(); ++b)
        ASSERT_TRUE(layers.CheckBlock(b, error)) << error;
    EXPECT_TRUE(layers.HasLongReach());
    EXPECT_EQ(layers.GetPlacedBlockCount(), 0u);
    EXPECT_EQ(std::vector<_SerialRemap_T>(layers.GetSplitLayer()), whole.split);
    EXPECT_EQ(std::vector<_SerialRemap_T>(layers.GetLinkLayer()), whole.link);
    CSerialTraceLayers::SetWindowsForTesting(0, 0);
}

// An opened file serves every line before its background check has run
// (the check held, as for the first screen): the link, split and data
// layers read from the far end first are the whole-file build's, and
// the trace is complete only once the check is let go.
TEST(SerialTraceLayersOrderTest, AnOpenedFileServesTheWholeFileLinesBeforeItsCheckRuns)
{
    qbtest::RegisterBusModels();
    tracetest::TempFolder folder;
    tracetest::NoteRecorder rec;
    tracetest::TestDocument doc;
    CSerialTraceCache::SetFirstScreenWaitForTesting(10 * 60 * 1000);
    GoldenSerialTrace t = RandomTrace(91, 3000);
    CutBlocks(t, {64, 100, 37});
    t.viewPosition = 2500;
    t.setupBytes = qbtest::GoldenSerialSetupBytes();
    const Layers whole = qbtest::WholeFileLayers(t);
    const std::string path = folder.path + "before-check.str";
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
    CSerialTrace trace(&rec.bus);
    trace.SetDocument(&doc);
    trace.HoldBuildForFirstScreen();
    ASSERT_TRUE(trace.OpenFile(path)) << trace.GetErrorText();
    ASSERT_TRUE(tracetest::WaitFor(rec, [&] { return rec.Count(WM_TRACE_READY) >= 1; }));
    for (const bool ofSplit : {false, true}) {
        const std::vector<_SerialRemap_T>& expected = ofSplit ? whole.split : whole.link;
        const int kind = ofSplit ? CSerialTraceCache::kSplitLine : CSerialTraceCache::kLinkLine;
        for (std::size_t first = expected.size(); first > 0;) {
            const std::size_t count = std::min<std::size_t>(first, 97);
            first -= count;
            std::vector<_SerialRemap_T> got;
            ASSERT_TRUE(trace.CopyLayerLines(kind, first, count, got));
            ASSERT_EQ(got, std::vector<_SerialRemap_T>(expected.begin() + std::ptrdiff_t(first),
                                                       expected.begin() + std::ptrdiff_t(first + count)))
                << (ofSplit ? "split" : "link") << " lines from " << first;
        }
    }
    for (std::uint32_t row = static_cast<std::uint32_t>(whole.data.size()); row-- > 0;)
        ASSERT_EQ(trace.GetDataRowPacket(row), whole.data[row] == 0xFFFFFFFFu ? -1 : std::int64_t(whole.data[row]))
            << "data row " << row;
    EXPECT_FALSE(trace.IsComplete());
    EXPECT_EQ(rec.Count(WM_TRACE_LOADED), 0);
    trace.ReleaseBuild();
    ASSERT_TRUE(tracetest::WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) >= 1; }));
    EXPECT_TRUE(trace.IsComplete());
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0);
    CSerialTraceCache::SetFirstScreenWaitForTesting(0);
}

} // namespace

namespace {

// The data display's row labels of an opened trace whose trigger lies far
// from its start, read while the file's check is held (as for the first
// screen) and again after it ended, with the default windows and with
// small ones (quiet points that fail, a check that finds steps past the
// window and places every block again): the row count, the trigger row,
// the first, trigger and last rows' packets and "Sample" labels are the
// whole-file build's, before the check as after it.
TEST(SerialTraceLayersOrderTest, DataRowLabelsOfAnOpenedFileAreTheWholeFileOnesBeforeAndAfterItsCheck)
{
    qbtest::RegisterBusModels();
    tracetest::TempFolder folder;
    tracetest::NoteRecorder rec;
    tracetest::TestDocument doc;
    CSerialTraceCache::SetFirstScreenWaitForTesting(10 * 60 * 1000);
    struct Windows {
        std::uint64_t maxReach;
        std::uint32_t quietSearch;
    };
    int run = 0;
    for (const Windows w : {Windows{0, 0}, Windows{6, 2}})
    for (const std::uint32_t trigger : {2400u, 2999u}) {
        SCOPED_TRACE(testing::Message() << "windows " << w.maxReach << "/" << w.quietSearch << " trigger " << trigger);
        CSerialTraceLayers::SetWindowsForTesting(w.maxReach, w.quietSearch);
        GoldenSerialTrace t = RandomTrace(97, 3000);
        CutBlocks(t, {64, 100, 37});
        t.triggerPosition = trigger;
        t.viewPosition = trigger;
        t.setupBytes = qbtest::GoldenSerialSetupBytes();
        const Layers whole = qbtest::WholeFileLayers(t);
        // The expected labels: the whole-file data view, and its first row
        // whose packet is not before the trigger's.
        const std::int64_t rows = static_cast<std::int64_t>(whole.data.size());
        std::int64_t triggerRow = 0;
        while (triggerRow < rows && whole.data[std::size_t(triggerRow)] < trigger)
            ++triggerRow;
        ASSERT_GT(triggerRow, 500);   // (far from the start)
        auto packetOf = [&](std::int64_t row) {
            const std::uint32_t p = whole.data[std::size_t(row)];
            return p == 0xFFFFFFFFu ? std::int64_t(-1) : std::int64_t(p);
        };
        const std::string path = folder.path + "row-labels-" + std::to_string(run++) + ".str";
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
        rec.notes.clear();
        CSerialTrace trace(&rec.bus);
        trace.SetDocument(&doc);
        trace.HoldBuildForFirstScreen();
        ASSERT_TRUE(trace.OpenFile(path)) << trace.GetErrorText();
        ASSERT_TRUE(tracetest::WaitFor(rec, [&] { return rec.Count(WM_TRACE_READY) >= 1; }));
        CSerialTraceLines lines;
        lines.SetTrace(&trace);
        lines.SetMode(serialgrid::kDataDisplay);
        auto expectLabels = [&](const char* when) {
            SCOPED_TRACE(when);
            lines.Refresh();
            // (the trigger row first, as the window asks for it first)
            ASSERT_EQ(lines.GetTriggerRow(), triggerRow);
            ASSERT_EQ(lines.GetRowCount(), rows);
            std::vector<std::int64_t> sample;
            for (std::int64_t r = 0; r < 20; ++r)
                sample.push_back(r);
            for (std::int64_t r = triggerRow - 10; r < triggerRow + 10; ++r)
                sample.push_back(r);
            for (std::int64_t r = rows - 20; r < rows; ++r)
                sample.push_back(r);
            for (const std::int64_t r : sample) {
                if (r < 0 || r >= rows)
                    continue;
                EXPECT_EQ(serialgrid::RowHeadingText(r, lines.GetTriggerRow()), std::to_string(r - triggerRow))
                    << "row " << r;
                EXPECT_EQ(trace.GetDataRowPacket(std::uint32_t(r)), packetOf(r)) << "row " << r;
            }
            EXPECT_EQ(lines.PacketToRow(trigger, false), triggerRow);
        };
        expectLabels("check held");
        EXPECT_FALSE(trace.IsComplete());
        trace.ReleaseBuild();
        ASSERT_TRUE(tracetest::WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) >= 1; }));
        EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0);
        expectLabels("check ended");
    }
    CSerialTraceLayers::SetWindowsForTesting(0, 0);
    CSerialTraceCache::SetFirstScreenWaitForTesting(0);
}

} // namespace

namespace {

// The same labels read again and again while the file's check runs beside
// them (the check let go at once, as for a window not on screen): every
// reading gives the whole-file trigger row and row count.
TEST(SerialTraceLayersOrderTest, DataRowLabelsReadWhileTheCheckRunsAreTheWholeFileOnes)
{
    qbtest::RegisterBusModels();
    tracetest::TempFolder folder;
    tracetest::NoteRecorder rec;
    tracetest::TestDocument doc;
    GoldenSerialTrace t = RandomTrace(98, 40000);
    CutBlocks(t, {64, 100, 37});
    t.triggerPosition = 30000;
    t.viewPosition = 30000;
    t.setupBytes = qbtest::GoldenSerialSetupBytes();
    const Layers whole = qbtest::WholeFileLayers(t);
    const std::int64_t rows = static_cast<std::int64_t>(whole.data.size());
    std::int64_t triggerRow = 0;
    while (triggerRow < rows && whole.data[std::size_t(triggerRow)] < t.triggerPosition)
        ++triggerRow;
    const std::string path = folder.path + "row-labels-checked.str";
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
    CSerialTrace trace(&rec.bus);
    trace.SetDocument(&doc);
    ASSERT_TRUE(trace.OpenFile(path)) << trace.GetErrorText();
    ASSERT_TRUE(tracetest::WaitFor(rec, [&] { return rec.Count(WM_TRACE_READY) >= 1; }));
    trace.ReleaseBuild();
    CSerialTraceLines lines;
    lines.SetTrace(&trace);
    lines.SetMode(serialgrid::kDataDisplay);
    int readings = 0;
    do {
        lines.Refresh();
        ASSERT_EQ(lines.GetRowCount(), rows) << "reading " << readings;
        ASSERT_EQ(lines.GetTriggerRow(), triggerRow) << "reading " << readings;
        ++readings;
    } while (!trace.IsComplete());
    ASSERT_TRUE(tracetest::WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) >= 1; }));
    lines.Refresh();
    EXPECT_EQ(lines.GetTriggerRow(), triggerRow);
}

} // namespace
