// The four text exports (golden texts), the export job's room, cancel and
// failure rules, and the Save As rules of the chart document.
#include "ChartDocTestSupport.h"

#include "chart/doc/CStatisticsExport.h"
#include "chart/doc/CStatisticsExportJob.h"
#include "chart/doc/ChartSaveRules.h"
#include "model/CModelDefinition.h"
#include "platform/Files.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"
#include "statistics/CStatisticsEventExpression.h"
#include "statistics/model/CStatisticsEventCounter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace chartdoc;

// Checks the text exports from the snapshot to the finished file, and the rules that name and
// guard the Save As destination. Snapshot() builds a small document with charts of known layout;
// CStatisticsExport turns it into heading and sample lines, and CStatisticsExportJob writes such
// lines to a file in a scratch folder. The golden tests compare with fixed texts, while the larger
// job tests rebuild the expected file from the exporter's own lines, so they check the job rather
// than the formats. The free disk space comes from a stub, which lets a refusal be provoked.
constexpr std::uint32_t kRaw = 0x40;   // the element's value is its counter slot

// Builds a chart from entries of name, slot and flags. kRaw is added to each, so an element shows
// its counter as it stands and the expected texts need no equation. Setting an element at the
// current count appends it.
std::shared_ptr<const CStatisticsChartDefinition> Chart(const std::string& name, const std::string& unit,
                                                        std::vector<std::tuple<std::string, std::uint32_t, std::uint32_t>> elements)
{
    auto chart = std::make_shared<CStatisticsChartDefinition>();
    chart->SetName(name);
    chart->SetUnit(unit);
    for (const auto& [elementName, slot, flags] : elements) {
        auto* e = new CStatisticsChartElementDefinition;
        e->SetName(elementName);
        e->SetCounterSlot(slot);
        e->SetFlags(flags | kRaw);
        chart->SetElementAt(chart->GetElementCount(), e);
    }
    return chart;
}

// A PCI document's snapshot with hand-made charts and two samples.
ExportSnapshot Snapshot()
{
    CStatisticsSetup setup = charttest::NewSetup(CModelDefinition::kBusPci);
    CStatisticsEventCounter* page = setup.GetEventCounter(0, 1);
    // C1 is the one counter switched off here; it sits in slot 5, and the counter exports must
    // skip it. The names and switches are set before the document is given the setup.
    for (int k = 0; k < 8; ++k) {
        page->GetCounter(k)->SetName("C" + std::to_string(k));
        page->GetCounter(k)->SetEnabled(k != 1);
    }
    CStatisticsSamples doc;
    doc.SetStatisticsSetup(setup, 0, 1);
    Sample a(doc.GetCounterCount(), 0), b(doc.GetCounterCount(), 0);
    // The values test the formats: 1234567 needs rounding to six digits in a chart, and UINT64_MAX
    // reads as -1, which a chart writes as 0 and a counter export as -1.
    a[1] = 5, a[2] = 1234567, a[3] = 9, a[4] = UINT64_MAX;
    b[2] = 3, b[4] = 7;
    doc.AddSample(a);
    doc.AddSample(b);
    ExportSnapshot s = TakeExportSnapshot(doc);
    s.samplePeriod = 250;
    // The four charts cover a single column, no column at all, a title over two columns, and a
    // title wider than its two shown columns, with a hidden element between them.
    s.charts = {Chart("Ab", "xyz", {{"E", 1, 0}}), Chart("Empty", "none", {}),
                Chart("D", "u", {{"x", 1, 0}, {"yy", 2, 0}}),
                Chart("A very long chart name", "percent", {{"Lo", 2, 0}, {"Hidden", 3, 0x800}, {"Neg", 4, 0}})};
    return s;
}

// Headings come first, so sample 0 is at index 2 for the chart kinds with their two heading lines
// and at index 1 for the counter kinds with one.
std::vector<std::string> Lines(const CStatisticsExport& e)
{
    std::vector<std::string> lines = e.GetHeadingLines();
    for (std::size_t k = 0; k < e.GetSampleCount(); ++k)
        lines.push_back(e.GetSampleLine(k));
    return lines;
}

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

