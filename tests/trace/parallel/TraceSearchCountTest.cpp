// The search lines of the parallel-bus trace view (marker, edge and compare
// starts, compare offsets, split cycles) and the trace count: window texts,
// line limits, the listed charts, the report and the counting itself.

#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "trace/parallel/TraceCountJob.h"
#include "trace/parallel/TraceCountRange.h"
#include "trace/parallel/TraceCountReport.h"
#include "trace/parallel/TraceSearchLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

TEST(TraceSearchLines, MarkerSlotPrefersXThenYThenZ)
{
    const struct { int mask, slot; } cases[] = {{1, 4}, {2, 3}, {4, 2}, {3, 4}, {6, 3}, {7, 4}, {0, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(TraceSearchMarkerSlot(c.mask), c.slot) << c.mask;
}

TEST(TraceSearchLines, EdgeStartOneLineBackUnlessAtTheFirst)
{
    const struct { std::int64_t marker; std::uint32_t first; int direction; std::uint32_t start; } cases[] = {
        {0, 100, 0, 100},   // next edge starts at the marker's own line
        {5, 100, 0, 105},
        {5, 100, 1, 104},
        {0, 100, 1, 100},   // previous edge at line 0 starts there
        {-1, 100, 1, 100},  // an unset marker counts as line 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(TraceEdgeSearchStart(c.marker, c.first, c.direction), c.start) << c.marker << " " << c.direction;
}

TEST(TraceSearchLines, CompareStartIncludesTheMarkerLine)
{
    const struct { std::int64_t marker; int direction; bool include; std::uint32_t start; } cases[] = {
        {5, 0, false, 15}, {5, 1, false, 15},
        {5, 0, true, 14},  {5, 1, true, 16},
        {0, 0, true, 19 + 10},   // at the first line forward: the last line
        {19, 1, true, 10},       // at the last line backward: the first line
    };
    for (const auto& c : cases)
        EXPECT_EQ(TraceCompareStart(c.marker, 10, 20, c.direction, c.include), c.start)
            << c.marker << " " << c.direction << " " << c.include;
}

TEST(TraceSearchLines, CompareOffsetsOfTheNineSyncPairs)
{
    // Own reference 40, other reference 70 (d = 30), own line 5, other line 7.
    const std::int64_t rOwn = 40, rOther = 70, ownLine = 5, otherLine = 7, d = rOther - rOwn;
    const std::int64_t expected[3][3] = {
        {d, -rOwn, otherLine + d},
        {rOther, 0, otherLine + rOther},
        {d - ownLine, -ownLine - rOwn, otherLine + d - ownLine},
    };
    for (int own = 0; own < 3; ++own)
        for (int other = 0; other < 3; ++other)
            EXPECT_EQ(TraceCompareOffset({own, ownLine, rOwn}, {other, otherLine, rOther}, 999), expected[own][other])
                << own << " x " << other;
    EXPECT_EQ(TraceCompareOffset({3, ownLine, rOwn}, {0, otherLine, rOther}, 999), 999);
    EXPECT_EQ(TraceCompareOffset({0, ownLine, rOwn}, {-1, otherLine, rOther}, 999), 999);
    EXPECT_EQ(TraceReferenceLine(3, 10), 3);
    EXPECT_EQ(TraceReferenceLine(10, 10), 9);
    EXPECT_EQ(TraceReferenceLine(-1, 10), 9);
}

TEST(TraceSearchLines, SplitCycleNearerOfTheTwoLists)
{
    const std::vector<std::int64_t> completions = {2, 10, 30};
    const std::vector<std::int64_t> responses = {5, 12};
    const struct { std::int64_t current; int direction; std::optional<std::int64_t> found; } cases[] = {
        {3, 0, 5},              // the second list is nearer
        {6, 0, 10},
        {12, 0, 30},            // only the first list has a later one
        {30, 0, std::nullopt},
        {11, 1, 10},
        {13, 1, 12},
        {4, 1, 2},
        {2, 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindTraceSplitCycle(completions, responses, c.current, c.direction), c.found)
            << c.current << " " << c.direction;
    EXPECT_EQ(FindTraceSplitCycle({}, {8}, 0, 0), 8);   // only the second list has a later entry
}

TEST(TraceCountRange, WindowTexts)
{
    const struct { const char* text; bool wide; const char* shown; } cases[] = {
        {"FFFF-10", false, "0000FFFF-0000FFFF"},
        {"00000000-FFFFFFFF", true, "0000000000000000-00000000FFFFFFFF"},
        {"0000000000000000-00000000FFFFFFFF", false, "00000000-FFFFFFFF"},
        {"123456789-FFFFFFFFF", false, "23456789-FFFFFFFF"},
        {"", false, "00000000-FFFFFFFF"},
        {"10", true, "0000000000000010-FFFFFFFFFFFFFFFF"},
        {"a0-", false, "000000A0-FFFFFFFF"},
        {"xyz", false, "00000000-FFFFFFFF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormaliseTraceCountWindow(c.text, c.wide), c.shown) << c.text;
    EXPECT_STREQ(TraceCountWindowMask(false), "SSSSSSSS-SSSSSSSS");
    EXPECT_STREQ(TraceCountWindowMask(true), "SSSSSSSSSSSSSSSS-SSSSSSSSSSSSSSSS");
}

TEST(TraceCountRange, LinesLimitedToTheTrace)
{
    // 100 lines with the trigger at 40: -40 .. 59.
    const struct { std::int64_t value, limited; } cases[] = {{-41, -40}, {-40, -40}, {0, 0}, {59, 59}, {60, 59}, {1000000, 59}};
    for (const auto& c : cases)
        EXPECT_EQ(LimitTraceCountLine(c.value, 40, 100), c.limited) << c.value;
}

// Samples of a golden trace, with reads that fail as asked.
class GoldenSource : public ITraceCountSource {
public:
    explicit GoldenSource(const qbtest::GoldenTrace& t) : trace(t) {}
    bool Read(std::uint32_t index, std::uint8_t* buffer, SampleWords& words, std::uint32_t& kind) override
    {
        ++reads;
        if (failuresLeft > 0) {
            --failuresLeft;
            return false;
        }
        if (index >= trace.samples.size())
            return false;
        const std::vector<std::uint8_t> r = qbtest::GoldenRecordBytes(trace, index);
        std::memcpy(buffer, r.data(), r.size());
        words = SampleWords(reinterpret_cast<const std::uint32_t*>(buffer), r.size() / 4);
        kind = 0;
        read.push_back(index);
        return true;
    }
    bool MayRetry() override { return uploading; }
    const qbtest::GoldenTrace& trace;
    int failuresLeft = 0;
    bool uploading = false;
    int reads = 0;
    std::vector<std::uint32_t> read;
};

CModelDefinition& Model(int bus)
{
    qbtest::RegisterBusModels();
    CModelDefinition* m = model::GetModelDefinition(bus);
    EXPECT_NE(m, nullptr);
    return *m;
}

TEST(TraceCount, FromEqualToCountsOneSampleAtHundredPercent)
{
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 64);
    GoldenSource source(t);
    std::vector<int> progress;
    TraceCountParameters p;
    p.from = 3;
    p.to = 3;
    p.trigger = 32;
    const TraceCountEnd end = RunTraceCount(Model(0), p, source, {{}, {}, [&](int v) { progress.push_back(v); }});
    EXPECT_EQ(end, TraceCountEnd::kDone);
    EXPECT_EQ(source.read, (std::vector<std::uint32_t>{35}));
    EXPECT_EQ(progress, (std::vector<int>{100}));
}

TEST(TraceCount, ProgressRisesToHundredOverTheRange)
{
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 300);
    GoldenSource source(t);
    std::vector<int> progress;
    TraceCountParameters p;
    p.from = -150;
    p.to = 149;
    p.trigger = 150;
    ASSERT_EQ(RunTraceCount(Model(0), p, source, {{}, {}, [&](int v) { progress.push_back(v); }}), TraceCountEnd::kDone);
    EXPECT_EQ(source.read.size(), 300u);
    ASSERT_EQ(progress.size(), 101u);   // each value once
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST(TraceCount, ReadsAgainOnlyWhileTheTraceUploads)
{
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 16);
    TraceCountParameters p;
    p.from = 0;
    p.to = 3;
    p.trigger = 8;
    {
        GoldenSource uploading(t);
        uploading.uploading = true;
        uploading.failuresLeft = 3;
        int waits = 0;
        EXPECT_EQ(RunTraceCount(Model(0), p, uploading, {{}, [&] { ++waits; return false; }, {}}), TraceCountEnd::kDone);
        EXPECT_EQ(waits, 3);
        EXPECT_EQ(uploading.read.size(), 4u);
    }
    {
        GoldenSource file(t);
        file.failuresLeft = 1;
        int waits = 0;
        EXPECT_EQ(RunTraceCount(Model(0), p, file, {{}, [&] { ++waits; return false; }, {}}), TraceCountEnd::kUnreadable);
        EXPECT_EQ(waits, 0);
        EXPECT_EQ(file.reads, 1);
    }
    {
        // The stop ends the waiting.
        GoldenSource uploading(t);
        uploading.uploading = true;
        uploading.failuresLeft = 1000;
        EXPECT_EQ(RunTraceCount(Model(0), p, uploading, {{}, [] { return true; }, {}}), TraceCountEnd::kStopped);
        EXPECT_EQ(uploading.reads, 1);
    }
}

TEST(TraceCount, StopEndsBeforeTheNextSample)
{
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 100);
    GoldenSource source(t);
    TraceCountParameters p;
    p.from = -50;
    p.to = 49;
    p.trigger = 50;
    const TraceCountEnd end = RunTraceCount(Model(0), p, source, {[&] { return source.read.size() >= 10; }, {}, {}});
    EXPECT_EQ(end, TraceCountEnd::kStopped);
    EXPECT_EQ(source.read.size(), 10u);
}

std::vector<TraceCountLine> CountLines(int bus, int mode, std::uint32_t samples)
{
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(bus == 3 ? 2 : static_cast<std::uint32_t>(bus), samples);
    GoldenSource source(t);
    TraceCountParameters p;
    p.from = -static_cast<std::int32_t>(samples / 2);
    p.to = static_cast<std::int32_t>(samples - samples / 2 - 1);
    p.trigger = samples / 2;
    p.period = 30;
    p.modeValue = mode;
    CModelDefinition& m = Model(bus);
    EXPECT_EQ(RunTraceCount(m, p, source, {}), TraceCountEnd::kDone);
    return BuildTraceCountLines(m, mode);
}

TEST(TraceCount, ListedChartsPerModel)
{
    for (int bus : {0, 1, 3})
        for (int mode : {0, 1}) {
            CModelDefinition& m = Model(bus);
            const std::vector<TraceCountLine> lines = CountLines(bus, mode, 64);
            ASSERT_FALSE(lines.empty()) << bus;
            const CStatisticsChartDefinitionArray& charts = *m.GetStatisticsChartDefinitions();
            std::vector<std::string> types;
            for (const TraceCountLine& l : lines)
                if (!l.type.empty())
                    types.push_back(l.type);
            // Never the first chart of the model's list; never "Arbiter Latency" on PCI and PCI-X
            // (nor on VME, whose chart is marked for both sampling modes).
            EXPECT_EQ(std::count(types.begin(), types.end(), charts[0]->GetName()), 0) << bus;
            EXPECT_EQ(std::count(types.begin(), types.end(), std::string("Arbiter Latency")), 0) << bus;
            // "Transfer Rate" lists "Total" first.
            const auto rate = std::find_if(lines.begin(), lines.end(),
                                           [](const TraceCountLine& l) { return l.type == "Transfer Rate"; });
            if (bus != 3) {
                ASSERT_NE(rate, lines.end()) << bus;
                EXPECT_EQ(rate->item, "Total");
                ASSERT_NE(rate + 1, lines.end());
                EXPECT_EQ((rate + 1)->item, "Bytes Transferred");
            }
        }
}

// The golden trace's samples are byte patterns, not a bus: their latency
// and RelTime fields claim some 35 clocks a sample while the time stamps
// advance one clock a sample, so the report below shows 1717.83%
// utilization. Those are the counting rules' results on those samples; the
// report stays as a guard of its layout and of the odd cases the patterns
// reach (wrapped initial wait states). The counts themselves are checked on
// a trace of a bus below.
TEST(TraceCount, GoldenReport)
{
    const std::vector<TraceCountLine> lines = CountLines(0, 0, 64);
    const std::string header = TraceCountHeader(-32, 31, "00000000-FFFFFFFF");
    const std::string report = TraceCountReportText("/data/pci.trc", "PCI", header, lines);
    const std::string golden =
#include "TraceCountGolden.inc"
        ;
    EXPECT_EQ(report, golden);
}

// One PCI sample of a TRANSFER trace, signals as the bus drives them
// (asserted = true; the record stores the active-low ones inverted).
struct PciSample {
    bool start, frame, irdy, trdy, devsel, stop, burst, retry;
    std::uint32_t command, latency, decode, relTag, byteEnables;
    std::uint64_t address, clock;   // clock: the time stamp in clocks
};

std::vector<std::uint8_t> PciRecord(const PciSample& s)
{
    std::vector<std::uint8_t> r(32, 0);
    const auto put = [&](int bit, bool value) {
        if (value)
            r[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8));
    };
    const auto putField = [&](int first, int width, std::uint64_t value) {
        for (int b = 0; b < width; ++b)
            put(first + b, (value >> b) & 1);
    };
    putField(0, 64, s.address);
    putField(164, 4, s.command);
    for (int b = 0; b < 8; ++b)
        put(170 + b, !((s.byteEnables >> b) & 1));   // C/BE#
    put(178, !s.frame);
    put(180, !s.irdy);
    put(181, !s.devsel);
    put(183, !s.trdy);
    put(184, !s.stop);
    put(207, s.start);
    put(208, s.burst);
    put(209, s.retry);
    putField(211, 6, s.latency);
    putField(217, 3, s.decode);
    putField(228, 16, s.relTag);
    return r;
}

// A 33 MHz PCI bus in TRANSFER mode: a single MemWr of 4 bytes (latency 5,
// decode 2), a MemRd burst of three data phases (2 + 4 + 4 bytes, latency
// 4, decode 1, then 4 and 5 clocks by their time tags 3 and 4, the last with
// STOP#: disconnect with data) and a retried IoRd (latency 3, decode 1).
// Worked out by hand from the counting rules: Total = 8 clocks of the first
// sample + 1040 - 1000 = 48; Transactions = 8 + 7 + 4 + 5 + 6 = 30; Data 4,
// DataBurst 2, Retry 1; 14 bytes; three transfers; burst lengths 1 and 3 and
// the retry: NoBursts 3; DecodeSpeed 2 + 1 + 1 = 4, InitialWaitStates 3 + 3
// + 2 = 8, WaitStates 3 + 3 + 3 + 4 + 2 = 15.
// The time stamps count from the trigger (sample 2 here) as a capture's do,
// or from some point before the trace: the counts are the same.
class TraceCountOfABus : public testing::TestWithParam<std::int64_t> {};

TEST_P(TraceCountOfABus, CountsOfAPciBusWorkedOutByHand)
{
    const std::int64_t zero = GetParam();   // the clock the stamps count from
    const PciSample bus[] = {
        {true, false, true, true, true, false, false, false, 7, 5, 2, 0, 0xF, 0x1000, 1000},
        {true, true, true, true, true, false, false, false, 6, 4, 1, 0, 0x3, 0x2000, 1020},
        {false, true, true, true, true, false, true, false, 6, 0, 0, 3, 0xF, 0x2000, 1024},
        {false, false, true, true, true, true, true, false, 6, 0, 0, 4, 0xF, 0x2000, 1029},
        {true, false, true, false, true, true, false, true, 2, 3, 1, 0, 0x0, 0x3F8, 1040},
    };
    const std::uint32_t period = 30000;
    qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 5);
    t.samples.clear();
    t.stamps.clear();
    for (const PciSample& s : bus) {
        t.samples.push_back(PciRecord(s));
        t.stamps.push_back(static_cast<std::uint64_t>((static_cast<std::int64_t>(s.clock) - zero) * period));
    }
    GoldenSource source(t);
    TraceCountParameters p;
    p.from = -2;
    p.to = 2;
    p.trigger = 2;
    p.period = period;
    p.modeValue = 0;
    CModelDefinition& m = Model(0);
    ASSERT_EQ(RunTraceCount(m, p, source, {}), TraceCountEnd::kDone);
    const std::vector<TraceCountLine> lines = BuildTraceCountLines(m, 0);

    const std::vector<TraceCountLine> expected = {
        {"Bus Utilization", "Overhead", "52.08%"},   // (30 - 4 - 1) / 48
        {"", "Data Single", "4.17%"},                // (4 - 2) / 48
        {"", "Data Burst", "4.17%"},
        {"", "Retries", "2.08%"},
        {"", "Idle", "37.50%"},                      // (48 - 30) / 48
        {"", "Utilization", "62.50%"},
        {"", "Efficiency", "13.33%"},                // 4 / 30
        {"Transfer Rate", "Total", "9.72MByte/s"},   // 14 bytes in 48 x 30 ns
        {"", "Bytes Transferred", "14"},
        {"Command Distribution", "IntAck", "0.00%"},
        {"", "Special", "0.00%"},
        {"", "IoRd", "33.33%"},
        {"", "IoWr", "0.00%"},
        {"", "MemRd", "33.33%"},
        {"", "MemWr", "33.33%"},
        {"", "CfgRd", "0.00%"},
        {"", "CfgWr", "0.00%"},
        {"", "MRdMul", "0.00%"},
        {"", "MRdLn", "0.00%"},
        {"", "MWrInv", "0.00%"},
        {"", "Reserved", "0.00%"},
        {"Burst Length Distribution", "Retries", "33.33%"},   // (1 - 0) / 3
        {"", "Single", "33.33%"},
        {"", "2-7", "33.33%"},
        {"", "8-31", "0.00%"},
        {"", "32-63", "0.00%"},
        {"", "64-127", "0.00%"},
        {"", "128-511", "0.00%"},
        {"", ">=512", "0.00%"},
        {"Wait States", "Decode Speed", "1.33Clocks"},          // 4 / 3
        {"", "Initial Wait States", "2.67Clocks"},              // 8 / 3
        {"", "Wait States", "0.60Clocks"},                      // (15 - 8 - 4) / (4 + 1 + 0)
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].type, expected[i].type) << i;
        EXPECT_EQ(lines[i].item, expected[i].item) << i;
        EXPECT_EQ(lines[i].value, expected[i].value) << expected[i].item;
    }
}

