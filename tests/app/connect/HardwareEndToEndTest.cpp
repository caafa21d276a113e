// The Tools > Hardware commands against the 25x simulator over loopback:
// the information report, the memory self test with its reboot and
// reconnection, and the communication test's echoes.
#include "SimulatorSessionFixture.h"

#include "app/ui/MainFrameTestPeer.h"
#include "comm/ui/CommunicationTestDlg.h"
#include "comm/ui/HwInfoDialog.h"
#include "comm/ui/SelftestDlg.h"

#include <QLineEdit>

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

TEST_F(HardwareEndToEndTest, CommunicationTestCountsTheEchoes) {
    ASSERT_TRUE(StartConnected());
    CMainFrameTestPeer peer(*Frame());
    peer.SetDebugMode(1);
    int received = 0, sentCount = 0;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto* test = dynamic_cast<CCommunicationTestDlg*>(&d);
        if (!test) return QDialog::Rejected;
        test->CountEdit()->setText("3");
        test->SizeEdit()->setText("16");
        test->IntervalEdit()->setText("50");
        test->accept();
        WaitFor([&] { return test->Received() >= 9; });
        test->reject();   // stops
        WaitFor([&] { return test->Received() == test->Sent(); });
        received = test->Received();
        sentCount = test->Sent();
        return QDialog::Rejected;
    };
    Frame()->ExecuteCommand(res::ID_COMMUNICATION_TEST);
    EXPECT_GE(received, 9);
    EXPECT_EQ(received, sentCount);
}

} // namespace