TEST(ChartExport, ChartTextGolden)
{
    const ExportSnapshot s = Snapshot();
    // Columns are 12 wide with one blank before each. D has two, 12 + 1 + 12 = 25, so its
    // 12-character title cell is followed by 13 blanks; the last title is 33 long and is not cut
    // to its 25.
    const std::vector<std::string> expected = {
        Blanks(10) + " " + "    Ab (xyz)" + " " + "       D (u)" + Blanks(13) + " " + " A very long chart name (percent)",
        "  Time (s)" + std::string(" ") + "           E" + " " + "           x" + " " + "          yy" + " " +
            "          Lo" + " " + "         Neg",
        "         0" + std::string(" ") + "           5" + " " + "           5" + " " + " 1.23457e+06" + " " +
            " 1.23457e+06" + " " + "           0",
        "      0.25" + std::string(" ") + "           0" + " " + "           0" + " " + "           3" + " " +
            "           3" + " " + "           7",
    };
    EXPECT_EQ(Lines(CStatisticsExport(kExportChartText, s)), expected);
}

TEST(ChartExport, EightCharacterTitleAndOneLetterElementGiveTwoLinesOf23)
{
    ExportSnapshot s = Snapshot();
    s.charts = {Chart("Ab", "xyz", {{"E", 1, 0}})};
    const std::vector<std::string> heading = CStatisticsExport(kExportChartText, s).GetHeadingLines();
    EXPECT_EQ(heading, (std::vector<std::string>{Blanks(10) + "     Ab (xyz)", "  Time (s)            E"}));
    EXPECT_EQ(heading[0].size(), 23u);
    EXPECT_EQ(heading[1].size(), 23u);
}

TEST(ChartExport, ChartCsvGolden)
{
    // A title fills one field and leaves an empty one for each further shown element of its chart,
    // so both headings have six fields. The hidden element adds none.
    const std::vector<std::string> expected = {
        ",\"Ab (xyz)\",\"D (u)\",,\"A very long chart name (percent)\",",
        "Time (s),\"E\",\"x\",\"yy\",\"Lo\",\"Neg\"",
        "0,5,5,1.23457e+06,1.23457e+06,0",
        "0.25,0,0,3,3,7",
    };
    EXPECT_EQ(Lines(CStatisticsExport(kExportChartCsv, Snapshot())), expected);
}

TEST(ChartExport, CounterTextAndCsvNamePageCountersAndLeaveUnusedOnesOut)
{
    const ExportSnapshot s = Snapshot();
    const std::vector<std::string> text = Lines(CStatisticsExport(kExportCounterText, s));
    ASSERT_EQ(text.size(), 3u);
    const std::string headingStart = "  Sample      Clock      Total  NoTransfers  NoEventSamples         C0         C2"
                                     "         C3         C4         C5         C6         C7  TransactionsNoHwMask";
    EXPECT_EQ(text[0].substr(0, headingStart.size()), headingStart);
    EXPECT_EQ(text[0].find("EvExp"), std::string::npos);
    EXPECT_EQ(text[0].find("C1"), std::string::npos) << "an unused page counter has no column";
    // Sample number, then slots 0 to 4 and slot 6: slot 5 belongs to the unused C1. Unlike the
    // chart exports, this one keeps negative numbers, so UINT64_MAX shows as -1.
    const std::string sampleStart = "       0          0          5      1234567               9         -1          0";
    EXPECT_EQ(text[1].substr(0, sampleStart.size()), sampleStart);
    EXPECT_EQ(text[1].size(), text[0].size());

    const std::vector<std::string> csv = Lines(CStatisticsExport(kExportCounterCsv, s));
    EXPECT_EQ(csv[0].substr(0, 60), std::string("\"Sample\",\"Clock\",\"Total\",\"NoTransfers\",\"NoEventSamples\",\"C0\",\"C2\"").substr(0, 60));
    EXPECT_EQ(csv[2].substr(0, 14), "1,0,0,3,0,7,0,");
}

TEST(ChartExport, AnUnknownKindBuildsNothing)
{
    EXPECT_FALSE(CStatisticsExport(0, Snapshot()).IsValid());
    EXPECT_FALSE(CStatisticsExport(5, Snapshot()).IsValid());
}

std::string ReadAll(const std::string& path) { return plat::ReadFileText(path).value_or("(missing)"); }

// Replaces the disk query: whatever the path, it reports the volume /vol with the given number of
// free bytes.
FreeSpaceProvider Free(std::uint64_t bytes)
{
    return [bytes](const std::string&) { return std::optional<VolumeSpace>(VolumeSpace{"/vol", bytes}); };
}

