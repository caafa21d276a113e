// The link, split and data layers: implicit acknowledgement, a DLLP that
// acknowledges TLPs of the previous block, a completion in a later block
// (the resume entry), the all-TLPs data view, every block arrival order
// giving the layers of the whole-file build, and a block whose lines
// exceed its counts.

#include "SerialTraceTestSource.h"
#include "trace/serial/CSerialTraceLayers.h"
#include "trace/serial/SerialPacketKind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

using qbtest::GoldenKind;
using qbtest::GoldenSerialTrace;

using Lines = std::vector<_SerialRemap_T>;

// Builds traces packet by packet and gives the block table the counts the
// layer rules imply.
class LayerTraceBuilder {
public:
    GoldenSerialTrace t;

    LayerTraceBuilder() { t.linkWidth = 4; }

    std::uint32_t Add(std::uint16_t cls, std::uint16_t code, int dir)
    {
        qbtest::GoldenSerialPacket p;
        p.kind = GoldenKind(cls, code, dir);
        p.symbols = cls == 0x300 ? qbtest::GoldenDllp(0) : qbtest::GoldenTlp(0x40);
        p.time = 100 + 10 * t.packets.size();
        t.packets.push_back(p);
        return static_cast<std::uint32_t>(t.packets.size() - 1);
    }
    std::uint32_t Skp() { return Add(0x400, 3, 0); }
    // A TLP and its Ack distance packets later (filler between).
    void Ack(std::uint32_t tlp, std::uint32_t ack)
    {
        t.packets[tlp].linkDistance = static_cast<std::uint16_t>(ack - tlp);
        t.packets[ack].linkDistance = static_cast<std::uint16_t>(ack - tlp);
    }
    void Split(std::uint32_t from, std::uint32_t to)
    {
        t.packets[from].splitForward = static_cast<std::uint16_t>(to - from);
        t.packets[to].splitBackward = static_cast<std::uint16_t>(to - from);
    }

    // Blocks ending at the given packet indexes; counts from the rules.
    void Blocks(const std::vector<std::uint32_t>& lasts)
    {
        t.blocks.clear();
        for (std::uint32_t last : lasts) {
            qbtest::GoldenSerialBlock b;
            b.lastPacket = last;
            t.blocks.push_back(b);
        }
        qbtest::GiveBlockLineCounts(t);
        std::uint32_t split = 0, link = 0, data = 0;
        for (const qbtest::GoldenSerialBlock& b : t.blocks) {
            split += b.splitLines;
            link += b.linkLines;
            data += b.dataLines;
        }
        t.counters = {};
        t.counters[46] = split;
        t.counters[47] = link;
        t.counters[48] = data;
        for (const auto& p : t.packets) {
            if (serialkind::IsTlp(p.kind))
                ++t.counters[0];
            if (p.kind == GoldenKind(0x200, 1, serialkind::KindDirection(p.kind)))
                ++t.counters[2];
        }
    }
};

using Layers = qbtest::SerialLayers;

