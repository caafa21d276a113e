// The IPMI log bar as the program has it: made by the main frame (its log
// folder, settings and decoder folder), reached with the PCI Express
// simulator's board with the AMC active adapter. Replies of command 314 come
// to the frame as from the board; besides the words a test gives, the
// simulated module's own bus traffic arrives, and the lines of that traffic
// are left out where a test compares lines.

#include "app/connect/SimulatorSessionFixture.h"
#include "comm/CommDispatcher.h"

#include "grid/ui/CHexEdit.h"
#include "grid/ui/CHistoryCtrl.h"
#include "panes/logs/IpmiDecoderLibrary.h"
#include "panes/logs/ui/CGaEdit.h"
#include "panes/logs/ui/CIpmiLog.h"
#include "panes/logs/ui/CIpmiTriggerSettingsDlg.h"
#include "panes/logs/ui/CRwEdit.h"
#include "panes/options/FileLocationsStore.h"
#include "platform/Files.h"
#include "plugins/simulator/board27x/XmcAmcAdapter.h"
#include "support/ScratchFolder.h"
#include "uikit/DockPane.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t kStart = 0x0200, kStop = 0x0600, kReset = 0x1200;

// A reply of command 314: u32 read position, u32 byte count N, the words.
std::vector<std::uint8_t> Reply(const std::vector<std::uint16_t>& words, std::uint32_t n = 0xFFFFFFFEu)
{
    if (n == 0xFFFFFFFEu) n = static_cast<std::uint32_t>(words.size() * 2);
    std::vector<std::uint8_t> out = {0, 0, 0, 0, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                     static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 24)};
    out.reserve(8 + 2 * words.size());
    for (std::uint16_t w : words) {
        out.push_back(static_cast<std::uint8_t>(w));
        out.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return out;
}

// A line of the simulated module's traffic: its status and ENABLE# events,
// and the transactions between the carrier (20h) and the module (72h).
bool SimulatedModuleLine(const std::string& line)
{
    for (const char* mark : {"GA:    UGP|", "|ENABLE#:0|", "Slave Addr:          72|", "Slave Addr:          20|",
                             "Slave Addr:        39|", "Slave Addr:        10|"})
        if (line.find(mark) != std::string::npos) return true;
    return false;
}

