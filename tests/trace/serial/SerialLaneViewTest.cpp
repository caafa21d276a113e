// The lane view: the geometry of a packet on the lanes, golden lane lines
// of small two-direction traces under the current, version-2 and version-1
// rules with their trigger lines, the version-2 carry, lane groups above 0,
// lines past the end, the view buffers, and blocks joined by their line
// elements (also inside a packet that crosses a block).

#include "SerialTraceTestSource.h"
#include "trace/serial/CSerialLaneView.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using qbtest::GoldenKind;
using Lines = std::vector<SerialLaneLine_T>;

constexpr std::int32_t kNone = -1;

SerialLaneLine_T L0(std::int32_t p, std::int16_t o) { return {p, o, kNone, 0}; }
SerialLaneLine_T L1(std::int32_t p, std::int16_t o) { return {kNone, 0, p, o}; }
SerialLaneLine_T LB(std::int32_t p0, std::int16_t o0, std::int32_t p1, std::int16_t o1) { return {p0, o0, p1, o1}; }
const SerialLaneLine_T kEmpty{};

TEST(SerialLaneViewTest, Geometry)
{
    struct Case {
        std::uint32_t L, g, w, lines;
        std::int32_t offset;
    };
    const Case cases[] = {{8, 0, 1, 8, 7},   {20, 0, 1, 20, 19}, {20, 0, 8, 3, 16}, {20, 1, 8, 3, 12},
                          {16, 1, 8, 3, 12}, {16, 0, 8, 2, 8},   {8, 0, 4, 2, 4},   {6, 0, 4, 2, 6},
                          {24, 0, 4, 6, 20}, {20, 1, 4, 6, 20}, {21, 1, 4, 7, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "L=" << c.L << " g=" << c.g << " w=" << c.w);
        EXPECT_EQ(LaneLinesOf(c.L, c.g, c.w), c.lines);
        EXPECT_EQ(LaneStartOffset(c.L, c.g, c.w), c.offset);
    }
}

// Packets on a x4 link: DLLPs (8 symbols, two lines) and, for the carry,
// a packet of 6 symbols with a data first symbol.
struct LaneTrace {
    qbtest::GoldenSerialTrace t;
    LaneTrace() { t.linkWidth = 4; }
    void Dllp(int dir, std::uint64_t time) { t.packets.push_back(qbtest::GoldenPacket(qbtest::GoldenDllp(0), GoldenKind(0x300, 1, dir), time)); }
    void Six(int dir, std::uint64_t time)
    {
        t.packets.push_back(qbtest::GoldenPacket({0x12, 1, 2, 3, 4, 5}, GoldenKind(0xF00, 0, dir), time));
    }
};

struct Built {
    Lines lines;
    SerialLaneBuildResult result;
};

Built Build(const qbtest::GoldenSerialTrace& t, std::uint32_t major, std::uint32_t nLines, std::int64_t trigger = -1)
{
    qbtest::MemorySerialSource source(t);
    SerialLaneParams p;
    p.majorVersion = major;
    p.linkWidth = t.linkWidth;
    p.firstSaved = 0;
    p.lastSaved = static_cast<std::uint32_t>(t.packets.size() - 1);
    p.triggerPacket = trigger;
    const _SerialTraceLaneInfo info{0, nLines, 0, static_cast<std::uint32_t>(t.packets.size())};
    Built b;
    std::string error;
    EXPECT_TRUE(BuildLaneLines(source, p, info, _SerialTraceLineElement{}, false, 0, b.lines, b.result, &error)) << error;
    return b;
}

