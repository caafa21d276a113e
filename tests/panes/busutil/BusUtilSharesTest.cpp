// The bus utilization shares from utilization replies, the text rows and
// their values, and the reply's reader.

#include "panes/busutil/BusUtilShares.h"
#include "panes/busutil/UtilizationReply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using busutil::CBusUtilShares;
using busutil::DirectionCounts;
using busutil::DirectionShares;
using busutil::UtilizationReply;
using meters::MeterStatus;

namespace {

// Feeds hand-made counts into CBusUtilShares and checks the percentages, needle colors and texts
// that come out. Compute is tried alone with a table of counts. Apply is tried on one object whose
// two directions keep their values from reply to reply, so the steps of that test depend on their
// order. Row lists, percent texts and titles are asked for through static calls. The last test
// covers the step before all this, turning raw bytes into a UtilizationReply.
const MeterStatus kBus{1, 0, 0, false};
// Builds a connected link of the given width; a width of 0 stands for a link that is down.
MeterStatus Link(std::uint32_t width) { return {1, 4, width, false}; }

// The leading number is the count of directions carried. With 1 the second entry holds zeros that
// must not reach the Down direction.
UtilizationReply One(DirectionCounts c) { return {1, {c, {}}}; }
UtilizationReply Two(DirectionCounts up, DirectionCounts down) { return {2, {up, down}}; }

struct ShareCase {
    const char* what;
    DirectionCounts counts;   // T, B, D, U, R
    std::uint32_t width;
    double utilization, efficiency, single, burst, retry, overhead, idle;
};

// In the first row B/T gives 500/1000 = 50, D/B gives 400/500 = 80, (D - U)/T gives 30, U/T gives
// 10, R/T gives 5 and (B - D - R)/T gives 50/1000 = 5, which leaves 50 idle. On the link by four
// everything but the efficiency is divided by 4, and idle follows as 100 - 12.5.
const ShareCase kShares[] = {
    {"bus", {1000, 500, 400, 100, 50}, 1, 50, 80, 30, 10, 5, 5, 50},
    {"link by four", {1000, 500, 400, 100, 50}, 4, 12.5, 80, 7.5, 2.5, 1.25, 1.25, 87.5},
    {"idle bus", {100, 0, 0, 0, 0}, 1, 0, 0, 0, 0, 0, 0, 100},
    {"B = 0 with retries: no overhead to show", {100, 0, 0, 0, 10}, 1, 0, 0, 0, 0, 10, 101, 0},
    {"B below R + D", {1000, 100, 60, 0, 50}, 1, 10, 60, 6, 0, 5, 101, 0},
    {"R + D past 32 bits", {1000, 100, 0xFFFFFFF0u, 0xFFFFFFF0u, 0x20}, 1, 10, 0xFFFFFFF0u * 100.0 / 100, 0,
     0xFFFFFFF0u / 10.0, 3.2, 101, 0},
    {"D below U: data single shows 101", {1000, 500, 10, 20, 0}, 1, 50, 2, 101, 2, 0, 49, 0},
    {"B beyond the interval: overhead shows 101", {100, 1000, 0, 0, 0}, 1, 1000, 0, 0, 0, 0, 101, 0},
};

// Counts that contradict each other give 101 for the overhead or data single they spoil, and idle
// is then 0: with B = 100, D = 60 and R = 50 the overhead would be negative. Utilization is not
// capped, so B = 1000 within T = 100 stays 1000.
TEST(BusUtilShares, SharesFromTheCounts)
{
    // In the row past 32 bits, D + R = 0xFFFFFFF0 + 0x20 would wrap to 16, below B = 100, and the
    // overhead would come out as a believable 8.4 instead of 101. The sum needs a wider type.
    for (const ShareCase& c : kShares) {
        const DirectionShares s = CBusUtilShares::Compute(c.counts, c.width);
        EXPECT_DOUBLE_EQ(s.utilization, c.utilization) << c.what;
        EXPECT_DOUBLE_EQ(s.efficiency, c.efficiency) << c.what;
        EXPECT_DOUBLE_EQ(s.dataSingle, c.single) << c.what;
        EXPECT_DOUBLE_EQ(s.dataBurst, c.burst) << c.what;
        EXPECT_DOUBLE_EQ(s.retry, c.retry) << c.what;
        EXPECT_DOUBLE_EQ(s.overhead, c.overhead) << c.what;
        EXPECT_DOUBLE_EQ(s.idle, c.idle) << c.what;
        // Compute gets no board status, so even impossible counts leave the direction active and
        // dark blue; red and inactive come from Apply.
        EXPECT_TRUE(s.active) << c.what;
        EXPECT_EQ(s.needleColor, busutil::kNeedleDarkBlue) << c.what;
    }
}

TEST(BusUtilShares, RepliesAndTheBoard)
{
    CBusUtilShares shares;
    EXPECT_DOUBLE_EQ(shares.Direction(0).idle, 100) << "idle at construction";
    EXPECT_DOUBLE_EQ(shares.Direction(1).idle, 100);

    // A two-direction reply on a link by one, then a 20-byte reply: only Up changes.
    ASSERT_TRUE(shares.Apply(Two({100, 50, 25, 0, 0}, {100, 20, 20, 0, 0}), Link(1)));
    EXPECT_DOUBLE_EQ(shares.Direction(0).utilization, 50);
    EXPECT_DOUBLE_EQ(shares.Direction(1).utilization, 20);
    ASSERT_TRUE(shares.Apply(One({100, 10, 10, 0, 0}), Link(1)));
    EXPECT_DOUBLE_EQ(shares.Direction(0).utilization, 10);
    EXPECT_DOUBLE_EQ(shares.Direction(1).utilization, 20) << "Down keeps its last value";

    // T = 0 changes nothing; in two directions only the other one changes.
    EXPECT_FALSE(shares.Apply(One({0, 90, 90, 0, 0}), Link(1)));
    EXPECT_DOUBLE_EQ(shares.Direction(0).utilization, 10);
    // True means that at least one direction changed: Up has no T to divide by and keeps its 10,
    // while Down takes 70/100.
    ASSERT_TRUE(shares.Apply(Two({0, 90, 90, 0, 0}, {100, 70, 70, 0, 0}), Link(1)));
    EXPECT_DOUBLE_EQ(shares.Direction(0).utilization, 10);
    EXPECT_DOUBLE_EQ(shares.Direction(1).utilization, 70);

    // The link down: zeros, red, active.
    ASSERT_TRUE(shares.Apply(Two({100, 50, 50, 0, 0}, {100, 50, 50, 0, 0}), Link(0)));
    for (int d = 0; d < 2; ++d) {
        EXPECT_DOUBLE_EQ(shares.Direction(d).utilization, 0);
        // Idle is 0 here, not 100: a link that is down is zeroed as a whole, whatever the counts
        // say.
        EXPECT_DOUBLE_EQ(shares.Direction(d).idle, 0);
        EXPECT_EQ(shares.Direction(d).needleColor, busutil::kNeedleRed);
        EXPECT_TRUE(shares.Direction(d).active);
    }

    // Not connected, and the host exerciser: zeros, dark blue, inactive.
    for (const MeterStatus& board : {MeterStatus{0, 0, 0, false}, MeterStatus{1, 0, 0, true}}) {
        // A live reply first sets Up to 50 and active, so the zeros checked below can only come
        // from the second call, which has the same counts.
        ASSERT_TRUE(shares.Apply(One({100, 50, 50, 0, 0}), Link(1)));
        ASSERT_TRUE(shares.Apply(One({100, 50, 50, 0, 0}), board));
        EXPECT_DOUBLE_EQ(shares.Direction(0).utilization, 0);
        EXPECT_EQ(shares.Direction(0).needleColor, busutil::kNeedleDarkBlue);
        EXPECT_FALSE(shares.Direction(0).active);
    }
}

std::vector<std::string> Labels(bool link, bool all)
{
    std::vector<std::string> labels;
    for (const busutil::ShareRow& row : CBusUtilShares::Rows(link, all)) labels.push_back(row.label);
    return labels;
}

TEST(BusUtilShares, TextRows)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Labels(false, false), (V{"Utilization", "Efficiency"}));
    EXPECT_EQ(Labels(false, true),
              (V{"Utilization", "Efficiency", "Overhead", "Data Single", "Data Burst", "Retry", "Idle"}));
    EXPECT_EQ(Labels(true, false), (V{"Up Utilization", "Up Efficiency", "Down Utilization", "Down Efficiency"}));
    // A link lists one direction after the other and leaves out Retry, so it has 6 rows a
    // direction where a bus has 7.
    EXPECT_EQ(Labels(true, true),
              (V{"Up Utilization", "Up Efficiency", "Up Overhead", "Up Data Single", "Up Data Burst", "Up Idle",
                 "Down Utilization", "Down Efficiency", "Down Overhead", "Down Data Single", "Down Data Burst",
                 "Down Idle"}));
    const auto rows = CBusUtilShares::Rows(true, true);
    // Six rows a direction put the first Down row at index 6, and Up's last row, Idle, at index 5.
    EXPECT_EQ(rows[6].direction, 1);
    EXPECT_EQ(rows[5].share, busutil::Share::Idle);
}

