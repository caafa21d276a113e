// Where the serial view's jumps land: one table over a hand display whose
// packets have known times, for the packet (one row per packet), data and
// lane kinds of display, and the clicked-time moves.
#include "trace/serial/SerialJumpRules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace serialjump;

// Packets at the given times. Packet display: row = packet. Lane display:
// packet p starts at lane row 10 * p (rows run to 10 * packets - 1).
class HandDisplay : public ISerialJumpDisplay {
public:
    HandDisplay(std::vector<std::uint64_t> times, bool lane, std::int64_t current)
        : times_(std::move(times)), lane_(lane), current_(current)
    {
    }
    bool IsLaneDisplay() const override { return lane_; }
    std::int64_t RowCount() override { return std::int64_t(times_.size()) * (lane_ ? 10 : 1); }
    std::int64_t CurrentRow() override { return current_; }
    std::int64_t RowToPacket(std::int64_t row) override { return lane_ ? row / 10 : row; }
    std::int64_t PacketToRow(std::int64_t packet) override
    {
        // Only the upper end is checked: a negative packet passes through, so packet -1 becomes
        // row -1 in the packet display, the value two cases of the jump table expect.
        if (packet >= std::int64_t(times_.size()))
            return 0;   // the sources' answer for a packet beyond the trace
        return lane_ ? packet * 10 : packet;
    }
    std::optional<std::uint64_t> PacketTime(std::int64_t packet) override
    {
        // Counted before the checks, so failed reads also count towards the limit in the time
        // search test.
        ++reads;
        // The range is tested before the cast, as a negative packet turned into size_t would index
        // far outside the vector.
        if (packet < 0 || packet >= std::int64_t(times_.size()) || unreadable.count(packet))
            return std::nullopt;
        return times_[std::size_t(packet)];
    }
    std::set<std::int64_t> unreadable;
    int reads = 0;

private:
    std::vector<std::uint64_t> times_;
    bool lane_;
    std::int64_t current_;
};

// Ten packets 100 units apart from time 1000; the trigger is packet 4 (time 1400).
const std::vector<std::uint64_t> kTimes = {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1700, 1800, 1900};

// Each helper sets the kind and the values that go with it; the rest keeps the defaults of
// JumpMemory.
JumpMemory Abs(int line) { JumpMemory m; m.kind = kAbsLine; m.absLine = line; return m; }
JumpMemory Rel(int lines) { JumpMemory m; m.kind = kRelLine; m.relLine = lines; return m; }
JumpMemory AbsT(double v, int unit) { JumpMemory m; m.kind = kAbsTime; m.absTime = v; m.absTimeUnit = unit; return m; }
JumpMemory RelT(double v, int unit) { JumpMemory m; m.kind = kRelTime; m.relTime = v; m.relTimeUnit = unit; return m; }

TEST(SerialJumpRules, JumpTable)
{
    struct Case {
        const char* name;
        JumpMemory answer;
        bool lane;
        std::int64_t current;
        // -1 takes the trigger as time zero, -2 takes times as recorded, and 0 or more names the
        // packet. So 300 ns with packet 0 is 1000 + 300, which is packet 3, while 1.25 us with -2
        // is 1250 itself.
        std::int64_t absTimeZero;
        std::set<std::int64_t> unreadable;
        std::int64_t expected;
    };
    // The time stamp unit is 1 ns: "symbols" count 1 unit, ns 1 unit, us 1000.
    const std::vector<Case> cases = {
        {"absolute line 0 is the trigger packet", Abs(0), false, 0, -1, {}, 4},
        {"absolute line -5 goes 5 before it (limited by the view)", Abs(-5), false, 0, -1, {}, -1},
        {"absolute line -3", Abs(-3), false, 0, -1, {}, 1},
        {"absolute line past the end ends on the first row", Abs(20), false, 0, -1, {}, 0},
        {"relative 100 from the last packet: first row", Rel(100), false, 9, -1, {}, 0},
        {"relative -100 from the first packet: first row", Rel(-100), false, 0, -1, {}, -1},
        {"relative 2 from row 3", Rel(2), false, 3, -1, {}, 5},
        {"relative line in the lane display goes by packets", Rel(2), true, 31, -1, {}, 50},
        {"absolute time 0 s at the trigger", AbsT(0, kS), false, 0, -1, {}, 4},
        {"absolute 150 ns after the trigger: the search's last bound", AbsT(150, kNs), false, 0, -1, {}, 6},
        {"absolute 200 symbols after the trigger", AbsT(200, kSymbols), false, 0, -1, {}, 6},
        {"absolute time before the first packet: first row", AbsT(-1, kUs), false, 7, -1, {}, 0},
        {"absolute time after the last packet: its row", AbsT(1, kS), false, 0, -1, {}, 9},
        {"absolute time after the last packet, lane: the last row", AbsT(1, kS), true, 0, -1, {}, 99},
        {"absolute 505 after the last packet, lane: row 90 + 5", AbsT(505, kNs), true, 0, -1, {}, 95},
        {"zero at packet 0", AbsT(300, kNs), false, 0, 0, {}, 3},
        {"as recorded: time 1250 from 0", AbsT(1.25, kUs), false, 0, -2, {}, 3},
        {"as recorded, lane: packet 2 plus 50 units", AbsT(1.25, kUs), true, 0, -2, {}, 70},
        {"relative +200 from packet 2", RelT(200, kNs), false, 2, -1, {}, 4},
        {"relative -200 from packet 5", RelT(-200, kNs), false, 5, -1, {}, 3},
        {"relative +0.2 us from packet 2", RelT(0.2, kUs), false, 2, -1, {}, 4},
        {"relative in the lane display counts the rows into the packet", RelT(100, kNs), true, 23, -1, {}, 33},
        {"an unreadable bound stays on the current row", AbsT(250, kNs), false, 7, -1, {9}, 7},
        {"an unreadable reference stays", RelT(100, kNs), false, 7, -1, {7}, 7},
        {"no kind chosen: the first row", JumpMemory{-1}, false, 7, -1, {}, 0},
    };
    for (const Case& c : cases) {
        HandDisplay display(kTimes, c.lane, c.current);
        display.unreadable = c.unreadable;
        JumpTrace trace;
        trace.triggerPacket = 4;
        trace.absTimeZero = c.absTimeZero;
        // 1000 ps per stamp unit, which makes 0.2 us 200 units, or two packets of kTimes.
        trace.stampUnitPs = 1000;
        EXPECT_EQ(JumpTargetRow(c.answer, trace, display), c.expected) << c.name;
    }
}

