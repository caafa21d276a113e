// Run, Halt and Show with the 25x simulator library of the program folder:
// a capture from a new PCI setup to a downloaded trace window whose samples
// are the simulator's sample trace, read here by the test's own reader; the
// command states with their reasons; the checks that refuse a run.
#include "SimulatorSessionFixture.h"

#include "app/RunCommandRules.h"
#include "panes/logs/ui/CStatusLog.h"
#include "app/ui/RunAllDlg.h"
#include "comm/CommDispatcher.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "comm/ui/ConnectDevicePropPage.h"
#include "comm/ui/ConnectDevicPropertySheet.h"
#include "comm/ui/SimulatorSettingsDialog.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "setup/analyzer/CSetup.h"
#include "setup/ui/CSetupDoc.h"
#include "trace/TraceFileFormat.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/parallel/ui/CTraceView.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/DocTemplate.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/StatusBar.h"
#include "uikit/ToolBar.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QCheckBox>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <array>
#include <cstring>
#include <fstream>
#include <optional>

namespace {

using qbtest::SentMessage;

// The sample trace file as this test reads it: header, records and the
// header data list, by the file layout alone.
struct SampleTraceFile {
    std::vector<std::uint8_t> bytes;
    std::uint32_t first = 0, last = 0, headerDataCount = 0;
    bool Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (bytes.size() < tracefile::kHeaderSize) return false;
        first = tracefile::LoadU32(&bytes[tracefile::kOffFirstSaved]);
        last = tracefile::LoadU32(&bytes[tracefile::kOffLastSaved]);
        headerDataCount = tracefile::LoadU32(&bytes[tracefile::kOffHeaderDataCount]);
        return bytes.size() >= tracefile::kHeaderSize + std::uint64_t(Count()) * tracefile::kRecordSize;
    }
    std::uint32_t Count() const { return last - first + 1; }
    std::uint32_t Record(std::uint32_t offset) const {
        return tracefile::LoadU32(&bytes[tracefile::kOffTraceRecord + offset]);
    }
    const std::uint8_t* Sample(std::uint32_t i) const {
        return &bytes[tracefile::kHeaderSize + std::size_t(i) * tracefile::kRecordSize];
    }
    std::uint64_t Time(std::uint32_t i) const { return tracefile::LoadU64(Sample(i) + tracefile::kSampleWidth); }
    HeaderDataReply_T HeaderData(std::uint32_t n) const {
        const std::size_t at = tracefile::kHeaderSize + std::size_t(Count()) * tracefile::kRecordSize +
                               std::size_t(n) * tracefile::kHeaderDataEntrySize;
        return HeaderDataReply_T::FromBytes(&bytes[at]);
    }
};

class RunHaltShowTest : public qbtest::SimulatorSessionFixture {
protected:
    void SetUp() override {
        SimulatorSessionFixture::SetUp();
        modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
            if (auto* runAll = dynamic_cast<CRunAllDlg*>(&dialog)) {
                for (int i = 0; i < 4; ++i) {
                    runAllTexts.push_back(runAll->Box(i)->text().toStdString());
                    runAllEnabled.push_back(runAll->Box(i)->isEnabled());
                }
                if (!runAllTicks) return QDialog::Rejected;
                for (int i = 0; i < 4; ++i)
                    if (runAll->Box(i)->isEnabled()) runAll->Box(i)->setChecked((*runAllTicks)[i] != 0);
                return QDialog::Accepted;
            }
            return AnswerConnectDialogs(dialog);
        };
    }
    std::vector<CTraceDoc*> Traces() const {
        std::vector<CTraceDoc*> docs;
        for (const auto& d : app->GetDocTemplate(res::IDR_TRACE)->Documents())
            docs.push_back(dynamic_cast<CTraceDoc*>(d.get()));
        return docs;
    }
    std::vector<std::uint16_t> SentCommands() const {
        std::vector<std::uint16_t> c;
        for (const SentMessage& m : sent) c.push_back(m.command);
        return c;
    }
    std::vector<std::string> runAllTexts;
    std::vector<bool> runAllEnabled;
    std::optional<std::array<int, 4>> runAllTicks;   // set: the Run All dialog is accepted with these ticks
};

