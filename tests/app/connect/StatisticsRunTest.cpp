// Run Statistics end to end with the 25x simulator library of the program
// folder: a new statistics setup from File New on the simulated PCI board,
// run with F11, reaches the board as the event block 604 and the header
// 602 of the counter page chosen, then the start 101; the board's run state
// replies come to the setup document, and Halt brings the halted state back.
// The run leaves the default template of the bus behind.
#include "SimulatorSessionFixture.h"

#include "app/ui/FileNewFilesPropPg.h"
#include "app/ui/FileNewPropSheet.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "model/CModelDefinition.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "statistics/model/StatisticsDownload.h"
#include "statistics/model/StatisticsSetupFile.h"
#include "chart/cf_ChartView.h"
#include "chart/doc/StatisticsChartFill.h"
#include "chart/doc/ui/CStatisticsDoc.h"
#include "chart/doc/ui/CStatisticsView.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/model/CSubStatisticsSetup.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "statistics/ui/CStatisticsEventCounterCtrlView.h"
#include <QTabBar>
#include "uikit/DocTemplate.h"
#include "uikit/FileDialog.h"
#include "tools/simdata/PcieTraffic.h"
#include "tools/simdata/SimDataFiles.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cstring>

namespace {

using qbtest::SentMessage;

class StatisticsRunTest : public qbtest::SimulatorSessionFixture {
protected:
    std::vector<CStatisticsSetupDoc*> Docs() const { return DocumentsOf<CStatisticsSetupDoc>(res::IDR_STATISTICS_SETUP); }
    std::size_t Count(const std::string& text) const {
        const std::string log = Log();
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    // File New, its sheet answered with the type "Statistics Setup".
    void FileNewStatisticsSetup() {
        modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
            auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
            if (!sheet) return AnswerConnectDialogs(dialog);
            QListWidget* list = sheet->FilesPage().List();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == QStringLiteral("Statistics Setup")) list->setCurrentRow(i);
            sheet->OkButton()->click();
            return dialog.result();
        };
        app->OnCmdMsg(res::ID_FILE_NEW_SHEET);
        modalAnswer = [this](QDialog& dialog) { return AnswerConnectDialogs(dialog); };
    }
};

