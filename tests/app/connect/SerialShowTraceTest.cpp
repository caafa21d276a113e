// Show Trace after a PCI Express run, with the XMC simulator library of the
// program folder: a capture from a new PCI Express setup to a serial trace
// window whose packets are the generator's traffic that the program folder's
// recorded traces were written from; Halt, and Show again on the shown trace.
#include "SimulatorSessionFixture.h"

#include "panes/logs/ui/CStatusLog.h"
#include "comm/CommDispatcher.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "comm/ui/ConnectDevicePropPage.h"
#include "comm/ui/ConnectDevicPropertySheet.h"
#include "comm/HwInfo.h"
#include "comm/ui/LinkViewDlg.h"
#include "comm/ui/SimulatorSettingsDialog.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "setup/analyzer/CSetup.h"
#include "setup/ui/CSetupDoc.h"
#include "tools/simdata/PcieTraffic.h"
#include "tools/simdata/SimDataFiles.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/DocTemplate.h"
#include "uikit/StatusBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>

#include <cstring>

namespace {

class SerialShowTraceTest : public qbtest::SimulatorSessionFixture {
protected:
    void SetUp() override {
        SimulatorSessionFixture::SetUp();
        busChoice = CSimulatorSettingsDialog::kPcie;
    }
    std::vector<CSerialTraceDoc*> SerialTraces() const {
        std::vector<CSerialTraceDoc*> docs;
        for (const auto& d : app->GetDocTemplate(res::IDR_SERIAL_TRACE)->Documents())
            docs.push_back(dynamic_cast<CSerialTraceDoc*>(d.get()));
        return docs;
    }
    std::size_t AnalyzerTraces() const { return app->GetDocTemplate(res::IDR_TRACE)->Documents().size(); }
};

// The trace the board serves at the depth and post-trigger amount of a
// setup image (words 2 and 3): the generator's trace that the program
// folder's file of the image's trigger position was written from (the
// folder's default options), played at that depth.
simdata::PcieTrace PlayedTrace(const std::vector<std::uint8_t>& image) {
    auto word = [&](std::size_t at) {
        return std::uint32_t(image[at]) | (std::uint32_t(image[at + 1]) << 8) | (std::uint32_t(image[at + 2]) << 16) |
               (std::uint32_t(image[at + 3]) << 24);
    };
    const std::uint32_t depth = word(8), post = word(12);
    const std::uint32_t position = (depth - post) * 100u / depth;
    const simdata::Options folder;
    simdata::PcieTrafficOptions o;
    o.trigger = position <= 25 ? simdata::kPcieTriggerEarly
                : position > 74 ? simdata::kPcieTriggerLate
                                : simdata::kPcieTriggerMiddle;
    o.width = simdata::PcieTraceFileWidth(o.trigger);
    o.packets = folder.pciePackets;
    o.oddStarts = folder.pcieRaw;
    return simdata::PlayPcieTrace(simdata::BuildPcieTrace(o), depth, post);
}

TEST_F(SerialShowTraceTest, PciExpressRunUploadsIntoTheSerialTraceWindow) {
    ASSERT_TRUE(StartConnected()) << Log();
    ASSERT_TRUE(Frame()->GetDispatcher()->IsSimulatorLoaded(CCommDispatcher::kSimulator27x));
    // A new PCI Express setup for the run.
    CSetupDoc* setup = OnlySetup();
    CSetup pcie;
    pcie.InitForBus(100, 0);
    // 1 MB: the board plays its recording over again several times.
    pcie.SetTraceSize(1024);
    setup->GetSetup() = pcie;
    ASSERT_EQ(setup->GetSetup().GetBusType(), 100);

    Frame()->UpdateCommandUI();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_RUN_ANALYZER)) << Frame()->DisabledReason(res::ID_RUN_ANALYZER);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].command, HOST_CMD_ANALYZER_SETUP);
    EXPECT_FALSE(sent[0].payload.empty());
    EXPECT_EQ(sent[1].command, HOST_CMD_RUN);
    EXPECT_EQ(sent[1].payload, Mask(1));

    // The run states bring Show Trace; the serial trace window uploads.
    ASSERT_TRUE(WaitFor([this] {
        return Log().find("Trace loaded") != std::string::npos || Log().find("Trace load failed") != std::string::npos ||
               Log().find("cannot be shown") != std::string::npos;
    })) << Log();
    ASSERT_NE(Log().find("Trace loaded"), std::string::npos) << Log();
    EXPECT_EQ(AnalyzerTraces(), 0u);
    ASSERT_EQ(SerialTraces().size(), 1u);
    CSerialTraceDoc* doc = SerialTraces()[0];
    ASSERT_FALSE(doc->Views().empty());
    CSerialTrace& trace = doc->GetTrace();
    ASSERT_TRUE(trace.IsComplete());
    EXPECT_FALSE(trace.IsFailed()) << trace.GetErrorText();
    EXPECT_FALSE(doc->IsDownloadWaiting());
    EXPECT_EQ(Frame()->GetDataConsumer(0), static_cast<IDeviceMessageConsumer*>(doc));
    std::string hw1, hw2;
    ASSERT_TRUE(trace.GetFileNames(hw1, hw2));
    EXPECT_EQ(hw1, Frame()->FormatHardwareInfo(0));
    EXPECT_EQ(hw2, Frame()->FormatHardwareInfo(1));
    std::uint32_t v1 = 9, v2 = 9, v3 = 9;
    const CSetup* runInfo = trace.GetRunInfo(v1, v2, v3);
    ASSERT_NE(runInfo, nullptr);
    EXPECT_EQ(runInfo->GetBusType(), 100);
    EXPECT_TRUE(trace.IsTemporaryFile());

    // Every packet, with its relations, is the generator's.
    const SerialTraceInfo_T info = trace.GetTraceInfo();
    ASSERT_GT(info.packetCount, 0u);
    const std::optional<simdata::PcieTrace> generated = PlayedTrace(sent[0].payload);
    ASSERT_EQ(info.packetCount, generated->packets.size());
    EXPECT_EQ(info.triggerIndex, generated->triggerPacket);
    // The setup's 1 MB hold the recorded packets more than three times.
    EXPECT_GT(info.packetCount, 3 * simdata::Options().pciePackets);
    EXPECT_EQ(info.linkWidth, static_cast<std::uint32_t>(generated->width));
    // One link width, the board's, everywhere: the board record, the status
    // bar, the trace and View > Link Status.
    HwInfo_T board{};
    Frame()->GetHwInfo(board);
    EXPECT_EQ(info.linkWidth, board.linkWidth);
    EXPECT_EQ(Frame()->GetStatusBar()->PaneText(7).toStdString(), "x" + std::to_string(board.linkWidth));
    {
        // The bus speed ("2.50GBit/s" for a period of 4000 ps) is longer than
        // the text its pane was first sized by: it shows whole.
        uikit::StatusBar* bar = Frame()->GetStatusBar();
        const QString speed = bar->PaneText(6);
        EXPECT_FALSE(speed.isEmpty());
        EXPECT_GE(bar->PaneWidth(6) - 8, QFontMetrics(bar->font()).horizontalAdvance(speed)) << speed.toStdString();
    }
    {
        const char* const widths[] = {"x1", "x2", "x4", "x8"};
        std::string shownWidth, widthText;
        bool opened = false;
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            auto* view = dynamic_cast<CLinkViewDlg*>(&d);
            if (!view) return QDialog::Rejected;
            WaitFor([&] {
                for (int i = 0; i < 4; ++i)
                    if (view->WidthButton(i)->isChecked()) return true;
                return !view->GroupText(CLinkViewDlg::kWidth).isEmpty();
            });
            for (int i = 0; i < 4; ++i)
                if (view->WidthButton(i)->isChecked()) shownWidth = widths[i];
            widthText = view->GroupText(CLinkViewDlg::kWidth).toStdString();
            opened = true;
            return QDialog::Accepted;
        };
        Frame()->ExecuteCommand(res::ID_VIEW_LINK_STATUS);
        ASSERT_TRUE(WaitFor([&] { return opened; })) << Log();
        EXPECT_EQ(shownWidth, "x" + std::to_string(board.linkWidth)) << widthText;
        modalAnswer = [this](QDialog& d) { return AnswerConnectDialogs(d); };
    }
    std::vector<std::uint8_t> buffer(10350);
    std::uint32_t differing = 0;
    for (std::uint32_t i = 0; i < info.packetCount; ++i) {
        CSerialTraceCache::PacketData data;
        ASSERT_TRUE(trace.GetPacketData(i, 0, buffer.data(), data)) << i;
        const simdata::PciePacket& want = generated->packets[i];
        const std::vector<std::uint8_t> record = want.UploadRecord();
        const bool same = data.recordLength == record.size() &&
                          std::equal(record.begin(), record.end(), buffer.begin()) &&
                          data.link.LinkDistance == want.linkDistance && data.link.SplitForward == want.splitForward &&
                          data.link.SplitBackward == want.splitBackward;
        if (!same && ++differing <= 5)
            ADD_FAILURE() << "packet " << i << ": length " << data.recordLength << " want " << record.size()
                          << ", link " << data.link.LinkDistance << "/" << data.link.SplitForward << "/"
                          << data.link.SplitBackward << " want " << want.linkDistance << "/" << want.splitForward
                          << "/" << want.splitBackward;
    }
    EXPECT_EQ(differing, 0u);

    // The data display lists, in order, every write, message and completion
    // (with data or without), and no empty row: the blocks' data lines from
    // the simulator are the lines the host's data view fills.
    {
        std::vector<std::int64_t> want;
        for (std::size_t n = 0; n < generated->packets.size(); ++n) {
            const simdata::PciePacket& p = generated->packets[n];
            const std::uint32_t ft = p.fmtType & 0x7F;
            if (p.packetClass == 1 && (ft == 0x40 || ft == 0x60 || ft == 0x42 || ft == 0x44 || ft == 0x45 ||
                                       (ft >= 0x30 && ft <= 0x37) || (ft >= 0x70 && ft <= 0x77) || ft == 0x0A ||
                                       ft == 0x4A || ft == 0x0B || ft == 0x4B))
                want.push_back(std::int64_t(n));
        }
        std::vector<std::int64_t> shown;
        for (std::uint32_t row = 0; row < trace.GetDataRowCount(); ++row)
            shown.push_back(trace.GetDataRowPacket(row));
        EXPECT_EQ(shown, want);
    }

    // Verify (Ctrl+Shift+C in the trace window) finds nothing on the
    // simulator's protocol-correct traffic.
    auto* view = dynamic_cast<CSerialTraceView*>(doc->Views()[0]);
    ASSERT_NE(view, nullptr);
    bool pressed = false;
    for (QShortcut* shortcut : view->findChildren<QShortcut*>())
        if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C) && shortcut->isEnabled())
            pressed = QMetaObject::invokeMethod(shortcut, "activated");
    ASSERT_TRUE(pressed);
    ASSERT_TRUE(WaitFor([this] { return Log().find("Sequence Number errors in trace") != std::string::npos; })) << Log();
    EXPECT_NE(Log().find("No CRC errors in trace."), std::string::npos) << Log();
    EXPECT_NE(Log().find("No Sequence Number errors in trace."), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Sequence Number error in packet"), std::string::npos) << Log();

    // Halt sends 102 mask 1 and keeps the window (its 301 came); Show then
    // finds the trace shown, and its update rule says so.
    sent.clear();
    Frame()->OnHaltAnalyzer();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, HOST_CMD_HALT);
    EXPECT_EQ(sent[0].payload, Mask(1));
    EXPECT_EQ(SerialTraces().size(), 1u);
    Frame()->OnShowTrace();
    EXPECT_EQ(Message(), "Warning: Trace already shown");
    EXPECT_EQ(SerialTraces().size(), 1u);
    Frame()->UpdateCommandUI();
    EXPECT_EQ(Frame()->DisabledReason(res::ID_SHOW_TRACE), "Trace already shown");

    // Closing the window removes its cache file and gives slot 0 back.
    const std::string cache = trace.GetPath();
    ASSERT_FALSE(cache.empty());
    EXPECT_TRUE(plat::FileExists(cache));
    doc->OnCloseDocument();
    EXPECT_TRUE(SerialTraces().empty());
    EXPECT_FALSE(plat::FileExists(cache));
    EXPECT_EQ(Frame()->GetDataConsumer(0), nullptr);
}