TEST(SerialLaneViewTest, CurrentRuleOneAfterTheOther)
{
    LaneTrace lt;
    lt.Dllp(0, 10);
    lt.Dllp(1, 20);
    const Built b = Build(lt.t, 4, 4, 0);
    EXPECT_EQ(b.lines, (Lines{L0(0, 0), L0(0, 4), L1(1, 0), L1(1, 4)}));
    ASSERT_TRUE(b.result.triggerSet);
    EXPECT_EQ(b.result.laneTriggerPosition, 0);   // packet 0's first line
    const Built t1 = Build(lt.t, 4, 4, 1);
    EXPECT_EQ(t1.result.laneTriggerPosition, 2);
    // The version-2 rule gives the same lines for whole DLLPs.
    EXPECT_EQ(Build(lt.t, 2, 4).lines, b.lines);
}

TEST(SerialLaneViewTest, LanesAreTheLowByteOfTheLinkWidth)
{
    LaneTrace lt;
    lt.Dllp(0, 10);
    lt.Dllp(1, 20);
    lt.Six(0, 30);
    const Built x4 = Build(lt.t, 2, 8, 0);
    // A damaged header's high bits change nothing (and overflow nothing).
    lt.t.linkWidth = 0x74530004u;
    EXPECT_EQ(Build(lt.t, 2, 8, 0).lines, x4.lines);
    EXPECT_EQ(Build(lt.t, 3, 8, 0).lines, (lt.t.linkWidth = 4, Build(lt.t, 3, 8, 0).lines));
}

TEST(SerialLaneViewTest, CurrentRuleBothDirectionsAtOnce)
{
    LaneTrace lt;
    lt.Dllp(0, 20);
    lt.Dllp(1, 20);
    const Built b = Build(lt.t, 3, 4, 0);
    EXPECT_EQ(b.lines, (Lines{kEmpty, kEmpty, LB(0, 0, 1, 0), LB(0, 4, 1, 4)}));
    EXPECT_EQ(b.result.laneTriggerPosition, 2);   // packet 0 finished beside packet 1 on line 2
}

TEST(SerialLaneViewTest, VersionTwoCarry)
{
    // Packet 2 (6 symbols) finishes after showing -2 on its first line; the
    // next packet of its direction (1) then shows L - w - 2 = 2 on its last line.
    LaneTrace lt;
    lt.Dllp(1, 5);
    lt.Dllp(0, 10);
    lt.Six(0, 20);
    const Built b = Build(lt.t, 2, 6, 1);
    EXPECT_EQ(b.lines, (Lines{L1(0, 0), L1(0, 4), L0(1, -2), L0(1, 2), L0(2, -2), L0(2, 2)}));
    ASSERT_TRUE(b.result.triggerSet);
    EXPECT_EQ(b.result.laneTriggerPosition, 2);
}

TEST(SerialLaneViewTest, VersionOneForward)
{
    LaneTrace a;
    a.Dllp(0, 10);
    a.Dllp(1, 20);
    const Built b = Build(a.t, 1, 4, 1);
    EXPECT_EQ(b.lines, (Lines{L0(0, 0), L0(0, 4), L1(1, 0), L1(1, 4)}));
    EXPECT_EQ(b.result.laneTriggerPosition, 2);
    EXPECT_EQ(Build(a.t, 0, 4, 0).result.laneTriggerPosition, 0);

    LaneTrace both;
    both.Dllp(0, 10);
    both.Dllp(1, 10);
    EXPECT_EQ(Build(both.t, 1, 4).lines, (Lines{LB(0, 0, 1, 0), LB(0, 4, 1, 4), kEmpty, kEmpty}));
    // Out of lines before the trigger packet: the trigger line is the end line.
    LaneTrace three;
    three.Dllp(0, 10);
    three.Dllp(0, 12);
    three.Dllp(0, 14);
    const Built cut = Build(three.t, 1, 3, 2);
    ASSERT_TRUE(cut.result.triggerSet);
    EXPECT_EQ(cut.result.laneTriggerPosition, 3);
}