class IpmiLogBarTest : public qbtest::SimulatorSessionFixture {
protected:
    void SetUp() override
    {
        SimulatorSessionFixture::SetUp();
        busChoice = CSimulatorSettingsDialog::kPcie;
        FitAmcAdapter(true);
    }
    void TearDown() override
    {
        SimulatorSessionFixture::TearDown();
        if (!programFolder_.empty()) std::filesystem::remove_all(programFolder_);
    }
    // The simulator's setting in the user's settings file, which the plug-in
    // reads (the private environment points the program's own store elsewhere).
    static void FitAmcAdapter(bool on)
    {
        plat::SettingsStore(plat::SettingsStore::DefaultPath())
            .SetDword(sim::kXmcSimulatorSettingsKey, sim::kAmcActiveAdapterValue, on ? 1u : 0u);
    }
    // A value of the bar's settings, stored before the program starts.
    void Setting(const char* name, std::uint32_t value)
    {
        app::CProfile profile;
        profile.Store().SetDword(profile.SectionKey("IpmiLog"), name, value);
    }
    bool Connect()
    {
        if (!StartConnected()) return false;
        bar = Frame()->GetIpmiLog();
        if (!bar) return false;
        Frame()->SetSendObserver([this](const CMessage& m) {
            if (m.GetCommand() != HOST_CMD_IPMI_LOG) return;
            std::lock_guard lock(mutex_);
            requests_.push_back(std::vector<std::uint8_t>(m.GetPayload(), m.GetPayload() + m.GetPayloadLength()));
        });
        return true;
    }
    // The logging requests the program sent to the board (1 start, 0 stop).
    std::vector<std::uint32_t> Requests()
    {
        std::lock_guard lock(mutex_);
        std::vector<std::uint32_t> out;
        for (const auto& p : requests_)
            out.push_back(p.size() == 4 ? p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24
                                        : 0xFFFFFFFFu);
        return out;
    }
    // The bar's context menu item, chosen as after a right click.
    bool Choose(const std::string& caption) { return ChooseFromMenu(bar->ContextMenu(), caption); }
    // A 314 reply reaches the frame as from the board.
    void Feed(const std::vector<std::uint16_t>& words, std::uint32_t n = 0xFFFFFFFEu)
    {
        FeedBytes(Reply(words, n));
    }
    void FeedBytes(const std::vector<std::uint8_t>& payload)
    {
        auto* m = new CMessage(HOST_CMD_IPMI_LOG, 4, static_cast<std::uint32_t>(payload.size()),
                               payload.empty() ? nullptr : payload.data());
        if (!Frame()->OnDeviceMessage(m)) delete m;
    }
    void Drain()
    {
        ASSERT_TRUE(WaitFor([this] { return bar->QueuedWords() == 0 || !bar->IsLogging(); }));
        qbtest::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    // All lines without their time stamps.
    std::vector<std::string> AllLines() const
    {
        std::vector<std::string> out;
        const std::regex stamp(R"(^\[\d\d:\d\d:\d\d\] )");
        for (const grid::HistoryEntry& e : bar->List()->Lines().Lines(0, bar->List()->GetCount()))
            out.push_back(std::regex_replace(e.text, stamp, ""));
        return out;
    }
    // The lines of the words the test gave and the state lines.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> out;
        for (const std::string& line : AllLines())
            if (!SimulatedModuleLine(line)) out.push_back(line);
        return out;
    }
    // The colour of the first line with this text.
    std::uint32_t ColorOf(const std::string& text) const
    {
        const std::vector<std::string> lines = AllLines();
        const auto at = std::find(lines.begin(), lines.end(), text);
        return at == lines.end() ? 0xFFFFFFFFu : bar->LineColor(static_cast<int>(at - lines.begin()));
    }
    // A program folder of the test's own: the one of the build with a
    // decoder library of the test in its IpmiDecoder folder.
    void UseDecoder(const char* variant)
    {
        programFolder_ = qbtest::ScratchFolder("qb-ipmi-program");
        ASSERT_FALSE(programFolder_.empty());
        for (const auto& entry : fs::directory_iterator(QB_TEST_PROGRAM_DIR))
            if (entry.path().filename() != "IpmiDecoder")
                fs::create_symlink(entry.path(), fs::path(programFolder_) / entry.path().filename());
        fs::create_directories(fs::path(programFolder_) / "IpmiDecoder");
        const fs::path stub = fs::path(QB_IPMI_STUB_DIR) / variant / logs::kIpmiDecoderFileName;
        if (fs::exists(stub)) fs::create_symlink(stub, fs::path(programFolder_) / "IpmiDecoder" / logs::kIpmiDecoderFileName);
        plat::SetProgramFolderForTesting(programFolder_ + "/");
    }

    CIpmiLog* bar = nullptr;

private:
    std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> requests_;
    std::string programFolder_;
};

// The simulated module's bus, written out from the IPMB message layout
// (responder's address, network function and LUN, checksum, requester's
// address, sequence and LUN, command, data, checksum): the carrier (20h)
// asks the module in site 1 (72h) Get Device ID with sequence 1, then Get
// Sensor Reading of sensor 1 with sequence 2.
const char* const kGaEvent = "   Event |GA:    UGP|PS0#:0|PS1#:0|";
const char* const kEnableEvent = "   Event |ENABLE#:0|";
const char* const kDeviceIdRequest = "   Data  |START |Slave Addr:          72|Ack | 18 76 20 04 01 DB |STOP |";
const char* const kDeviceIdResponse =
    "   Data  |START |Slave Addr:          20|Ack | 1C C4 72 04 01 00 00 01 01 00 51 29 00 00 00 27 00 E6 |STOP |";
const char* const kSensorRequest = "   Data  |START |Slave Addr:          72|Ack | 10 7E 20 08 2D 01 AA |STOP |";
const char* const kSensorResponse = "   Data  |START |Slave Addr:          20|Ack | 14 CC 72 08 2D 00 23 C0 00 76 |STOP |";

TEST_F(IpmiLogBarTest, WithoutTheAdapterTheBoardHasNoIpmiLog)
{
    FitAmcAdapter(false);
    ASSERT_TRUE(Connect()) << Log();
    HwInfo_T record{};
    EXPECT_EQ(Frame()->GetHwInfo(record).adapterType, -1);
    uikit::DockPane* pane = Frame()->FindDockPane(res::ID_VIEW_IPMI_LOG);
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(pane->isVisible());
    bar->ContextMenu();
    EXPECT_FALSE(bar->StartAction()->isEnabled());
    EXPECT_FALSE(bar->TriggerAction()->isEnabled());
    EXPECT_FALSE(bar->RightAlignAction()->isEnabled());
    EXPECT_TRUE(bar->OptionsAction()->isEnabled());
}