TEST_F(StatisticsRunTest, F11RunsTheChosenCounterPageOnTheBoard) {
    ASSERT_TRUE(StartConnected()) << Log();
    ASSERT_TRUE(WaitFor([this] { return Count("Statistics sampling halted") == 1; })) << Log();
    ASSERT_EQ(Frame()->GetStatisticsState(), 2);
    const std::string templatePath = stats::DefaultTemplatePath(app->GetTemplatesFolder(true), "PCI");
    ASSERT_FALSE(plat::FileExists(templatePath));

    FileNewStatisticsSetup();
    ASSERT_EQ(Docs().size(), 1u);
    CStatisticsSetupDoc* doc = Docs()[0];
    CStatisticsSetupView* view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetTabCount(), 3);
    EXPECT_EQ(view->GetTabs()->tabText(0), "TRANSFER");
    EXPECT_EQ(view->GetTabs()->tabText(1), "STANDARD");
    EXPECT_EQ(view->GetTabs()->tabText(2), "CLOCK");
    // The run takes the page chosen on the tab shown: STANDARD's "One To One".
    view->GetTabs()->setCurrentIndex(1);
    view->GetCounterPageView(1)->GetTabBar()->setCurrentIndex(0);

    // What the board is to get, built here from a copy of the setup.
    CStatisticsSetup expected = doc->GetSetup();
    HwInfo_T board{};
    Frame()->GetHwInfo(board);
    // The board's measured bus clock is the setup's time base.
    ASSERT_EQ(board.clockPeriodPs, 15000u);
    const std::vector<std::uint8_t> block = stats::BuildEventBlock(expected, 1, 0);
    const std::vector<std::uint8_t> header = stats::HeaderBytes(stats::BuildDownloadHeader(expected, 1, board.clockPeriodPs));
    ASSERT_GE(block.size(), 268u);
    ASSERT_EQ(header.size(), 76u);
    // Word 0: the sample period in board clocks, so rates have a time base.
    const std::uint32_t periodWord = static_cast<std::uint32_t>(header[0] | header[1] << 8 | header[2] << 16 | header[3] << 24);
    EXPECT_EQ(periodWord, static_cast<std::uint32_t>(static_cast<double>(expected.GetSamplePeriod()) * 1e9 / 15000.0));
    EXPECT_NE(periodWord, 0u);

    Frame()->SetSendObserver([this](const CMessage& m) {
        const std::uint16_t c = m.GetCommand();
        if (c != HOST_CMD_RUN && c != HOST_CMD_HALT && c != HOST_CMD_STATISTICS_SETUP && c != HOST_CMD_STATISTICS_604)
            return;
        sent.push_back({c, std::vector<std::uint8_t>(m.GetPayload(), m.GetPayload() + m.GetPayloadLength())});
    });
    EXPECT_EQ(Frame()->CommandAction(res::ID_RUN_STATISTICS)->shortcut(), QKeySequence(Qt::Key_F11));
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_RUN_STATISTICS)) << Frame()->DisabledReason(res::ID_RUN_STATISTICS);
    ASSERT_EQ(sent.size(), 3u) << (boxes.empty() ? std::string() : boxes.back().text);
    EXPECT_EQ(sent[0].command, HOST_CMD_STATISTICS_604);
    EXPECT_EQ(sent[0].payload, block);
    EXPECT_EQ(sent[1].command, HOST_CMD_STATISTICS_SETUP);
    EXPECT_EQ(sent[1].payload, header);
    EXPECT_EQ(sent[2].command, HOST_CMD_RUN);
    EXPECT_EQ(sent[2].payload, Mask(16));
    EXPECT_EQ(Frame()->GetDataConsumer(CStatisticsSetupDoc::kConsumerSlot), static_cast<IDeviceMessageConsumer*>(doc));
    int sub = -1, page = -1;
    Frame()->GetRunStatisticsSelectors(sub, page);
    EXPECT_EQ(sub, 1);
    EXPECT_EQ(page, 0);
    ASSERT_NE(Frame()->GetRunStatisticsSetup(), nullptr);
    EXPECT_EQ(Frame()->GetRunStatisticsSetup()->GetSubSetupCount(), 3);
    EXPECT_TRUE(plat::FileExists(templatePath));

    // The board's run state comes to the document: sampling, then halted.
    ASSERT_TRUE(WaitFor([this] { return Count("Statistics sampling...") == 1; })) << Log();
    EXPECT_EQ(Frame()->GetStatisticsState(), 0);
    sent.clear();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_HALT_STATISTICS));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, HOST_CMD_HALT);
    EXPECT_EQ(sent[0].payload, Mask(16));
    ASSERT_TRUE(WaitFor([this] { return Count("Statistics sampling halted") == 2; })) << Log();
    EXPECT_EQ(Frame()->GetStatisticsState(), 2);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;

    // Closing the document gives its consumer slot back (the sampling state
    // opened the live chart, which is the active window now).
    doc->OnCloseDocument();
    EXPECT_TRUE(Docs().empty());
    EXPECT_EQ(Frame()->GetDataConsumer(CStatisticsSetupDoc::kConsumerSlot), nullptr);
}