INSTANTIATE_TEST_SUITE_P(Stamps, TraceCountOfABus, testing::Values(std::int64_t(0), std::int64_t(1024)),
                         [](const testing::TestParamInfo<std::int64_t>& info) {
                             return info.param == 0 ? std::string("FromBeforeTheTrace") : std::string("FromTheTrigger");
                         });

TEST(TraceCount, CopyTextAndReportNames)
{
    const std::vector<TraceCountLine> lines = {{"Bus", "Idle", "5"}, {"", "Busy", "7.00%"}};
    EXPECT_EQ(TraceCountCopyText(lines), "Bus\tIdle\t5\r\n\tBusy\t7.00%\r\n");
    EXPECT_EQ(TraceCountReportText("T", "PCI", "H\r\n", lines),
              "Trace File      : T\nModel Type      : PCI\nH\r\n\r\nBus:" + std::string(31, ' ') + " Idle" +
                  std::string(21, ' ') + " 5\r\n" + std::string(35, ' ') + " Busy" + std::string(21, ' ') +
                  " 7.00%\r\n");
    const struct { bool live; const char* path; const char* file; const char* label; } cases[] = {
        {true, "/x/a.trc", "Trace Count Current Trace PCI.txt", "Current Trace PCI"},
        {false, "/x/a.trc", "/x/Trace Count a.trc.txt", "/x/a.trc"},
        {false, "", "Trace Count PCI.txt", ""},
    };
    for (const auto& c : cases) {
        const TraceCountReportName n = MakeTraceCountReportName(c.live, "PCI", c.path);
        EXPECT_EQ(n.fileName, c.file);
        EXPECT_EQ(n.traceLabel, c.label);
    }
    EXPECT_EQ(TraceCountHeader(-2, 3, "A-B"), "From Line number: -2\nTo Line Number  : 3\nAddress Range   : A-B\r\n\r\n");
}

} // namespace
