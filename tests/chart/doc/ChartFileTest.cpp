// The statistics chart file: 1.3 round trip, golden header bytes, the older
// layouts 1.1 and 1.2, view records, and the refusals with their texts.
#include "ChartDocTestSupport.h"

#include "chart/doc/ChartFileError.h"
#include "chart/doc/StatisticsChartFile.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "support/ArchiveTestSupport.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using namespace chartdoc;

// Tests how the statistics chart file is written, read and refused. Doc builds a document with
// known counters, Saved writes it through StoreChartFile, and Loaded reads bytes back through
// LoadChartFile, whose result ApplyChartFile puts into a document again. HandBuilt writes the
// layouts word by word without StoreChartFile, so that reader and writer cannot agree on the same
// mistake. Damaged files are made by changing or cutting such bytes at known offsets, and Refusal
// turns the outcome into a text to compare.
std::vector<std::uint8_t> Stored(const std::function<void(plat::Archive&)>& store)
{
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    store(ar);
    return out.Bytes();
}

ChartFileContents Loaded(const std::vector<std::uint8_t>& bytes)
{
    plat::MemoryStream in(bytes);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    return LoadChartFile(ar);
}

// Gives the text of a ChartFileError, or "(loaded)" when the file was accepted, so that one string
// comparison covers both outcomes. An exception of another type is not caught and fails the test
// that called it.
std::string Refusal(const std::vector<std::uint8_t>& bytes)
{
    try {
        Loaded(bytes);
    } catch (const ChartFileError& e) {
        return e.what();
    }
    return "(loaded)";
}

// Views whose changed fields differ from one another, next to fields left at their defaults, so
// that a field skipped or swapped with its neighbour shows up in the comparison.
std::vector<ChartViewRecord> ThreeViews()
{
    std::vector<ChartViewRecord> views(3);
    views[0].chartIndex = 0;
    views[1].chartIndex = 1;
    views[1].eChartType = 5;
    views[1].eDisplayMode = 1;
    views[1].eChartLegend = 2;
    views[1].dViewXAngle = 12.5;
    views[2].chartIndex = 2;
    views[2].eChartType = 9;
    views[2].iPerspectivePos = 40;
    views[2].bZgrid = 1;
    return views;
}

std::unique_ptr<CStatisticsSamples> Doc(int bus, std::uint32_t mode, std::size_t samples)
{
    auto doc = std::make_unique<CStatisticsSamples>();
    // The setup must come first: the bus decides the counter count, which sizes the samples below.
    doc->SetStatisticsSetup(charttest::NewSetup(bus, mode), 0, 1);
    for (std::size_t k = 0; k < samples; ++k) {
        Sample s(doc->GetCounterCount());
        // Slot i of sample k is k * 1000 + i, so each value tells where it came from while i stays
        // below 1000. Slot 5 also gets 2^32, for example 4294969301 at k = 2, which would be
        // damaged if just 32 bits were stored.
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = k * 1000 + i + (i == 5 ? 0x100000000ull : 0);
        doc->AddSample(s);
    }
    return doc;
}

std::vector<std::uint8_t> Saved(const CStatisticsSamples& doc, const std::vector<ChartViewRecord>& views)
{
    return Stored([&](plat::Archive& ar) { StoreChartFile(ar, views, doc); });
}

TEST(ChartFile, SavedLoadedAndSavedAgainByteForByte)
{
    struct Case {
        int bus;
        std::uint32_t mode;
    };
    // Mode 1 makes the document keep running totals instead of single samples, so both buses are
    // run in both modes.
    for (const Case& c : {Case{CModelDefinition::kBusPci, 0}, Case{CModelDefinition::kBusPci, 1},
                          Case{CModelDefinition::kBusPcie, 0}, Case{CModelDefinition::kBusPcie, 1}}) {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus << " mode " << c.mode);
        auto doc = Doc(c.bus, c.mode, 4);
        const std::vector<std::uint8_t> once = Saved(*doc, ThreeViews());
        const ChartFileContents loaded = Loaded(once);
        EXPECT_EQ(loaded.views, ThreeViews());
        EXPECT_EQ(loaded.samples, doc->GetSamples()) << "stored as the document holds them";
        CStatisticsSamples again;
        // Loading gives plain contents; this step makes a document of them. With running totals it
        // has to go back to the single intervals first, or they would be summed twice.
        ApplyChartFile(loaded, again);
        EXPECT_EQ(again.GetSamples(), doc->GetSamples()) << "totals rebuilt from the per-interval values";
        EXPECT_EQ(again.GetPlayPosition(), 0u);
        EXPECT_FALSE(again.IsLive());
        // Comparing the bytes also covers what the checks above leave out, such as the setup at
        // the end of the file.
        EXPECT_EQ(Saved(again, loaded.views), once);
    }
}

