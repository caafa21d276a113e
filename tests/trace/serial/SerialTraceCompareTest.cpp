// The compare of two serial traces: offsets of all nine alignment pairs
// and of an unknown alignment, the start packet's step wrapping at both
// ends, and the request's three words.
#include "trace/serial/SerialTraceCompare.h"

#include <gtest/gtest.h>

using namespace serialcompare;

namespace {

// Rows of a packet: data rows 3 per packet, lane rows 10 per packet, each
// trace with its own base so that the two sides cannot be swapped unseen.
serialcompare::RowOfPacket PacketRows(std::int64_t dataBase, std::int64_t laneBase)
{
    return [=](std::int64_t packet, int mode) {
        return mode == kDataRows ? dataBase + 3 * packet : laneBase + 10 * packet;
    };
}

} // namespace

TEST(SerialTraceCompare, OffsetsOfEveryAlignmentPair)
{
    const std::int64_t T = 40, O = 25, a = 5, b = -7;
    const serialcompare::RowOfPacket own = PacketRows(1, 2), other = PacketRows(100, 200);
    const auto d = [](const serialcompare::RowOfPacket& f, std::int64_t p) { return f(p, kDataRows); };
    const auto l = [](const serialcompare::RowOfPacket& f, std::int64_t p) { return f(p, kLaneRows); };
    struct Case {
        int ownKind, otherKind;
        Offsets want;
    };
    const Case cases[] = {
        {0, 0, {O - T, d(other, O) - d(own, T), l(other, O) - l(own, T)}},
        {0, 1, {-T, -d(own, T), -l(own, T)}},
        {0, 2, {O + b - T, d(other, O + b) - d(own, T), l(other, O + b) - l(own, T)}},
        {1, 0, {O, d(other, O), l(other, O)}},
        {1, 1, {0, 0, 0}},
        {1, 2, {O + b, d(other, O + b), l(other, O + b)}},
        {2, 0, {O - T - a, d(other, O) - d(own, T + a), l(other, O) - l(own, T + a)}},
        {2, 1, {-(T + a), -d(own, T + a), -l(own, T + a)}},
        {2, 2, {O + b - T - a, d(other, O + b) - d(own, T + a), l(other, O + b) - l(own, T + a)}},
        {3, 0, {0, 0, 0}},
        {0, -1, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Offsets got = CompareOffsets({c.ownKind, a}, T, own, {c.otherKind, b}, O, other);
        EXPECT_EQ(got.packet, c.want.packet) << c.ownKind << "/" << c.otherKind;
        EXPECT_EQ(got.dataRows, c.want.dataRows) << c.ownKind << "/" << c.otherKind;
        EXPECT_EQ(got.laneRows, c.want.laneRows) << c.ownKind << "/" << c.otherKind;
    }
}

TEST(SerialTraceCompare, StartStepsAndWrapsAtBothEnds)
{
    // A trace of 10 packets whose first saved packet is number 100.
    struct Case {
        std::int64_t marker;
        int direction;
        bool step;
        std::uint32_t want;
    };
    const Case cases[] = {
        {4, 0, false, 104}, {4, 1, false, 104},   // no step: the marker's packet
        {4, 0, true, 103},  {4, 1, true, 105},    // one back, one on
        {0, 0, true, 109},                        // back from the first: the last
        {9, 1, true, 100},                        // on from the last: the first
        {-1, 0, false, 100},                      // an unset marker starts at the first
        {25, 1, false, 109},                      // beyond the trace: the last
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareStart(c.marker, 100, 10, c.direction, c.step), c.want)
            << c.marker << " " << c.direction << " " << c.step;
}

TEST(SerialTraceCompare, RequestHoldsStartWrapAndDirectionOnly)
{
    const std::vector<std::uint8_t> r = CompareRequest(0x01020304u, 1);
    ASSERT_EQ(r.size(), 69u);
    const std::uint8_t head[12] = {4, 3, 2, 1, 1, 0, 0, 0, 1, 0, 0, 0};
    for (std::size_t i = 0; i < r.size(); ++i)
        EXPECT_EQ(r[i], i < 12 ? head[i] : 0) << "byte " << i;
    EXPECT_STREQ(kNoCompareFileText, "No trace compare file defined!");
}