TEST_F(IpmiLogBarTest, TheAdapterBoardLogsItsModulesTransactionsAndEvents)
{
    ASSERT_TRUE(Connect()) << Log();
    HwInfo_T record{};
    EXPECT_EQ(Frame()->GetHwInfo(record).adapterType, 3);
    // The board with the adapter shows the pane on its own.
    uikit::DockPane* pane = Frame()->FindDockPane(res::ID_VIEW_IPMI_LOG);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    ASSERT_TRUE(Choose("Start Logging"));
    EXPECT_EQ(Requests(), (std::vector<std::uint32_t>{1}));
    // The status reply (GA pins and present signals), the module enabled,
    // then the carrier's requests and the module's answers.
    ASSERT_TRUE(WaitFor([this] {
        const std::vector<std::string> lines = AllLines();
        return std::find(lines.begin(), lines.end(), kSensorResponse) != lines.end();
    })) << bar->toPlainText().toStdString();
    if (const char* dir = std::getenv("QB_SCREENSHOT_DIR")) {
        Frame()->resize(1280, 900);
        pane->raise();   // its tab, as the user clicks it
        qbtest::PumpUntil([] { return false; }, std::chrono::milliseconds(100));
        Frame()->grab().save(QString::fromLatin1(dir) + "/ipmi-log.png");
    }
    const std::vector<std::string> lines = AllLines();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
              (std::vector<std::string>{"Logging Started", kGaEvent, kEnableEvent, kDeviceIdRequest, kDeviceIdResponse,
                                        kSensorRequest, kSensorResponse}));
    EXPECT_EQ(ColorOf(kDeviceIdRequest), 0x000000u);   // transactions in black
    bar->ContextMenu();
    EXPECT_FALSE(bar->StartAction()->isEnabled());
    EXPECT_FALSE(bar->TriggerAction()->isEnabled());
    ASSERT_TRUE(Choose("Stop Logging"));
    EXPECT_EQ(Requests(), (std::vector<std::uint32_t>{1, 0}));
    ASSERT_TRUE(WaitFor([this] { return bar->toPlainText().endsWith("Logging Stopped"); }));

    // Right aligned, the next log starts the bus script again with 7-bit addresses.
    ASSERT_TRUE(Choose("Use 7 bit Slave Address (right aligned)"));
    ASSERT_TRUE(Choose("Start Logging"));
    const std::string request = "   Data  |START |Slave Addr:        39|W|Ack | 18 76 20 04 01 DB |STOP |";
    const std::string response =
        "   Data  |START |Slave Addr:        10|W|Ack | 1C C4 72 04 01 00 00 01 01 00 51 29 00 00 00 27 00 E6 |STOP |";
    ASSERT_TRUE(WaitFor([&] {
        const std::vector<std::string> now = AllLines();
        return std::find(now.begin(), now.end(), response) != now.end();
    })) << bar->toPlainText().toStdString();
    const std::vector<std::string> again = AllLines();
    EXPECT_NE(std::find(again.begin(), again.end(), request), again.end());
    // The disconnection ends the log without a stop request.
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_HARDWARE_DISCONNECT)) << Frame()->DisabledReason(res::ID_TOOLS_HARDWARE_DISCONNECT);
    ASSERT_TRUE(WaitFor([this] { return bar->toPlainText().contains("Logging Stopped (Disconnected)"); }))
        << bar->toPlainText().toStdString();
    EXPECT_FALSE(bar->IsLogging());
    EXPECT_EQ(Requests(), (std::vector<std::uint32_t>{1, 0, 1}));
}