TEST(ChartExportJob, WritesCrLfLinesAndKeepsAnOldFileOnRefusalCancelOrFailure)
{
    charttest::ScratchFolder dir;
    const std::string path = dir.File("out.csv");
    ASSERT_TRUE(plat::WriteFileAtomic(path, std::string_view("old")));

    // The need is at least 5120 bytes and has to be less than what is free, so exactly 5120 free
    // is refused. That is why the message shows 5 KB on both sides; 5121 is enough in a later
    // test.
    CStatisticsExportJob noRoom(path, kExportChartCsv, Snapshot(), Free(5120));
    const ExportResult refused = noRoom.Run();
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "Not enough disk space on /vol to save chart in file " + path +
                                   ".\n5 KB needed but only 5 KB available.\n");
    EXPECT_EQ(ReadAll(path), "old");

    CStatisticsExportJob cancelled(path, kExportChartCsv, Snapshot(), Free(1 << 20));
    // Cancelling before the run must still count: Run reports it and the old file stays.
    cancelled.Cancel();
    const ExportResult c = cancelled.Run();
    EXPECT_TRUE(c.cancelled);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(ReadAll(path), "old");

    CStatisticsExportJob unknown(path, 9, Snapshot(), Free(1 << 20));
    EXPECT_FALSE(unknown.Run().ok);
    EXPECT_EQ(ReadAll(path), "old");

    CStatisticsExportJob job(path, kExportChartCsv, Snapshot(), Free(1 << 20));
    // done is a plain bool shared with the callback, so it may be read only after Join, which must
    // not return before the callback has run.
    bool done = false;
    job.Start([&] { done = true; });
    job.Join();
    EXPECT_TRUE(done);
    EXPECT_TRUE(job.GetResult().ok) << job.GetResult().message;
    EXPECT_EQ(job.GetLinesWritten(), 4u);
    EXPECT_EQ(job.GetLineCount(), 4u);
    EXPECT_EQ(ReadAll(path), ",\"Ab (xyz)\",\"D (u)\",,\"A very long chart name (percent)\",\r\n"
                             "Time (s),\"E\",\"x\",\"yy\",\"Lo\",\"Neg\"\r\n"
                             "0,5,5,1.23457e+06,1.23457e+06,0\r\n"
                             "0.25,0,0,3,3,7\r\n");
    const std::vector<std::string> left = plat::ListFolder(plat::FolderOf(path));
    EXPECT_EQ(left, std::vector<std::string>{"out.csv"}) << "no temporary file is left";
}

// A long export is made in blocks by several threads: the file holds the
// heading and every sample's line in order, as the exporter gives them one
// by one, for each kind and for counts around the block size.
TEST(ChartExportJob, ManyBlocksComeOutInOrder)
{
    charttest::ScratchFolder dir;
    const ExportSnapshot base = Snapshot();
    const std::size_t n = base.samples.front().size();
    // 2048 is the edge: one sample less, exactly full, one sample over. 10000 is four times 2048
    // plus 1808, so there are several blocks to keep in order and the last is partly filled.
    for (const std::size_t count : {std::size_t{2047}, std::size_t{2048}, std::size_t{2049}, std::size_t{10000}}) {
        ExportSnapshot s = base;
        s.samples.clear();
        for (std::size_t k = 0; k < count; ++k) {
            Sample sample(n, 0);
            // The multipliers make neighbouring lines differ, so a swapped or repeated block
            // changes the text. Slot 1 holds 104729 in sample 0 and 112648 in sample 1; slot 0
            // stays 0.
            for (std::size_t slot = 1; slot < n; ++slot)
                sample[slot] = (k * 7919 + slot * 104729) % 1000003;
            s.samples.push_back(sample);
        }
        for (int kind : {kExportChartText, kExportChartCsv, kExportCounterText, kExportCounterCsv}) {
            const CStatisticsExport e(kind, s);
            std::string expected;
            for (const std::string& line : e.GetHeadingLines())
                expected += line + "\r\n";
            for (std::size_t k = 0; k < count; ++k)
                expected += e.GetSampleLine(k) + "\r\n";
            const std::string path = dir.File("long.txt");
            CStatisticsExportJob job(path, kind, s, Free(1ull << 40));
            const ExportResult r = job.Run();
            ASSERT_TRUE(r.ok) << r.message;
            EXPECT_EQ(job.GetLinesWritten(), e.GetHeadingLines().size() + count);
            // EXPECT_TRUE instead of EXPECT_EQ keeps two texts of many thousand lines out of the
            // failure message.
            EXPECT_TRUE(ReadAll(path) == expected) << "kind " << kind << ", " << count << " samples";
        }
    }
}