TEST_F(RunHaltShowTest, CaptureFromANewPciSetupToTheTraceWindow) {
    ASSERT_TRUE(StartConnected()) << Log();
    EXPECT_EQ(Frame()->CommandAction(res::ID_RUN_ANALYZER)->shortcut(), QKeySequence(Qt::Key_F9));
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_RUN_ANALYZER)) << Frame()->DisabledReason(res::ID_RUN_ANALYZER);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].command, HOST_CMD_ANALYZER_SETUP);
    EXPECT_FALSE(sent[0].payload.empty());
    EXPECT_EQ(sent[1].command, HOST_CMD_RUN);
    EXPECT_EQ(sent[1].payload, Mask(1));
    ASSERT_NE(Frame()->GetRunSetup(), nullptr);

    // The run states bring Show Trace, and the window downloads the trace.
    ASSERT_TRUE(WaitFor([this] { return Log().find("Trace loaded") != std::string::npos; })) << Log();
    // The download's "Processing trace data..." does not outlive the load.
    EXPECT_EQ(Message(), "Ready");
    ASSERT_EQ(Traces().size(), 1u);
    CTraceDoc* doc = Traces()[0];
    CQBTrace& trace = doc->GetTrace();
    ASSERT_TRUE(trace.IsComplete());
    EXPECT_EQ(Frame()->GetDataConsumer(0), static_cast<IDeviceMessageConsumer*>(doc));
    std::string hw1, hw2;
    trace.GetHardwareInfo(hw1, hw2);
    EXPECT_EQ(hw1, Frame()->FormatHardwareInfo(0));
    EXPECT_EQ(hw2, Frame()->FormatHardwareInfo(1));
    // The capture record's stamps outlive the download of the trace's header.
    const CTraceFileHeader header = trace.GetCache().GetHeaderCopy();
    const std::pair<std::uint32_t, CMainFrame::MeterStamp> stamps[] = {
        {tracefile::kOffRunStamp, Frame()->GetCaptureStartStamp()},
        {tracefile::kOffTriggerStamp, Frame()->GetCaptureTriggerStamp()},
        {tracefile::kOffFullStamp, Frame()->GetCaptureStopStamp()},
    };
    for (const auto& [offset, stamp] : stamps) {
        std::vector<std::uint8_t> got(tracefile::kStampSize);
        header.GetStamp(offset, got.data());
        EXPECT_EQ(got, std::vector<std::uint8_t>(stamp.begin(), stamp.begin() + tracefile::kStampSize)) << offset;
    }
    EXPECT_NE(Frame()->GetCaptureStartTime(), 0);
    std::uint32_t v1 = 9, v2 = 9, v3 = 9;
    const CSetup* runInfo = trace.GetRunInfo(v1, v2, v3);
    ASSERT_NE(runInfo, nullptr);
    EXPECT_EQ(runInfo->GetBusType(), 0);

    // Every sample is the record of the sample trace the simulator loaded.
    CTraceInfo info;
    ASSERT_TRUE(trace.GetTraceInfo(info));
    // The trace has the depth the setup asked (its trace size in K samples).
    EXPECT_EQ(info[CTraceInfo::kSampleCount], Frame()->GetRunSetup()->GetTraceSize() * 1024u);
    EXPECT_EQ(info[CTraceInfo::kSampleCount], 32u * 1024);   // a new setup's
    const char* modes[] = {"transfer", "standard", "clock"};
    ASSERT_LT(info[CTraceInfo::kSamplingMode], 3u);
    SampleTraceFile file;
    bool found = false;
    for (int p : {0, 50, 100}) {
        const std::string path = std::string(QB_TEST_PROGRAM_DIR) + "/Simulator/PCI/pci_" +
                                 modes[info[CTraceInfo::kSamplingMode]] + "_" + std::to_string(p) + ".trc";
        SampleTraceFile candidate;
        if (candidate.Read(path) && candidate.Count() == info[CTraceInfo::kSampleCount] &&
            candidate.Record(tracefile::kRecTriggerPosition) == info[CTraceInfo::kTriggerPosition]) {
            file = std::move(candidate);
            found = true;
        }
    }
    ASSERT_TRUE(found) << "samples " << info[CTraceInfo::kSampleCount] << ", trigger " << info[CTraceInfo::kTriggerPosition];
    // The board's record bits this test reads (bit n: byte n / 8, bit n % 8).
    auto bit = [](const std::uint8_t* record, int n) { return (record[n / 8] >> (n % 8)) & 1u; };
    auto isGap = [](const std::uint8_t* record) {   // time tag exponent 15, mantissa 4095
        const std::uint32_t word = tracefile::LoadU32(record + 28);
        return ((word >> 4) & 0xFFF) == 0xFFF && (record[30] & 0x0F) == 0x0F;
    };
    const std::uint32_t trigger = info[CTraceInfo::kTriggerPosition];
    ASSERT_LT(trigger, file.Count());
    std::int64_t lastGapBefore = -1, firstGapAfter = -1;
    for (std::uint32_t i = 1; i < file.Count(); ++i)
        if (isGap(file.Sample(i))) {
            if (i < trigger)
                lastGapBefore = i;
            else if (firstGapAfter < 0)
                firstGapAfter = i;
        }

    // DecodeTimeTag(0xFFFF) in clock periods.
    const std::int64_t saturatedTag = 9384056320001ll * file.Record(tracefile::kRecClockPeriod);
    std::vector<std::uint8_t> sample(tracefile::kRecordSize);
    std::uint32_t differing = 0, wrongMarks = 0, wrongTimes = 0;
    std::int64_t previous = 0;
    for (std::uint32_t i = 0; i < file.Count(); ++i) {
        ASSERT_TRUE(trace.GetSample(i, sample.data())) << i;
        // The download sets the overflow mark (bit 7 of byte 30) on the samples
        // up to the last gap before the trigger and from the first gap after
        // it; every other bit is the board's record.
        const bool marked = (lastGapBefore >= 0 && i <= lastGapBefore) || (firstGapAfter >= 0 && i >= firstGapAfter);
        std::vector<std::uint8_t> want(file.Sample(i), file.Sample(i) + tracefile::kSampleWidth);
        if (marked)
            want[30] |= 0x80;
        if (std::memcmp(sample.data(), want.data(), tracefile::kSampleWidth) != 0) {
            ++differing;
            if ((sample[30] ^ want[30]) & 0x80)
                ++wrongMarks;
        }
        // Time stamps are recomputed per block of 1024 samples: the block
        // starts at the board's running time relative to the trigger (gap
        // marks add nothing to it), then each sample adds its decoded time
        // tag, which the file's absolute times show as their step; a gap
        // mark's tag is the saturated one, 0xFFFF.
        const std::int64_t t = static_cast<std::int64_t>(tracefile::LoadU64(sample.data() + tracefile::kSampleWidth));
        const std::int64_t expected =
            i % 1024 == 0 ? std::int64_t(file.Time(i) - file.Time(trigger))
                          : previous + (isGap(file.Sample(i)) ? saturatedTag : std::int64_t(file.Time(i) - file.Time(i - 1)));
        if (t != expected)
            ++wrongTimes;
        previous = t;
    }
    EXPECT_EQ(differing, 0u) << wrongMarks << " of them in the overflow mark";
    EXPECT_EQ(wrongTimes, 0u);

    // The header data is the board's transaction list: a transaction from
    // each start flag (bit 207) to the next, its value the data phases
    // (DEVSEL#, TRDY# and IRDY# low: bits 181, 183, 180), the start sample
    // itself counting one in transfer mode.
    struct Transaction {
        std::uint32_t first, value;
    };
    std::vector<Transaction> transactions{{0, 0}};
    const bool transferMode = info[CTraceInfo::kSamplingMode] == 0;
    for (std::uint32_t i = 0; i < file.Count(); ++i) {
        const std::uint8_t* r = file.Sample(i);
        if (bit(r, 207)) {
            if (i != 0)
                transactions.push_back({i, 0});
            transactions.back().value = transferMode ? 1 : 0;
        } else if (!bit(r, 181) && !bit(r, 183) && !bit(r, 180)) {
            ++transactions.back().value;
        }
    }
    const CHeaderDataTable list = trace.GetHeaderDataList();
    ASSERT_EQ(list.GetCount(), transactions.size());
    std::uint32_t wrongEntries = 0;
    for (std::uint32_t n = 0; n < list.GetCount(); ++n) {
        HeaderDataReply_T got{};
        ASSERT_TRUE(list.GetAt(n, got));
        const std::uint32_t end = n + 1 < transactions.size() ? transactions[n + 1].first : file.Count();
        if (got.first != file.first + transactions[n].first || got.count != end - transactions[n].first ||
            got.value != transactions[n].value)
            ++wrongEntries;
    }
    EXPECT_EQ(wrongEntries, 0u);

    // Halt sends 102 mask 1; Show then finds the trace shown.
    sent.clear();
    Frame()->OnHaltAnalyzer();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, HOST_CMD_HALT);
    EXPECT_EQ(sent[0].payload, Mask(1));
    EXPECT_EQ(Traces().size(), 1u);   // the download had its 301: the window stays
    Frame()->OnShowTrace();
    EXPECT_EQ(Message(), "Warning: Trace already shown");
    EXPECT_EQ(Traces().size(), 1u);

    // Save As .tra (the text filter) with All in the range dialog exports the
    // whole trace as the window shows it.
    const std::string text = env.Path("capture");
    uikit::SetFileDialogResponder([text](const uikit::FileDialogRequest&) {
        return uikit::FileDialogResult{true, text, CTraceDoc::kTextFileFilter};
    });
    int rangeDialogs = 0;
    modalAnswer = [&rangeDialogs](QDialog& d) -> std::optional<int> {
        auto* range = dynamic_cast<CSaveTraceLinesDlg*>(&d);
        if (!range)
            return QDialog::Rejected;
        ++rangeDialogs;
        range->AllButton()->setChecked(true);
        range->accept();
        return range->result();
    };
    // The user saves from the trace's first window: a waveform shows (and
    // exports) every sample, a list one line a group.
    ASSERT_FALSE(doc->Views().empty());
    auto* saving = dynamic_cast<CTraceView*>(doc->Views().front());
    ASSERT_NE(saving, nullptr);
    Frame()->MdiArea()->setActiveSubWindow(uikit::MdiChildFrame::FrameOf(saving));
    ASSERT_TRUE(WaitFor([&] { return Frame()->ActiveView() == saving; }));
    const long expectedLines =
        static_cast<long>(saving->GetGrid()->IsWaveformView() ? file.Count() : list.GetCount()) + 1;
    ASSERT_TRUE(doc->OnCmdMsg(res::ID_FILE_SAVE_AS));
    EXPECT_EQ(rangeDialogs, 1);
    ASSERT_TRUE(WaitFor([this] { return Log().find("Trace save") != std::string::npos; })) << Log();
    EXPECT_NE(Log().find("Trace saved to " + text + ".tra"), std::string::npos) << Log();
    const std::string exported = plat::ReadFileText(text + ".tra").value_or("");
    EXPECT_EQ(exported.rfind("  Sample ", 0), 0u) << exported.substr(0, 80);
    EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), expectedLines);
    doc->OnCloseDocument();
}