// A sample period of 500 ms: the board sends the program's clocks for it,
// and in each sample the traffic of five of its 100 ms samples, so the busy
// clocks stay within the sample's (Bus Utilization and Efficiency within
// 100 %), as at the default second.
TEST_F(StatisticsRunTest, AHalfSecondPeriodGivesHalfASecondOfTraffic) {
    ASSERT_TRUE(StartConnected()) << Log();
    ASSERT_TRUE(WaitFor([this] { return Count("Statistics sampling halted") == 1; })) << Log();
    FileNewStatisticsSetup();
    ASSERT_EQ(Docs().size(), 1u);
    Docs()[0]->GetSetup().SetSampleRateIndex(4);   // "500ms"
    ASSERT_EQ(Docs()[0]->GetSetup().GetSamplePeriod(), 500u);
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_RUN_STATISTICS)) << Frame()->DisabledReason(res::ID_RUN_STATISTICS);
    auto live = [this] {
        return dynamic_cast<CStatisticsDoc*>(Frame()->GetDataConsumer(CStatisticsDoc::kConsumerSlot));
    };
    ASSERT_TRUE(WaitFor([&] { return live() != nullptr; })) << Log();
    CStatisticsDoc* chart = live();
    ASSERT_TRUE(WaitFor([&] { return chart->Samples().GetSampleCount() >= 3; })) << Log();
    int sub = -1, page = -1;
    Frame()->GetRunStatisticsSelectors(sub, page);
    HwInfo_T board{};
    Frame()->GetHwInfo(board);
    const auto header = stats::HeaderBytes(stats::BuildDownloadHeader(*Frame()->GetRunStatisticsSetup(), sub, board.clockPeriodPs));
    const std::uint32_t clocks = static_cast<std::uint32_t>(header[0] | header[1] << 8 | header[2] << 16 | header[3] << 24);
    EXPECT_EQ(clocks, 500ull * 1000000000ull / board.clockPeriodPs);
    const simdata::ChartScript generated = simdata::BuildChartScript(simdata::kPci, sub, simdata::kParallelChartSamples);
    const std::uint32_t n = chart->Samples().GetCounterCount();
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const chartdoc::Sample& s = *chart->Samples().GetSample(k);
        EXPECT_EQ(s[1], clocks);
        // Slots 12 on: the sums of file samples 5 k to 5 k + 4.
        for (std::uint32_t c = 12; c + 1 < n; ++c) {
            std::uint64_t sum = 0;
            for (std::size_t i = 0; i < 5; ++i)
                sum += generated.samples[(5 * k + i) % generated.samples.size()][c] & 0xFFFFFFFFu;
            ASSERT_EQ(s[c], std::min<std::uint64_t>(sum, 0xFFFFFFFFu)) << "slot " << c;
        }
        // Transactions within the sample's clocks, data and retries within them.
        EXPECT_GT(s[16], 0u);
        EXPECT_LE(s[16], s[1]);
        EXPECT_LE(s[17] + s[19], s[16]);
    }
}

