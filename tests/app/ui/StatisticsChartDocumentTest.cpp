// The statistics chart document in the program: a .sch file opens one
// window per view record and saves back byte for byte; refused files open
// nothing and show their text; reply 701 reaches its samples.
#include "app/ui/AppFixture.h"

#include "chart/doc/StatisticsChartFile.h"
#include "chart/doc/ui/CStatisticsDoc.h"
#include "chart/doc/ui/CStatisticsView.h"
#include "comm/Message.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "support/BusModels.h"

namespace {

using qbtest::AppFixture;

class StatisticsChartDocumentTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest&) {
            return uikit::FileDialogResult{!chosen.empty(), chosen, 1};
        });
    }
    std::vector<CStatisticsDoc*> Docs() const { return DocumentsOf<CStatisticsDoc>(res::IDR_STATISTICS_CHART); }

    // A PCI chart file of three views and two samples.
    static std::vector<std::uint8_t> ChartFile(std::vector<chartdoc::ChartViewRecord> views)
    {
        qbtest::RegisterBusModels();
        CStatisticsSetup setup;
        setup.InitForBus(CModelDefinition::kBusPci, 0);
        chartdoc::CStatisticsSamples doc;
        doc.SetStatisticsSetup(setup, 0, 1);
        doc.AddSample(chartdoc::Sample(doc.GetCounterCount(), 5));
        doc.AddSample(chartdoc::Sample(doc.GetCounterCount(), 9));
        plat::MemoryStream out;
        plat::Archive ar(out, plat::Archive::Mode::Store);
        chartdoc::StoreChartFile(ar, views, doc);
        return out.Bytes();
    }
    std::string chosen;
};

TEST_F(StatisticsChartDocumentTest, AFileOpensOneWindowPerViewAndSavesBackByteForByte)
{
    std::vector<chartdoc::ChartViewRecord> views(3);
    for (int k = 0; k < 3; ++k) {
        views[k].chartIndex = k;
        views[k].eChartType = 1 + 2 * k;
    }
    const std::vector<std::uint8_t> bytes = ChartFile(views);
    const std::string path = env.Path("three.sch");
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u);
    CStatisticsDoc* doc = Docs()[0];
    ASSERT_EQ(doc->Views().size(), 3u);
    for (int k = 0; k < 3; ++k) {
        auto* view = dynamic_cast<CStatisticsView*>(doc->Views()[k]);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetRecord(), views[k]) << k;
    }
    EXPECT_EQ(doc->Samples().GetSampleCount(), 2u);
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 0u);
    EXPECT_FALSE(doc->IsLive());
    chosen = env.Path("again.sch");
    ASSERT_TRUE(doc->DoSave(chosen));
    EXPECT_EQ(plat::ReadFileBytes(chosen).value_or(std::vector<std::uint8_t>{}), bytes);
}

TEST_F(StatisticsChartDocumentTest, RefusedFilesOpenNoDocumentAndShowTheirText)
{
    std::vector<std::uint8_t> other = ChartFile({chartdoc::ChartViewRecord{}});
    other[3] = 'X';
    std::vector<std::uint8_t> newer = ChartFile({chartdoc::ChartViewRecord{}});
    newer[34] = 4;   // minor version
    const std::vector<std::uint8_t> good = ChartFile({chartdoc::ChartViewRecord{}});
    const std::vector<std::uint8_t> cut(good.begin(), good.begin() + 200);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"other.sch", other, "This is not a Statistics Chart file!"},
        {"newer.sch", newer, "Unknown version of the Statistics Chart file!"},
        {"cut.sch", std::vector<std::uint8_t>(cut.begin(), cut.end()), "Failed to open document\n"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        const std::string path = env.Path(c.name);
        ASSERT_TRUE(plat::WriteFileAtomic(path, c.bytes.data(), c.bytes.size()));
        ASSERT_TRUE(OpenByFileMenu(path));
        EXPECT_TRUE(Docs().empty()) << c.name;
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].text.rfind(c.text, 0), 0u) << c.name << ": " << boxes[0].text;
    }
}

TEST_F(StatisticsChartDocumentTest, Reply701AddsSamplesAndOtherRepliesAreNotTaken)
{
    const std::vector<std::uint8_t> bytes = ChartFile({chartdoc::ChartViewRecord{}});
    const std::string path = env.Path("one.sch");
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u);
    CStatisticsDoc* doc = Docs()[0];
    const std::uint32_t n = doc->Samples().GetCounterCount();
    std::vector<std::uint32_t> words(1 + n, 7);
    words[0] = 1;
    auto* reply = new CMessage(701, 0, static_cast<std::uint32_t>(words.size() * 4), words.data());
    EXPECT_TRUE(doc->OnDeviceMessage(reply));
    EXPECT_EQ(doc->Samples().GetSampleCount(), 3u);
    EXPECT_EQ(doc->Samples().GetPlayPosition(), 2u);
    CMessage other(702, 0, static_cast<std::uint32_t>(words.size() * 4), words.data());
    EXPECT_FALSE(doc->OnDeviceMessage(&other));
    EXPECT_EQ(doc->Samples().GetSampleCount(), 3u);
}

} // namespace