TEST_F(RunHaltShowTest, CommandStatesAndTheirReasons) {
    ASSERT_TRUE(StartConnected()) << Log();
    CMainFrame* f = Frame();
    f->UpdateCommandUI();
    EXPECT_TRUE(f->QueryCommand(res::ID_RUN_ANALYZER).enabled);
    EXPECT_EQ(f->DisabledReason(res::ID_HALT_ANALYZER), "Analyzer already halted");
    EXPECT_EQ(f->DisabledReason(res::ID_SHOW_TRACE), "Trace buffer is empty");
    EXPECT_EQ(f->DisabledReason(res::ID_HALT_STATISTICS), "Statistics already halted");

    // The reason shows while the mouse rests on the disabled button.
    f->SetAnalyzerState(1);
    f->UpdateCommandUI();
    EXPECT_EQ(f->DisabledReason(res::ID_RUN_ANALYZER), "Analyzer already sampling");
    uikit::ToolBar* runBar = nullptr;
    for (uikit::ToolBar* bar : f->ToolBars())
        if (bar->ResourceId() == res::IDR_TB_RUN) runBar = bar;
    ASSERT_NE(runBar, nullptr);
    f->ShowCommandPrompt(res::ID_RUN_ANALYZER, runBar);
    EXPECT_EQ(Message(), "Disabled: Analyzer already sampling");
    // A second press while sampling does nothing.
    EXPECT_FALSE(f->ExecuteCommand(res::ID_RUN_ANALYZER));
    f->OnRunAnalyzer();
    EXPECT_TRUE(sent.empty());

    // Halt All sends 102 mask 31 even when nothing runs.
    f->SetAnalyzerState(0);
    f->OnHaltAll();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, HOST_CMD_HALT);
    EXPECT_EQ(sent[0].payload, Mask(31));
    sent.clear();

    // Run All: the dialog's lines on the simulated PCI board.
    f->ExecuteCommand(res::ID_RUN_ALL);
    ASSERT_EQ(runAllTexts.size(), 4u);
    EXPECT_EQ(runAllTexts[0], "&Analyzer");
    EXPECT_TRUE(runAllEnabled[0]);
    EXPECT_EQ(runAllTexts[1], "&Statistics");
    EXPECT_EQ(runAllTexts[2], "&Protocol Checker");
    EXPECT_EQ(runAllTexts[3].rfind("Exerciser Script (", 0), 0u) << runAllTexts[3];
    EXPECT_FALSE(runAllEnabled[3]);
    EXPECT_TRUE(sent.empty());

    // Free space 100 bytes short of the need, or exactly the need: refused, in KB.
    const std::uint64_t traceSize = OnlySetup()->GetSetup().GetTraceSize();
    const std::uint64_t needed = traceSize * 1024 + 242;
    for (std::uint64_t free : {needed - 100, needed}) {
        boxes.clear();
        f->SetFreeSpaceProbe([free](const std::string&) { return std::optional<std::uint64_t>(free); });
        f->OnRunAnalyzer();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Run Analyzer");
        EXPECT_NE(boxes[0].text.find(std::to_string(needed / 1024) + " KB needed but only " +
                                     std::to_string(free / 1024) + " KB available."),
                  std::string::npos)
            << boxes[0].text;
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(f->GetAnalyzerState(), 0);
    }
    f->SetFreeSpaceProbe({});
}

