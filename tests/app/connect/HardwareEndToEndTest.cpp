// The Tools > Hardware commands against the simulators over loopback: the
// options sheet with the board's network record, the information report,
// the memory self test with its reboot and reconnection,
// the communication test's echoes (25x), and View > Link Status... (27x).
#include "SimulatorSessionFixture.h"

#include "app/ui/MainFrameTestPeer.h"
#include "app/Profile.h"
#include "comm/CommDispatcher.h"
#include "comm/ui/CommunicationTestDlg.h"
#include "comm/ui/HWOptionCarrierCPciPropPg.h"
#include "comm/ui/HWOptionCarrierPropPg.h"
#include "comm/ui/HWOptionNetworkConnectionPropPg.h"
#include "comm/ui/HWOptionPropSheet.h"
#include "comm/ui/LinkStatusDialog.h"
#include "comm/ui/LinkViewDlg.h"
#include "comm/ui/HwInfoDialog.h"
#include "comm/ui/SelftestDlg.h"
#include "comm/ui/SelftestMesageBox.h"
#include "comm/ui/DialogSettings.h"
#include "platform/SettingsStore.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace {

class HardwareEndToEndTest : public qbtest::SimulatorSessionFixture {
protected:
    void SetUp() override {
        ::setenv("QB_SIM_WAIT_PERCENT", "2", 1);
        SimulatorSessionFixture::SetUp();
    }
    void TearDown() override {
        SimulatorSessionFixture::TearDown();
        ::unsetenv("QB_SIM_WAIT_PERCENT");
    }
};

TEST_F(HardwareEndToEndTest, InfoShowsTheBoardsReportKindTwoInDebugMode) {
    ASSERT_TRUE(StartConnected());
    CMainFrameTestPeer peer(*Frame());
    peer.SetDebugMode(1);
    std::string text;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        if (auto* info = dynamic_cast<CHwInfoDialog*>(&d)) text = info->text;
        return QDialog::Accepted;
    };
    Frame()->ExecuteCommand(res::ID_HARDWARE_INFO);
    EXPECT_EQ(text.rfind("Product Type             : ", 0), 0u) << text;
    EXPECT_NE(text.find("Bus Type                 : PCI\n"), std::string::npos) << text;
    EXPECT_EQ(text, Frame()->FormatHardwareInfo(0) + Frame()->FormatHardwareInfo(1));
}