TEST_F(IpmiLogBarTest, ATriggerOnTheCarriersAddressHaltsTheModulesLog)
{
    ASSERT_TRUE(Connect()) << Log();
    // Trigger Settings: halt on trigger, data to the slave address 20h.
    bool answered = false;
    modalAnswer = [&answered](QDialog& d) -> std::optional<int> {
        auto* dialog = qobject_cast<CIpmiTriggerSettingsDlg*>(&d);
        if (!dialog) return QDialog::Rejected;
        // On the box itself: the row is wider than the box and its text.
        QCheckBox* halt = dialog->HaltBox();
        QTest::mouseClick(halt, Qt::LeftButton, {}, QPoint(halt->fontMetrics().height() / 2 + 2, halt->height() / 2));
        QTest::mouseClick(dialog->DataBox(), Qt::LeftButton);
        dialog->AddressEdit()->setFocus();
        QTest::keyClicks(dialog->AddressEdit(), "20");
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        answered = true;
        return std::nullopt;
    };
    ASSERT_TRUE(Choose("Trigger Settings..."));
    ASSERT_TRUE(answered);
    ASSERT_TRUE(Choose("Start Logging"));
    ASSERT_TRUE(WaitFor([this] { return bar->toPlainText().endsWith("Logging Stopped (Trigger Found)"); }))
        << bar->toPlainText().toStdString();
    EXPECT_FALSE(bar->IsLogging());
    // The request to the module does not match; the module's answer to the carrier does, and ends the log.
    std::string marked = kDeviceIdResponse;
    marked.replace(0, 3, "T  ");
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"Logging Started", kGaEvent, kEnableEvent, kDeviceIdRequest, marked,
                                                    "Logging Stopped (Trigger Found)"}));
    EXPECT_EQ(ColorOf(marked), 0x00C8FFu);   // orange, RGB 255,200,0
    EXPECT_EQ(Requests(), (std::vector<std::uint32_t>{1, 0}));
}

TEST_F(IpmiLogBarTest, StartDecodeStop)
{
    ASSERT_TRUE(Connect()) << Log();
    bar->ContextMenu();
    ASSERT_TRUE(bar->StartAction()->isEnabled());
    EXPECT_FALSE(bar->StopAction()->isEnabled());
    ASSERT_TRUE(Choose("Start Logging"));
    EXPECT_EQ(Requests(), (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(bar->IsLogging());
    // Before a START, ENABLE# event or reset: dropped. (No event runs
    // between the start and these words: the board's own come after them.)
    Feed({0x0012, kStop});
    Feed({kStart, 0x00A0, 0x0012, kStop, 0x0E46});
    Drain();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Logging Started",
                                                 "   Data  |START |Slave Addr:          A0|Ack | 12 |STOP |",
                                                 "   Event |GA:    GPU|PS0#:1|PS1#:0|"}));
    EXPECT_EQ(ColorOf("Logging Started"), 0xA80000u);   // dark blue
    EXPECT_EQ(ColorOf("   Data  |START |Slave Addr:          A0|Ack | 12 |STOP |"), 0x000000u);
    bar->ContextMenu();
    EXPECT_FALSE(bar->StartAction()->isEnabled());
    EXPECT_FALSE(bar->TriggerAction()->isEnabled());
    ASSERT_TRUE(Choose("Stop Logging"));
    EXPECT_EQ(Requests(), (std::vector<std::uint32_t>{1, 0}));
    EXPECT_FALSE(bar->IsLogging());
    Drain();
    EXPECT_EQ(Texts().back(), "Logging Stopped");
    // Replies after the stop are not taken.
    Feed({kReset});
    Drain();
    EXPECT_EQ(Texts().back(), "Logging Stopped");
}

TEST_F(IpmiLogBarTest, BadRepliesReadOnlyInsideThePayload)
{
    ASSERT_TRUE(Connect()) << Log();
    ASSERT_TRUE(Choose("Start Logging"));
    // N odd: one word (a reset); N beyond the payload: the two words there.
    Feed({kReset, 0x0042}, 3);
    Feed({kReset, kReset}, 0xFFFFFFFFu);
    FeedBytes({0, 0, 0, 0, 2, 0});
    FeedBytes({});
    Drain();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Logging Started", "   Reset", "   Reset", "   Reset"}));
}