TEST_F(RunHaltShowTest, ShowWhileSamplingAndHaltBeforeTheTraceHeader) {
    ASSERT_TRUE(StartConnected()) << Log();
    CMainFrame* f = Frame();
    // Show while sampling stops the analyzer first and opens the trace window.
    f->SetAnalyzerState(1);
    f->OnShowTrace();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].command, HOST_CMD_HALT);
    EXPECT_EQ(sent[0].payload, Mask(1));
    ASSERT_EQ(Traces().size(), 1u);
    EXPECT_TRUE(Traces()[0]->IsDownloadWaiting());
    ASSERT_NE(f->GetRunSetup(), nullptr);   // a default run setup for the board's bus
    EXPECT_EQ(f->GetRunSetup()->GetBusType(), 0);
    // Halt before the reply 301 came: the trace windows close without asking.
    sent.clear();
    f->OnHaltAnalyzer();
    EXPECT_TRUE(Traces().empty());
    EXPECT_EQ(f->GetDataConsumer(0), nullptr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload, Mask(1));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RunHaltShowTest, PciSetupOnAVmeBoardIsRefused) {
    busChoice = CSimulatorSettingsDialog::kVme;
    ASSERT_TRUE(StartConnected()) << Log();
    CSetupDoc* doc = OnlySetup();
    ASSERT_EQ(doc->GetSetup().GetBusType(), 3);
    CSetup pci;
    pci.InitForBus(0, 0);
    doc->GetSetup() = pci;
    Frame()->OnRunAnalyzer();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The selected setup is not compatible with the current bus!");
    EXPECT_EQ(boxes[0].caption, "Run Analyzer");
    EXPECT_TRUE(sent.empty());
    doc->SetModifiedFlag(false);
}