// The board's "sampling" state shows the live chart: one window per shown
// chart of the run sub-setup, bound from the last towards the first. A
// disconnect detaches it: it stays open, no longer live, slot 3 empty.
TEST_F(StatisticsRunTest, SamplingOpensTheLiveChartWhichOutlivesADisconnect) {
    ASSERT_TRUE(StartConnected()) << Log();
    ASSERT_TRUE(WaitFor([this] { return Count("Statistics sampling halted") == 1; })) << Log();
    FileNewStatisticsSetup();
    ASSERT_EQ(Docs().size(), 1u);
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_RUN_STATISTICS)) << Frame()->DisabledReason(res::ID_RUN_STATISTICS);
    auto live = [this] {
        return dynamic_cast<CStatisticsDoc*>(Frame()->GetDataConsumer(CStatisticsDoc::kConsumerSlot));
    };
    ASSERT_TRUE(WaitFor([&] { return live() != nullptr; })) << Log();
    CStatisticsDoc* chart = live();
    EXPECT_TRUE(chart->IsLive());
    int sub = -1, page = -1;
    Frame()->GetRunStatisticsSelectors(sub, page);
    std::vector<int> shown;
    const auto& defs = Frame()->GetRunStatisticsSetup()->GetSubSetup(sub)->GetChartDefinitions();
    for (std::size_t k = 0; k < defs.size(); ++k)
        if (defs[k]->GetShowFlag()) shown.push_back(static_cast<int>(k));
    ASSERT_FALSE(shown.empty());
    ASSERT_EQ(chart->Views().size(), shown.size());
    for (std::size_t k = 0; k < shown.size(); ++k)
        EXPECT_EQ(dynamic_cast<CStatisticsView*>(chart->Views()[k])->GetRecord().chartIndex, shown[shown.size() - 1 - k]);
    // The setup window was minimised to make room; the chart windows are
    // tiled: none overlaps another, together they fill most of the frame's
    // window area.
    std::vector<QRect> frames;
    long long covered = 0;
    for (QMdiSubWindow* w : Frame()->MdiArea()->subWindowList()) {
        auto* v = w->findChild<CStatisticsView*>();
        if (!v) {
            EXPECT_TRUE(w->isMinimized());
            continue;
        }
        frames.push_back(w->geometry());
        covered += static_cast<long long>(w->width()) * w->height();
    }
    ASSERT_EQ(frames.size(), shown.size());
    for (std::size_t a = 0; a < frames.size(); ++a)
        for (std::size_t b = a + 1; b < frames.size(); ++b)
            EXPECT_FALSE(frames[a].intersects(frames[b])) << a << " and " << b;
    const QSize area = Frame()->MdiArea()->viewport()->size();
    EXPECT_GE(covered, static_cast<long long>(area.width()) * area.height() * 8 / 10) << frames.size() << " windows";

    // Shift+F11 finds the live chart shown: its rule says so, and the
    // command run anyway opens nothing more.
    EXPECT_EQ(Frame()->CommandAction(res::ID_SHOW_STATISTICS)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F11));
    Frame()->UpdateCommandUI();
    EXPECT_EQ(Frame()->DisabledReason(res::ID_SHOW_STATISTICS), "Statistics already shown");
    Frame()->OnShowStatistics();
    EXPECT_EQ(Message(), "Warning: Statistics already shown");
    EXPECT_EQ(DocumentsOf<CStatisticsDoc>(res::IDR_STATISTICS_CHART).size(), 1u);
    EXPECT_EQ(chart->Views().size(), shown.size());

    // The board's 701 reports reach the chart.
    EXPECT_TRUE(WaitFor([&] { return chart->Samples().GetSampleCount() >= 3; }))
        << chart->Samples().GetSampleCount() << " samples of " << chart->Samples().GetCounterCount() << " counters\n" << Log();
    // The simulator's samples through the slot rules: slot 0 the board's
    // time base, slots 12 on the words as sent, the last one the board's
    // PCI bus total of counters 19, 25-31 less 34.
    HwInfo_T board{};
    Frame()->GetHwInfo(board);
    const std::uint32_t n = chart->Samples().GetCounterCount();
    ASSERT_EQ(n, 55u);
    const simdata::ChartScript generated = simdata::BuildChartScript(simdata::kPci, sub, simdata::kParallelChartSamples);
    const auto header = stats::HeaderBytes(stats::BuildDownloadHeader(*Frame()->GetRunStatisticsSetup(), sub, board.clockPeriodPs));
    ASSERT_GE(header.size(), 4u);
    const std::uint32_t runPeriodWord = static_cast<std::uint32_t>(header[0] | header[1] << 8 | header[2] << 16 | header[3] << 24);
    bool anyCounts = false;
    for (std::size_t k = 0; k < 3; ++k) {
        const chartdoc::Sample& s = *chart->Samples().GetSample(k);
        EXPECT_EQ(s[0], board.clockPeriodPs) << k;
        std::uint32_t total = static_cast<std::uint32_t>(s[19]);
        for (int c = 25; c <= 31; ++c)
            total += static_cast<std::uint32_t>(s[c]);
        total -= static_cast<std::uint32_t>(s[34]);
        EXPECT_EQ(s[n - 1], total) << k;
        for (std::uint32_t c = 12; c + 1 < n; ++c)
            anyCounts = anyCounts || s[c] != 0;
        // The other slots are the words of tick k: the board's replay of
        // the generator's chart file of the run's sub-setup, whose 100 ms
        // samples add up to the run's period (the low 32 bits each, ten to
        // the default second: sample k the ten from 10 k on), the period
        // word in slot 1.
        EXPECT_EQ(s[1], runPeriodWord) << k;
        const std::uint64_t step = runPeriodWord / generated.samples[0][1];
        EXPECT_EQ(step, Frame()->GetRunStatisticsSetup()->GetSamplePeriod() / simdata::kChartSampleMs);
        std::vector<std::uint64_t> recorded(generated.counters, 0);
        for (std::uint64_t i = 0; i < step; ++i)
            for (std::size_t c = 0; c < recorded.size(); ++c)
                recorded[c] += generated.samples[(k * step + i) % generated.samples.size()][c] & 0xFFFFFFFFu;
        for (std::uint64_t& v : recorded)
            v = std::min<std::uint64_t>(v, 0xFFFFFFFFu);
        for (std::uint32_t c : {2u, 3u})
            EXPECT_EQ(s[c], static_cast<std::uint32_t>(recorded[c])) << "sample " << k << " slot " << c;
        for (std::uint32_t c = 12; c + 1 < n; ++c)
            ASSERT_EQ(s[c], static_cast<std::uint32_t>(recorded[c])) << "sample " << k << " slot " << c;
    }
    EXPECT_TRUE(anyCounts) << "the simulator's chart file gives counts";

    // While the run goes on, the legends follow the board's samples: the Bus
    // Utilization legend of the live chart (the window's own record when it
    // is shown) changes from sample to sample, and its Efficiency, Data
    // over Transactions, stays within 100 %. The windows' pictures change
    // with them.
    chartdoc::ChartViewRecord utilization;
    utilization.chartIndex = 1;
    utilization.eChartLegend = 1;
    CStatisticsView* window = dynamic_cast<CStatisticsView*>(chart->Views()[0]);
    ASSERT_NE(window, nullptr);
    for (uikit::View* v : chart->Views())
        if (auto* sv = dynamic_cast<CStatisticsView*>(v); sv && sv->GetRecord().chartIndex == 1) {
            utilization = sv->GetRecord();
            window = sv;
        }
    if (utilization.eChartLegend == 0)
        utilization.eChartLegend = 1;
    auto legendNow = [&] {
        chartdoc::ChartOverlay overlay;
        cf_ChartView probe(3, 2, 1);
        EXPECT_TRUE(chartdoc::FillStatisticsChart(probe, chart->Samples(), utilization, &overlay));
        return overlay.legend;
    };
    std::vector<std::vector<std::string>> legends;
    std::vector<QImage> pictures;
    for (int step = 0; step < 3; ++step) {
        const std::size_t have = chart->Samples().GetSampleCount();
        ASSERT_TRUE(WaitFor([&] { return chart->Samples().GetSampleCount() > have; })) << Log();
        legends.push_back(legendNow());
        pictures.push_back(window->RenderChart(QSize(480, 360)));
        const std::vector<std::string>& lines = legends.back();
        const auto efficiency = std::find_if(lines.begin(), lines.end(),
                                             [](const std::string& l) { return l.rfind("Efficiency (", 0) == 0; });
        ASSERT_NE(efficiency, lines.end()) << "the Bus Utilization legend names Efficiency";
        const double percent = std::stod(efficiency->substr(std::string("Efficiency (").size()));
        EXPECT_GT(percent, 0.0) << *efficiency;
        EXPECT_LE(percent, 100.0) << *efficiency;
        const chartdoc::Sample& s = *chart->Samples().GetSample(chart->Samples().GetSampleCount() - 1);
        EXPECT_LE(s[17], s[16]) << "Data within Transactions";
        EXPECT_LE(s[16], s[1]) << "Transactions within the sample's clocks";
    }
    EXPECT_NE(legends[0], legends[1]) << legends[0][0];
    EXPECT_NE(legends[1], legends[2]) << legends[1][0];
    EXPECT_NE(pictures[0], pictures[1]);

    // Save As a chart file, then a counter export (filter 5) of the samples
    // present then.
    std::string chosen;
    int filter = 1;
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest&) {
        return uikit::FileDialogResult{true, chosen, filter};
    });
    chosen = env.Path("live");
    ASSERT_TRUE(chart->DoSave("", true));
    EXPECT_EQ(chart->GetPathName(), env.Path("live.sch"));
    const std::size_t saved = plat::ReadFileBytes(env.Path("live.sch")).value_or(std::vector<std::uint8_t>{}).size();
    ASSERT_GT(saved, 0u);
    chosen = env.Path("live.csv");
    filter = 5;
    const std::size_t present = chart->Samples().GetSampleCount();
    ASSERT_TRUE(chart->DoSave("", false));
    const std::vector<std::uint8_t> csv = plat::ReadFileBytes(env.Path("live.csv")).value_or(std::vector<std::uint8_t>{});
    EXPECT_GE(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), 1 + present);
    EXPECT_EQ(std::string(csv.begin(), csv.begin() + std::min<std::size_t>(csv.size(), 9)), "\"Sample\",");
    std::vector<chartdoc::ChartViewRecord> records = chart->GetViewRecords();
    Frame()->DisconnectDevice();
    ASSERT_TRUE(WaitFor([&] { return Frame()->GetDataConsumer(CStatisticsDoc::kConsumerSlot) == nullptr; })) << Log();
    const auto charts = DocumentsOf<CStatisticsDoc>(res::IDR_STATISTICS_CHART);
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_FALSE(charts[0]->IsLive());
    EXPECT_TRUE(charts[0]->IsModified());

    // Closed and opened again, the file brings back the same windows.
    charts[0]->OnCloseDocument();
    ASSERT_TRUE(DocumentsOf<CStatisticsDoc>(res::IDR_STATISTICS_CHART).empty());
    ASSERT_TRUE(OpenByFileMenu(env.Path("live.sch")));
    const auto reopened = DocumentsOf<CStatisticsDoc>(res::IDR_STATISTICS_CHART);
    ASSERT_EQ(reopened.size(), 1u);
    EXPECT_FALSE(reopened[0]->IsLive());
    EXPECT_GE(reopened[0]->Samples().GetSampleCount(), 3u);
    EXPECT_EQ(reopened[0]->GetViewRecords(), records);
    EXPECT_EQ(reopened[0]->Views().size(), records.size());
}

