// The navigation logic of the parallel-bus trace view: jump units, the time
// search with its read budget, jump targets, zoom steps and template files.

#include "platform/Archive.h"
#include "trace/parallel/TraceJump.h"
#include "trace/TraceTemplateFile.h"
#include "trace/parallel/TraceZoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include <unistd.h>

namespace {

// Stamps of line i: start + i * step; counts the reads, may fail some.
class CountingStamps : public ITraceTimeSource {
public:
    CountingStamps(std::int64_t lines, std::int64_t start, std::int64_t step) : lines_(lines), start_(start), step_(step) {}
    std::optional<std::int64_t> GetLineTime(std::int64_t line) override
    {
        ++reads;
        if (line < 0 || line >= lines_ || unreadable.count(line))
            return std::nullopt;
        return start_ + line * step_;
    }
    int reads = 0;
    std::set<std::int64_t> unreadable;

private:
    std::int64_t lines_, start_, step_;
};

int ReadBudget(std::int64_t lines)
{
    return static_cast<int>(std::ceil(std::log2(static_cast<double>(lines)))) + 2;
}

TEST(TraceNavigation, JumpUnitsInPicoseconds)
{
    struct Case {
        double value;
        int unit;
        std::int64_t ps;
    };
    const Case cases[] = {
        {1.5, kTraceJumpNs, 1500},
        {2, kTraceJumpUs, 2000000},
        {3, kTraceJumpMs, 3000000000},
        {1, kTraceJumpS, 1000000000000},
        {1, kTraceJumpMinutes, 60000000000000},
        {1, kTraceJumpHours, 3600000000000000},
        {1, kTraceJumpDays, 86400000000000000},
        {10, kTraceJumpClocks, 300},   // clock period 30 ps
        {-2, kTraceJumpUs, -2000000},
        {4, 99, 4000},   // any other unit is ns
        {1e300, kTraceJumpDays, std::numeric_limits<std::int64_t>::max()},
        {-1e300, kTraceJumpS, std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceJumpPicoseconds(c.value, c.unit, 30), c.ps) << c.value << " unit " << c.unit;
}

TEST(TraceNavigation, TimeSearchLandsOnTheEndsAndOnStamps)
{
    // Lines 0..99 at 1000, 1010, ..., 1990 ps.
    struct Case {
        std::int64_t target, line;
    };
    const Case cases[] = {
        {0, 0},        // before the first stamp
        {1000, 0},     // on the first
        {1990, 99},    // on the last
        {50000, 99},   // after the last
        {1010, 1},
        {1500, 50},
        {1980, 98},
    };
    for (const Case& c : cases) {
        CountingStamps stamps(100, 1000, 10);
        EXPECT_EQ(FindTraceLineAtTime(stamps, 100, c.target), c.line) << c.target;
    }
    // Every stamp of a trace of odd length is found on its own line.
    for (std::int64_t line = 0; line < 77; ++line) {
        CountingStamps stamps(77, 0, 3);
        EXPECT_EQ(FindTraceLineAtTime(stamps, 77, line * 3), line);
    }
    CountingStamps none(0, 0, 1);
    EXPECT_EQ(FindTraceLineAtTime(none, 0, 5), 0);
    EXPECT_EQ(none.reads, 0);
}

TEST(TraceNavigation, TimeSearchOfTenMillionSamplesReadsAtMostTheBudget)
{
    const std::int64_t lines = 10000000;
    const int budget = ReadBudget(lines);   // 26
    int most = 0;
    for (std::int64_t target : {std::int64_t(-5), std::int64_t(0), std::int64_t(7), std::int64_t(12345678),
                                std::int64_t(99999990), std::int64_t(99999995), std::int64_t(50000001),
                                std::int64_t(33333330), std::int64_t(10), std::int64_t(99999999999)}) {
        CountingStamps stamps(lines, 0, 10);
        const std::int64_t line = FindTraceLineAtTime(stamps, lines, target);
        EXPECT_LE(stamps.reads, budget) << target;
        most = std::max(most, stamps.reads);
        if (target >= 0 && target % 10 == 0 && target / 10 < lines) {
            EXPECT_EQ(line, target / 10);
        }
        // A time between two stamps lands on one of its two neighbours.
        if (target > 0 && target < (lines - 1) * 10) {
            EXPECT_LE(std::abs(line * 10 - target), 10) << target;
        }
    }
    EXPECT_GT(most, budget - 4);   // the searches did run
    // Powers of two are the tight case.
    for (std::int64_t n : {2, 8, 1024, 1 << 20}) {
        for (std::int64_t target : {n * 10 - 15, std::int64_t(15), n * 5 + 5}) {
            CountingStamps stamps(n, 0, 10);
            FindTraceLineAtTime(stamps, n, target);
            EXPECT_LE(stamps.reads, ReadBudget(n)) << n << " " << target;
        }
    }
}

TEST(TraceNavigation, AnUnreadableStampEndsTheSearch)
{
    // Line 0 or the last line unreadable: line 0. A probe unreadable: the
    // last candidate, after a bounded number of reads.
    struct Case {
        std::set<std::int64_t> unreadable;
        std::int64_t target, line;
    };
    const Case cases[] = {
        {{0}, 500, 0},
        {{999}, 500, 0},
        {{499}, 5000, 0},        // the first probe fails: no candidate yet
        {{249}, 2000, 498},      // the probe 499 is later (candidate 498), then 249 fails
    };
    for (const Case& c : cases) {
        CountingStamps stamps(1000, 0, 10);
        stamps.unreadable = c.unreadable;
        EXPECT_EQ(FindTraceLineAtTime(stamps, 1000, c.target), c.line) << c.target;
        EXPECT_LE(stamps.reads, ReadBudget(1000));
    }
}

TEST(TraceNavigation, JumpTargetsByKind)
{
    CountingStamps stamps(1000, 0, 10);
    CTraceJumpContext ctx;
    ctx.lineCount = 1000;
    ctx.referenceLine = 600;
    ctx.currentLine = 100;
    ctx.clockPeriodPs = 10;
    struct Case {
        CTraceJumpRequest request;
        std::int64_t line;
    };
    const auto make = [](int kind, int line, int rel, double time, int unit, double relTime, int relUnit) {
        CTraceJumpRequest r;
        r.kind = kind;
        r.line = line;
        r.relativeLines = rel;
        r.time = time;
        r.timeUnit = unit;
        r.relativeTime = relTime;
        r.relativeTimeUnit = relUnit;
        return r;
    };
    const Case cases[] = {
        {make(kTraceJumpLine, 0, 0, 0, 0, 0, 0), 600},            // line 0 is the reference
        {make(kTraceJumpLine, -650, 0, 0, 0, 0, 0), -50},         // the view limits it to line 0
        {make(kTraceJumpRelativeLines, 0, 25, 0, 0, 0, 0), 125},
        {make(kTraceJumpRelativeLines, 0, -200, 0, 0, 0, 0), -100},
        {make(kTraceJumpTime, 0, 0, 2.5, kTraceJumpNs, 0, 0), 250},
        {make(kTraceJumpTime, 0, 0, 300, kTraceJumpClocks, 0, 0), 300},
        {make(kTraceJumpRelativeTime, 0, 0, 0, 0, 1, kTraceJumpNs), 200},
        {make(kTraceJumpRelativeTime, 0, 0, 0, 0, -1, kTraceJumpUs), 0},
        {make(-1, 5, 5, 5, 0, 5, 0), 0},
        {make(9, 5, 5, 5, 0, 5, 0), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceJumpTarget(c.request, ctx, stamps), c.line) << "kind " << c.request.kind;
}

TEST(TraceNavigation, ZoomAroundThePointerAndWheelSteps)
{
    struct Case {
        std::int64_t left;
        int oldZoom, newZoom, pointer;
        std::int64_t expected;   // left + pointer / old - pointer / new, rounded, at least 0
    };
    const Case cases[] = {
        {100, 16, 32, 320, 110},   // line 120 under the pointer before and after
        {100, 16, 8, 320, 80},
        {10, 16, 32, 0, 10},       // the pointer at the left edge keeps the left column
        {0, 16, 8, 320, 0},        // not before the first line
        {5, 2, 4, 3, 6},           // 6.5 - 0.75 = 5.75
        {100, 16, 16, 999, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceZoomAnchoredLeft(c.left, c.oldZoom, c.newZoom, c.pointer), c.expected)
            << c.left << " " << c.oldZoom << "->" << c.newZoom << " at " << c.pointer;
    // A wheel notch: an eighth of the data width, at least one column.
    EXPECT_EQ(TraceWheelColumns(800, 16), 6);
    EXPECT_EQ(TraceWheelColumns(800, 2), 50);
    EXPECT_EQ(TraceWheelColumns(800, 300), 1);
    EXPECT_EQ(TraceWheelColumns(0, 16), 1);
    EXPECT_EQ(TraceWheelColumns(-5, 0), 1);
}

TEST(TraceNavigation, ZoomSteps)
{
    struct Case {
        int zoom, in, out;
    };
    const Case cases[] = {
        {150, 300, 75}, {200, 300, 100}, {300, 300, 150}, {301, 301, 150},
        {3, 6, 2},      {2, 4, 2},       {5, 10, 2},      {1, 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TraceZoomIn(c.zoom), c.in) << c.zoom;
        EXPECT_EQ(TraceZoomOut(c.zoom), c.out) << c.zoom;
    }
    // Between two markers: the width over the lines shown, within 2..300.
    EXPECT_EQ(TraceZoomBetween(800, 0), 300);   // one line
    EXPECT_EQ(TraceZoomBetween(250, 0), 250);
    EXPECT_EQ(TraceZoomBetween(800, 9), 80);
    EXPECT_EQ(TraceZoomBetween(800, -9), 80);
    EXPECT_EQ(TraceZoomBetween(800, 100000), 2);
    EXPECT_EQ(TraceZoomBetween(-4, 3), 2);
}

struct TemplateFiles : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        char pattern[] = "/tmp/qb-tpl-XXXXXX";
        folder = ::mkdtemp(pattern) ? std::string(pattern) + "/" : std::string();
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    static std::string Bytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(TemplateFiles, WrittenAndReadBackThroughTheSerializer)
{
    const std::string path = folder + "a.tpl";
    const auto write = [](plat::Archive& ar) {
        ar << std::uint32_t(7) << std::uint32_t(0xABCD);
        return true;
    };
    EXPECT_TRUE(SaveTraceTemplateFile(path, write).Ok());
    EXPECT_EQ(Bytes(path), std::string("\x07\0\0\0\xCD\xAB\0\0", 8));
    std::uint32_t a = 0, b = 0;
    const CTraceTemplateOutcome read = LoadTraceTemplateFile(path, [&](plat::Archive& ar) {
        ar >> a >> b;
        return true;
    });
    EXPECT_TRUE(read.Ok());
    EXPECT_EQ(a, 7u);
    EXPECT_EQ(b, 0xABCDu);
    // A refusing serializer reports itself; nothing else is said.
    const CTraceTemplateOutcome refused = LoadTraceTemplateFile(path, [](plat::Archive&) { return false; });
    EXPECT_EQ(refused.result, CTraceTemplateOutcome::kRefused);
    EXPECT_EQ(refused.error, "");
}

TEST_F(TemplateFiles, EmptyMissingShortAndUnwritableFiles)
{
    const std::string empty = folder + "empty.tpl";
    std::ofstream(empty).close();
    int calls = 0;
    const auto count = [&](plat::Archive& ar) {
        ++calls;
        std::uint32_t v = 0;
        ar >> v >> v;   // wants 8 bytes
        return true;
    };
    EXPECT_EQ(LoadTraceTemplateFile(empty, count).result, CTraceTemplateOutcome::kEmpty);
    EXPECT_EQ(calls, 0);
    const CTraceTemplateOutcome missing = LoadTraceTemplateFile(folder + "none.tpl", count);
    EXPECT_EQ(missing.result, CTraceTemplateOutcome::kFailed);
    EXPECT_EQ(missing.error, "Failed to open document.");
    const std::string shortFile = folder + "short.tpl";
    std::ofstream(shortFile, std::ios::binary) << "abc";
    const CTraceTemplateOutcome cut = LoadTraceTemplateFile(shortFile, count);
    EXPECT_EQ(cut.result, CTraceTemplateOutcome::kFailed);
    EXPECT_EQ(cut.error, "Failed to open document.");
    const CTraceTemplateOutcome noFolder =
        SaveTraceTemplateFile(folder + "no/such/x.tpl", [](plat::Archive&) { return true; });
    EXPECT_EQ(noFolder.error, "Incorrect filename.");
    // A refused write leaves the old file as it was.
    std::ofstream(shortFile, std::ios::binary | std::ios::trunc) << "old";
    EXPECT_EQ(SaveTraceTemplateFile(shortFile, [](plat::Archive& ar) {
                  ar << std::uint32_t(1);
                  return false;
              }).result,
              CTraceTemplateOutcome::kRefused);
    EXPECT_EQ(Bytes(shortFile), "old");
}

TEST(TraceNavigation, DefaultTemplatePath)
{
    EXPECT_EQ(TraceDefaultTemplatePath("/t/", "PCI", "STANDARD"), "/t/$DefaultAnalyzerTrace$PCI_STANDARD.tpl");
    EXPECT_EQ(TraceDefaultTemplatePath("/t", "VME", "TIMING"), "/t/$DefaultAnalyzerTrace$VME_TIMING.tpl");
    EXPECT_EQ(TraceDefaultTemplatePath("", "PCI", "STANDARD"), "");
    EXPECT_EQ(TraceDefaultTemplatePath("/t/", "", "STANDARD"), "");
}

} // namespace