TEST(BusUtilShares, PercentTextsAndTitles)
{
    // Not connected wins over a link that is down, as the row with type 4 and width 0 shows. The
    // width matters only on a link, so kBus with width 0 still prints its value, and 101 is
    // printed like other values. The title follows the type, even while not connected.
    struct { MeterStatus board; double value; const char* text; const char* title; } cases[] = {
        {{0, 0, 0, false}, 12.345, "Not Connected", "Bus Utilization"},
        {{0, 4, 0, false}, 12.345, "Not Connected", "Link Utilization"},
        {{0, 5, 0, false}, 12.345, "Not Connected", "Bus Utilization"},
        {kBus, 12.346, "12.35%", "Bus Utilization"},
        {{2, 1, 0, false}, 101, "101.00%", "Bus Utilization"},
        {Link(4), 0, "0.00%", "Link Utilization"},
        {Link(0), 50, "Link Down", "Link Utilization"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CBusUtilShares::FormatPercent(c.value, c.board), c.text) << c.text;
        EXPECT_STREQ(CBusUtilShares::Title(c.board), c.title) << c.title;
    }
}

// Each direction takes five 32-bit counts, lowest byte first, which makes 20 bytes. The other
// lengths tried give an empty result, not a partly filled reply.
TEST(UtilizationReply, OnlyTwentyOrFortyBytes)
{
    // The array has 41 bytes so that the longest refused length still lies inside it. Each byte
    // holds its offset plus one, so an expected value tells where it was read.
    std::uint8_t bytes[41] = {};
    for (int i = 0; i < 41; ++i) bytes[i] = static_cast<std::uint8_t>(i + 1);
    for (std::uint32_t length : {0u, 4u, 19u, 21u, 39u, 41u}) EXPECT_FALSE(busutil::ReadUtilizationReply(bytes, length)) << length;
    EXPECT_FALSE(busutil::ReadUtilizationReply(nullptr, 20));

    const auto one = busutil::ReadUtilizationReply(bytes, 20);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->directions, 1);
    EXPECT_EQ(one->counts[0].total, 0x04030201u);
    // R is the fifth count, at offset 16, so its bytes are 0x11 to 0x14.
    EXPECT_EQ(one->counts[0].retry, 0x14131211u);
    // The array goes on after byte 20, so a zero here shows that the reader keeps to the given
    // length.
    EXPECT_EQ(one->counts[1].total, 0u);
    const auto two = busutil::ReadUtilizationReply(bytes, 40);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->directions, 2);
    EXPECT_EQ(two->counts[1].total, 0x18171615u);
    // U of the second direction lies at offset 20 + 12 = 32, bytes 0x21 to 0x24.
    EXPECT_EQ(two->counts[1].burst, 0x24232221u);
}

} // namespace