TEST(ChartFile, GoldenHeaderBytes)
{
    auto doc = Doc(CModelDefinition::kBusPci, 0, 1);
    // A default view record, so the expected words below also pin down the defaults; its chart
    // index is 0xFFFFFFFF, meaning no chart.
    const std::vector<std::uint8_t> bytes = Saved(*doc, {ChartViewRecord{}});
    Bytes expected;
    // After the header text come the major number, the minor number and the number of views.
    expected.Text("Quorbit Statistics Chart File").U32(1).U32(3).U32(1);
    expected.U32(2).U32(3).U32(2).U32(1).U32(0xFFFFFFFF).U32(1);       // version, type, mode, legend, chart, scale
    expected.U32(1).U32(0).U32(1).U32(0).U32(0).U32(1).U32(1).U32(0);  // the eight Booleans
    for (double d : {100.0, 50.0, 20.0, -30.0}) {
        std::uint64_t bits;
        // Copies the bit pattern of the double, so that it can be written as a 64-bit integer.
        std::memcpy(&bits, &d, 8);
        expected.U64(bits);
    }
    expected.U32(0);                        // perspective
    expected.U32(0).U32(1);                 // sub-setup, counter page
    expected.Text("STATISTICS CHART DATA START").U32(doc->GetCounterCount()).U32(1);
    // The extra 8 bytes are the first counter read below; stopping here also keeps the range of
    // the next comparison inside the file.
    ASSERT_GE(bytes.size(), expected.b.size() + 8);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + expected.b.size()), expected.b);
    const std::size_t viewStart = 30 + 12;
    // The text takes 29 characters plus one byte, and three words follow it. The view record is 6
    // words, 8 Booleans, 4 doubles and a last word: 24 + 32 + 32 + 4 = 92. Then come two words,
    // the 28 bytes of the start text, and the two counts.
    EXPECT_EQ(expected.b.size() - viewStart, 92u + 8 + 28 + 8);
    // The first counter: slot 0 low word first.
    EXPECT_EQ(bytes[expected.b.size()], 0);
}

// Builds a file of the given layout by hand from a document's state.
std::vector<std::uint8_t> HandBuilt(std::uint32_t major, std::uint32_t minor, const CStatisticsSamples& doc,
                                    std::uint32_t viewVersion = 2, std::int32_t legend = 1, std::uint32_t n = 0)
{
    // Serialize runs on a copy, since the document is const here. The bytes are made beforehand
    // because their place in the file depends on the minor number.
    const std::vector<std::uint8_t> setup =
        Stored([&](plat::Archive& ar) { CStatisticsSetup copy(doc.GetSetup()); copy.Serialize(ar); });
    Bytes b;
    b.Text("Quorbit Statistics Chart File").U32(major).U32(minor).U32(1);
    b.U32(viewVersion).U32(3).U32(2).U32(static_cast<std::uint32_t>(legend)).U32(0).U32(1);
    // The Booleans alternate between 0 and 1, so a reader that is off by one field gets the wrong
    // value.
    for (int k = 0; k < 8; ++k)
        b.U32(k & 1);
    for (int k = 0; k < 4; ++k)
        b.U64(0x4034000000000000ull);   // 20.0
    b.U32(0);
    auto samples = [&] {
        // An n of 0 stands for the document's own counter count. Any other n cuts the samples or
        // fills them up with zeros, which gives a well-formed file whose count does not fit the
        // setup.
        const std::uint32_t count = n ? n : doc.GetCounterCount();
        b.U32(count).U32(static_cast<std::uint32_t>(doc.GetSampleCount()));
        for (const Sample& s : doc.GetSamples())
            for (std::uint32_t i = 0; i < count; ++i)
                b.U64(i < s.size() ? s[i] : 0);
    };
    // In layout 1.1 the setup comes before the samples; in 1.2 and 1.3 it comes last. Layout 1.3
    // also puts a text before and after the samples.
    if (minor == 1) {
        b.b.insert(b.b.end(), setup.begin(), setup.end());
        b.U32(0).U32(1);
        samples();
    } else {
        b.U32(0).U32(1);
        if (minor == 3)
            b.Text("STATISTICS CHART DATA START");
        samples();
        if (minor == 3)
            b.Text("STATISTICS CHART DATA END");
        b.b.insert(b.b.end(), setup.begin(), setup.end());
    }
    return b.b;
}

