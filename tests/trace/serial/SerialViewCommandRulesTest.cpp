// The view commands' rules as one table: zoom, absolute time zero checks, bookmark steps.
#include "trace/serial/SerialViewCommandRules.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

using namespace serialview;

TEST(SerialViewCommandRules, CommandTable)
{
    const std::vector<std::int64_t> marks = {3, 10, 42};
    auto text = [](std::optional<std::int64_t> v) { return v ? std::to_string(*v) : std::string("none"); };
    auto checks = [](AbsTimeChecks c) {
        return std::string(c.first ? "F" : "-") + (c.trigger ? "T" : "-") + (c.recorded ? "R" : "-");
    };
    struct Case {
        const char* name;
        std::function<std::string()> run;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Zoom In from 170", [] { return std::to_string(ZoomStep(170, true)); }, "180"},
        {"Zoom In from 100", [] { return std::to_string(ZoomStep(100, true)); }, "120"},
        {"Zoom In at 180 disabled", [] { return std::to_string(ZoomEnabled(180, true)); }, "0"},
        {"Zoom In at 160 enabled", [] { return std::to_string(ZoomEnabled(160, true)); }, "1"},
        {"Zoom Out from 50", [] { return std::to_string(ZoomStep(50, false)); }, "40"},
        {"Zoom Out at 40 disabled", [] { return std::to_string(ZoomEnabled(40, false)); }, "0"},
        {"Zoom Out at 60 enabled", [] { return std::to_string(ZoomEnabled(60, false)); }, "1"},
        {"Zero at first, trigger first", [&] { return checks(AbsTimeZeroChecks(0, 0)); }, "FT-"},
        {"Zero at first, trigger later", [&] { return checks(AbsTimeZeroChecks(0, 4)); }, "F--"},
        {"Zero at trigger (-1)", [&] { return checks(AbsTimeZeroChecks(-1, 4)); }, "-T-"},
        {"Zero here on the trigger", [&] { return checks(AbsTimeZeroChecks(4, 4)); }, "-T-"},
        {"Zero here elsewhere", [&] { return checks(AbsTimeZeroChecks(7, 4)); }, "---"},
        {"As recorded", [&] { return checks(AbsTimeZeroChecks(-2, 4)); }, "--R"},
        {"Next bookmark", [&] { return text(StepBookmark(marks, 3, true)); }, "10"},
        {"Next bookmark between", [&] { return text(StepBookmark(marks, 11, true)); }, "42"},
        {"Next bookmark wraps from the last", [&] { return text(StepBookmark(marks, 42, true)); }, "3"},
        {"Next bookmark wraps past the last", [&] { return text(StepBookmark(marks, 99, true)); }, "3"},
        {"Previous bookmark", [&] { return text(StepBookmark(marks, 42, false)); }, "10"},
        {"Previous bookmark wraps from the first", [&] { return text(StepBookmark(marks, 3, false)); }, "42"},
        {"Previous bookmark wraps from row 0", [&] { return text(StepBookmark(marks, 0, false)); }, "42"},
        {"No bookmarks", [&] { return text(StepBookmark({}, 5, true)); }, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.name;
    EXPECT_STREQ(kNoBookmarksText, "Warning: No bookmarks defined");
}

// Mirror rows of packet p: packet layer p; data 2p for even packets (odd
// ones have no data row); lane 10p; link layer 100p + n; split 1000p + n.
class HandMirrorRows : public IBookmarkMirrorRows {
public:
    std::optional<std::int64_t> MirrorRow(int set, std::int64_t p, int n) override
    {
        switch (set) {
        case kPacketSet: return p;
        case kDataSet: return p % 2 ? std::nullopt : std::optional<std::int64_t>(2 * p);
        case kLaneSet: return 10 * p;
        case kLinkSet: return 100 * p + n;
        case kSplitSet: return 1000 * p + n;
        default: return std::nullopt;
        }
    }
};

std::string OpsText(const std::vector<BookmarkOp>& ops)
{
    std::string s;
    for (const BookmarkOp& op : ops)
        s += (s.empty() ? "" : " ") + std::string(op.add ? "+" : "-") + std::to_string(op.set) + ":" +
             std::to_string(op.row);
    return s;
}

TEST(SerialViewCommandRules, BookmarkMirrorsOverTheFiveSets)
{
    HandMirrorRows rows;
    struct Case {
        const char* name;
        int sourceSet;
        std::int64_t packet;
        int kind;
        bool added;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"data display adds: lane, packet, link n=1, split n=2", kDataSet, 4, 0, true, "+4:40 +1:4 +0:401 +2:4002"},
        {"lane display removes: data, packet, link, split", kLaneSet, 4, 0, false, "-3:8 -1:4 -0:401 -2:4002"},
        {"lane display, a packet without data row", kLaneSet, 3, 0, true, "+1:3 +0:301 +2:3002"},
        {"packet layer, kind 0 adds: link 1, split 2", kPacketSet, 4, 0, true, "+0:401 +2:4002 +3:8 +4:40"},
        {"packet layer, kind 0 removes rows 0 and 1 too", kPacketSet, 4, 0, false,
         "-0:401 -2:4002 -3:8 -4:40 -0:400 -2:4001 -2:4000"},
        {"packet layer, kind 3 removes split row 0 too", kPacketSet, 4, 3, false,
         "-0:400 -2:4001 -3:8 -4:40 -2:4000"},
        {"packet layer, kind 1: link 0, split 0", kPacketSet, 4, 1, true, "+0:400 +2:4000 +3:8 +4:40"},
        {"link layer, kind 6 removes split row 0 too", kLinkSet, 4, 6, false, "-1:4 -2:4002 -3:8 -4:40 -2:4000"},
        {"split layer, kind 5 removes only its mirrors", kSplitSet, 4, 5, false, "-0:401 -1:4 -3:8 -4:40"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpsText(ToggleMirrorOps(c.sourceSet, c.packet, c.kind, c.added, rows)), c.expected) << c.name;
    EXPECT_EQ(BookmarkSetOf(1, 0), kPacketSet);
    EXPECT_EQ(BookmarkSetOf(1, 1), kSplitSet);
    EXPECT_EQ(BookmarkSetOf(1, 2), kLinkSet);
    EXPECT_EQ(BookmarkSetOf(3, 2), kDataSet);
    EXPECT_EQ(BookmarkSetOf(4, 0), kLaneSet);

    // After the bookmark dialog: in the packet layer a bookmark without a
    // text on kind 0 goes to row 0 of its packet in both layers, one with a
    // text to the n-th row; every other set is rebuilt.
    const BookmarkMarks marks = {{4, std::nullopt}, {6, std::string("six")}};
    const auto sets = RebuildBookmarkSets(
        kPacketSet, marks, [](std::int64_t row) { return row; }, [](std::int64_t) { return 0; }, rows);
    EXPECT_EQ(sets[kPacketSet], marks);
    EXPECT_EQ(sets[kLinkSet], (BookmarkMarks{{400, std::nullopt}, {601, std::string("six")}}));
    EXPECT_EQ(sets[kSplitSet], (BookmarkMarks{{4000, std::nullopt}, {6002, std::string("six")}}));
    EXPECT_EQ(sets[kDataSet], (BookmarkMarks{{8, std::nullopt}, {12, std::string("six")}}));
    EXPECT_EQ(sets[kLaneSet], (BookmarkMarks{{40, std::nullopt}, {60, std::string("six")}}));
    const auto fromData = RebuildBookmarkSets(
        kDataSet, {{8, std::nullopt}}, [](std::int64_t row) { return row / 2; }, [](std::int64_t) { return 9; }, rows);
    EXPECT_EQ(fromData[kLinkSet], (BookmarkMarks{{401, std::nullopt}}));
    EXPECT_EQ(fromData[kSplitSet], (BookmarkMarks{{4002, std::nullopt}}));
}

TEST(SerialViewCommandRules, SplitCompletionMoves)
{
    // Packet 2 is a request completed at 5 (forward 3); 5 points back 3;
    // packet 7 is a DLLP with distances (not a TLP); 8 a TLP request.
    std::vector<SplitEntry> table(10);
    table[2] = {3, 0, true};
    table[5] = {0, 3, true};
    table[7] = {1, 1, false};
    table[8] = {0, 0, true};
    table[9] = {0, 4, true};
    std::set<std::int64_t> unreadable;
    const SplitReader read = [&](std::int64_t p) -> std::optional<SplitEntry> {
        if (unreadable.count(p))
            return std::nullopt;
        return table[std::size_t(p)];
    };
    auto text = [](std::optional<std::int64_t> v) { return v ? std::to_string(*v) : std::string("none"); };
    EXPECT_EQ(text(StepSplitCompletion(read, 2, 10, true)), "5") << "a request goes to its completion";
    EXPECT_EQ(text(StepSplitCompletion(read, 5, 10, false)), "2") << "a completion back to its request";
    EXPECT_EQ(text(StepSplitCompletion(read, 0, 10, true)), "2") << "scan forward to the first split TLP";
    EXPECT_EQ(text(StepSplitCompletion(read, 5, 10, true)), "9") << "the DLLP with distances is passed over";
    EXPECT_EQ(text(StepSplitCompletion(read, 9, 10, true)), "none");
    EXPECT_EQ(text(StepSplitCompletion(read, 4, 10, false)), "2");
    EXPECT_EQ(text(StepSplitCompletion(read, 1, 10, false)), "none");
    EXPECT_EQ(text(StepSplitCompletion(read, 9, 10, false)), "5") << "back 4";
    unreadable = {1};
    EXPECT_EQ(text(StepSplitCompletion(read, 0, 10, true)), "none") << "an unreadable packet ends the scan";
    EXPECT_STREQ(kNoNextSplitText, "No next split completion!");
    EXPECT_STREQ(kNoPreviousSplitText, "No previous split completion!");
}

TEST(SerialViewCommandRules, SplitScanCountsItsPacketsAndStopsWhenAsked)
{
    // 100 packets, one split TLP at 60 (forward 10); the others plain.
    std::vector<SplitEntry> table(100);
    table[60] = {10, 0, true};
    table[70] = {0, 10, true};
    struct Case {
        std::int64_t from;
        bool forward;
        std::int64_t stopAfter;   // reads before the stop flag is set (-1 never)
        std::string result;
        std::int64_t done;        // packets the scan counted
        std::int64_t length;      // SplitScanLength
    };
    const Case cases[] = {
        {0, true, -1, "60", 60, 99},     // scans 1..60
        {99, false, -1, "70", 29, 99},   // scans 98..70
        {0, true, 5, "none", 5, 99},     // stopped: no result
        {99, false, 0, "none", 0, 99},   // stopped before the first read
        {60, true, 0, "70", 0, 39},      // its own completion: no scan
        {80, true, -1, "none", 19, 19},  // to the end without a split
        {100, true, -1, "none", 0, 0},   // outside the trace
    };
    for (const Case& c : cases) {
        std::atomic<bool> stop{false};
        std::atomic<std::int64_t> done{0};
        std::int64_t reads = 0;
        const SplitReader read = [&](std::int64_t p) -> std::optional<SplitEntry> {
            if (p != c.from && c.stopAfter >= 0 && ++reads >= c.stopAfter)
                stop = true;
            return table[std::size_t(p)];
        };
        if (c.stopAfter == 0)
            stop = true;
        const std::optional<std::int64_t> to = StepSplitCompletion(read, c.from, 100, c.forward, &stop, &done);
        EXPECT_EQ(to ? std::to_string(*to) : std::string("none"), c.result) << c.from << " " << c.forward;
        EXPECT_EQ(done.load(), c.done) << c.from << " " << c.forward;
        EXPECT_EQ(SplitScanLength(c.from, 100, c.forward), c.length) << c.from;
    }
}

TEST(SerialViewCommandRules, EnablingTable)
{
    ViewCommandState ready;
    ready.ready = true;
    ready.viewType = 3;
    ready.zoom = 180;
    ready.triggerPacket = 0;
    ready.absTimeZero = 0;
    ViewCommandState waiting;
    auto ui = [](unsigned id, const ViewCommandState& s) {
        const CommandUi u = ViewCommandUi(id, s);
        return std::string(u.known ? "" : "?") + (u.enabled ? "E" : "-") + (u.checked ? "C" : "-");
    };
    ViewCommandState packetSplit = ready;
    packetSplit.viewType = 1;
    packetSplit.layer = 1;
    packetSplit.wordWrap = true;
    packetSplit.zoom = 40;
    ViewCommandState qualified = packetSplit;
    qualified.storeQualified = true;
    struct Case {
        unsigned id;
        const ViewCommandState* state;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {34007, &waiting, "E-"}, {34321, &waiting, "E-"}, {34253, &waiting, "E-"}, {34214, &waiting, "E-"},
        {34028, &waiting, "--"}, {34028, &ready, "E-"}, {34031, &ready, "E-"}, {34129, &waiting, "--"},
        {34020, &ready, "--"}, {34021, &ready, "E-"}, {34020, &packetSplit, "E-"}, {34021, &packetSplit, "--"},
        {34009, &ready, "E-"}, {34009, &packetSplit, "E-"}, {34040, &ready, "--"}, {34039, &ready, "--"},
        {34195, &ready, "--"}, {34195, &packetSplit, "EC"}, {34218, &ready, "EC"}, {34216, &ready, "E-"},
        {34250, &packetSplit, "EC"}, {34250, &qualified, "-C"}, {34249, &qualified, "--"},
        {34248, &packetSplit, "E-"}, {34134, &ready, "EC"}, {34135, &ready, "E-"},
        {34309, &ready, "EC"}, {34311, &ready, "EC"}, {34311, &waiting, "--"}, {34313, &ready, "E-"},
        {34072, &ready, "--"}, {34245, &ready, "EC"}, {12345, &ready, "?--"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui(c.id, *c.state), c.expected) << c.id;
    ViewCommandState d = ready;
    d.viewType = 4;
    EXPECT_EQ(ui(34009, d), "--") << "not in the lane display";
}

}  // namespace
