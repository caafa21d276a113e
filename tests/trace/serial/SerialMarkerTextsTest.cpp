// The serial displays' marker texts without widgets: the four delta texts
// (which markers, which one is the reference, the halt marker while the
// trigger is unset, "-" for unset rows, the units) and the time line's
// marker times, orders and moving marker.
#include "trace/serial/SerialMarkerTexts.h"

#include <gtest/gtest.h>

#include <map>

using namespace serialmarkers;

namespace {

constexpr std::int64_t kUnset = -1;

// Row r's time is 10 r + 3 (distinct, so a swapped pair shows).
std::int64_t TimeOf(std::int64_t row) { return 10 * row + 3; }

} // namespace

TEST(SerialMarkerTexts, DeltaTextsNameTheirMarkersAndReference)
{
    const struct {
        const char* name;
        std::array<std::int64_t, 5> markers;   // halt, trigger, Z, Y, X
        std::int64_t row;
        std::array<std::string, 4> texts;      // plain numbers (units 2)
    } cases[] = {
        {"all set", {kUnset, 2, 1, 5, 9}, 7, {"50", "40", "80", "40"}},
        {"the row before the trigger", {kUnset, 6, 1, 5, 9}, 2, {"-40", "40", "80", "40"}},
        {"halted: from the halt marker", {3, kUnset, 1, 5, 9}, 7, {"40", "40", "80", "40"}},
        {"neither trigger nor halt", {kUnset, kUnset, 1, 5, 9}, 7, {"-", "40", "80", "40"}},
        {"Y unset", {kUnset, 2, 1, kUnset, 9}, 7, {"50", "-", "80", "-"}},
        {"Z unset", {kUnset, 2, kUnset, 5, 9}, 7, {"50", "40", "-", "-"}},
        {"X below Y and Z", {kUnset, 2, 4, 8, 0}, 2, {"0", "-80", "-40", "40"}},
        {"a negative row", {kUnset, 2, 1, 5, 9}, -1, {"-", "40", "80", "40"}},
    };
    for (const auto& c : cases) {
        const std::array<std::string, 4> texts = DeltaTexts(c.markers, c.row, TimeOf, 2, 1000);
        EXPECT_EQ(texts, c.texts) << c.name;
    }
}

TEST(SerialMarkerTexts, DeltaUnitsAreSymbolsOrGroupedSeconds)
{
    // Rows 0 and 1 are 123456 clock ticks apart; a period of 1000 ps.
    const std::map<std::int64_t, std::int64_t> times = {{0, 0}, {1, 123456}};
    const auto timeOf = [&](std::int64_t r) { return times.at(r); };
    const std::array<std::int64_t, 5> markers = {kUnset, 0, kUnset, kUnset, kUnset};
    EXPECT_EQ(DeltaTexts(markers, 1, timeOf, 0, 1000)[0], "123456 sym");
    EXPECT_EQ(DeltaTexts(markers, 1, timeOf, 1, 1000)[0], " 0.000 123 456s");
    EXPECT_EQ(DeltaTexts({kUnset, 1, kUnset, kUnset, kUnset}, 0, timeOf, 1, 1000)[0], "-0.000 123 456s");
}

TEST(SerialMarkerTexts, TimeLineMarkersFromPacketZero)
{
    const struct {
        int flags, active;
    } moving[] = {{1, 4}, {2, 3}, {4, 2}, {0, 0}, {3, 4}, {6, 3}};
    for (const auto& m : moving)
        EXPECT_EQ(TimeLineActiveMarker(m.flags), m.active) << m.flags;

    // Row 6 cannot be read: passed as unset, like the unset trigger.
    const auto timeOf = [](std::int64_t row, std::int64_t& time) {
        time = TimeOf(row);
        return row != 6;
    };
    const TimeLineMarkers out =
        MakeTimeLineMarkers({0, kUnset, 6, 5, 9}, {1, 0, 4, 2, 3}, 2, TimeOf(0), timeOf);
    const std::array<std::int64_t, 5> times = {0, kUnsetTime, kUnsetTime, 50, 90};
    EXPECT_EQ(out.times, times);
    EXPECT_EQ(out.levels, (std::array<int, 5>{1, 0, 4, 2, 3}));
    EXPECT_EQ(out.active, 3);
    EXPECT_EQ(kUnsetTime, -2147483648LL);
}