TEST(ChartFile, OlderLayoutsLoad)
{
    auto doc = Doc(CModelDefinition::kBusVme, 1, 3);
    struct Case {
        std::uint32_t major, minor;
    };
    // The minor number alone picks the layout; major number 0 is read just like 1.
    for (const Case& c : {Case{1, 1}, Case{1, 2}, Case{1, 3}, Case{0, 1}, Case{0, 2}, Case{0, 3}}) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
        const ChartFileContents got = Loaded(HandBuilt(c.major, c.minor, *doc));
        EXPECT_EQ(got.samples, doc->GetSamples());
        EXPECT_EQ(got.setup.GetBusType(), CModelDefinition::kBusVme);
        EXPECT_EQ(got.counterPage, 1);
        ASSERT_EQ(got.views.size(), 1u);
        EXPECT_EQ(got.views[0].dViewYAngle, 20.0);
        EXPECT_EQ(got.views[0].bXback, 1);
    }
}

TEST(ChartFile, ViewRecordVersionOneLegendTwoReadsThreeAndOutOfRangeFieldsTakeDefaults)
{
    auto doc = Doc(CModelDefinition::kBusPci, 0, 1);
    // The legend value 2 of a version 1 record means what version 2 calls 3. A version 2 record
    // keeps its 2, and a 7, being out of range, becomes the default 1.
    EXPECT_EQ(Loaded(HandBuilt(1, 3, *doc, 1, 2)).views[0].eChartLegend, 3);
    EXPECT_EQ(Loaded(HandBuilt(1, 3, *doc, 2, 2)).views[0].eChartLegend, 2);
    EXPECT_EQ(Loaded(HandBuilt(1, 3, *doc, 2, 7)).views[0].eChartLegend, 1);
    std::vector<std::uint8_t> bytes = HandBuilt(1, 3, *doc);
    // The record starts after the 30 bytes of header text and three words. The chart type is its
    // second word, at 4, and the perspective its last, at 92 - 4 = 88.
    const std::size_t record = 30 + 12;
    bytes[record + 4] = 42;   // chart type
    // One above the highest perspective, 100, so the field falls back to 0 instead of being cut to
    // 100.
    bytes[record + 88] = 101; // perspective
    const ChartViewRecord got = Loaded(bytes).views[0];
    EXPECT_EQ(got.eChartType, 3);
    EXPECT_EQ(got.iPerspectivePos, 0);
}