TEST_F(RunHaltShowTest, TheDisabledReasonShowsWhileTheMouseRestsOnTheButton) {
    ASSERT_TRUE(StartConnected()) << Log();
    CMainFrame* f = Frame();
    f->show();
    const std::string script = "Exerciser Script (Exerciser not supported)";
    const struct Row {
        res::Id command;
        res::Id toolbar;
        int analyzer, statistics, checker;
        std::string reason;   // empty: no reason, the command's own prompt shows
    } rows[] = {
        {res::ID_RUN_ANALYZER, res::IDR_TB_RUN, 1, 2, 2, "Analyzer already sampling"},
        {res::ID_RUN_ANALYZER, res::IDR_TB_RUN, 5, 2, 2, ""},
        {res::ID_HALT_ANALYZER, res::IDR_TB_HALT, 0, 2, 2, "Analyzer already halted"},
        {res::ID_HALT_ANALYZER, res::IDR_TB_HALT, 5, 2, 2, ""},
        {res::ID_RUN_STATISTICS, res::IDR_TB_RUN, 0, 0, 2, "Statistics already sampling"},
        {res::ID_HALT_STATISTICS, res::IDR_TB_HALT, 0, 2, 2, "Statistics already halted"},
        {res::ID_RUN_PROTOCOL_CHECKER, res::IDR_TB_RUN, 0, 2, 1, "Protocol Checker already sampling"},
        {res::ID_RUN_PROTOCOL_CHECKER, res::IDR_TB_RUN, 0, 2, 7, ""},
        {res::ID_HALT_PROTOCOL_CHECKER, res::IDR_TB_HALT, 0, 2, 2, "Protocol Checker already halted"},
        {res::ID_SHOW_TRACE, res::IDR_TB_SHOW, 0, 2, 2, "Trace buffer is empty"},
        {res::ID_SHOW_TRACE, res::IDR_TB_SHOW, 5, 2, 2, ""},
        {res::ID_SHOW_STATISTICS, res::IDR_TB_SHOW, 0, 2, 2, "Cannot show when halted"},
        {res::ID_SHOW_STATISTICS, res::IDR_TB_SHOW, 0, 0, 2, "Cannot show when no statistics setup exists"},
        {res::ID_RUN_ALL, res::IDR_TB_RUN, 1, 0, 0,
         "Analyzer (Sampling) Statistics (Sampling) Protocol Checker (Sampling) " + script},
        {res::ID_HALT_ALL, res::IDR_TB_HALT, 0, 2, 2,
         "Analyzer (Already halted), Statistics (Already halted), Protocol Checker (Already halted), " + script},
        {res::ID_SHOW_ALL, res::IDR_TB_SHOW, 0, 2, 2,
         "Analyzer (Trace buffer is empty), Statistics (Cannot show when halted), " + script},
    };
    for (const Row& row : rows) {
        f->SetAnalyzerState(row.analyzer);
        f->SetStatisticsState(row.statistics);
        f->SetProtocolCheckerState(row.checker);
        f->UpdateCommandUI();
        SCOPED_TRACE(testing::Message() << row.command << " in " << row.analyzer << "/" << row.statistics << "/"
                                        << row.checker);
        EXPECT_FALSE(f->QueryCommand(row.command).enabled);
        uikit::ToolBar* bar = nullptr;
        for (uikit::ToolBar* b : f->ToolBars())
            if (b->ResourceId() == row.toolbar) bar = b;
        ASSERT_NE(bar, nullptr);
        QAction* action = f->CommandAction(row.command);
        ASSERT_NE(action, nullptr);
        const QRect button = bar->actionGeometry(action);
        ASSERT_FALSE(button.isEmpty());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(bar, &leave);
        f->SetMessageText("Ready");
        // The mouse comes to rest on the button.
        const QPointF at = button.center();
        QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
        if (row.reason.empty())
            EXPECT_EQ(Message().rfind("Disabled: ", 0), std::string::npos) << Message();
        else
            EXPECT_EQ(Message(), "Disabled: " + row.reason);
        QApplication::sendEvent(bar, &leave);
        EXPECT_EQ(Message(), "Ready");
    }
    f->SetAnalyzerState(0);
    f->SetStatisticsState(2);
    f->SetProtocolCheckerState(2);
}