// An export of more than twice the bytes after which the written part is
// synced while the lines are still made (4 MB) comes out whole and in order,
// and replaces an older file of that name.
TEST(ChartExportJob, AnExportSyncedOnTheWayComesOutWhole)
{
    charttest::ScratchFolder dir;
    const ExportSnapshot base = Snapshot();
    const std::size_t n = base.samples.front().size();
    ExportSnapshot s = base;
    s.samples.clear();
    // 8 * 2^20 bytes over 60000 samples ask for about 140 bytes a line, which the assertion below
    // confirms; if the export turns out smaller, the test stops before the job is run.
    constexpr std::size_t kSamples = 60000;
    for (std::size_t k = 0; k < kSamples; ++k) {
        Sample sample(n, 0);
        for (std::size_t slot = 0; slot < n; ++slot)
            sample[slot] = 1000000007ull * (k + 1) + slot * 7919;
        s.samples.push_back(sample);
    }
    const CStatisticsExport e(kExportCounterText, s);
    std::string expected;
    for (const std::string& line : e.GetHeadingLines())
        expected += line + "\r\n";
    for (std::size_t k = 0; k < kSamples; ++k)
        expected += e.GetSampleLine(k) + "\r\n";
    ASSERT_GT(expected.size(), std::size_t{8} << 20) << "the export is too small to be synced twice on the way";
    const std::string path = dir.File("long.sca");
    {
        std::FILE* old = std::fopen(path.c_str(), "wb");
        ASSERT_NE(old, nullptr);
        std::fputs("older file", old);
        std::fclose(old);
    }
    CStatisticsExportJob job(path, kExportCounterText, s, Free(1ull << 40));
    const ExportResult r = job.Run();
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(job.GetLinesWritten(), e.GetHeadingLines().size() + kSamples);
    EXPECT_TRUE(ReadAll(path) == expected);
}

TEST(ChartExportJob, NoSamplesWritesTheHeadingsAndNeedsTheMinimum)
{
    charttest::ScratchFolder dir;
    ExportSnapshot s = Snapshot();
    s.samples.clear();
    // Small exports are charged the minimum of 5120; with 100 and 100 the need of 10300 is above
    // it and stands.
    EXPECT_EQ(ExportNeed(200, 0), 5120u);
    EXPECT_EQ(ExportNeed(100, 100), 10300u);
    std::uint64_t asked = 0;
    // The callback notes in asked that the space was queried even for an export without samples.
    // asked is captured by reference and must outlive the job.
    CStatisticsExportJob job(dir.File("a.sca"), kExportChartText, s, [&](const std::string&) {
        asked = 1;
        return std::optional<VolumeSpace>(VolumeSpace{"/", 5121});
    });
    ASSERT_TRUE(job.Run().ok);
    EXPECT_EQ(asked, 1u);
    const std::string text = ReadAll(dir.File("a.sca"));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST(ChartExportJob, AFolderThatCannotBeWrittenFailsWithTheSystemText)
{
    // The test relies on this folder not existing; the message is the system's text for ENOENT.
    CStatisticsExportJob job("/nonexistent-folder/x.csv", kExportChartCsv, Snapshot(), Free(1 << 20));
    const ExportResult r = job.Run();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "No such file or directory");
}

TEST(ChartSaveRules, KindsNamesAndTheHooksExtensionSwap)
{
    // Filters 2 to 5 are the text exports, whose kind is one less; 1 and 6 give 0, which is no
    // kind CStatisticsExport accepts.
    const std::vector<std::pair<int, int>> kinds = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 0}};
    for (auto [filter, kind] : kinds)
        EXPECT_EQ(KindForFilter(filter), kind) << filter;
    // The extension is added, not exchanged: run.txt becomes run.txt.sch. A name that already ends
    // in .SCH is kept, whatever the case.
    EXPECT_EQ(BinaryFileName("/d/run.txt"), "/d/run.txt.sch");
    EXPECT_EQ(BinaryFileName("/d/run.SCH"), "/d/run.SCH");
    EXPECT_EQ(BinaryFileName("/d/run"), "/d/run.sch");
    struct Case {
        std::string name;
        int filter;
        std::string result;
    };
    // Here the extension is exchanged for that of the filter: 2 and 3 mean .sca, 4 means .csv and
    // 1 means .sch. Filter 6 leaves the name alone, and a name without an extension stays without
    // one.
    for (const Case& c : {Case{"run.sch", 2, "run.sca"}, Case{"run.sca", 3, "run.sca"}, Case{"run.SCA", 4, "run.csv"},
                          Case{"run.csv", 1, "run.sch"}, Case{"run.csv", 6, "run.csv"}, Case{"run", 2, "run"}}) {
        EXPECT_EQ(NameForFilter(c.name, c.filter), c.result) << c.name << " " << c.filter;
    }
}