TEST_F(HardwareEndToEndTest, SelfTestCompletesThenTheBoardRebootsAndReconnects) {
    ASSERT_TRUE(StartConnected());
    bool finished = false;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        if (auto* test = dynamic_cast<CSelftestDlg*>(&d)) {
            test->Run();
            finished = WaitFor([&] { return d.result() == QDialog::Accepted; });
            return d.result();
        }
        return AnswerConnectDialogs(d);
    };
    Frame()->ExecuteCommand(res::ID_HARDWARE_SELFTEST);
    ASSERT_TRUE(finished) << Log();
    EXPECT_NE(Log().find("All tests completed successfully"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Please wait while Halvarex is rebooted"), std::string::npos);
    EXPECT_TRUE(WaitFor([this] { return Log().find("Connection reestablished") != std::string::npos; })) << Log();
}

// The 27x self test as a user runs it, in normal and in debug mode: only
// the areas the board has run (the greyed exerciser areas never, even when
// they were checked on another board), every test passes and the dialog
// closes with the final result. In debug mode with nothing chosen the board
// cannot start; "Skip To Next On All Errors" ends the test at once.
TEST_F(HardwareEndToEndTest, SelfTestOfThe27xRunsTheOfferedAreasAndFinishes) {
    busChoice = CSimulatorSettingsDialog::kPcie;
    ASSERT_TRUE(StartConnected()) << Log();
    CMainFrameTestPeer peer(*Frame());
    struct Case { bool debug; bool chosen; };
    for (const Case c : {Case{false, false}, Case{true, true}, Case{true, false}}) {
        const bool debug = c.debug;
        SCOPED_TRACE(debug ? (c.chosen ? "debug mode" : "debug mode, nothing chosen") : "normal mode");
        peer.SetDebugMode(debug ? 1 : 0);
        const std::size_t completed = LogCount("All tests completed successfully");
        const std::size_t reestablished = LogCount("Connection reestablished");
        std::vector<std::string> questions;
        std::vector<std::vector<selftest::Entry>> ran;
        bool finished = false;
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            if (auto* box = dynamic_cast<CSelftestMesageBox*>(&d)) {
                questions.push_back(box->Text());
                return CSelftestMesageBox::kSkipAll;
            }
            if (auto* test = dynamic_cast<CSelftestDlg*>(&d)) {
                ran.push_back(test->CheckedEntries());
                test->RunButton()->click();
                finished = WaitFor([&] { return d.result() == QDialog::Accepted; });
                return d.result();
            }
            return AnswerConnectDialogs(d);
        };
        if (debug) {
            // The choices a 25x session leaves: the Random test of every RAM
            // area (the exerciser's too), or none; stop on errors.
            const std::string key = commui::DialogSettingsKey(CSelftestDlg::kSettingsSection);
            for (int area = 0; area < 8; ++area)
                plat::SettingsStore::User().SetDword(key, "Test_1_" + std::to_string(area) + "_2", c.chosen ? 1 : 0);
            plat::SettingsStore::User().SetDword(key, "ErorHandling", 0);
        }
        const std::size_t withErrors = LogCount("All tests completed , errors occured");
        ASSERT_TRUE(ChooseMenu({"Tools", "Hardware", "Selftest..."}));
        ASSERT_TRUE(finished) << Log();
        ASSERT_EQ(ran.size(), 1u);
        if (debug && !c.chosen) {
            EXPECT_TRUE(ran[0].empty());
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_NE(questions[0].find("failed during initialization"), std::string::npos) << questions[0];
            EXPECT_EQ(LogCount("All tests completed , errors occured"), withErrors + 1) << Log();
            continue;
        }
        EXPECT_TRUE(questions.empty()) << questions.front();
        EXPECT_EQ(LogCount("All tests completed successfully"), completed + 1) << Log();
        EXPECT_FALSE(ran[0].empty());
        for (const selftest::Entry& e : ran[0]) EXPECT_EQ(e.kind, 6u) << e.subKind;   // analyzer memories only
        EXPECT_EQ(Log().find("Exerciser Target"), std::string::npos) << Log();
        if (!debug)
            EXPECT_TRUE(WaitFor([&] { return LogCount("Connection reestablished") > reestablished; })) << Log();
    }
}

// A whole capture open when the self-test's reboot takes the link and the
// board comes back while the question whether to save the capture is up:
// the question shows once, and its answer holds.
TEST_F(HardwareEndToEndTest, ABoardRebootWhileTheCaptureIsAskedAboutAsksOnce) {
    ASSERT_TRUE(StartConnected()) << Log();
    for (const QMessageBox::StandardButton button : {QMessageBox::No, QMessageBox::Cancel}) {
        SCOPED_TRACE(button);
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            if (auto* test = dynamic_cast<CSelftestDlg*>(&d)) {
                test->Run();
                WaitFor([&] { return d.result() == QDialog::Accepted; });
                return d.result();
            }
            return AnswerConnectDialogs(d);
        };
        RestartWithAWholeCapture(button, {"Tools", "Hardware", "Selftest..."});
    }
}

TEST_F(HardwareEndToEndTest, CommunicationTestCountsTheEchoes) {
    ASSERT_TRUE(StartConnected());
    CMainFrameTestPeer peer(*Frame());
    peer.SetDebugMode(1);
    int received = 0, sentCount = 0;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* test = dynamic_cast<CCommunicationTestDlg*>(&d);
        if (!test) return QDialog::Rejected;
        test->CountEdit()->setText("9");
        test->SizeEdit()->setText("16");
        test->IntervalEdit()->setText("50");
        test->OkButton()->click();
        WaitFor([&] { return !test->IsRunning() && test->Received() >= 9; });
        QTest::qWait(200);   // the test stopped by itself: no more echoes
        received = test->Received();
        sentCount = test->Sent();
        return QDialog::Rejected;
    };
    Frame()->ExecuteCommand(res::ID_COMMUNICATION_TEST);
    EXPECT_EQ(sentCount, 9);
    EXPECT_EQ(received, 9);
}