TEST_F(IpmiLogBarTest, DataTriggerHaltsOnceWithTheTriggerLine)
{
    Setting("TriggerOnData", 1);
    Setting("HaltOnTrigger", 1);
    Setting("ShowData", 0);
    ASSERT_TRUE(Connect()) << Log();
    ASSERT_TRUE(Choose("Start Logging"));
    Feed({kStart, 0x00A0, 0x0012, kStop, kStart, 0x00A0, 0x0013, kStop, kReset});
    Drain();
    EXPECT_FALSE(bar->IsLogging());
    // The start, the bar's stop; the frame asks the board to stop again for
    // each reply that still comes while nobody logs.
    const std::vector<std::uint32_t> requests = Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0], 1u);
    EXPECT_EQ(std::count(requests.begin() + 1, requests.end(), 0u), static_cast<std::ptrdiff_t>(requests.size() - 1));
    // ShowData off: the trigger line still shows; nothing after the halt.
    const std::string trigger = "T  Data  |START |Slave Addr:          A0|Ack | 12 |STOP |";
    EXPECT_EQ(AllLines(), (std::vector<std::string>{"Logging Started", trigger, "Logging Stopped (Trigger Found)"}));
    EXPECT_EQ(ColorOf(trigger), 0x00C8FFu);   // orange RGB 255,200,0
}

TEST_F(IpmiLogBarTest, LaterMatchesAreUnmarkedUntilTheNextStart)
{
    Setting("TriggerOnReset", 1);
    ASSERT_TRUE(Connect()) << Log();
    ASSERT_TRUE(Choose("Start Logging"));
    Feed({kReset, kReset});
    Drain();
    EXPECT_TRUE(bar->IsLogging());   // no halt
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Logging Started", "T  Reset", "   Reset"}));
    EXPECT_EQ(ColorOf("T  Reset"), 0x00C8FFu);
    EXPECT_EQ(ColorOf("   Reset"), 0x000000u);
    ASSERT_TRUE(Choose("Stop Logging"));
    Drain();   // the menu opens again
    ASSERT_TRUE(Choose("Start Logging"));
    Feed({kReset});
    Drain();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Logging Started", "T  Reset"}));
}

// While the link is lost the frame refuses every request: a stop stays
// unsent and logging goes on; a stop wanted by the trigger is asked for
// again in later batches, and goes once the board is back.
TEST_F(IpmiLogBarTest, StopsRefusedWhileTheLinkIsLostKeepLogging)
{
    Setting("TriggerOnReset", 1);
    Setting("HaltOnTrigger", 1);
    ASSERT_TRUE(Connect()) << Log();
    ASSERT_TRUE(Choose("Start Logging"));
    ASSERT_GT(BreakTheLink(), 0);
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 2; }));
    ASSERT_TRUE(WaitFor([this] { return Texts().back() == "Logging Paused (Connection Lost)"; })) << Log();
    ASSERT_TRUE(Choose("Stop Logging"));
    EXPECT_TRUE(bar->IsLogging());
    Feed(std::vector<std::uint16_t>(3 * CIpmiLog::kBatchWords, kReset));
    Drain();
    EXPECT_TRUE(bar->IsLogging());
    EXPECT_EQ(Requests(), (std::vector<std::uint32_t>{1}));
    // (The list keeps its last 500 lines: the trigger line has gone by.)
    const std::vector<std::string> lost = Texts();
    ASSERT_FALSE(lost.empty());
    EXPECT_EQ(lost.back(), "   Reset");
    EXPECT_EQ(std::count(lost.begin(), lost.end(), "Logging Stopped (Trigger Found)"), 0);
    EXPECT_EQ(std::count(lost.begin(), lost.end(), "Logging Stopped"), 0);
    // Back: the log starts again, and the next trigger's stop is sent.
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 1 && Texts().front() == "Logging Restarted"; }))
        << Log();
    EXPECT_EQ(Requests(), (std::vector<std::uint32_t>{1, 1}));
    Feed({kReset});
    Drain();
    EXPECT_FALSE(bar->IsLogging());
    EXPECT_EQ(Requests(), (std::vector<std::uint32_t>{1, 1, 0}));
    EXPECT_EQ(Texts().back(), "Logging Stopped (Trigger Found)");
}

TEST_F(IpmiLogBarTest, ConnectionLostRestoredAndDisconnected)
{
    ASSERT_TRUE(Connect()) << Log();
    ASSERT_TRUE(Choose("Start Logging"));
    Feed({kReset});
    Drain();
    ASSERT_GT(BreakTheLink(), 0);
    ASSERT_TRUE(WaitFor([this] { return Texts().back() == "Logging Paused (Connection Lost)"; })) << Log();
    EXPECT_TRUE(bar->IsLogging());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Logging Started", "   Reset", "Logging Paused (Connection Lost)"}));
    // The reconnection sends the start again and clears the list.
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 1 && Texts().front() == "Logging Restarted"; }))
        << Log();
    EXPECT_EQ(Requests(), (std::vector<std::uint32_t>{1, 1}));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Logging Restarted"}));
    // After a restart the words before a START are dropped again.
    Feed({0x0012});
    Drain();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Logging Restarted"}));
    // Disconnected: logging ends without a stop request.
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_HARDWARE_DISCONNECT)) << Frame()->DisabledReason(res::ID_TOOLS_HARDWARE_DISCONNECT);
    ASSERT_TRUE(WaitFor([this] { return !Texts().empty() && Texts().back() == "Logging Stopped (Disconnected)"; }));
    EXPECT_FALSE(bar->IsLogging());
    EXPECT_EQ(Requests(), (std::vector<std::uint32_t>{1, 1}));
}