TEST(ChartFile, RefusedWithTheirTexts)
{
    auto doc = Doc(CModelDefinition::kBusPci, 0, 2);
    const std::vector<std::uint8_t> good = HandBuilt(1, 3, *doc);
    const std::size_t afterHeader = 30;
    // Replaces one 32-bit word, low byte first, in a copy of the good file; the rest stays valid,
    // so the refusal can be traced to that word.
    auto withWord = [&](std::size_t offset, std::uint32_t v) {
        std::vector<std::uint8_t> b = good;
        for (int i = 0; i < 4; ++i)
            b[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
    // The view count follows the two version words. From there nAt skips the count, one record,
    // two words and the start text to reach n, with S right behind it.
    const std::size_t vAt = afterHeader + 8;
    const std::size_t nAt = vAt + 4 + 92 + 8 + 28;
    const std::string failed = "Failed to open document\n";
    std::vector<std::uint8_t> twoViewsOneHeld = withWord(vAt, 2);
    // Two views are named, but after the first record just 50 of the 92 bytes of the second are
    // left.
    twoViewsOneHeld.resize(vAt + 4 + 92 + 50);
    auto otherHeader = good;
    otherHeader[5] = 'x';
    // Samples of the PCI counter count over the VME setup.
    auto vme = Doc(CModelDefinition::kBusVme, 0, 2);
    const std::uint32_t pciN = doc->GetCounterCount();
    const std::uint32_t vmeN = vme->GetCounterCount();
    // If both buses had the same number of counters, the mismatch case below would test nothing.
    ASSERT_NE(pciN, vmeN);
    const std::vector<std::uint8_t> vmeSetupPciSamples = HandBuilt(1, 3, *vme, 2, 1, pciN);
    ASSERT_EQ(Refusal(HandBuilt(1, 3, *vme, 2, 1, vmeN)), "(loaded)");   // the same file with the VME count loads
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    // n and S from the file: a huge n with no samples allocated nothing
    // (found by fuzzing: 3 GB for one prototype sample); n and S whose
    // product overflows 64 bits once multiplied by 8.
    auto withWords = [&](std::size_t offset, std::uint32_t first, std::uint32_t second) {
        std::vector<std::uint8_t> b = withWord(offset, first);
        for (int i = 0; i < 4; ++i)
            b[offset + 4 + i] = static_cast<std::uint8_t>(second >> (8 * i));
        return b;
    };
    // In the overflow case 2^31 * 2^31 * 8 is 2^65, which wraps to 0 in 64 bits, so a plain
    // product would look as if it fitted the file. The last case keeps nAt + 8 bytes, two samples
    // of pciN counters at 8 bytes, and the 26 bytes of the end text, so the file stops exactly
    // where the setup should begin.
    const std::vector<Case> cases = {
        {"n huge without samples", withWords(nAt, 0xFFFFFFF0, 0),   // the samples' bytes read as the setup
         failed + "Unknown version of the Statistics Setup file!"},
        {"n times S overflowing", withWords(nAt, 0x80000000, 0x80000000), failed + "The file names more samples than it holds."},
        {"other header", otherHeader, "This is not a Statistics Chart file!"},
        {"1.0", withWord(afterHeader + 4, 0), "Beta version of the Statistics Chart file not supported!"},
        {"2.0", withWords(afterHeader, 2, 0), "Beta version of the Statistics Chart file not supported!"},
        {"2.3", withWords(afterHeader, 2, 3), "Beta version of the Statistics Chart file not supported!"},
        {"1.4", withWord(afterHeader + 4, 4), "Unknown version of the Statistics Chart file!"},
        {"view record version 3", withWord(vAt + 4, 3), "Unknown version of the Statistics Chart file!"},
        {"view record version 0", withWord(vAt + 4, 0), "Unknown version of the Statistics Chart file!"},
        {"V above 64", withWord(vAt, 65), failed + "The file names more than 64 chart views."},
        {"V beyond the bytes", twoViewsOneHeld, failed + "The file names more chart views than it holds."},
        {"S beyond the bytes", withWord(nAt + 4, 0x10000), failed + "The file names more samples than it holds."},
        {"S huge", withWord(nAt + 4, 0xFFFFFFFF), failed + "The file names more samples than it holds."},
        {"n other than the model's", HandBuilt(1, 3, *doc, 2, 1, pciN - 1),
         failed + "The samples do not hold the counters of the bus of the statistics setup."},
        {"PCI samples over a VME setup", vmeSetupPciSamples,
         failed + "The samples do not hold the counters of the bus of the statistics setup."},
        {"no setup after the samples", std::vector<std::uint8_t>(good.begin(), good.end() - (good.size() - nAt - 8 -
                                                                  2 * pciN * 8 - 26)),
         failed + "The statistics setup of the file is cut short."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Refusal(c.bytes), c.text);
    }
}

TEST(ChartFile, ACutAtEveryByteIsRefused)
{
    auto doc = Doc(CModelDefinition::kBusPci, 1, 2);
    const std::vector<std::uint8_t> good = Saved(*doc, ThreeViews());
    ASSERT_EQ(Refusal(good), "(loaded)");
    // The statistics setup closes the file; its reader has its own test of
    // every cut, so inside its body every 17th byte, its first and last 64 all.
    const std::vector<std::uint8_t> setup =
        Stored([&](plat::Archive& ar) { CStatisticsSetup copy(doc->GetSetup()); copy.Serialize(ar); });
    // Leaves room for the two stretches of 64 bytes tested in full, with a middle part between
    // them.
    ASSERT_GT(setup.size(), 256u);
    // Compared from the back: the offsets below are counted from the end of the file and hold only
    // if the setup is its tail.
    ASSERT_TRUE(std::equal(setup.rbegin(), setup.rend(), good.rbegin())) << "the setup ends the file";
    const std::size_t strideFrom = good.size() - setup.size() + 64, strideTo = good.size() - 64;
    std::printf("cut at each of %zu bytes, the setup's %zu at every 17th\n", good.size() - setup.size(), setup.size());
    // Runs from the empty file to the file without its last byte; the whole file has been checked
    // above.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        // In the middle of the setup, cuts at strideFrom + 17, + 34 and so on are tried, since
        // each try loads the file anew.
        if (cut > strideFrom && cut < strideTo && (cut - strideFrom) % 17 != 0)
            continue;
        const std::string text = Refusal(std::vector<std::uint8_t>(good.begin(), good.begin() + cut));
        ASSERT_NE(text, "(loaded)") << cut;
        // An empty text would mean a refusal that tells the user nothing.
        ASSERT_FALSE(text.empty()) << cut;
    }
}

} // namespace