// Show while sampling on a PCI Express board halts first and opens the
// serial trace window waiting for its header; a Halt before the header
// closes it without asking, and a new Run closes a shown one.
TEST_F(SerialShowTraceTest, HaltBeforeTheHeaderAndRunCloseTheSerialTraceWindow) {
    ASSERT_TRUE(StartConnected()) << Log();
    CMainFrame* f = Frame();
    CSetupDoc* setup = OnlySetup();
    CSetup pcie;
    pcie.InitForBus(100, 0);
    // 1 MB: the board plays its recording over again several times.
    pcie.SetTraceSize(1024);
    setup->GetSetup() = pcie;

    f->SetAnalyzerState(1);
    f->OnShowTrace();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, HOST_CMD_HALT);
    EXPECT_EQ(sent[0].payload, Mask(1));
    ASSERT_EQ(SerialTraces().size(), 1u);
    EXPECT_TRUE(SerialTraces()[0]->IsDownloadWaiting());
    EXPECT_EQ(f->GetDataConsumer(0), static_cast<IDeviceMessageConsumer*>(SerialTraces()[0]));
    ASSERT_NE(f->GetRunSetup(), nullptr);   // a default run setup for the board's bus
    EXPECT_EQ(f->GetRunSetup()->GetBusType(), 100);
    const std::string cache = SerialTraces()[0]->GetTrace().GetPath();
    ASSERT_TRUE(plat::FileExists(cache));
    sent.clear();
    f->OnHaltAnalyzer();
    EXPECT_TRUE(SerialTraces().empty());
    EXPECT_EQ(f->GetDataConsumer(0), nullptr);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload, Mask(1));
    // Closed during its upload: the upload is aborted and its cache file goes.
    EXPECT_FALSE(plat::FileExists(cache));
    EXPECT_TRUE(WaitFor([this] { return Log().find("Trace load aborted") != std::string::npos; })) << Log();

    // A run whose trace is shown: Run closes the window before its setup goes.
    ASSERT_TRUE(WaitFor([f] { return f->GetAnalyzerState() != 1; }));   // the board answered the halt
    sent.clear();
    ASSERT_TRUE(f->ExecuteCommand(res::ID_RUN_ANALYZER)) << f->DisabledReason(res::ID_RUN_ANALYZER);
    ASSERT_TRUE(WaitFor([this] { return Log().find("Trace loaded") != std::string::npos; })) << Log();
    ASSERT_EQ(SerialTraces().size(), 1u);
    f->SetAnalyzerState(3);
    sent.clear();
    f->OnRunAnalyzer();
    EXPECT_TRUE(SerialTraces().empty());
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0].command, HOST_CMD_ANALYZER_SETUP);
    // The next upload loads as the first did: no stale block reaches it.
    ASSERT_TRUE(WaitFor([this] { return SerialTraces().size() == 1 && SerialTraces()[0]->GetTrace().IsComplete(); }))
        << Log();
    EXPECT_FALSE(SerialTraces()[0]->GetTrace().IsFailed()) << SerialTraces()[0]->GetTrace().GetErrorText();
    EXPECT_TRUE(boxes.empty());
}

} // namespace