TEST_F(HardwareEndToEndTest, OptionsShowsTheBoardsNetworkRecord) {
    ASSERT_TRUE(StartConnected());
    bool opened = false;
    std::string port, mac;
    int pages = 0;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* sheet = dynamic_cast<CHWOptionPropSheet*>(&d);
        if (!sheet) return AnswerConnectDialogs(d);
        opened = true;
        pages = sheet->PageCount();
        port = sheet->NetworkPage().PortEdit()->text().toStdString();
        mac = sheet->NetworkPage().MacText()->text().toStdString();
        return QDialog::Rejected;
    };
    Frame()->ExecuteCommand(res::ID_HARDWARE_OPTIONS);
    ASSERT_TRUE(WaitFor([&] { return opened; })) << Log();
    // The board's parameter block holds its default port; tests move only the port it listens on.
    EXPECT_EQ(port, "24001");
    EXPECT_EQ(mac.size(), 17u) << mac;
    EXPECT_EQ(pages, 4);   // PCI: carrier, trigger, network, LED
}

class LinkStatusEndToEndTest : public qbtest::SimulatorSessionFixture {
protected:
    void SetUp() override {
        SimulatorSessionFixture::SetUp();
        busChoice = CSimulatorSettingsDialog::kPcie;
    }
};

TEST_F(LinkStatusEndToEndTest, ViewLinkStatusOpensTheViewOrInDebugModeTheDialog) {
    ASSERT_TRUE(StartConnected()) << Log();
    CMainFrameTestPeer peer(*Frame());
    for (int debug : {0, 1}) {
        peer.SetDebugMode(debug);
        std::string opened;
        int requests = 0;
        Frame()->SetSendObserver([&](const CMessage& m) {
            if (m.GetCommand() == HOST_CMD_READ_LINK_STATUS) ++requests;
        });
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            if (auto* status = dynamic_cast<CLinkStatusDialog*>(&d)) {
                opened = "dialog";
                status->Refresh();   // asks again
                return QDialog::Accepted;
            }
            if (dynamic_cast<CLinkViewDlg*>(&d)) {
                opened = "view";
                return QDialog::Accepted;
            }
            return AnswerConnectDialogs(d);
        };
        Frame()->ExecuteCommand(res::ID_VIEW_LINK_STATUS);
        ASSERT_TRUE(WaitFor([&] { return !opened.empty(); })) << debug << Log();
        EXPECT_EQ(opened, debug ? "dialog" : "view");
        EXPECT_EQ(requests, debug ? 2 : 1);
        Frame()->SetSendObserver({});
    }
}