TEST(SerialLaneViewTest, BackwardOutOfLinesBeforeTheTrigger)
{
    LaneTrace lt;
    lt.Dllp(0, 10);
    lt.Dllp(0, 12);
    lt.Dllp(0, 14);
    const Built b = Build(lt.t, 4, 3, 0);
    EXPECT_EQ(b.lines, (Lines{L0(1, 4), L0(2, 0), L0(2, 4)}));
    ASSERT_TRUE(b.result.triggerSet);
    EXPECT_EQ(b.result.laneTriggerPosition, -2);   // firstLine - (L + 4g) div w
}

// A view over a trace of two blocks.
class LaneViewFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        lt_.Dllp(0, 10);
        lt_.Dllp(1, 20);
        lt_.Dllp(0, 30);
        lt_.Dllp(1, 40);
        lanes_ = {{100, 104, 0, 2}, {104, 108, 2, 4}};
        elements_.assign(2, _SerialTraceLineElement{});
        params_.majorVersion = 4;
        params_.linkWidth = 4;
        params_.lastSaved = 3;
        params_.firstLineOfFile = 100;
    }
    LaneTrace lt_;
    std::vector<_SerialTraceLaneInfo> lanes_;
    std::vector<_SerialTraceLineElement> elements_;
    SerialLaneParams params_;
};

TEST_F(LaneViewFixture, LinesOfEachBlockAndPastTheEnd)
{
    qbtest::MemorySerialSource source(lt_.t);
    CSerialLaneView view;
    const Lines expected{L0(0, 0), L0(0, 4), L1(1, 0), L1(1, 4), L0(2, 0), L0(2, 4), L1(3, 0), L1(3, 4)};
    for (std::int64_t line = 0; line < 8; ++line)
        EXPECT_EQ(view.GetLaneLine(line, source, params_, lanes_, elements_), expected[line]) << line;
    for (std::int64_t line : {8, 9, 1000000, -1})
        EXPECT_EQ(view.GetLaneLine(line, source, params_, lanes_, elements_), kEmpty) << line;
    EXPECT_EQ(view.GetLaneLine(0, source, params_, {}, {}), kEmpty);
}

TEST_F(LaneViewFixture, ABlockNotArrivedIsAskedForNext)
{
    qbtest::MemorySerialSource source(lt_.t);
    source.SetAvailable(2, 4, false);
    CSerialLaneView view;
    std::vector<std::uint32_t> asked;
    EXPECT_EQ(view.GetLaneLine(5, source, params_, lanes_, elements_, [&](std::uint32_t b) { asked.push_back(b); }),
              kEmpty);
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{1}));
    source.SetAvailable(2, 4, true);
    EXPECT_EQ(view.GetLaneLine(5, source, params_, lanes_, elements_), L0(2, 4));
}

TEST_F(LaneViewFixture, UploadBuildsJoinLikeTheWholeTrace)
{
    // The blocks built as an upload builds them (each block's build gives
    // the previous block's line element) read like one block of the whole
    // trace.
    qbtest::MemorySerialSource source(lt_.t);
    for (std::uint32_t block : {1u, 0u}) {
        Lines lines;
        SerialLaneBuildResult result;
        ASSERT_TRUE(BuildLaneLines(source, params_, lanes_[block], elements_[block], true, block, lines, result));
        if (result.elementSet)
            elements_[block - 1] = result.previousElement;
    }
    CSerialLaneView view;
    const _SerialTraceLaneInfo whole{100, 108, 0, 4};
    Lines all;
    SerialLaneBuildResult r;
    ASSERT_TRUE(BuildLaneLines(source, params_, whole, _SerialTraceLineElement{}, false, 0, all, r));
    for (std::int64_t line = 0; line < 8; ++line)
        EXPECT_EQ(view.GetLaneLine(line, source, params_, lanes_, elements_), all[line]) << line;
}

