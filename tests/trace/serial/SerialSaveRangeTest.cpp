// The range a serial trace's Save As writes, from the range dialog's answer:
// packets or display rows (a text export of the data or lane display), the
// stored range for the next dialog, reversed and out-of-trace From/To.

#include "trace/serial/SerialSaveRange.h"

#include <gtest/gtest.h>

namespace {

TEST(SerialSaveRange, AnswersGiveTheStoredRangeAndWhatToSave)
{
    struct Case {
        const char* name;
        int choice;
        std::int32_t from, to;
        bool lines;
        std::int64_t start, end;          // saved
        std::int32_t rangeFirst, rangeLast;   // stored (packets from the first saved)
    };
    // 10 packets from capture index 100, trigger packet 3; the display has
    // two rows a packet; rows 4 to 9 are in view.
    const Case cases[] = {
        {"all packets", 0, 0, 0, false, 100, 109, 0, 0},
        {"all rows", 0, 0, 0, true, 0, 19, 0, 0},
        {"current view, rows", 1, 0, 0, true, 4, 9, 2, 4},
        {"current view, packets", 1, 0, 0, false, 102, 104, 2, 4},
        {"from/to, packets", 2, -1, 2, false, 102, 105, 2, 5},
        {"from/to, rows", 2, -1, 2, true, 4, 11, 2, 5},
        {"from/to reversed", 2, 2, -1, false, 102, 105, 2, 5},
        {"from/to beyond the trace", 2, -10, 50, true, 0, 19, 0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTraceSaveRange range;   // never set
        range.first = 0;
        range.last = 0;
        SerialSaveRangeQuery q;
        q.choice = c.choice;
        q.from = c.from;
        q.to = c.to;
        q.count = 10;
        q.firstSaved = 100;
        q.trigger = 3;
        q.lines = c.lines;
        q.visibleFirst = 9;   // (either order)
        q.visibleLast = 4;
        q.packetToRow = [](std::int64_t packet, bool last) { return packet * 2 + (last ? 1 : 0); };
        q.rowToPacket = [](std::int64_t row) { return row / 2; };
        const SerialSavedRange saved = ApplySerialSaveRange(range, q);
        EXPECT_EQ(saved.start, c.start);
        EXPECT_EQ(saved.end, c.end);
        EXPECT_EQ(range.choice, c.choice);
        EXPECT_EQ(range.first, c.rangeFirst);
        EXPECT_EQ(range.last, c.rangeLast);
    }
}

TEST(SerialSaveRange, TheDialogStartsOnTheWholeTraceInLinesFromTheTrigger)
{
    CTraceSaveRange range;
    const CTraceSaveRangeDialogValues v = PrepareTraceSaveRange(range, 10, 3);
    EXPECT_EQ(v.from, -3);
    EXPECT_EQ(v.to, 6);
    EXPECT_EQ(v.lowest, -3);
    EXPECT_EQ(v.highest, 6);
    EXPECT_EQ(range.first, 0);
    EXPECT_EQ(range.last, 9);
}

} // namespace