TEST(ChartSaveRules, SameFileAndReadOnlyDestinationsAreRefused)
{
    charttest::ScratchFolder dir;
    const std::string doc = dir.File("a.sch");
    ASSERT_TRUE(plat::WriteFileAtomic(doc, std::string_view("x")));
    // Both links reach the same file under another name, so the check has to compare the files
    // themselves; comparing paths would let a save overwrite its own source.
    ASSERT_EQ(::link(doc.c_str(), dir.File("hard.sch").c_str()), 0);
    ASSERT_EQ(::symlink(doc.c_str(), dir.File("soft.sch").c_str()), 0);
    const std::string readOnly = dir.File("ro.sch");
    ASSERT_TRUE(plat::WriteFileAtomic(readOnly, std::string_view("x")));
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const std::string equal = "\nDestination and source file names are equal!";
    struct Case {
        std::string chosen;
        std::optional<std::string> refusal;
    };
    for (const Case& c : {Case{doc, "Cannot save chart file as " + doc + equal},
                          Case{dir.File("hard.sch"), "Cannot save chart file as " + dir.File("hard.sch") + equal},
                          Case{dir.File("soft.sch"), "Cannot save chart file as " + dir.File("soft.sch") + equal},
                          Case{readOnly, "Cannot save chart file as " + readOnly + "\nDestination file is read only!"},
                          Case{dir.File("new.sch"), std::nullopt}}) {
        EXPECT_EQ(CheckSaveDestination(doc, c.chosen), c.refusal) << c.chosen;
    }
    // With an empty source path there is no file the destination could be equal to.
    EXPECT_EQ(CheckSaveDestination("", dir.File("new.sch")), std::nullopt);
}

} // namespace

TEST(ChartExport, OutlivesTheSnapshotItWasBuiltFrom)
{
    // Built from a temporary, from a shared snapshot released at once, and
    // from one changed afterwards: each export reads what it was given.
    const std::vector<std::string> expected = Lines(CStatisticsExport(kExportChartCsv, Snapshot()));
    const CStatisticsExport fromTemporary(kExportChartCsv, Snapshot());
    auto shared = std::make_shared<const ExportSnapshot>(Snapshot());
    const CStatisticsExport fromShared(kExportChartCsv, shared);
    shared.reset();
    ExportSnapshot changing = Snapshot();
    const CStatisticsExport fromCopy(kExportChartCsv, changing);
    changing.samples.clear();
    changing.charts.clear();
    for (const CStatisticsExport* e : {&fromTemporary, &fromShared, &fromCopy})
        EXPECT_EQ(Lines(*e), expected);
    // A null snapshot gives an invalid export that can still be asked for its sample count.
    const CStatisticsExport none(kExportChartCsv, std::shared_ptr<const ExportSnapshot>());
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetSampleCount(), 0u);
}