// Packets on a x8 link starting on lane group 1 (lanes 4-7): a DLLP covers
// two lines, its first with offset -4; a TLP of 20 symbols three lines
// (-4, 4, 12). A packet that ends on lanes 0-3 of the line where the next
// one of its direction begins on lane group 1 gives that line to the next.
TEST(SerialLaneViewTest, LaneGroupsAboveZero)
{
    LaneTrace apart;
    apart.t.linkWidth = 8;
    apart.t.packets.push_back(qbtest::GoldenPacket(qbtest::GoldenDllp(0), GoldenKind(0x300, 1, 0), 10));
    apart.t.packets.push_back(qbtest::GoldenPacket(qbtest::GoldenDllp(0), GoldenKind(0x300, 1, 0), 12, 1));
    apart.t.packets.push_back(qbtest::GoldenPacket(qbtest::GoldenTlp(0x00), GoldenKind(0x200, 1, 0), 15, 1));
    const Built b = Build(apart.t, 4, 6, 2);
    EXPECT_EQ(b.lines, (Lines{L0(0, 0), L0(1, -4), L0(1, 4), L0(2, -4), L0(2, 4), L0(2, 12)}));
    ASSERT_TRUE(b.result.triggerSet);
    EXPECT_EQ(b.result.laneTriggerPosition, 3);   // endLine - (L + 4g) div w = 6 - 24 / 8

    LaneTrace shared;
    shared.t.linkWidth = 8;
    shared.t.packets.push_back(qbtest::GoldenPacket(std::vector<std::uint16_t>(12, 0x12), GoldenKind(0xF00, 0, 0), 10));
    shared.t.packets.push_back(qbtest::GoldenPacket(qbtest::GoldenDllp(0), GoldenKind(0x300, 1, 0), 11, 1));
    EXPECT_EQ(Build(shared.t, 4, 3).lines, (Lines{L0(0, 0), L0(1, -4), L0(1, 4)}));
}