TEST(SerialTraceLayersTest, ImplicitAcknowledgement)
{
    LayerTraceBuilder b;
    const auto rd = b.Add(0x200, 1, 0);   // MRd32
    const auto wr = b.Add(0x200, 5, 0);   // MWr32, implicit
    const auto cpl = b.Add(0x200, 16, 1); // CplD, implicit
    b.t.packets[wr].linkDistance = 0x8000;
    b.t.packets[cpl].linkDistance = 0x8000;
    b.Split(rd, cpl);
    b.Blocks({2});
    const Layers l = qbtest::WholeFileLayers(b.t);
    EXPECT_EQ(l.link, (Lines{{0, 0}, {2, 1}, {6, 1}, {2, 2}, {6, 2}}));
    // In the split chain the implicitly acknowledged completion is an
    // element without link group.
    EXPECT_EQ(l.split, (Lines{{1, 0}, {5, 0}, {5, 2}, {2, 1}, {6, 1}}));
    // Split = 0 here (the head's extra line and the completion's missing
    // one cancel) with a read request: the data view lists every TLP.
    EXPECT_EQ(l.data, (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(qbtest::LayersInOrder(b.t, {0}).split, l.split);
}

TEST(SerialTraceLayersTest, DllpAcknowledgingTheBlockBefore)
{
    LayerTraceBuilder b;
    const auto wr = b.Add(0x200, 5, 0);
    b.Skp();
    const auto ack = b.Add(0x300, 1, 1);
    b.Skp();
    b.Ack(wr, ack);
    b.Blocks({1, 3});
    const Lines expected{{2, 0}, {6, 0}, {6, 2}, {0, 1}, {0, 3}};
    EXPECT_EQ(qbtest::WholeFileLayers(b.t).link, expected);
    // Either order: block 1 leaves its first slot for block 0's target line.
    EXPECT_EQ(qbtest::LayersInOrder(b.t, {0, 1}).link, expected);
    EXPECT_EQ(qbtest::LayersInOrder(b.t, {1, 0}).link, expected);
    const Layers only1 = qbtest::LayersInOrder(b.t, {1});
    EXPECT_EQ(only1.link[3], (_SerialRemap_T{0, -1}));
    EXPECT_EQ(only1.link[4], (_SerialRemap_T{0, 3}));
}

TEST(SerialTraceLayersTest, CompletionInALaterBlockResumes)
{
    LayerTraceBuilder b;
    const auto rd = b.Add(0x200, 1, 0);
    b.Skp();
    b.Skp();
    const auto cpl = b.Add(0x200, 16, 1);
    b.Split(rd, cpl);
    b.Blocks({1, 3});
    const Lines expected{{1, 0}, {5, 0}, {5, 3}, {0, 1}, {0, 2}};
    EXPECT_EQ(qbtest::WholeFileLayers(b.t).split, expected);
    // Block 0 alone: the chain reaches beyond it, so its scan stops at the
    // request and leaves the lines to block 1.
    EXPECT_EQ(qbtest::LayersInOrder(b.t, {0}).split[0], (_SerialRemap_T{0, -1}));
    EXPECT_EQ(qbtest::LayersInOrder(b.t, {0, 1}).split, expected);
    EXPECT_EQ(qbtest::LayersInOrder(b.t, {1, 0}).split, expected);
}

TEST(SerialTraceLayersTest, AllTlpsDataView)
{
    LayerTraceBuilder b;
    b.Add(0x200, 1, 0);    // MRd32
    b.Add(0x200, 9, 0);    // CfgRd0
    b.Add(0x200, 5, 0);    // MWr32
    b.Add(0x300, 1, 1);
    b.Add(0x200, 16, 1);   // CplD
    b.Blocks({4});
    // Split lines counted: only the always-added TLPs.
    EXPECT_EQ(qbtest::WholeFileLayers(b.t).data, (std::vector<std::uint32_t>{2, 4}));
    // No split grouping (Split = 0) and read requests: every TLP.
    b.t.counters[46] = 0;
    b.t.counters[48] = 2;
    CSerialTraceLayers layers;
    layers.Reset(qbtest::GoldenSerialHeader(b.t), qbtest::GoldenSerialBlocks(b.t));
    EXPECT_TRUE(layers.GetAllTlps());
    const Layers l = qbtest::WholeFileLayers(b.t);
    EXPECT_EQ(l.data, (std::vector<std::uint32_t>{0, 1, 2, 4}));
    // Without read requests the flag stays off.
    b.t.counters[2] = 0;
    layers.Reset(qbtest::GoldenSerialHeader(b.t), qbtest::GoldenSerialBlocks(b.t));
    EXPECT_FALSE(layers.GetAllTlps());
}

// A longer trace: requests with split completions (one in two parts), link
// groups, implicit acknowledgements, filler; blocks cut across chains and
// link groups. Every arrival order of the blocks gives the whole-file layers.
GoldenSerialTrace MixedTrace()
{
    LayerTraceBuilder b;
    for (int round = 0; round < 4; ++round) {
        const auto rd = b.Add(0x200, round % 2 ? 2 : 1, 0);
        const auto ack = b.Add(0x300, 1, 1);
        b.Ack(rd, ack);
        if (round % 2)
            b.Skp();
        const auto cpl = b.Add(0x200, 16, 1);
        const auto ack2 = b.Add(0x300, 1, 0);
        b.Ack(cpl, ack2);
        b.Split(rd, cpl);
        if (round == 2) {
            const auto cpl2 = b.Add(0x200, 16, 1);
            b.t.packets[cpl2].linkDistance = 0x8000;
            b.Split(cpl, cpl2);
        }
        const auto wr = b.Add(0x200, 5, 0);
        b.t.packets[wr].linkDistance = 0x8000;
        const auto wr2 = b.Add(0x200, 6, 1);
        b.Skp();
        const auto ack3 = b.Add(0x300, 1, 0);
        b.Ack(wr2, ack3);
        b.Skp();
    }
    b.Blocks({6, 12, 21, static_cast<std::uint32_t>(b.t.packets.size() - 1)});
    return b.t;
}

TEST(SerialTraceLayersTest, EveryArrivalOrderGivesTheWholeFileLayers)
{
    for (const auto& cuts : std::vector<std::vector<std::uint32_t>>{{6, 12, 21}, {2, 9, 25}, {4, 15, 30}}) {
        GoldenSerialTrace t = MixedTrace();
        LayerTraceBuilder b;
        b.t = t;
        std::vector<std::uint32_t> lasts = cuts;
        lasts.push_back(static_cast<std::uint32_t>(t.packets.size() - 1));
        b.Blocks(lasts);
        SCOPED_TRACE(::testing::PrintToString(cuts));
        const Layers whole = qbtest::WholeFileLayers(b.t);
        ASSERT_EQ(std::count(whole.link.begin(), whole.link.end(), _SerialRemap_T{0, -1}), 0);
        ASSERT_EQ(std::count(whole.split.begin(), whole.split.end(), _SerialRemap_T{0, -1}), 0);
        std::vector<std::uint32_t> order(lasts.size());
        std::iota(order.begin(), order.end(), 0u);
        do {
            SCOPED_TRACE(::testing::PrintToString(order));
            const Layers got = qbtest::LayersInOrder(b.t, order);
            ASSERT_EQ(got.link, whole.link);
            ASSERT_EQ(got.split, whole.split);
            ASSERT_EQ(got.data, whole.data);
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST(SerialTraceLayersTest, ABlockBeyondItsCountsNeverOverwritesItsNeighbour)
{
    LayerTraceBuilder b;
    const auto wr = b.Add(0x200, 5, 0);
    const auto ack = b.Add(0x300, 1, 1);
    b.Ack(wr, ack);
    b.Skp();
    b.Skp();
    b.Blocks({1, 3});
    b.t.blocks[0].linkLines = 0;   // the instrument under-counted block 0
    b.t.counters[47] = 1;
    qbtest::MemorySerialSource source(b.t);
    CSerialTraceLayers layers;
    layers.Reset(qbtest::GoldenSerialHeader(b.t), qbtest::GoldenSerialBlocks(b.t));
    std::string error;
    ASSERT_TRUE(layers.BuildBlock(source, 1, nullptr, error));
    ASSERT_TRUE(layers.BuildBlock(source, 0, nullptr, error));
    // Block 1's lines stay; block 0 lost the line it had no room for.
    EXPECT_EQ(layers.GetLinkLayer()[2], (_SerialRemap_T{0, 2}));
    EXPECT_EQ(layers.GetLinkLayer()[3], (_SerialRemap_T{0, 3}));
    EXPECT_EQ(layers.GetLinkLayer()[0], (_SerialRemap_T{2, 0}));
    EXPECT_EQ(layers.GetLinkLayer()[1], (_SerialRemap_T{6, 0}));
}

TEST(SerialTraceLayersTest, DistancesBoundedByThePacketCount)
{
    LayerTraceBuilder b;
    const auto rd = b.Add(0x200, 1, 0);
    b.t.packets[rd].linkDistance = 0x7FFF;
    b.t.packets[rd].splitForward = 0xFFFF;
    const auto wr = b.Add(0x200, 5, 0);
    b.t.packets[wr].linkDistance = 0x1234;
    const auto cpl = b.Add(0x200, 16, 1);
    b.t.packets[cpl].splitBackward = 0xFFFF;
    b.Blocks({2});
    const Layers l = qbtest::WholeFileLayers(b.t);   // no read outside, no crash
    EXPECT_EQ(l.link[0], (_SerialRemap_T{2, 0}));
    const Layers byBlock = qbtest::LayersInOrder(b.t, {0});
    EXPECT_EQ(byBlock.link, l.link);
}

TEST(SerialTraceLayersTest, DataLinesOfTheBlockTableBoundedByThePacketCount)
{
    LayerTraceBuilder b;
    b.Add(0x200, 5, 0);   // MWr32
    b.Add(0x200, 5, 0);
    b.Blocks({0, 1});
    // A damaged block table puts block 1's data lines far past the packets
    // (a value near 2^31 would have the view grow by gigabytes).
    b.t.blocks[0].dataLines = 0x100000u;
    qbtest::MemorySerialSource source(b.t);
    CSerialTraceLayers layers;
    layers.Reset(qbtest::GoldenSerialHeader(b.t), qbtest::GoldenSerialBlocks(b.t));
    std::string error;
    layers.BuildBlock(source, 1, nullptr, error);
    layers.BuildBlock(source, 0, nullptr, error);
    EXPECT_LE(layers.GetDataView().size(), b.t.packets.size());
    EXPECT_EQ(layers.GetDataView()[0], 0u);
}

TEST(SerialTraceLayersTest, StopFailsTheBlock)
{
    const GoldenSerialTrace t = MixedTrace();
    qbtest::MemorySerialSource source(t);
    CSerialTraceLayers layers;
    layers.Reset(qbtest::GoldenSerialHeader(t), qbtest::GoldenSerialBlocks(t));
    std::atomic<bool> stop{true};
    std::string error;
    EXPECT_FALSE(layers.BuildBlock(source, 0, &stop, error));
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(layers.RebuildLayers(source, &stop, error));
}

} // namespace

namespace {

// A split chain over several blocks (request, its Ack, the completion and
// its Ack each a block of its own) gives the whole-file layers in any
// arrival order: forward, backward, from the middle (as an opened file
// builds them) and shuffled.
TEST(SerialTraceLayersTest, ChainsOverSeveralBlocksInEveryOrder)
{
    struct Case {
        const char* name;
        GoldenSerialTrace trace;
        std::uint32_t blockPackets;
        bool ownCounters;   // the trace keeps its header counters
    };
    std::vector<Case> cases;
    cases.push_back({"golden trace", qbtest::MakeGoldenSerialTrace(), 1, true});
    for (std::uint32_t size : {1u, 2u, 3u, 7u})
        cases.push_back({"mixed trace", MixedTrace(), size, false});
    for (Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", blocks of " << c.blockPackets);
        LayerTraceBuilder b;
        b.t = c.trace;
        const auto n = static_cast<std::uint32_t>(b.t.packets.size());
        std::vector<std::uint32_t> lasts;
        for (std::uint32_t last = c.blockPackets - 1; last < n - 1; last += c.blockPackets)
            lasts.push_back(last);
        lasts.push_back(n - 1);
        if (c.ownCounters) {
            b.t.blocks.clear();
            for (std::uint32_t last : lasts)
                b.t.blocks.push_back({last});
            qbtest::GiveBlockLineCounts(b.t);
        } else {
            b.Blocks(lasts);
        }
        const Layers whole = qbtest::WholeFileLayers(b.t);
        const auto count = static_cast<std::uint32_t>(lasts.size());
        std::vector<std::uint32_t> forward(count), backward(count), middle;
        std::iota(forward.begin(), forward.end(), 0u);
        std::iota(backward.rbegin(), backward.rend(), 0u);
        for (std::uint32_t k = count / 2; k < count; ++k)
            middle.push_back(k);
        for (std::uint32_t k = count / 2; k-- > 0;)
            middle.push_back(k);
        std::vector<std::vector<std::uint32_t>> orders = {forward, backward, middle};
        std::vector<std::uint32_t> shuffled = forward;
        std::uint32_t seed = 7;
        for (int k = 0; k < 200; ++k) {
            for (std::size_t i = shuffled.size() - 1; i > 0; --i) {
                seed = seed * 1103515245u + 12345u;
                std::swap(shuffled[i], shuffled[(seed >> 8) % (i + 1)]);
            }
            orders.push_back(shuffled);
        }
        for (const auto& order : orders) {
            SCOPED_TRACE(::testing::PrintToString(order));
            const Layers got = qbtest::LayersInOrder(b.t, order);
            ASSERT_EQ(got.link, whole.link);
            ASSERT_EQ(got.split, whole.split);
            ASSERT_EQ(got.data, whole.data);
        }
    }
}

} // namespace

// The check of blocks of random packets (TLPs of every code, DLLPs, others;
// link distances short, with the implicit acknowledgement, or none; split
// steps or none) over the records as stored and as structures, against a
// walk that takes each packet's marks one by one: its link group's target,
// its split step, and for a TLP with both its step plus those of the TLPs
// after it with the same target. Blocks of 1 to 2003 packets (lengths
// around multiples of eight), with the default window and a short one.
TEST(SerialTraceLayersTest, BlockMeasuresOfRandomBlocksAreThoseOfAPacketByPacketWalk)
{
    const std::uint16_t classes[] = {0x200, 0x200, 0x200, 0x300, 0x400, 0x100};
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    constexpr std::uint32_t kAfter = 300;   // records given past a block (every target within them)
    LayerTraceBuilder b;
    std::vector<std::uint32_t> lasts;
    const std::uint32_t lengths[] = {1, 7, 8, 9, 15, 16, 17, 24, 31, 33, 64, 2003, 8, 5, 40, 2000};
    for (int round = 0; round < 6; ++round)
        for (const std::uint32_t length : lengths)
            lasts.push_back((lasts.empty() ? 0 : lasts.back() + 1) + length - 1);
    const std::uint32_t total = lasts.back() + 1 + kAfter;
    lasts.push_back(total - 1);
    for (std::uint32_t k = 0; k < total; ++k) {
        const std::uint32_t at = b.Add(classes[next(6)], static_cast<std::uint16_t>(next(256)), int(next(2)));
        qbtest::GoldenSerialPacket& p = b.t.packets[at];
        const std::uint32_t kind = next(8);
        p.linkDistance = kind < 3   ? 0
                         : kind < 4 ? static_cast<std::uint16_t>(0x8000 | next(0x8000))
                                    : static_cast<std::uint16_t>(1 + next(kind == 7 ? 200 : 12));
        p.splitForward = next(3) == 0 ? 0 : static_cast<std::uint16_t>(1 + next(kind == 6 ? 90 : 20));
    }
    b.Blocks(lasts);
    const auto& packets = b.t.packets;
    for (const std::uint64_t window : {std::uint64_t(0), std::uint64_t(60)}) {
        CSerialTraceLayers::SetWindowsForTesting(window, 0);
        qbtest::MemorySerialSource source(b.t);
        CSerialTraceLayers layers;
        layers.Reset(qbtest::GoldenSerialHeader(b.t), qbtest::GoldenSerialBlocks(b.t));
        layers.SetOnDemand(source);
        const std::uint64_t limit = window ? window : CSerialTraceLayers::kMaxReach;
        int longBlocks = 0;
        for (std::uint32_t block = 0; block + 1 < lasts.size(); ++block) {
            SCOPED_TRACE(::testing::Message() << "block " << block << ", window " << window);
            const std::uint32_t first = layers.GetBlockFirst(block), end = layers.GetBlockEnd(block);
            // The walk.
            std::uint64_t reach = 0;
            bool longReach = false;
            for (std::uint32_t e = first; e < end; ++e) {
                const auto& p = packets[e];
                const bool grouped = serialkind::IsTlp(p.kind) && p.linkDistance >= 1 && p.linkDistance <= 0x7FFF;
                std::uint64_t r = 0;
                if (grouped)
                    r = std::max<std::uint64_t>(r, e + p.linkDistance);
                if (p.splitForward)
                    r = std::max<std::uint64_t>(r, e + p.splitForward);
                if (grouped && p.splitForward) {
                    const std::uint32_t t = e + p.linkDistance;
                    std::uint64_t extra = 0;
                    for (std::uint32_t j = e + 1; j < t; ++j)
                        if (serialkind::IsTlp(packets[j].kind) && j + packets[j].linkDistance == t)
                            extra += packets[j].splitForward;
                    r = std::max<std::uint64_t>(r, e + p.splitForward + extra);
                }
                reach = std::max(reach, r);
                longReach = longReach || (r && r - e > limit);
            }
            longBlocks += longReach ? 1 : 0;
            const std::uint32_t count = end - first + kAfter;
            std::vector<_SerialTracePacketInfo> infos;
            std::vector<_SerialFilter_T> links;
            std::vector<std::uint8_t> infoBytes(count * _SerialTracePacketInfo::kSize),
                linkBytes(count * _SerialFilter_T::kSize);
            for (std::uint32_t k = 0; k < count; ++k) {
                const qbtest::GoldenSerialPacket& p = packets[first + k];
                infos.push_back({p.kind, 1000 + k, 7});
                links.push_back({p.linkDistance, p.splitForward, p.splitBackward});
                infos.back().ToBytes(infoBytes.data() + k * _SerialTracePacketInfo::kSize);
                links.back().ToBytes(linkBytes.data() + k * _SerialFilter_T::kSize);
            }
            CSerialTraceLayers::BlockCheck stored, structured;
            std::string error;
            ASSERT_TRUE(layers.MeasureBlock(block, infoBytes.data(), linkBytes.data(), count, stored, error)) << error;
            ASSERT_TRUE(layers.MeasureBlock(block, infos, links, structured, error)) << error;
            ASSERT_EQ(stored.reach, reach);
            ASSERT_EQ(structured.reach, reach);
            ASSERT_EQ(stored.longReach, longReach);
            ASSERT_EQ(structured.longReach, longReach);
            ASSERT_EQ(stored.dataEntries, structured.dataEntries);
        }
        // (the short window is passed by some blocks and not by others)
        if (window)
            EXPECT_GT(longBlocks, 10);
        else
            EXPECT_EQ(longBlocks, 0);
    }
    CSerialTraceLayers::SetWindowsForTesting(0, 0);
}

// The check of a block in two steps over the records as the file stores
// them and as structures: the farthest packet its marks reach (a link
// group's target; a split step, with the steps of the TLPs of its link
// group added; a group ending past the given records read from the
// source), its data view entries, and a reach past the window; values
// worked out by hand.
TEST(SerialTraceLayersTest, BlockMeasuresOverStoredRecordsAndStructuresAgree)
{
    LayerTraceBuilder b;
    const auto rd = b.Add(0x200, 1, 0);    // 0: MRd32 in the group of 2, step 3
    const auto wr = b.Add(0x200, 5, 0);    // 1: MWr32 in the group of 2, step 4
    const auto ack = b.Add(0x300, 1, 1);   // 2: Ack
    const auto cpl = b.Add(0x200, 16, 1);  // 3: CplD, implicit, no step
    b.Skp();                               // 4
    const auto lone = b.Add(0x200, 16, 1); // 5: CplD, no group, step 1
    b.Skp();                               // 6
    b.Skp();                               // 7
    b.Ack(wr, ack);
    b.t.packets[rd].linkDistance = static_cast<std::uint16_t>(ack - rd);
    b.t.packets[cpl].linkDistance = 0x8000;
    b.t.packets[rd].splitForward = 3;
    b.t.packets[wr].splitForward = 4;
    b.t.packets[lone].splitForward = 1;
    struct Case {
        const char* name;
        std::vector<std::uint32_t> lasts;
        std::uint32_t block;
        std::uint32_t after;   // records given past the block
        std::uint64_t reach;   // rd: max(2, 0 + 3 + 4); wr: max(2, 1 + 4); lone: 5 + 1
        std::uint64_t listed, all;   // data view entries without and with the all-TLPs flag
        std::uint64_t window;         // a reach window of this many packets (0: the default)
        bool longReach;
    };
    const std::vector<Case> cases = {
        {"one block", {7}, 0, 0, 7, 3, 4, 0, false},
        {"the group's target past the records (read from the source)", {1, 7}, 0, 0, 7, 1, 2, 0, false},
        {"the group's target in the records after the block", {1, 7}, 0, 2, 7, 1, 2, 0, false},
        // (rd alone: wr's step, after the block, still adds to rd's reach)
        {"a TLP of the group in the records after the block", {0, 7}, 0, 2, 7, 0, 1, 0, false},
        {"a TLP of the group past the records (read from the source)", {0, 7}, 0, 0, 7, 0, 1, 0, false},
        {"the later block", {1, 7}, 1, 0, 6, 2, 2, 0, false},
        {"a block reaching nothing", {3, 4, 7}, 1, 0, 0, 0, 0, 0, false},
        {"a step past a window of 6", {7}, 0, 0, 7, 3, 4, 6, true},
        {"within a window of 7", {7}, 0, 0, 7, 3, 4, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.Blocks(c.lasts);
        CSerialTraceLayers::SetWindowsForTesting(c.window, 0);
        qbtest::MemorySerialSource source(b.t);
        CSerialTraceLayers layers;
        layers.Reset(qbtest::GoldenSerialHeader(b.t), qbtest::GoldenSerialBlocks(b.t));
        layers.SetOnDemand(source);
        const std::uint32_t first = layers.GetBlockFirst(c.block);
        const std::uint32_t count = layers.GetBlockEnd(c.block) - first + c.after;
        std::vector<_SerialTracePacketInfo> infos;
        std::vector<_SerialFilter_T> links;
        std::vector<std::uint8_t> infoBytes(count * _SerialTracePacketInfo::kSize), linkBytes(count * _SerialFilter_T::kSize);
        for (std::uint32_t k = 0; k < count; ++k) {
            const qbtest::GoldenSerialPacket& p = b.t.packets[first + k];
            infos.push_back({p.kind, 1000 + k, 7});
            links.push_back({p.linkDistance, p.splitForward, p.splitBackward});
            infos.back().ToBytes(infoBytes.data() + k * _SerialTracePacketInfo::kSize);
            links.back().ToBytes(linkBytes.data() + k * _SerialFilter_T::kSize);
        }
        const std::uint64_t entries = layers.GetAllTlps() ? c.all : c.listed;
        CSerialTraceLayers::BlockCheck stored, structured;
        std::string error;
        ASSERT_TRUE(layers.MeasureBlock(c.block, infoBytes.data(), linkBytes.data(), count, stored, error)) << error;
        ASSERT_TRUE(layers.MeasureBlock(c.block, infos, links, structured, error)) << error;
        for (const CSerialTraceLayers::BlockCheck& m : {stored, structured}) {
            EXPECT_EQ(m.reach, c.reach);
            EXPECT_EQ(m.dataEntries, entries);
            EXPECT_EQ(m.longReach, c.longReach);
        }
        // Records that do not cover the block: refused without a text.
        if (count > 0) {
            EXPECT_FALSE(layers.MeasureBlock(c.block, infoBytes.data(), linkBytes.data(), count - 1 - c.after,
                                             stored, error));
            EXPECT_TRUE(error.empty());
        }
        // Kept, the long reach drops the placements as the one-step check does.
        layers.KeepCheck(c.block, structured);
        EXPECT_EQ(layers.HasLongReach(), c.longReach);
    }
    CSerialTraceLayers::SetWindowsForTesting(0, 0);
}
