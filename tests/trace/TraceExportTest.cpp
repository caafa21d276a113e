// Exporting analyzer traces as text: the header line, the sample labels
// (TRIG:/HALT:), the "RelTime" differences at every unit threshold, plain
// counts, the collapse modes of the group map and CRLF line ends; an
// export of several megabytes whole and in order.

#include "TraceDownloadSupport.h"

#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/CTraceSave.h"

#include <fstream>
#include <map>
#include <optional>
#include <sstream>

using namespace tracetest;

namespace {

std::string ExportedText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A PCI trace with the one column "RelTime" (decoded), zero samples and
// the given time stamps (picoseconds).
qbtest::GoldenTrace RelTimeTrace(const std::vector<std::uint64_t>& stamps, std::uint32_t trigger,
                                 std::uint32_t decodeFlags)
{
    qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, static_cast<std::uint32_t>(stamps.size()));
    for (auto& s : t.samples)
        std::fill(s.begin(), s.end(), 0);
    t.stamps = stamps;
    t.triggerPosition = trigger;
    t.decodeFlags = decodeFlags;
    t.clockPeriod = 30000;   // 30 ns
    t.primary = {{"RelTime", 2, 1}};
    t.headerData = {{0, static_cast<std::uint32_t>(stamps.size()), 0}};
    t.bookmarks.clear();
    t.bookmarkTexts.clear();
    return t;
}

} // namespace

struct TraceExport : ::testing::Test {
    TempFolder folder;
    NoteRecorder rec;
    std::unique_ptr<CQBTrace> trace;

    void SetUp() override
    {
        qbtest::RegisterBusModels();
        trace = std::make_unique<CQBTrace>(&rec.bus);
        ASSERT_TRUE(trace->IsValid());
    }
    void TearDown() override { trace.reset(); }

    // Opens the trace, exports [first, last] and gives the text.
    std::string Export(const qbtest::GoldenTrace& t, std::uint32_t first, std::uint32_t last, int collapseMode,
                       const std::optional<std::map<int, int>>& groups)
    {
        const std::string path = folder.path + "source.trc";
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenFileBytes(t)));
        EXPECT_TRUE(trace->OpenFile(path));
        EXPECT_TRUE(WaitFor(rec, [&] { return trace->IsComplete(); }));
        const std::string dest = folder.path + "listing.tra";
        const int before = rec.Count(WM_TRACE_SAVE_DONE) + rec.Count(WM_TRACE_SAVE_FAILED);
        EXPECT_TRUE(trace->SaveAs(dest, first, last, false, collapseMode, groups ? &*groups : nullptr));
        EXPECT_TRUE(WaitFor(rec, [&] {
            return rec.Count(WM_TRACE_SAVE_DONE) + rec.Count(WM_TRACE_SAVE_FAILED) > before;
        }));
        const Note* done = rec.Last(WM_TRACE_SAVE_DONE);
        EXPECT_NE(done, nullptr);
        if (done) {
            EXPECT_EQ(done->wParam, 0u);   // text
            EXPECT_EQ(done->text, dest);
        }
        return ExportedText(dest);
    }
};

