// The Tools > Hardware commands against a scripted instrument on loopback
// TCP: what reaches the device, the device table's name afterwards, and the
// disconnect that follows a network change over IP.
#include "app/ui/AppFixture.h"
#include "app/ui/MainFrameTestPeer.h"

#include "comm/CommDispatcher.h"
#include "comm/DeviceCommands.h"
#include "support/BoardRecord.h"
#include "comm/Message.h"
#include "comm/ScanInfo.h"
#include "comm/ui/ChangeDeviceNameDialog.h"
#include "comm/ui/ConnectDevicPropertySheet.h"
#include "comm/ui/ConnectDevicePropPage.h"
#include "comm/ui/HWOptionCarrierPropPg.h"
#include "comm/ui/HWOptionNetworkConnectionPropPg.h"
#include "comm/ui/HWOptionPropSheet.h"
#include "comm/peer/TestPeer.h"
#include "platform/Socket.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <cstring>

namespace {

using qbtest::AppFixture;
using qbtest::TestPeer;

constexpr int kWaitMs = 10000;
// The scripted device, the device table entry and the board record all carry this serial number,
// so the three describe one and the same instrument.
constexpr std::uint32_t kSerial = 77001;

// A test sets the serial of the scripted device, calls ConnectPeer, then drives the program
// through the frame. It checks both ends: the messages that device has logged, and the name or
// connection the dispatcher reports afterwards.
class HardwarePeerTest : public AppFixture {
protected:
    void TearDown() override {
        // framePeer is built on a reference to the frame, so it is released before the base class
        // tears down.
        framePeer.reset();
        AppFixture::TearDown();
    }
    // Starts the program, enters the peer in the device table and connects
    // it through the connect sheet; the frame then holds a PCI board record.
    bool ConnectPeer(bool fixed) {
        // A false result leaves the stop to the caller, which wraps this call in ASSERT_TRUE.
        if (!Start({})) return false;
        CCommDispatcher* dispatcher = Frame()->GetDispatcher();
        const CScanInfo info(CScanInfo::kInterfaceIp, device.Port(), false, kSerial, "Bench", 0, CScanInfo::kNoId,
                             plat::kLoopback, CScanInfo::kNoAddress, fixed, 5);
        const std::uint16_t id = dispatcher->Facade().AddDevice(info);
        // The hook answers modal dialogs while ShowConnectSheet is still running below. A dialog
        // other than the connect sheet is rejected, so an unexpected one ends up as a failed
        // connection.
        modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
            auto* sheet = qobject_cast<CConnectDevicPropertySheet*>(&dialog);
            if (!sheet) return QDialog::Rejected;
            QTreeWidget* list = sheet->DevicesPage().List();
            // The list may fill after the sheet has opened. If it stays empty the loops do
            // nothing, no row is ticked, and the expectation further down reports it.
            WaitFor([list] { return list->topLevelItemCount() > 0; });
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                rows.push_back(list->topLevelItem(row)->text(0).toStdString());
            // Rows are picked by the address in their text, not by position, so the order of the
            // list does not matter.
            for (int row = 0; row < list->topLevelItemCount(); ++row)
                if (list->topLevelItem(row)->text(0).contains(QStringLiteral("127.0.0.1")))
                    list->topLevelItem(row)->setCheckState(0, Qt::Checked);
            sheet->OkButton()->click();
            return sheet->result();
        };
        bool asksAgain = false;
        const bool connected = dispatcher->ShowConnectSheet(asksAgain);
        modalAnswer = {};
        // These are EXPECT checks because a gtest ASSERT returns without a value and cannot be
        // used in a function returning bool. The if below repeats the conditions to stop the
        // setup. The collected rows and dialogs are printed to show what the sheet offered.
        EXPECT_TRUE(connected) << ::testing::PrintToString(rows) << ::testing::PrintToString(dialogs);
        EXPECT_EQ(dispatcher->GetCurrentDevice(), id);
        if (!connected || dispatcher->GetCurrentDevice() != id || !device.WaitConnected(kWaitMs)) return false;
        framePeer = std::make_unique<CMainFrameTestPeer>(*Frame());
        // The board record and connection state are set directly in the frame, so the commands'
        // enabled state does not hang on what the scripted device replies.
        HwInfo_T r = qbtest::BoardRecord({.kind = kHwInfoKind, .product = kProductPci, .fpgasLoaded = true});
        r.serialNumber = kSerial;
        framePeer->SetHwInfo(r);
        framePeer->SetConnectionState(1);
        return true;
    }
    bool Enabled(res::Id id) {
        // The action is read after a refresh, since a change made through framePeer need not have
        // reached it yet.
        Frame()->UpdateCommandUI();
        return Frame()->CommandAction(id)->isEnabled();
    }
    // Runs Change Device Name typing text; returns the name the dialog showed.
    std::string RenameTo(const QString& text) {
        // Stays empty if the rename dialog does not open, so a comparison with the expected old
        // name fails. The hook holds it by reference and is cleared before this function returns.
        std::string shown;
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            auto* dialog = dynamic_cast<CChangeDeviceNameDialog*>(&d);
            if (!dialog) return QDialog::Rejected;
            shown = dialog->deviceName;
            dialog->NameEdit()->setText(text);
            dialog->accept();
            return d.result();
        };
        Frame()->ExecuteCommand(res::ID_HARDWARE_CHANGE_DEVICE_NAME);
        modalAnswer = {};
        return shown;
    }
    // Keeps arrival order and repeats but drops commands not listed, so unrelated traffic does not
    // disturb a comparison of sequences.
    std::vector<std::uint16_t> ReceivedCommands(std::initializer_list<std::uint16_t> of) const {
        std::vector<std::uint16_t> c;
        for (const qbtest::PeerMessage& m : device.Received())
            if (std::find(of.begin(), of.end(), m.command) != of.end()) c.push_back(m.command);
        return c;
    }
    static std::vector<std::uint8_t> NamePayload(const std::string& name) {
        // The field is 16 bytes, padded with zeros: "Lab Rack 7" gives 10 characters and 6 zeros.
        // The name must have at most 15 characters to leave a closing zero; more than 16 would
        // write past the buffer.
        std::vector<std::uint8_t> p(16, 0);
        std::memcpy(p.data(), name.data(), name.size());
        return p;
    }

    // gtest builds a new fixture object for each test, so the log of received messages starts
    // fresh each time.
    TestPeer device;
    std::vector<std::string> rows;
    std::unique_ptr<CMainFrameTestPeer> framePeer;
};