// The digits the export writes directly are those of the C library's
// printf with the formats of each kind ("%10g"/" %*g", "%g"/",%g", "%8d"/
// " %*lld", "%d,"/",%lld"), for counts up to 64 bits (negative when read
// as signed), sample times of a period of 333 ms and values that round.
TEST(ChartExport, DirectDigitsAreThoseOfPrintfForEveryKind)
{
    ExportSnapshot s = Snapshot();
    s.samplePeriod = 333;
    // Edges of both formats: 9999995 is a tie that rounds up to 1e+07, 999999499 stays at
    // 9.99999e+08, and 2^63 and UINT64_MAX are negative when read as signed.
    const std::uint64_t counts[] = {0, 1, 9, 10, 999999, 1000000, 1234567, 999999499, 12345678901234ull,
                                    (1ull << 63), UINT64_MAX, 4294967295ull, 9999995, 123456789012ull};
    const std::size_t n = s.samples.front().size();
    s.samples.clear();
    for (std::size_t k = 0; k < std::size(counts); ++k) {
        Sample sample(n, 0);
        // 14 samples over 14 counts, with the start shifted by one each time: every slot from 1 on
        // meets every count. Slot 0 stays 0.
        for (std::size_t slot = 1; slot < n; ++slot)
            sample[slot] = counts[(k + slot) % std::size(counts)];
        s.samples.push_back(sample);
    }
    const auto printf = [](const char* format, auto... args) {
        char text[128];
        std::snprintf(text, sizeof text, format, args...);
        return std::string(text);
    };
    for (int kind : {kExportChartText, kExportChartCsv, kExportCounterText, kExportCounterCsv}) {
        const CStatisticsExport e(kind, s);
        // The column widths, from the heading of names (right-aligned).
        std::vector<int> widths;
        const std::string& names = e.GetHeadingLines().back();
        if (kind == kExportChartText || kind == kExportCounterText) {
            // at is the blank before a column. The search starts behind the first column, 10 or 8
            // wide, since "Time (s)" has a blank of its own. Skipping the padding and then the
            // name gives the width: for a single element E, at is 10 and the line ends at 23, so
            // the width is 23 - 10 - 1 = 12. A name with a blank in it would be taken for two
            // columns.
            for (std::size_t at = names.find(' ', kind == kExportChartText ? 10 : 8); at != std::string::npos;) {
                std::size_t end = at + 1;
                while (end < names.size() && names[end] == ' ')
                    ++end;
                end = names.find(' ', end);
                widths.push_back(static_cast<int>((end == std::string::npos ? names.size() : end) - at - 1));
                at = end;
            }
        }
        for (std::size_t k = 0; k < s.samples.size(); ++k) {
            const Sample& sample = s.samples[k];
            std::string expected;
            if (kind == kExportChartText || kind == kExportChartCsv) {
                const bool text = kind == kExportChartText;
                const double time = static_cast<double>(k) * 333 / 1000.0;
                expected = text ? printf("%10g", time) : printf("%g", time);
                // The exported elements of the snapshot's charts: raw slots
                // 1, 1, 2, 2 and 4 (negatives as 0; the hidden one left out).
                std::size_t column = 0;
                for (std::size_t slot : {1u, 1u, 2u, 2u, 4u}) {
                    // Reading as signed first turns UINT64_MAX into -1; as an unsigned number it
                    // would become about 1.8e+19.
                    const double v = static_cast<double>(static_cast<std::int64_t>(sample[slot]));
                    const double shown = v >= 0 ? v : 0;
                    expected += text ? printf(" %*g", widths.at(column), shown) : printf(",%g", shown);
                    ++column;
                }
            } else {
                const bool text = kind == kExportCounterText;
                expected = text ? printf("%8d", static_cast<int>(k)) : printf("%d,", static_cast<int>(k));
                // The first columns: Clock, Total, NoTransfers,
                // NoEventSamples, C0, then C2 and C3 (C1 is unused).
                std::size_t column = 0;
                for (std::size_t slot : {0u, 1u, 2u, 3u, 4u, 6u, 7u}) {
                    const auto v = static_cast<long long>(sample[slot]);
                    // The sample number has written its comma already, so the first counter must
                    // not add another: 1,0,0,3 and not 1,,0,0,3.
                    expected += text ? printf(" %*lld", widths.at(column), v) : printf(column ? ",%lld" : "%lld", v);
                    ++column;
                }
                const std::string line = e.GetSampleLine(k);
                // Only the first columns are rebuilt here, so just that much of the line is
                // compared; for CSV the comma count below shows that the rest has as many fields
                // as the heading.
                EXPECT_EQ(line.substr(0, expected.size()), expected) << "kind " << kind << " sample " << k;
                if (!text) {
                    EXPECT_EQ(std::count(line.begin(), line.end(), ','), std::count(names.begin(), names.end(), ','));
                }
                // The x shows that AppendSampleLine adds to what is there instead of clearing it.
                std::string appended = "x";
                e.AppendSampleLine(appended, k);
                EXPECT_EQ(appended, "x" + line);
                continue;
            }
            EXPECT_EQ(e.GetSampleLine(k), expected) << "kind " << kind << " sample " << k;
            std::string appended = "x";
            e.AppendSampleLine(appended, k);
            EXPECT_EQ(appended, "x" + expected);
        }
    }
}