TEST_F(IpmiLogBarTest, DecoderLibraryGivesTextAndColour)
{
    UseDecoder("good");
    ASSERT_TRUE(Connect()) << Log();
    ASSERT_TRUE(bar->DecoderLoaded());
    bar->ContextMenu();
    EXPECT_TRUE(bar->AdvancedAction()->isEnabled());
    EXPECT_TRUE(bar->AdvancedAction()->isChecked());
    ASSERT_TRUE(Choose("Start Logging"));
    Feed({kStart, 0x00A0, 0x0012, kStop, kStart, 0x00A1, 0x0034, 0x0035, kStop});
    Drain();
    const std::string write = "   Data  |START |Slave Addr:          A0|Ack | Write 1 bytes|STOP |";
    const std::string read = "   Data  |START |Slave Addr:          A1|Ack | Read 2 bytes|STOP |";
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Logging Started", write, read}));
    EXPECT_EQ(ColorOf(write), 0x009600u);   // green
    EXPECT_EQ(ColorOf(read), 0xFF0000u);    // blue
    // Switched off through the menu: byte lists again.
    ASSERT_TRUE(Choose("Advanced Decode"));
    Feed({kStart, 0x00A0, 0x0012, kStop});
    Drain();
    EXPECT_EQ(Texts().back(), "   Data  |START |Slave Addr:          A0|Ack | 12 |STOP |");
}

TEST_F(IpmiLogBarTest, LongDecoderTextIsCut)
{
    UseDecoder("long");
    ASSERT_TRUE(Connect()) << Log();
    ASSERT_TRUE(bar->DecoderLoaded());
    ASSERT_TRUE(Choose("Start Logging"));
    Feed({kStart, 0x00A0, 0x0012, kStop});
    Drain();
    const std::string expected = "   Data  |START |Slave Addr:          A0|Ack | " + std::string(1023, 'L') + "|STOP |";
    EXPECT_EQ(Texts().back(), expected);
}

TEST_F(IpmiLogBarTest, LibraryWithoutTheEntryLeavesAdvancedDecodeOff)
{
    for (const char* variant : {"noentry", "absent"}) {
        SCOPED_TRACE(variant);
        UseDecoder(variant);
        ASSERT_TRUE(Connect()) << Log();
        EXPECT_FALSE(bar->DecoderLoaded());
        bar->ContextMenu();
        EXPECT_FALSE(bar->AdvancedAction()->isEnabled());
        EXPECT_FALSE(bar->AdvancedAction()->isChecked());
        ASSERT_TRUE(Choose("Start Logging"));
        Feed({kStart, 0x00A0, 0x0012, kStop});
        Drain();
        EXPECT_EQ(Texts().back(), "   Data  |START |Slave Addr:          A0|Ack | 12 |STOP |");
        app->Finish();
        app.reset();
    }
}

TEST_F(IpmiLogBarTest, MillionWordsDrainInSlices)
{
    ASSERT_TRUE(Connect()) << Log();
    ASSERT_TRUE(Choose("Start Logging"));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(1);
    constexpr int kReplies = 500, kWordsPerReply = 2000;   // 10^6 words
    std::vector<std::uint16_t> words;
    for (int i = 0; i < kWordsPerReply / 4; ++i) words.insert(words.end(), {kStart, 0x00A0, 0x0012, kStop});
    const std::vector<std::uint8_t> reply = Reply(words);
    for (int i = 0; i < kReplies; ++i) FeedBytes(reply);
    const int before = ticks;
    ASSERT_TRUE(qbtest::PumpUntil([this] { return bar->QueuedWords() == 0; }, std::chrono::minutes(10)));
    Drain();
    // The event loop ran between the slices: the timer kept firing while it drained.
    EXPECT_GT(ticks - before, 1);
    EXPECT_EQ(bar->List()->GetCount(), 500);   // the default number of entries
    EXPECT_EQ(Texts().back(), "   Data  |START |Slave Addr:          A0|Ack | 12 |STOP |");
}