// Ctrl+Shift+P switches the network device's keep-alive pings off and on,
// says so in a box and keeps the choice in the profile; a disconnection while
// the box is up leaves the choice stored and the frame's flag back at its
// default for the next device.
TEST_F(HardwareEndToEndTest, DevicePingKeySwitchesAndStoresTheChoice) {
    ASSERT_TRUE(StartConnected()) << Log();
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    uikit::SetMessageBoxResponder({});   // the real boxes
    const app::CProfile profile;
    struct Step {
        bool disconnectDuringTheBox;
        const char* text;
        std::uint32_t stored;
        int flagAfter;
    };
    const Step steps[] = {
        {false, "Device ping disabled", 0, 0},
        {false, "Device ping enabled", 1, 1},
        {true, "Device ping disabled", 0, 1},
    };
    for (const Step& step : steps) {
        Frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
        qbtest::QuestionAnswerer answerer("Device ping", {}, QMessageBox::Ok);
        if (step.disconnectDuringTheBox) {   // the timer runs in the box's loop
            answerer.ready = [this] { return Frame()->GetConnectionState() == 0; };
            QTimer::singleShot(0, Frame(), [this] { Frame()->DisconnectDevice(); });
        }
        QTest::keyClick(Frame(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(WaitFor([&] { return answerer.answered(); })) << step.text;
        EXPECT_EQ(answerer.texts, std::vector<std::string>{step.text});
        EXPECT_EQ(profile.GetInt("DevicePingSetting", "DevicePingEnable", 7), step.stored) << step.text;
        EXPECT_EQ(Frame()->GetDevicePing(), step.flagAfter) << step.text;
    }
    ASSERT_EQ(Frame()->GetConnectionState(), 0);
    qbtest::QuestionAnswerer none("Device ping", {}, QMessageBox::Ok);
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QTest::keyClick(Frame(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::qWait(50);
    EXPECT_TRUE(none.texts.empty()) << "no device: nothing happens";
}

// The status bar's bus panes name the connected link and go blank again on
// Tools > Hardware Disconnect, as before the first connection.
TEST_F(LinkStatusEndToEndTest, HardwareDisconnectBlanksTheBusPanes) {
    ASSERT_TRUE(Start({}));
    uikit::StatusBar* bar = Frame()->GetStatusBar();
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 1; })) << Log();
    ASSERT_TRUE(WaitFor([bar] { return bar->PaneText(7) == QStringLiteral("x4"); })) << Log();
    EXPECT_EQ(bar->PaneText(5).toStdString(), "Simulator PCIe");
    EXPECT_EQ(bar->PaneText(6).toStdString(), "2.50GBit/s");
    EXPECT_EQ(bar->PaneText(8).toStdString(), "PChk");
    ASSERT_TRUE(WaitFor([this] { return OnlySetup() != nullptr; }));

    ASSERT_TRUE(ChooseMenu({"Tools", "Hardware Disconnect"})) << Frame()->DisabledReason(res::ID_TOOLS_HARDWARE_DISCONNECT);
    ASSERT_TRUE(WaitFor([this] { return Frame()->GetConnectionState() == 0; })) << Log();
    for (int pane : {5, 6, 7, 8}) EXPECT_EQ(bar->PaneText(pane).toStdString(), "") << "pane " << pane;
}

} // namespace

namespace {

// What the 25x simulator reports of its bus is one story: the board record's
// clock (the status bar's bus speed) and the bus mode and clock of its
// carrier register (the options' buttons) name the same frequency.
TEST_F(HardwareEndToEndTest, OptionsBusModeAndTheStatusBarsSpeedAgree) {
    ASSERT_TRUE(StartConnected());
    HwInfo_T board{};
    Frame()->GetHwInfo(board);
    ASSERT_NE(board.clockPeriodPs, 0u);
    const double mhz = 1e6 / board.clockPeriodPs;
    char text[32];
    std::snprintf(text, sizeof text, "%.1fMHz", mhz);
    EXPECT_EQ(Frame()->GetStatusBar()->PaneText(6).toStdString(), text);

    // The first number in a button's text ("PCI &66MHz" gives 66).
    const auto megahertz = [](QAbstractButton* b) {
        const std::string t = b ? b->text().remove('&').toStdString() : std::string();
        const std::size_t at = t.find_first_of("0123456789");
        return at == std::string::npos ? -1 : std::atoi(t.c_str() + at);
    };
    bool opened = false;
    int busMhz = -1, clockMhz = -1;
    bool automatic = false;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* sheet = dynamic_cast<CHWOptionPropSheet*>(&d);
        if (!sheet) return AnswerConnectDialogs(d);
        opened = true;
        EXPECT_EQ(board.productType, 1u) << "the 25x simulator is a CompactPCI board";
        CHWOptionCarrierCPciPropPg& page = sheet->CPciPage();
        page.Fill();
        busMhz = megahertz(page.BusModeButtons()->checkedButton());
        if (QButtonGroup* clock = page.ClockModeButtons()) automatic = clock->checkedId() == 0;
        if (QButtonGroup* frequency = page.FrequencyButtons()) clockMhz = megahertz(frequency->checkedButton());
        return QDialog::Rejected;
    };
    Frame()->ExecuteCommand(res::ID_HARDWARE_OPTIONS);
    ASSERT_TRUE(WaitFor([&] { return opened; })) << Log();
    EXPECT_EQ(busMhz, int(mhz)) << "the bus mode runs the board's clock";
    EXPECT_TRUE(automatic) << "the clock follows the bus mode";
    EXPECT_EQ(clockMhz, int(mhz));
}

} // namespace
