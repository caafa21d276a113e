// The trace grid's cell logic: ruler labels, time deltas, group texts and
// tree flags, signal shapes, waveform geometry, markers, hints and copies.

#include "trace/parallel/TraceCellTexts.h"
#include "trace/parallel/TraceFieldSet.h"
#include "trace/parallel/TraceGroups.h"
#include "trace/parallel/TraceRuler.h"
#include "trace/parallel/TraceTimeDelta.h"
#include "trace/parallel/WaveformShape.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(TraceRuler, StepFollowsHowManyColumnsALabelNeeds)
{
    struct Row { int w, z, step; };
    // The step is the first of 1, 2, 5, 10, 20, 50 and 100 whose columns are wider than the label:
    // at column width 8 and label width 40, 5 columns make exactly 40, which is not enough, so the
    // step is 10. The last row stays at 100 although 100 columns of 1 only equal the label width.
    const Row rows[] = {{40, 41, 1}, {40, 40, 2}, {40, 21, 2}, {40, 20, 5}, {40, 8, 10}, {40, 5, 10},
                        {40, 4, 20}, {40, 3, 20}, {40, 2, 50}, {40, 1, 50}, {100, 1, 100}};
    for (const Row& r : rows)
        EXPECT_EQ(TraceRulerStep(r.w, r.z), r.step) << r.w << " " << r.z;
}

TEST(TraceRuler, EveryTenthLineFromTheTriggerAtWidth40Zoom8)
{
    const std::int64_t trigger = 153;
    for (std::int64_t line = 100; line < 200; ++line)
        EXPECT_EQ(IsTraceRulerLabelled(line, trigger, 40, 8), (line - trigger) % 10 == 0) << line;
    EXPECT_EQ(TraceRulerText(false, 153, 153, 0, true), "TRIG");
    EXPECT_EQ(TraceRulerText(false, 153, 153, 0, false), "HALT");
    EXPECT_EQ(TraceRulerText(false, 143, 153, 0, true), "-10");
    // With the first argument true the label is the time in microseconds, rounded to three places:
    // 1234567890 ps are 1234.56789 us.
    EXPECT_EQ(TraceRulerText(true, 143, 153, 1234567890, true), "1234.568");
}

// Times in picoseconds by line. A line missing from the map returns no time, which is how the
// tests play a line that cannot be read.
class FixedTimes : public ITraceTimeSource {
public:
    std::map<std::int64_t, std::int64_t> times;
    std::optional<std::int64_t> GetLineTime(std::int64_t line) override
    {
        auto it = times.find(line);
        if (it == times.end())
            return std::nullopt;
        return it->second;
    }
};