TEST_F(HardwarePeerTest, ChangeDeviceNameSendsTheNewNameAndShowsItAfter) {
    device.SetSerial(kSerial);
    ASSERT_TRUE(ConnectPeer(false));
    ASSERT_TRUE(Enabled(res::ID_HARDWARE_CHANGE_DEVICE_NAME));
    struct Case { QString typed; std::string shownBefore, sent; };
    // The cases form a chain and their order matters: each shownBefore is the name sent by the
    // case before it, and the first is the "Bench" that ConnectPeer entered.
    const Case cases[] = {
        {QStringLiteral("  Lab Rack 7 "), "Bench", "Lab Rack 7"},                     // trimmed
        {QStringLiteral("ABCDEFGHIJKLMNOPQRST"), "Lab Rack 7", "ABCDEFGHIJKLMNO"},   // 15 characters and the zero
        {QStringLiteral("abcdefghijklmno"), "ABCDEFGHIJKLMNO", "abcdefghijklmno"},   // case counts as a change
    };
    std::size_t count = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(RenameTo(c.typed), c.shownBefore);
        // count goes 1, 2, 3 with the cases, so each pass waits for its own message and not for
        // one left from an earlier rename.
        ASSERT_TRUE(device.WaitForReceived(HOST_CMD_SET_DEVICE_NAME, ++count, kWaitMs)) << c.sent;
        const std::vector<qbtest::PeerMessage> got = device.Received();
        // Earlier renames are still in the log, so the search runs from the end to find the
        // newest.
        const auto last = std::find_if(got.rbegin(), got.rend(),
                                       [](const qbtest::PeerMessage& m) { return m.command == HOST_CMD_SET_DEVICE_NAME; });
        EXPECT_EQ(last->payload, NamePayload(c.sent));
        EXPECT_EQ(Frame()->GetDispatcher()->GetDeviceNameText(), c.sent);
        CScanInfo entry;
        ASSERT_TRUE(Frame()->GetDispatcher()->Facade().GetScanInfo(Frame()->GetDispatcher()->GetCurrentDevice(), entry));
        EXPECT_EQ(entry.GetName(), c.sent);
    }
    // The same name again sends nothing: a later message arrives alone.
    EXPECT_EQ(RenameTo(QStringLiteral("abcdefghijklmno")), "abcdefghijklmno");
    // Connecting may already have requested the board record, so the wait is for one more than the
    // present count.
    const std::size_t records = device.CountReceived(HOST_CMD_GET_BOARD_INFO);
    Frame()->SendDeviceCommand(HOST_CMD_GET_BOARD_INFO);
    ASSERT_TRUE(device.WaitForReceived(HOST_CMD_GET_BOARD_INFO, records + 1, kWaitMs));
    // TCP keeps the order, so a name message from the repeated rename would have arrived before
    // the board request. The total must still be the 3 from the loop.
    EXPECT_EQ(device.CountReceived(HOST_CMD_SET_DEVICE_NAME), count);
}

