// The packet class filter: its mode from the three classes, the code masks
// per hidden class from the trace's counters, its request, what each
// search mode's results do, and the packet display's target row.
#include "trace/serial/SerialClassFilter.h"
#include "trace/serial/SerialPacketKind.h"
#include "trace/serial/SerialSearchRequest.h"

#include <gtest/gtest.h>

using namespace serialfilter;

namespace {

// The class totals agree with their own code counters, 7 being 4 + 3, so ClassTotal and
// FilterMasks can be checked against one consistent set. Slots not assigned stay zero through the
// value initialisation, and the expected masks rely on that.
std::array<std::uint32_t, 60> Counters()
{
    std::array<std::uint32_t, 60> c{};
    c[0] = 7;                                                                    // TLPs
    c[serialkind::CounterIndexOf(serialkind::kClassTlp | serialkind::kMRd32)] = 4;
    c[serialkind::CounterIndexOf(serialkind::kClassTlp | serialkind::kCplD)] = 3;
    c[20] = 5;                                                                   // DLLPs
    c[serialkind::CounterIndexOf(serialkind::kClassDllp | serialkind::kAck)] = 5;
    c[38] = 2;                                                                   // ordered sets
    c[serialkind::CounterIndexOf(serialkind::kClassOrderedSet | serialkind::kSkp)] = 2;
    c[50] = 1;                                                                   // link events
    c[serialkind::CounterIndexOf(serialkind::kClassLinkEvent | 1)] = 1;
    // A code scan that ran over this slot would put one more bit in a mask, and the exact mask
    // comparisons would fail.
    c[46] = 99;   // the split counter is no DLLP or ordered set code
    return c;
}

} // namespace

TEST(SerialClassFilter, ModeAndMasksPerHiddenClass)
{
    // A mask has the bit at the code's own number for each code that occurred. The counts do not
    // enter, so 4 MRd32 and 3 CplD packets give one bit apiece.
    const std::uint32_t tlp = (1u << serialkind::kMRd32) | (1u << serialkind::kCplD);
    const std::uint32_t dllp = 1u << serialkind::kAck;
    const std::uint32_t plp = 1u << serialkind::kSkp;
    const std::uint32_t other = 1u << 1;
    struct Case {
        bool tlp, dllp, plp;
        int mode;
        std::array<std::uint32_t, 4> masks;
    };
    // A true flag means the class stays visible, so its mask is 0. The link event mask has no flag
    // and is expected in each row, even under kReset. kHideEverything needs all three flags false;
    // one or two false give kHideMatches.
    const Case cases[] = {
        {true, true, true, kReset, {0, 0, 0, other}},
        {false, true, true, kHideMatches, {tlp, 0, 0, other}},
        {true, false, true, kHideMatches, {0, dllp, 0, other}},
        {true, true, false, kHideMatches, {0, 0, plp, other}},
        {false, false, true, kHideMatches, {tlp, dllp, 0, other}},
        {false, false, false, kHideEverything, {tlp, dllp, plp, other}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FilterMode(c.tlp, c.dllp, c.plp), c.mode) << c.tlp << c.dllp << c.plp;
        EXPECT_EQ(FilterMasks(Counters(), c.tlp, c.dllp, c.plp), c.masks) << c.tlp << c.dllp << c.plp;
    }
    EXPECT_EQ(ClassTotal(Counters(), kTlp), 7u);
    EXPECT_EQ(ClassTotal(Counters(), kDllp), 5u);
    EXPECT_EQ(ClassTotal(Counters(), kPlp), 2u);
    EXPECT_EQ(ClassTotal(Counters(), 4), 0u);
    // Here the link event mask is 0 too, which shows that its bit comes from the counters and is
    // not a constant.
    EXPECT_EQ(FilterMasks({}, false, false, false), (std::array<std::uint32_t, 4>{})) << "no packets, no bits";
}

TEST(SerialClassFilter, RequestIsAKindSearchTheParserTakes)
{
    // Four different values, so that two masks written in the wrong order would show. 6 sets bits
    // 1 and 2, 4 sets bit 2, 8 sets bit 3 and 2 sets bit 1.
    const std::array<std::uint32_t, 4> masks = {6, 4, 8, 2};
    const std::vector<std::uint8_t> bytes = FilterRequest(1234, masks);
    serialsearch::Request r;
    std::string error;
    // ASSERT ends the test on a parse failure, as the checks after it are about the parsed r.
    ASSERT_TRUE(serialsearch::ParseRequest(bytes.data(), bytes.size(), 4, 2, r, error)) << error;
    EXPECT_EQ(r.start, 1234u);
    EXPECT_FALSE(r.wrap);
    EXPECT_FALSE(r.backward);
    EXPECT_EQ(r.direction, 2u);
    EXPECT_EQ(r.patternCount, 0u);
    EXPECT_EQ(r.codeMasks, masks);
    const serialsearch::KindRanges ranges = serialsearch::MakeKindRanges(r.codeMasks);
    // The TLP mask 6 is binary 110: code 2 is in it, while code 3 would need bit 3, worth 8.
    EXPECT_TRUE(serialsearch::KindSelected(r, ranges, serialkind::kClassTlp | 2));
    EXPECT_FALSE(serialsearch::KindSelected(r, ranges, serialkind::kClassTlp | 3));
    EXPECT_TRUE(serialsearch::KindSelected(r, ranges, serialkind::kClassLinkEvent | 1 | serialkind::kDirectionBit));
}

TEST(SerialClassFilter, WhatEachSearchModeDoes)
{
    struct Case {
        int mode;
        SearchDisplay want;
    };
    // passed, hide, show only, highlight, reset, go to, uncentred
    const Case cases[] = {
        {0, {true, false, false, false, true, false, false}},
        {1, {true, false, false, false, true, true, false}},
        {2, {true, true, false, false, false, false, false}},
        {3, {true, false, true, false, true, true, false}},
        {4, {true, false, false, true, true, true, false}},
        {5, {}},
        {6, {false, false, false, false, false, true, true}},
        {7, {}},
        {8, {true, true, true, false, false, false, false}},
        {-1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchDisplayOf(c.mode), c.want) << "mode " << c.mode;
}

TEST(SerialClassFilter, FoundTargetRowBesideTheCurrentRow)
{
    struct Case {
        // Unused places hold -1 and must be skipped: going backward from row 3, -1 lies before the
        // current row, yet 10 is wanted. The comparison is strict, so a current row of 10 moves
        // forward to 11.
        std::array<std::int64_t, 3> rows;
        std::int64_t current;
        bool backward;
        std::int64_t want;
    };
    const Case cases[] = {
        {{10, 11, 12}, 5, false, 10},    // forward: the first row after the current
        {{10, 11, 12}, 10, false, 11},
        {{10, 11, 12}, 11, false, 12},
        {{10, 11, 12}, 20, false, 12},   // none after: the last tried
        {{10, 11, 12}, 20, true, 12},    // backward: the third row before the current
        {{10, 11, 12}, 12, true, 11},
        {{10, 11, 12}, 11, true, 10},
        {{10, 11, 12}, 3, true, 10},     // none before: the first
        {{10, -1, -1}, 3, true, 10},     // a packet of one row
        {{10, -1, -1}, 30, false, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoundTargetRow(c.rows, c.current, c.backward), c.want)
            << c.rows[0] << " cur " << c.current << " back " << c.backward;
}