TEST(TraceTimeDelta, TimeTextsBySize)
{
    struct Row { std::int64_t ps; const char* text; };
    // The unit changes just before the rounded number would need another digit: 99.95 ns would
    // print as 100.0, so it becomes 0.100us. Negative values stay in ns up to -999.95. The minute
    // and hour texts keep a blank where the minus sign would stand, the shorter units do not.
    const Row rows[] = {
        {150000, "0.150us"},            // 150 ns: not below 99.95
        {-150000, "-150.0ns"},          // -150 ns: above -999.95
        {99940, "99.9ns"},
        {99950, "0.100us"},             // the 99.95 threshold
        {-999940, "-999.9ns"},
        {2500000000, "2.500ms"},
        {61000000000000, " 1m01.000s"},  // 61 s
        {-61000000000000, "-1m01.000s"},
        {7200000000000000, " 2h00m00.0s"},   // 2 h
        {30000000000000, "30.000s"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FormatTraceTimeDifference(r.ps, 0, 30000, kTraceDeltaTime), r.text) << r.ps;
}

TEST(TraceTimeDelta, ClocksDivideByThePeriodAsARealNumber)
{
    // 75 ns over a 7.5 ns clock: 10 clocks (an integer period of 7 ns gave 10 too
    // by luck, so take 150 ns: 20 clocks, 21 with the integer period).
    EXPECT_EQ(FormatTraceTimeDifference(150000, 0, 7500, kTraceDeltaClocks), "20 clks");
    // The result is the first time minus the second: 0 - 150000 ps over 7500 ps gives -20.
    // Swapping the arguments therefore only turns the sign.
    EXPECT_EQ(FormatTraceTimeDifference(0, 150000, 7500, kTraceDeltaClocks), "-20 clks");
    EXPECT_EQ(FormatTraceTimeDifference(150000, 0, 30000, kTraceDeltaNumber), "5");
    EXPECT_EQ(FormatTraceTimeDifference(160000, 0, 30000, kTraceDeltaNumber), "5");   // truncated
    EXPECT_EQ(FormatTraceTimeDifference(150000, 0, 0, kTraceDeltaClocks), "0 clks");   // no clock
}

TEST(TraceTimeDelta, LinesBeforeTheTraceGiveADashUnreadableCountsAsZero)
{
    FixedTimes t;
    t.times = {{0, 1000000}, {5, 1150000}};
    EXPECT_EQ(FormatTraceTimeDelta(t, -1, 5, 30000, kTraceDeltaTime), "-");
    EXPECT_EQ(FormatTraceTimeDelta(t, 5, -1, 30000, kTraceDeltaTime), "-");
    EXPECT_EQ(FormatTraceTimeDelta(t, 5, 0, 30000, kTraceDeltaTime), "0.150us");
    EXPECT_EQ(FormatTraceTimeDelta(t, 0, 5, 30000, kTraceDeltaTime), "-150.0ns");
    EXPECT_EQ(FormatTraceTimeDelta(t, 9, 0, 30000, kTraceDeltaClocks), "-33 clks");
}

TEST(TraceCellTexts, ClosedGroupShowsItsSize)
{
    std::string text;
    // The function returns true when it has replaced the text, and false when the caller should go
    // on with the text it has. Mode 0 puts the size in place of the data, mode 2 appends it to the
    // data, padded to six characters.
    ASSERT_TRUE(TraceClosedGroupText(text, "1234ABCD", true, false, false, 0, 17));
    EXPECT_EQ(text, "Size = 17");
    ASSERT_TRUE(TraceClosedGroupText(text, "1234ABCD", true, false, false, 2, 17));
    EXPECT_EQ(text, "1234ABCD [    17]");
    // Another field without definition flag 8 stays empty; with it keeps its text.
    ASSERT_TRUE(TraceClosedGroupText(text, "Mem Read", false, false, false, 0, 17));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(TraceClosedGroupText(text, "Mem Read", false, false, true, 0, 17));
    EXPECT_FALSE(TraceClosedGroupText(text, "1234ABCD", true, true, false, 0, 17));
    // A group a range save cut (size 0xFFFFFFFF) shows its data, in every mode, never "Size = -1".
    for (std::uint32_t mode : {0u, 1u, 2u}) {
        // A known value is set before each call, so the check after it proves that a refusal
        // leaves the text as it was.
        text = "unchanged";
        EXPECT_FALSE(TraceClosedGroupText(text, "1234ABCD", true, false, false, mode, 0xFFFFFFFFu)) << mode;
        EXPECT_EQ(text, "unchanged");
    }
}

TEST(TraceCellTexts, GroupTreeFlags)
{
    // The first line of a group draws only the tick when nothing follows below it, because the
    // size is 1 or the third argument is true; otherwise the line runs down from it. On later
    // lines the line runs through, unless one of the last two arguments ends it there.
    EXPECT_EQ(TraceLineNumberGroupFlags(true, 1, false, false, false), kDrawTickOnly);
    EXPECT_EQ(TraceLineNumberGroupFlags(true, 5, true, false, false), kDrawTickOnly);
    EXPECT_EQ(TraceLineNumberGroupFlags(true, 5, false, false, false), kDrawTickDown);
    EXPECT_EQ(TraceLineNumberGroupFlags(false, 5, false, false, false), kDrawTickThrough);
    EXPECT_EQ(TraceLineNumberGroupFlags(false, 5, false, true, false), kDrawTickFromTop);
    EXPECT_EQ(TraceLineNumberGroupFlags(false, 5, false, false, true), kDrawTickFromTop);
    bool clear = false;
    EXPECT_EQ(TraceGroupButtonFlags(0, true, 4, 0, 20, &clear), kDrawBoxDown);
    EXPECT_FALSE(clear);
    EXPECT_EQ(TraceGroupButtonFlags(20, true, 4, 0, 20, &clear), kDrawBoxUp);
    EXPECT_EQ(TraceGroupButtonFlags(8, true, 4, 0, 20, &clear), kDrawBoxBoth);
    // A group of one line has nothing to open, so it gets no box, and clear is set to tell the
    // caller.
    EXPECT_EQ(TraceGroupButtonFlags(8, true, 1, 0, 20, &clear), kDrawBoxBoth | kDrawStartNoBox);
    EXPECT_TRUE(clear);
    EXPECT_EQ(TraceGroupButtonFlags(0, true, 4, 0, 0, &clear), kDrawBoxSingle);
    EXPECT_EQ(TraceGroupButtonFlags(9, false, 0, 0, 20, &clear), kDrawTreeThrough);
    EXPECT_EQ(TraceGroupButtonFlags(21, false, 0, 0, 20, &clear), 0u);
}

TEST(TraceCellTexts, OneToZeroGivesAFallingEdgeThenLow)
{
    const char* texts[] = {"1", "1", "0", "0", "1"};
    const std::uint32_t expected[] = {kDrawHigh, kDrawHigh, kDrawFalling, kDrawLow, kDrawRising};
    for (int line = 0; line < 5; ++line) {
        const std::string before = texts[line == 0 ? 0 : line - 1];
        EXPECT_EQ(TraceSignalFlags(true, before == texts[line], texts[line]), expected[line]) << line;
    }
    EXPECT_EQ(TraceSignalFlags(false, true, "12"), kDrawBusSteady);
    EXPECT_EQ(TraceSignalFlags(false, false, "13"), kDrawBusChange);
}

TEST(WaveformShape, SlantAndTextByWidth)
{
    struct Row { int width, slant; bool text; };
    // The rows sit on both sides of the limits: no slant up to 12, 2 from 13 to 20, 4 from 21 on.
    // Text starts at 21 too, unless the second argument forces it.
    for (const Row& r : {Row{12, 0, false}, Row{13, 2, false}, Row{16, 2, false}, Row{20, 2, false},
                         Row{21, 4, true}, Row{24, 4, true}}) {
        EXPECT_EQ(WaveformSlant(r.width), r.slant) << r.width;
        EXPECT_EQ(WaveformDrawsText(r.width, false), r.text) << r.width;
    }
    EXPECT_TRUE(WaveformDrawsText(5, true));
}

TEST(WaveformShape, EdgesAndLevelsAtWidths12_16_24)
{
    for (int width : {12, 16, 24}) {
        SCOPED_TRACE(width);
        CWaveCellBox b;
        b.left = 100;
        // The right edge belongs to the cell, hence the -1. The segments end one further, at right
        // + 1, which is where the next cell begins.
        b.right = 100 + width - 1;
        b.top = 0;
        b.bottom = 20;
        const int s = WaveformSlant(width);
        // For a bottom of 20 the levels are y = 3 for high and y = 17 for low; y grows downwards.
        // The integer division is done in this order on purpose of matching: 20 / 5 - 1 and 80 / 5
        // + 1.
        const int high = 0 + 20 / 5 - 1, low = 4 * 20 / 5 + 1;
        EXPECT_EQ(WaveformSegments(kDrawHigh, b), (std::vector<CWaveSegment>{{100, high, b.right + 1, high}}));
        EXPECT_EQ(WaveformSegments(kDrawLow, b), (std::vector<CWaveSegment>{{100, low, b.right + 1, low}}));
        // The slope ends at 100 + s, where the level takes over, so both segments must share that
        // point. At width 12 the slant is 0 and the slope becomes a vertical stroke.
        EXPECT_EQ(WaveformSegments(kDrawFalling, b),
                  (std::vector<CWaveSegment>{{100, high, 100 + s, low}, {100 + s, low, b.right + 1, low}}));
        EXPECT_EQ(WaveformSegments(kDrawRising, b),
                  (std::vector<CWaveSegment>{{100, low, 100 + s, high}, {100 + s, high, b.right + 1, high}}));
        EXPECT_EQ(WaveformSegments(kDrawBusChange, b).size(), 4u);
        // Consecutive high cells join into one straight line.
        CWaveCellBox next = b;
        next.left = b.right + 1;
        next.right = next.left + width - 1;
        EXPECT_EQ(WaveformSegments(kDrawHigh, b)[0].x2, WaveformSegments(kDrawHigh, next)[0].x1);
    }
}

TEST(WaveformShape, RulerTicksAndGridLineSitInTheMiddleOrAtTheLeftEdge)
{
    CWaveCellBox b{10, 0, 17, 20};
    // The middle is (10 + 17) / 2 = 13, rounded down. Both ticks stand on the bottom edge, the
    // long one from 15 and the short one from 17; leftEdge moves them to x = 10.
    EXPECT_EQ(WaveformSegments(kDrawRulerLong, b), (std::vector<CWaveSegment>{{13, 15, 13, 20}}));
    EXPECT_EQ(WaveformSegments(kDrawRulerShort, b), (std::vector<CWaveSegment>{{13, 17, 13, 20}}));
    b.leftEdge = true;
    EXPECT_EQ(WaveformSegments(kDrawRulerLong, b), (std::vector<CWaveSegment>{{10, 15, 10, 20}}));
    EXPECT_EQ(WaveformGridLine(b), (CWaveSegment{10, 0, 10, 21}));
    EXPECT_TRUE(WaveformUsesShadowPen(kDrawTickOnly));
    EXPECT_FALSE(WaveformUsesShadowPen(kDrawHigh | kDrawGridLine));
}

TEST(TraceMarkers, ActivationAtDistanceThreeDependsOnTheColumnWidth)
{
    const std::int64_t lines[3] = {10, 40, 60};   // X, Y, Z
    const int ranks[3] = {4, 3, 2};
    const CTraceMarkerPick pick = PickTraceMarker(13, lines, ranks, false);
    EXPECT_EQ(pick.marker, 0);
    EXPECT_EQ(pick.distance, 3);
    EXPECT_TRUE(IsTraceMarkerActivated(pick, true, 4));    // 12 <= 15
    EXPECT_FALSE(IsTraceMarkerActivated(pick, true, 8));   // 24 > 15
    EXPECT_FALSE(IsTraceMarkerActivated(pick, false, 4));  // the list view needs distance 0
    EXPECT_TRUE(IsTraceMarkerActivated(PickTraceMarker(10, lines, ranks, false), false, 4));
}

TEST(TraceMarkers, TiesGoToTheMarkerMovedLast)
{
    const std::int64_t lines[3] = {10, 20, -1};
    int ranks[3] = {3, 4, 0};
    EXPECT_EQ(PickTraceMarker(15, lines, ranks, false).marker, 1);
    ranks[0] = 4;
    ranks[1] = 3;
    EXPECT_EQ(PickTraceMarker(15, lines, ranks, false).marker, 0);
    // VME waveform: a marker after the line counts one less.
    const std::int64_t vme[3] = {10, 20, -1};
    // Here the ranks favour marker 0, yet marker 1 wins: it lies after the line, so its distance
    // counts as 4 against 5 and there is no tie to settle.
    EXPECT_EQ(PickTraceMarker(15, vme, ranks, true).marker, 1);
    EXPECT_EQ(PickTraceMarker(15, vme, ranks, false).marker, 0);
    const std::int64_t none[3] = {-1, -1, -1};
    EXPECT_EQ(PickTraceMarker(15, none, ranks, false).marker, -1);
}

TEST(TraceHints, GroupDataTable)
{
    EXPECT_EQ(TraceGroupDataHint({}, 5), "NO DATA");
    // A size of 0 wins over values that are there.
    EXPECT_EQ(TraceGroupDataHint({"12"}, 0), "NO DATA");
    EXPECT_EQ(TraceGroupDataHint({"11", "22"}, 2), "<table border=1><tr><td> 11 </td><td> 22 </td></tr></table>");
    // Rows hold four cells. A last row is filled up with empty cells once there is more than one
    // row; the two values above stay a row of two.
    EXPECT_EQ(TraceGroupDataHint({"1", "2", "3", "4", "5"}, 5),
              "<table border=1><tr><td> 1 </td><td> 2 </td><td> 3 </td><td> 4 </td></tr><tr><td> 5 </td>"
              "<td></td><td></td><td></td></tr></table>");
    // Of 60 values 51 are shown and a cell of dots stands for the rest, 52 cells or 13 full rows.
    // The loop counts the value cells only, as the dots do not match its pattern.
    std::vector<std::string> many(60, "A");
    const std::string hint = TraceGroupDataHint(many, 60);
    std::size_t cells = 0;
    for (std::size_t p = hint.find("<td> A </td>"); p != std::string::npos; p = hint.find("<td> A </td>", p + 1))
        ++cells;
    EXPECT_EQ(cells, 51u);
    EXPECT_NE(hint.find("<td> ..... </td>"), std::string::npos);
    EXPECT_TRUE(IsTraceDataValueText("--0A--"));
    EXPECT_FALSE(IsTraceDataValueText("----"));
}

TEST(TraceClipboard, FormatsByTheSelectionKind)
{
    // A single cell carries its field name in front of the data, split by a newline, so that a
    // drop can take the name back out, as the last check does with FRAME.
    const CTraceClipboardData cell = MakeTraceClipboardData(1, "", "AD", "1234");
    EXPECT_EQ(cell.format, "TVCT_QUORBIT_TRACE_CELL");
    EXPECT_EQ(cell.text, "AD\n1234");
    const std::string names = TraceFieldNamesLine(false, {"AD", "CBE"});
    // Every name is followed by a tab, the last one too, before the newline. Column kind 5 puts
    // this line in front of the data.
    EXPECT_EQ(names, "AD\tCBE\t\n");
    EXPECT_EQ(TraceFieldNamesLine(true, {"AD"}), "");
    EXPECT_EQ(MakeTraceClipboardData(4, names, "", "x").format, "TVCT_QUORBIT_TRACE_COLUMN");
    EXPECT_EQ(MakeTraceClipboardData(5, names, "", "x").text, "AD\tCBE\t\nx");
    for (int kind : {2, 3, 6})
        EXPECT_EQ(MakeTraceClipboardData(kind, names, "", "x").format, "TVCT_QUORBIT_TRACE_ROW");
    EXPECT_TRUE(MakeTraceClipboardData(0, names, "", "x").format.empty());
    EXPECT_EQ(TraceDroppedFieldName("FRAME\n1"), "FRAME");
}

TEST(TraceGroups, FindBisectsAndReportsTheLastProbe)
{
    const std::vector<HeaderDataReply_T> g = {{1000, 5, 5}, {1005, 1, 1}, {1006, 6, 4}, {1020, 10, 9}};
    auto read = [&](std::uint32_t i, HeaderDataReply_T& e) {
        if (i >= g.size())
            return false;
        e = g[i];
        return true;
    };
    const CTraceGroupHit in = FindTraceGroup(4, read, 1000, 8);
    EXPECT_TRUE(in.found);
    EXPECT_EQ(in.firstLine, 6);
    EXPECT_EQ(in.count, 6u);
    EXPECT_EQ(in.size, 4u);
    const CTraceGroupHit gap = FindTraceGroup(4, read, 1000, 15);
    EXPECT_FALSE(gap.found);
    EXPECT_GE(gap.firstLine, 6);
    EXPECT_FALSE(FindTraceGroup(4, read, 1000, 30).found);
    EXPECT_FALSE(FindTraceGroup(4, read, 1000, -1).found);
    // This lookup wants the line on which a group starts: 21 lies inside the last group and is
    // still not found.
    EXPECT_TRUE(GetTraceGroupAt(4, read, 1000, 20).found);
    EXPECT_FALSE(GetTraceGroupAt(4, read, 1000, 21).found);
    EXPECT_FALSE(FindTraceGroup(0, read, 1000, 0).found);
}

TEST(TraceFieldSet, IndicesBeyondTheEndChangeNothing)
{
    CTraceFieldSet set;
    EXPECT_TRUE(set.InsertFieldAt(0, std::make_unique<CTraceField>()));
    // An index equal to the count appends; the 3 that follows would leave a hole behind two fields
    // and is refused.
    EXPECT_TRUE(set.InsertFieldAt(1, std::make_unique<CTraceField>()));
    EXPECT_FALSE(set.InsertFieldAt(3, std::make_unique<CTraceField>()));
    EXPECT_EQ(set.GetCount(), 2u);
    // The set owns the fields and this pointer only watches one. Moving must shift the same object
    // rather than a copy, or the comparison after the move would fail.
    CTraceField* first = set.GetAt(0);
    EXPECT_FALSE(set.MoveField(0, 2));
    EXPECT_TRUE(set.MoveField(0, 1));
    EXPECT_EQ(set.GetAt(1), first);
    EXPECT_FALSE(set.RemoveField(2));
    // This removes the other field, since first was moved to 1; first then closes up to index 0
    // and is still alive for the last check.
    EXPECT_TRUE(set.RemoveField(0));
    EXPECT_EQ(set.GetCount(), 1u);
    EXPECT_EQ(set.GetAt(0), first);
}

} // namespace