TEST(TraceExportTimes, TheDifferenceTakesTheUnitOfItsSize)
{
    const struct {
        double ns;
        const char* text;
    } cases[] = {
        {0.0, "0.0ns"},
        {99.9, "99.9ns"},
        {99.95, "0.100us"},   // the nanosecond range ends at 99.95 upward
        {-999.9, "-999.9ns"},
        {-999.95, "-1.000us"},
        {999999.4, "999.999us"},
        {999999.5, "1.000ms"},
        {-999999.5, "-1.000ms"},
        {999999499.0, "999.999ms"},
        {999999500.0, "1.000s"},
        {59999499999.0, "59.999s"},
        {59999500000.0, " 1m00.000s"},
        {61500000000.0, " 1m01.500s"},
        {-61500000000.0, "-1m01.500s"},
        {3599999499999.0, " 59m59.999s"},
        {3599999500000.0, " 1h00m00.0s"},
        {5000000000000.0, " 1h23m20.0s"},
        {-5000000000000.0, "-1h23m20.0s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTraceSave::FormatTimeDifference(c.ns), c.text) << c.ns;
}

TEST(TraceExportTimes, APlainCountIsTheDifferenceInClockPeriods)
{
    const struct {
        double ns;
        std::uint32_t period;   // picoseconds
        const char* text;
    } cases[] = {
        {360.0, 30000, "12"},
        {359.9, 30000, "11"},          // truncated
        {-90.0, 30000, "-3"},
        {100.0, 7500, "13"},           // 13.33: computed in floating point, not in whole nanoseconds
        {1e12, 30000, "33333333333"},  // beyond 32 bits
        {360.0, 0, "0"},               // no clock period: no count
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTraceSave::FormatPlainCount(c.ns, c.period), c.text) << c.ns << " / " << c.period;
}

TEST_F(TraceExport, RelTimeOfCollapsedSamplesIsTheTimeSinceTheLastLineAtEveryThreshold)
{
    // Every odd sample lies inside a collapsed group of two, so each line's
    // RelTime is the difference to the line before (in nanoseconds).
    const double differences[] = {99.9, 99.95, -999.9, -999.95, 999999.4, 999999.5, 999999499.0, 999999500.0,
                                  59999499999.0, 59999500000.0, 3599999499999.0, 3599999500000.0, -61500000000.0};
    std::vector<std::uint64_t> stamps = {100000000000000000ull};
    for (double d : differences) {
        const std::uint64_t base = stamps.back();
        stamps.push_back(base);   // the collapsed sample
        stamps.push_back(static_cast<std::uint64_t>(static_cast<std::int64_t>(base) +
                                                    static_cast<std::int64_t>(d * 1000.0 + (d < 0 ? -0.5 : 0.5))));
    }
    const qbtest::GoldenTrace t = RelTimeTrace(stamps, 1, 3);
    std::map<int, int> groups;
    for (int o = 0; o + 1 < static_cast<int>(stamps.size()); o += 2)
        groups[o] = 2;
    const std::string text = Export(t, 0, static_cast<std::uint32_t>(stamps.size() - 1), 0, groups);
    const std::string expected = "  Sample RelTime\r\n"
                                 "      -1   0.0ns\r\n"
                                 "       1  99.9ns\r\n"
                                 "       3 0.100us\r\n"
                                 "       5 -999.9ns\r\n"
                                 "       7 -1.000us\r\n"
                                 "       9 999.999us\r\n"
                                 "      11 1.000ms\r\n"
                                 "      13 999.999ms\r\n"
                                 "      15  1.000s\r\n"
                                 "      17 59.999s\r\n"
                                 "      19  1m00.000s\r\n"
                                 "      21  59m59.999s\r\n"
                                 "      23  1h00m00.0s\r\n"
                                 "      25 -1m01.500s\r\n";
    EXPECT_EQ(text, expected);
}

TEST_F(TraceExport, PlainCountsLabelsAndCollapseModes)
{
    // 12 samples 90 ns apart in three groups of four; triggered at 4.
    std::vector<std::uint64_t> stamps;
    for (std::uint64_t i = 0; i < 12; ++i)
        stamps.push_back(5000000 + i * 90000);
    qbtest::GoldenTrace t = RelTimeTrace(stamps, 4, 1);   // decoded, plain counts
    t.headerData = {{0, 4, 0}, {4, 4, 1}, {8, 4, 2}};
    t.primary = {{"RelTime", 2, 1}, {"MAbort", 2, 1}};
    t.samples[5][28] = 0x08;   // MAbort (bit 227) of sample 5

    t.samples[5][26] |= 0x04;   // MAbort of sample 5

    // Mode 0: the map lists the collapsed groups; only their first samples
    // show, and 8 follows 4 after 360 ns = 12 clocks.
    using Groups = std::map<int, int>;
    std::string text = Export(t, 0, 11, 0, Groups{{0, 4}, {4, 4}, {8, 4}});
    EXPECT_EQ(text, "  Sample RelTime MAbort\r\n"
                    "      -4       0      0\r\n"
                    "   TRIG:       1      0\r\n"
                    "       4      12      0\r\n");

    // Mode 1: the map lists the expanded group (4..7); the others show
    // their first sample; consecutive lines show the sample's own RelTime.
    trace = std::make_unique<CQBTrace>(&rec.bus);
    text = Export(t, 0, 11, 1, Groups{{4, 4}});
    EXPECT_EQ(text, "  Sample RelTime MAbort\r\n"
                    "      -4       0      0\r\n"
                    "   TRIG:       1      0\r\n"
                    "       1       1      1\r\n"
                    "       2       1      0\r\n"
                    "       3       1      0\r\n"
                    "       4       1      0\r\n");

    // Mode 1 with an empty map: every group collapsed, only their first samples.
    trace = std::make_unique<CQBTrace>(&rec.bus);
    text = Export(t, 0, 11, 1, Groups{});
    EXPECT_EQ(text, "  Sample RelTime MAbort\r\n"
                    "      -4       0      0\r\n"
                    "   TRIG:       1      0\r\n"
                    "       4      12      0\r\n");

    // Untriggered, a range, no map: every sample; the trigger sample is "HALT:".
    t.triggered = 0;
    trace = std::make_unique<CQBTrace>(&rec.bus);
    text = Export(t, 2, 6, 0, std::nullopt);
    EXPECT_EQ(text, "  Sample RelTime MAbort\r\n"
                    "      -2       0      0\r\n"
                    "      -1       1      0\r\n"
                    "   HALT:       1      0\r\n"
                    "       1       1      1\r\n"
                    "       2       1      0\r\n");
}

TEST_F(TraceExport, AnExportOfSeveralMegabytesHasEverySampleInOrder)
{
    // 150,000 samples of the one column "MAbort" (17 bytes a line, about
    // 2.5 MB): the text goes to the file in several writes, none of which
    // may lose, repeat or reorder a line. Triggered at 70,000.
    constexpr std::uint32_t kSamples = 150000;
    std::vector<std::uint64_t> stamps;
    for (std::uint64_t i = 0; i < kSamples; ++i)
        stamps.push_back(5000000 + i * 30000);
    qbtest::GoldenTrace t = RelTimeTrace(stamps, 70000, 0);
    t.primary = {{"MAbort", 2, 1}};
    std::string expected = "  Sample MAbort\r\n";
    for (std::int64_t s = 0; s < kSamples; ++s) {
        const std::string label = s == 70000 ? std::string("TRIG:") : std::to_string(s - 70000);
        expected += std::string(8 - label.size(), ' ') + label + "      0\r\n";
    }
    ASSERT_GT(expected.size(), 2u << 20);
    const std::string text = Export(t, 0, kSamples - 1, 0, std::nullopt);
    ASSERT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
}