TEST_F(HardwarePeerTest, ChangeDeviceNameRefusedForAFixedDeviceAndTheHostExerciser) {
    device.SetSerial(kSerial);
    ASSERT_TRUE(ConnectPeer(true));
    EXPECT_FALSE(Enabled(res::ID_HARDWARE_CHANGE_DEVICE_NAME));
    EXPECT_FALSE(Frame()->DisabledReason(res::ID_HARDWARE_CHANGE_DEVICE_NAME).empty());
    // The record is read, given one more flag and put back, which leaves the other fields as
    // ConnectPeer set them.
    HwInfo_T r = framePeer->HwInfo();
    r.capabilityFlags |= kHwCapHostExerciser;
    framePeer->SetHwInfo(r);
    EXPECT_FALSE(Enabled(res::ID_HARDWARE_CHANGE_DEVICE_NAME));
    framePeer->SetConnectionState(0);
    EXPECT_FALSE(Enabled(res::ID_HARDWARE_CHANGE_DEVICE_NAME));
}

// A network change over IP: the record, the reboot and the display settings
// reach the device, so do the carrier changes of the same OK and the record
// request, and only then the connection is closed.
TEST_F(HardwarePeerTest, NetworkChangeOverIpSendsEveryStepBeforeItDisconnects) {
    device.SetSerial(kSerial);
    ASSERT_TRUE(ConnectPeer(false));
    ASSERT_EQ(Frame()->GetInterfaceType(), 3);
    // Drops the traffic from connecting, so the sequence compared below starts with this change.
    device.ClearReceived();
    std::vector<std::uint8_t> record(76, 0);
    record[28] = 3;   // DHCP, "Auto Detect" with APIPA
    modalAnswer = [](QDialog& d) -> std::optional<int> {
        auto* sheet = dynamic_cast<CHWOptionPropSheet*>(&d);
        if (!sheet) return QDialog::Rejected;
        // One change on the network page and one on the carrier page go out with the same OK,
        // which lets the test check how the two sets of messages are ordered.
        sheet->NetworkPage().LinkSpeedList()->setCurrentIndex(4);          // "10Mbps / Half Duplex"
        sheet->CarrierPage().BusModeButtons()->button(1)->setChecked(true);
        sheet->accept();
        return QDialog::Accepted;
    };
    // The options record is handed straight to the frame as if the device had sent it. The sheet
    // opens and closes within this call, which is why the hook can be cleared right after.
    Frame()->OnDeviceMessage(new CMessage(HOST_CMD_HW_OPTIONS, 0, static_cast<std::uint32_t>(record.size()), record.data()));
    modalAnswer = {};
    // An ASSERT, because the next line reads boxes[0].
    ASSERT_EQ(boxes.size(), 1u);
    // The text is matched letter for letter, spelling included, so an edit to the program's
    // message has to be made here too.
    EXPECT_NE(boxes[0].text.find("Quorbit will be disconnnected from current connection!\n"), std::string::npos);
    // Waiting for the close first means the log is complete when the sequence is read.
    ASSERT_TRUE(device.WaitDisconnected(kWaitMs));
    // ANALYZER_103 and CONTROL_33 are expected twice, once before the options record and once
    // after the reboot. The board record request must come last, ahead of the close.
    EXPECT_EQ(ReceivedCommands({HOST_CMD_SET_HW_OPTIONS, HOST_CMD_REBOOT, HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33,
                                HOST_CMD_CONTROL_30, HOST_CMD_GET_BOARD_INFO}),
              (std::vector<std::uint16_t>{HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33, HOST_CMD_SET_HW_OPTIONS, HOST_CMD_REBOOT,
                                          HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33, HOST_CMD_CONTROL_30,
                                          HOST_CMD_GET_BOARD_INFO}));
    EXPECT_EQ(Frame()->GetDispatcher()->GetCurrentDevice(), CScanInfo::kNoId);
}

}  // namespace