TEST_F(IpmiLogBarTest, TriggerDialogCancelReArmsAndOkStores)
{
    Setting("TriggerOnReset", 1);
    ASSERT_TRUE(Connect()) << Log();
    ASSERT_TRUE(Choose("Start Logging"));
    Feed({kReset});
    Drain();
    ASSERT_TRUE(bar->Decoder().Triggered());
    ASSERT_TRUE(Choose("Stop Logging"));
    bar->ContextMenu();
    ASSERT_TRUE(bar->TriggerAction()->isEnabled());
    modalAnswer = [](QDialog& d) -> std::optional<int> {
        auto* dialog = qobject_cast<CIpmiTriggerSettingsDlg*>(&d);
        if (!dialog) return QDialog::Rejected;
        EXPECT_TRUE(dialog->ResetBox()->isChecked());
        EXPECT_EQ(dialog->GaEdit()->Pattern(), "XXX");
        EXPECT_FALSE(dialog->DirectionEdit()->isEnabled());   // no right alignment
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        return std::nullopt;
    };
    ASSERT_TRUE(Choose("Trigger Settings..."));
    EXPECT_FALSE(bar->Decoder().Triggered());
    EXPECT_TRUE(bar->Decoder().Armed());
    app::CProfile profile;
    const std::string key = profile.SectionKey("IpmiLog");
    plat::SettingsStore& store = profile.Store();
    EXPECT_EQ(store.GetDword(key, "TriggerOnReset", 0), 1u);

    modalAnswer = [](QDialog& d) -> std::optional<int> {
        auto* dialog = qobject_cast<CIpmiTriggerSettingsDlg*>(&d);
        if (!dialog) return QDialog::Rejected;
        QTest::mouseClick(dialog->ResetBox(), Qt::LeftButton);
        QTest::mouseClick(dialog->DataBox(), Qt::LeftButton);
        dialog->AddressEdit()->setFocus();
        QTest::keyClicks(dialog->AddressEdit(), "a1");
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return std::nullopt;
    };
    ASSERT_TRUE(Choose("Trigger Settings..."));
    EXPECT_EQ(store.GetDword(key, "TriggerOnReset", 9), 0u);
    EXPECT_EQ(store.GetDword(key, "TriggerOnData", 9), 1u);
    EXPECT_EQ(store.GetDword(key, "DataTriggerType", 9), 1u);
    EXPECT_EQ(store.GetDword(key, "DataTriggerHeadMask", 9), 0xFFu);
    EXPECT_EQ(store.GetDword(key, "DataTriggerHeadValue", 9), 0xA1u);
    EXPECT_EQ(store.GetDword(key, "Event2TriggerValue", 9), 0x3Fu);
}

// A PCI board has no IPMI log; the PCI Express board with the adapter has,
// and the display switches chosen in its menu come back at the next start.
TEST_F(IpmiLogBarTest, MenuFollowsTheBoardAndSwitchesAreKept)
{
    busChoice = CSimulatorSettingsDialog::kPci;
    ASSERT_TRUE(Connect()) << Log();
    bar->ContextMenu();
    EXPECT_FALSE(bar->StartAction()->isEnabled());
    EXPECT_FALSE(bar->TriggerAction()->isEnabled());
    EXPECT_FALSE(bar->ShowDataAction()->isEnabled());
    EXPECT_TRUE(bar->ClearAction()->isEnabled());
    EXPECT_TRUE(bar->OptionsAction()->isEnabled());
    app->Finish();
    app.reset();

    busChoice = CSimulatorSettingsDialog::kPcie;
    ASSERT_TRUE(Connect()) << Log();
    bar->ContextMenu();
    EXPECT_TRUE(bar->StartAction()->isEnabled());
    EXPECT_TRUE(bar->ShowDataAction()->isChecked());
    QMenu* show = nullptr;
    for (QAction* a : bar->ContextMenu()->actions())
        if (a->menu() && Caption(a) == QStringLiteral("Show")) show = a->menu();
    ASSERT_TRUE(ChooseFromMenu(show, "Event"));
    ASSERT_TRUE(Choose("Use 7 bit Slave Address (right aligned)"));
    ASSERT_TRUE(Choose("Move Window to Top When Updated"));
    ASSERT_TRUE(Choose("Start Logging"));
    Feed({0x0E46, kStart, 0x00A0, 0x0012, kStop});
    Drain();
    // The event is not shown; the address is right aligned.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Logging Started",
                                                 "   Data  |START |Slave Addr:        50|W|Ack | 12 |STOP |"}));
    app->Finish();
    app.reset();
    {
        app::CProfile profile;
        const std::string key = profile.SectionKey("IpmiLog");
        EXPECT_EQ(profile.Store().GetDword(key, "ShowEvent", 9), 0u);
        EXPECT_EQ(profile.Store().GetDword(key, "RightAlign7bitAddr", 9), 1u);
        EXPECT_EQ(profile.Store().GetDword(key, "ShowData", 9), 1u);
        EXPECT_EQ(profile.Store().GetDword(key, "MoveToTop", 9), 0u);
    }
    ASSERT_TRUE(Connect()) << Log();
    bar->ContextMenu();
    EXPECT_FALSE(bar->ShowEventAction()->isChecked());
    EXPECT_TRUE(bar->RightAlignAction()->isChecked());
}