// Sampling runs on the PCI board while the run setup copy is one of another
// bus (a VME setup run with F11 is refused, yet becomes the run copy):
// Shift+F11 then shows the mismatch box and opens no chart.
TEST_F(StatisticsRunTest, ShowWithARunSetupOfAnotherBusShowsTheMismatchBox) {
    ASSERT_TRUE(StartConnected()) << Log();
    ASSERT_TRUE(WaitFor([this] { return Count("Statistics sampling halted") == 1; })) << Log();
    FileNewStatisticsSetup();
    ASSERT_EQ(Docs().size(), 1u);
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_RUN_STATISTICS)) << Frame()->DisabledReason(res::ID_RUN_STATISTICS);
    auto live = [this] {
        return dynamic_cast<CStatisticsDoc*>(Frame()->GetDataConsumer(CStatisticsDoc::kConsumerSlot));
    };
    ASSERT_TRUE(WaitFor([&] { return live() != nullptr; })) << Log();
    live()->OnCloseDocument();
    ASSERT_EQ(live(), nullptr);
    ASSERT_TRUE(DocumentsOf<CStatisticsDoc>(res::IDR_STATISTICS_CHART).empty());

    Docs()[0]->GetSetup().InitForBus(CModelDefinition::kBusVme, 0);
    boxes.clear();
    EXPECT_EQ(Frame()->RunStatistics(), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The selected statistics setup is not compatible with the current bus!");
    ASSERT_NE(Frame()->GetRunStatisticsSetup(), nullptr);
    EXPECT_EQ(Frame()->GetRunStatisticsSetup()->GetBusType(), CModelDefinition::kBusVme);
    ASSERT_TRUE(Frame()->GetStatisticsState() == 0 || Frame()->GetStatisticsState() == 1) << Frame()->GetStatisticsState();

    boxes.clear();
    Frame()->OnShowStatistics();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "You have connected to a Halvarex where the running statistics\nis not compatible with the "
                             "current run statistics setup.\n\nCreate a run statistics compatible with the current bus "
                             "or open\nthe setup used when the sampling was started and try again.");
    EXPECT_EQ(boxes[0].caption, "Show Statistics");
    EXPECT_EQ(boxes[0].type & 0xF0u, static_cast<unsigned>(uikit::MB_ICONWARNING));
    EXPECT_TRUE(DocumentsOf<CStatisticsDoc>(res::IDR_STATISTICS_CHART).empty());
    EXPECT_EQ(live(), nullptr);
}