TEST(SerialJumpRules, TimeSearchEndsAtAnUnreadableProbeAndReadsLogarithmically)
{
    std::vector<std::uint64_t> times(1 << 20);
    for (std::size_t i = 0; i < times.size(); ++i)
        times[i] = 10 * i;
    HandDisplay display(times, false, 0);
    EXPECT_EQ(TimeSearchRow(10 * 777777, 0, std::int64_t(times.size()) - 1, true, display), 777777);
    // 2^20 packets take about 20 halvings, and 24 leaves room for a few more reads.
    EXPECT_LE(display.reads, 24) << "a binary search, not a walk";
    // The first probe (the middle) cannot be read: the result so far is lo.
    HandDisplay broken(times, false, 5);
    const std::int64_t hi = std::int64_t(times.size()) - 1;
    // The expression must name the packet the search probes first, halfway from lo to hi. lo is
    // 100 and the current row 5, so the result 100 shows that the search returned its lower bound
    // and did not stay.
    broken.unreadable = {100 + (hi - 100) / 2};
    EXPECT_EQ(TimeSearchRow(10 * 12345, 100, hi, false, broken), 100);
    // Without a clock period no time converts: the view stays.
    EXPECT_FALSE(ToStampUnits(1.0, kS, 0).has_value());
    // 60 s are 6e13 ps, and 6e13 / 4000 is 1.5e10.
    EXPECT_EQ(*ToStampUnits(1.0, kMinutes, 4000), 15000000000LL);
    // A result too large for 64 bits gives no value; casting such a double to an integer is
    // undefined in C++.
    EXPECT_FALSE(ToStampUnits(1e30, kDays, 1).has_value());
}

TEST(SerialJumpRules, ClickedTimeTable)
{
    struct Case {
        const char* name;
        // The offset counts from the first packet's time, so 340 means 1340.
        std::int64_t offset;
        bool hit;
        std::int64_t packet, symbols;
        bool lane;
        std::set<std::int64_t> unreadable;
        std::int64_t expected;
    };
    // A lane hit at 630 is 30 past packet 6, which starts 600 after packet 0: 60 + 3 + 30 = 93.
    // Without a hit the nearer packet is taken: 1340 is 40 from packet 3 and 60 from packet 4. The
    // unreadable packet 4 is the first probe, (0 + 9) / 2, and becomes the answer.
    const std::vector<Case> cases = {
        {"hit, packet display: the packet's row", 0, true, 6, 0, false, {}, 6},
        {"hit, lane, negative offset: row 0 at least", -5, true, 6, 0, true, {}, 0},
        {"hit, lane: first row + symbols + offset - since first", 630, true, 6, 3, true, {}, 60 + 3 + 630 - 600},
        {"hit, lane, packet 0 unreadable: row 0", 630, true, 6, 3, true, {0}, 0},
        {"no hit at the first packet's time: first row", 0, false, 0, 0, false, {}, 0},
        {"no hit past the last packet: its row", 5000, false, 0, 0, false, {}, 9},
        {"no hit past the last packet, lane: at most the last row", 5000, false, 0, 0, true, {}, 99},
        {"no hit 905 after packet 0, lane: last packet + 5", 905, false, 0, 0, true, {}, 95},
        {"no hit nearer the lower packet", 340, false, 0, 0, false, {}, 3},
        {"no hit nearer the upper packet", 360, false, 0, 0, false, {}, 4},
        {"no hit on a tie: the upper one", 350, false, 0, 0, false, {}, 4},
        {"no hit on a packet's time", 500, false, 0, 0, false, {}, 5},
        {"no hit, last packet unreadable: stays", 340, false, 0, 0, false, {9}, 7},
        {"no hit, a probe unreadable: that probe", 340, false, 0, 0, false, {4}, 4},
    };
    for (const Case& c : cases) {
        // The current row is 7, which no case with all packets readable expects, so a 7 means that
        // the view stayed.
        HandDisplay display(kTimes, c.lane, 7);
        display.unreadable = c.unreadable;
        EXPECT_EQ(ClickedTimeRow(c.offset, c.hit, c.packet, c.symbols, display), c.expected) << c.name;
    }
}

} // namespace