// The log file goes to the log folder of the options, as the frame gives it.
TEST_F(IpmiLogBarTest, IpmiFileInTheLogFolderOfTheOptions)
{
    const std::string scratch = qbtest::ScratchFolder("qb-ipmi-log-folder");
    ASSERT_FALSE(scratch.empty());
    {
        app::CProfile profile;
        options::FileLocations f = options::DefaultFileLocations(scratch, scratch);
        f.log = scratch + "/logs";
        ASSERT_TRUE(options::WriteFileLocations(profile.Store(), profile.SectionKey("CustomizeFileLocationPage"), f));
    }
    Setting("LogToFile", 1);
    {
        app::CProfile profile;
        profile.Store().SetString(profile.SectionKey("IpmiLog"), "TimeFormat", "");
    }
    ASSERT_TRUE(Connect()) << Log();
    ASSERT_TRUE(Choose("Start Logging"));
    Feed({kReset});
    Drain();
    ASSERT_TRUE(Choose("Stop Logging"));
    Drain();
    const std::string path = scratch + "/logs/ipmi_status.log";
    ASSERT_TRUE(WaitFor([&] {
        const auto text = plat::ReadFileText(path);
        return text && text->find("Logging Stopped") != std::string::npos;
    })) << path;
    // CR LF before each entry; the (empty) time stamp, one blank, the text.
    std::string file = *plat::ReadFileText(path);
    std::string mine;
    std::istringstream in(file);
    for (std::string entry; std::getline(in, entry, '\n');) {
        if (!entry.empty() && entry.back() == '\r') entry.pop_back();
        if (!entry.empty() && !SimulatedModuleLine(entry)) mine += "\r\n" + entry;
    }
    EXPECT_EQ(mine, "\r\n Logging Started\r\n    Reset\r\n Logging Stopped");
    EXPECT_EQ(file.rfind("\r\n", 0), 0u);
}

// More words than the queue holds (16 Mi): the rest are dropped and counted,
// and the next decoding slice gives the count in one red kind-0 line.
TEST_F(IpmiLogBarTest, WordsBeyondTheFullQueueAreDroppedAndCountedInOneLine)
{
    ASSERT_TRUE(Connect()) << Log();
    ASSERT_TRUE(Choose("Start Logging"));
    // Data words before any START: each decodes to nothing.
    constexpr std::size_t kCap = 16u * 1024u * 1024u;
    Feed(std::vector<std::uint16_t>(kCap + 1000, 0x0012));
    Feed({0x0012, 0x0012, 0x0012});
    EXPECT_EQ(bar->QueuedWords(), kCap);
    ASSERT_TRUE(WaitFor([&] { return Texts().size() >= 2; }));
    ASSERT_TRUE(Choose("Stop Logging"));   // the rest need not be decoded
    Drain();
    const std::vector<std::string> texts = Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[1], "   1003 words dropped (the queue was full)");
    EXPECT_EQ(ColorOf(texts[1]), 0x0000FFu);   // red
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) { return t.find("dropped") != std::string::npos; }),
              1);
    EXPECT_EQ(texts.back(), "Logging Stopped");
}

} // namespace