// The generator's chart files in the program folder's Simulator folder
// open in the program: one window per view record, the generator's samples.
TEST_F(StatisticsRunTest, TheGeneratorsChartFilesOpenWithTheirSamples) {
    modalAnswer = [](QDialog&) -> std::optional<int> { return QDialog::Rejected; };
    ASSERT_TRUE(Start({}));
    const std::string folder = std::string(QB_TEST_PROGRAM_DIR) + "/Simulator/";
    struct File {
        std::string name;
        simdata::ChartScript chart;
        std::size_t views;
        int bus;
    };
    std::vector<File> files;
    const int buses[3] = {CModelDefinition::kBusPci, CModelDefinition::kBusPcix, CModelDefinition::kBusVme};
    for (int bus = simdata::kPci; bus <= simdata::kVme; ++bus)
        for (int kind = 0; kind < simdata::ChartKindCount(bus); ++kind)
            files.push_back({simdata::ChartFileName(bus, kind),
                             simdata::BuildChartScript(bus, kind, simdata::kParallelChartSamples),
                             simdata::ChartViewCount(bus), buses[bus]});
    // The PCI Express chart counts the trace the 27x board serves first.
    simdata::PcieTrafficOptions o;
    o.trigger = simdata::kPcieTriggerEarly;
    o.width = simdata::PcieTraceFileWidth(o.trigger);
    o.packets = simdata::Options{}.pciePackets;
    files.push_back({simdata::PcieChartFileName(),
                     simdata::BuildPcieChartScript(simdata::BuildPcieTrace(o), simdata::kDefaultChartSamples),
                     simdata::kPcieChartViews, CModelDefinition::kBusPcie});
    ASSERT_EQ(files.size(), 9u);
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        boxes.clear();
        ASSERT_TRUE(plat::FileExists(folder + f.name));
        ASSERT_TRUE(OpenByFileMenu(folder + f.name));
        ASSERT_TRUE(boxes.empty()) << boxes.front().text;
        const auto charts = DocumentsOf<CStatisticsDoc>(res::IDR_STATISTICS_CHART);
        ASSERT_EQ(charts.size(), 1u);
        CStatisticsDoc* doc = charts[0];
        EXPECT_FALSE(doc->IsLive());
        EXPECT_EQ(doc->Views().size(), f.views);
        EXPECT_EQ(doc->Samples().GetSetup().GetBusType(), f.bus);
        EXPECT_EQ(doc->Samples().GetSubSetupIndex(), f.chart.subSetup);
        EXPECT_EQ(doc->Samples().GetCounterCount(), f.chart.counters);
        EXPECT_EQ(doc->Samples().GetSamples(), f.chart.samples);
        doc->OnCloseDocument();
        ASSERT_TRUE(DocumentsOf<CStatisticsDoc>(res::IDR_STATISTICS_CHART).empty());
    }
}

} // namespace
