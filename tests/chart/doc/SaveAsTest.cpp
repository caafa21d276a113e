// Save As after the dialog: kind by filter, the binary name rule, refusals
// with their messages and captions, and an old destination kept whole.
#include "ChartDocTestSupport.h"

#include "chart/doc/ChartFileError.h"
#include "chart/doc/ChartSaveAs.h"
#include "chart/doc/StatisticsChartFile.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Files.h"

#include <sys/stat.h>

namespace {

using namespace chartdoc;

std::unique_ptr<CStatisticsSamples> Doc()
{
    auto doc = std::make_unique<CStatisticsSamples>();
    // Mode 1 stores running totals, so the two equal samples are stored differently: slot 7 holds
    // 3 and then 6. A load that mixed up the entries would show in the comparison.
    doc->SetStatisticsSetup(charttest::NewSetup(CModelDefinition::kBusPci, 1), 0, 1);
    Sample s(doc->GetCounterCount(), 3);
    doc->AddSample(s);
    doc->AddSample(s);
    return doc;
}

FreeSpaceProvider Free(std::uint64_t bytes)
{
    // The path is ignored and a fixed volume is reported, so the outcome and the message text do
    // not depend on the real disk.
    return [bytes](const std::string&) { return std::optional<VolumeSpace>(VolumeSpace{"/vol", bytes}); };
}

TEST(ChartSaveAs, BinaryNameKindByFilterAndTheFileLoadsBack)
{
    charttest::ScratchFolder dir;
    auto doc = Doc();
    const std::vector<ChartViewRecord> views(2);
    // Filter 1 selects kind 0, and filter 3 below selects kind 2. For the binary kind the
    // extension is appended and does not replace the one present: run.txt becomes run.txt.sch.
    const SaveOutcome bin = SaveChartAs("", dir.File("run.txt"), 1, views, *doc);
    ASSERT_TRUE(bin.ok) << bin.message;
    EXPECT_EQ(bin.kind, 0);
    EXPECT_EQ(bin.path, dir.File("run.txt.sch"));
    EXPECT_FALSE(plat::FileExists(dir.File("run.txt")));
    const auto bytes = plat::ReadFileBytes(bin.path);
    ASSERT_TRUE(bytes);
    plat::MemoryStream in(*bytes);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    const ChartFileContents c = LoadChartFile(ar);
    EXPECT_EQ(c.views.size(), 2u);
    EXPECT_EQ(c.samples, doc->GetSamples());

    // The document path is now the binary file, which differs from run.txt, so the equal names
    // refusal does not apply.
    const SaveOutcome text = SaveChartAs(bin.path, dir.File("run.txt"), 3, views, *doc, Free(1 << 20));
    ASSERT_TRUE(text.ok) << text.message;
    EXPECT_EQ(text.kind, 2);
    EXPECT_EQ(text.path, dir.File("run.txt")) << "exports keep the chosen name";
    EXPECT_EQ(plat::ReadFileText(text.path).value_or("").substr(0, 8), "  Sample");
}

TEST(ChartSaveAs, RefusedAndFailedSavesLeaveTheOldFile)
{
    charttest::ScratchFolder dir;
    auto doc = Doc();
    const std::string old = dir.File("old.sca");
    ASSERT_TRUE(plat::WriteFileAtomic(old, std::string_view("keep")));
    const std::string ro = dir.File("ro.sch");
    ASSERT_TRUE(plat::WriteFileAtomic(ro, std::string_view("keep")));
    ASSERT_EQ(::chmod(ro.c_str(), 0444), 0);
    // The file member names the old file whose content is read back after the refused save.
    struct Case {
        const char* what;
        std::string documentPath, chosen;
        int filter;
        std::string file, message, caption;
    };
    // The first and last cases differ in the document path alone and both have too little space.
    // The first still reports equal names, so that check comes before the one for free space.
    const std::vector<Case> cases = {
        {"same path", old, old, 2, old, "Cannot save chart file as " + old + "\nDestination and source file names are equal!",
         "Trace Save As Error"},
        {"read-only", "", ro, 1, ro, "Cannot save chart file as " + ro + "\nDestination file is read only!",
         "Trace Save As Error"},
        {"no room", "", old, 2, old,
         "Not enough disk space on /vol to save chart in file " + old + ".\n5 KB needed but only 4 KB available.\n",
         "Chart Save Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 4096 free bytes are the 4 KB quoted in the disk space message.
        const SaveOutcome r = SaveChartAs(c.documentPath, c.chosen, c.filter, {}, *doc, Free(4096));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.caption, c.caption);
        // A file that cannot be read yields an empty string and fails here as well, so a deleted
        // destination is also noticed.
        EXPECT_EQ(plat::ReadFileText(c.file).value_or(""), "keep");
    }
    // The folder does not exist and no free space provider is passed. This failure has the caption
    // of the disk space case, not that of the refused destinations.
    const SaveOutcome missing = SaveChartAs("", "/nonexistent-folder/a.sch", 1, {}, *doc);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.caption, "Chart Save Error");
}

} // namespace