// A block boundary inside a packet's lines: the upload build of the later
// block gives the earlier block the line element of the packet it left
// unfinished, and the view reads every line as the whole trace's build.
TEST(SerialLaneViewTest, APacketCrossingABlockReadsAsTheWholeTrace)
{
    struct Case {
        const char* name;
        std::uint32_t w, group;
        std::vector<std::pair<std::uint32_t, std::uint64_t>> packets;   // symbols, time
        std::uint32_t lines;
        std::vector<_SerialTraceLaneInfo> lanes;
    };
    const std::vector<Case> cases = {
        // x4: a TLP of 20 symbols (5 lines) with 2 of its lines in block 0.
        {"x4", 4, 0, {{8, 10}, {20, 15}, {8, 17}}, 9, {{0, 4, 0, 1}, {4, 9, 1, 3}}},
        // x8, lane group 0: a TLP of 20 symbols (3 lines), one in block 0.
        {"x8", 8, 0, {{8, 10}, {8, 11}, {20, 14}}, 5, {{0, 3, 0, 2}, {3, 5, 2, 3}}},
        // x8, lane group 1: the TLP's first line (offset -4) in block 0.
        {"x8, lane group 1", 8, 1, {{8, 11}, {8, 13}, {20, 16}}, 7, {{0, 5, 0, 2}, {5, 7, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaneTrace lt;
        lt.t.linkWidth = c.w;
        for (const auto& [symbols, time] : c.packets) {
            std::vector<std::uint16_t> s = symbols == 20 ? qbtest::GoldenTlp(0x00) : qbtest::GoldenDllp(0);
            lt.t.packets.push_back(qbtest::GoldenPacket(s, symbols == 20 ? GoldenKind(0x200, 1, 0) : GoldenKind(0x300, 1, 0),
                                                        time, c.group));
        }
        qbtest::MemorySerialSource source(lt.t);
        SerialLaneParams params;
        params.majorVersion = 4;
        params.linkWidth = c.w;
        params.lastSaved = static_cast<std::uint32_t>(lt.t.packets.size() - 1);
        std::vector<_SerialTraceLineElement> elements(c.lanes.size());
        for (std::uint32_t block = static_cast<std::uint32_t>(c.lanes.size()); block-- > 0;) {
            Lines lines;
            SerialLaneBuildResult result;
            ASSERT_TRUE(BuildLaneLines(source, params, c.lanes[block], elements[block], true, block, lines, result));
            if (block > 0) {
                ASSERT_TRUE(result.elementSet) << "block " << block;
                elements[block - 1] = result.previousElement;
            }
        }
        EXPECT_EQ(elements[0].Packet, 1 + (c.w == 8 ? 1 : 0));
        Lines all;
        SerialLaneBuildResult r;
        ASSERT_TRUE(BuildLaneLines(source, params, {0, c.lines, 0, static_cast<std::uint32_t>(lt.t.packets.size())},
                                   _SerialTraceLineElement{}, false, 0, all, r));
        CSerialLaneView view;
        for (std::int64_t line = 0; line < c.lines; ++line)
            EXPECT_EQ(view.GetLaneLine(line, source, params, c.lanes, elements), all[std::size_t(line)]) << line;
        EXPECT_EQ(view.GetLaneLine(c.lines, source, params, c.lanes, elements), kEmpty);
    }
}

TEST(SerialLaneViewTest, FindBlockByRule)
{
    const std::vector<_SerialTraceLaneInfo> lanes{{0, 10, 0, 5}, {10, 10, 5, 6}, {10, 30, 6, 9}};
    EXPECT_EQ(CSerialLaneView::FindBlock(0, 4, lanes), 0);
    EXPECT_EQ(CSerialLaneView::FindBlock(10, 4, lanes), 2);   // the last block whose FirstLine <= x
    EXPECT_EQ(CSerialLaneView::FindBlock(10, 1, lanes), 2);   // the first block whose EndLine > x
    EXPECT_EQ(CSerialLaneView::FindBlock(9, 1, lanes), 0);
    EXPECT_EQ(CSerialLaneView::FindBlock(30, 1, lanes), -1);
}

// On links wider than a packet (x16 and x32 DLLPs start with a negative
// offset), a packet followed by one of the other direction keeps its line:
// every packet is shown, and the trigger line is the trigger packet's line.
TEST(SerialLaneViewTest, ShortPacketsOnWideLinksAreAllShown)
{
    struct Case {
        std::uint32_t w;
        std::int16_t o;   // startOffset of a DLLP
    };
    for (const Case c : {Case{8, 0}, Case{16, -4}, Case{32, -20}}) {
        SCOPED_TRACE(::testing::Message() << "x" << c.w);
        LaneTrace lt;
        lt.t.linkWidth = c.w;
        lt.Dllp(0, 100);
        lt.Dllp(1, 200);
        lt.Dllp(0, 300);
        lt.Dllp(1, 300);
        EXPECT_EQ(Build(lt.t, 4, 4).lines, (Lines{kEmpty, L0(0, c.o), L1(1, c.o), LB(2, c.o, 3, c.o)}));
        const std::int32_t triggerLines[] = {1, 2, 3, 3};   // the line each packet is shown on
        for (std::int64_t trigger = 0; trigger < 4; ++trigger) {
            const Built b = Build(lt.t, 4, 4, trigger);
            ASSERT_TRUE(b.result.triggerSet) << trigger;
            EXPECT_EQ(b.result.laneTriggerPosition, triggerLines[trigger]) << trigger;
        }
        // Every packet appears under the version-2 rule too.
        std::set<std::int32_t> shown;
        for (const SerialLaneLine_T& line : Build(lt.t, 2, 4).lines)
            for (std::int32_t p : {line.Packet0, line.Packet1})
                if (p != kNone)
                    shown.insert(p);
        EXPECT_EQ(shown, (std::set<std::int32_t>{0, 1, 2, 3}));
    }
}

} // namespace