TEST_F(RunHaltShowTest, RunAllSendsTheTickedModulesSetupsAndOneStart) {
    ASSERT_TRUE(StartConnected()) << Log();
    CMainFrame* f = Frame();
    // Only the analyzer's setup exists on this build: statistics and protocol
    // checker have nothing to run and add nothing to the mask.
    const struct {
        std::array<int, 4> ticks;
        std::vector<std::uint16_t> commands;
        int analyzerState;
    } cases[] = {
        {{0, 1, 1, 0}, {}, 0},
        {{1, 1, 1, 1}, {HOST_CMD_ANALYZER_SETUP, HOST_CMD_RUN}, 1},
    };
    for (const auto& c : cases) {
        sent.clear();
        runAllTexts.clear();
        runAllEnabled.clear();
        f->SetAnalyzerState(0);
        runAllTicks = c.ticks;
        f->OnRunAll();
        ASSERT_EQ(runAllTexts.size(), 4u);
        EXPECT_EQ(SentCommands(), c.commands) << c.ticks[0];
        if (!c.commands.empty()) {
            EXPECT_EQ(sent.back().payload, Mask(1));
            EXPECT_FALSE(sent.front().payload.empty());
        }
        EXPECT_EQ(f->GetAnalyzerState(), c.analyzerState);
        EXPECT_EQ(f->GetStatisticsState(), 2);
        EXPECT_EQ(f->GetProtocolCheckerState(), 2);
        // The ticks are remembered (the script line is disabled: unticked).
        const int* choices = f->GetRunAllChoices();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(choices[i], c.ticks[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(choices[3], 0);
    }
    runAllTicks.reset();
    // Cancel sends nothing and keeps the remembered ticks.
    sent.clear();
    f->SetAnalyzerState(0);
    f->OnRunAll();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(f->GetRunAllChoices()[0], 1);
    // The run that Run All started ends in its trace window.
    EXPECT_TRUE(WaitFor([this] { return Log().find("Trace loaded") != std::string::npos; })) << Log();
    for (CTraceDoc* doc : Traces()) doc->OnCloseDocument();
}

} // namespace
