// The connect sheet through its widgets: the Devices page rows, check boxes
// and choice; the Advanced page's Add, Delete and Update rules; the Remote
// Control page; the rescan buttons.
#include "DialogTestSupport.h"

#include "comm/CommDispatcher.h"
#include "comm/ui/ConnectDevicePropPage.h"
#include "comm/ui/ConnectDevicPropertySheet.h"
#include "comm/ui/DeviceRowText.h"
#include "comm/ui/DialogSettings.h"
#include "comm/ui/FixedDevicePropPage.h"
#include "comm/ui/HostNameCache.h"
#include "comm/ui/RemoteControlDevicPropPage.h"
#include "platform/Socket.h"
#include "uikit/IpAddressEdit.h"
#include "uikit/ModalDialog.h"
#include "support/EventWait.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

using qbtest::Ip;

// Opens the real connect sheet on the communication interface held in com and reads it back
// through its widgets. Tests put devices into the table first, call Open(), and then compare list
// rows, button states and the message boxes collected in boxes. The host name lookup is replaced,
// so no result depends on the name service of the machine. Names arrive later than the rows, which
// is why tests that expect one pump events until the row has changed.
class ConnectSheetTest : public qbtest::DialogTest {
protected:
    // The sheet was given a raw pointer to com, so it is destroyed before the base class tears
    // down.
    void TearDown() override {
        sheet.reset();
        DialogTest::TearDown();
    }
    // Lookup, interface and bus are set before show(), so the first fill of the pages already uses
    // them. The assignment builds the new sheet before it destroys an old one; tests that open
    // twice therefore reset sheet first.
    CConnectDevicPropertySheet& Open(bool remote = false) {
        sheet = std::make_unique<CConnectDevicPropertySheet>("Device Information", nullptr, 0);
        sheet->HostNames().SetLookup([this](std::uint32_t address) -> std::optional<std::string> {
            ++lookups;
            // The name has capitals on purpose of the comparison: the rows are expected to show it
            // as "benchhost". Other addresses have no name.
            if (address == Ip("127.0.0.5")) return std::string("BenchHost");
            return std::nullopt;
        });
        sheet->SetComInterface(com.get(), remote);
        sheet->SetMessageBus(bus);
        sheet->show();
        Flush();
        return *sheet;
    }
    QTreeWidget* DevicesList() const { return sheet->DevicesPage().List(); }
    // Column 0 carries the check box. Setting the state from code emits the tree's itemChanged
    // signal just as a click does, so the page's own rules run.
    void Check(int row, Qt::CheckState state) {
        DevicesList()->topLevelItem(row)->setCheckState(0, state);
    }
    std::unique_ptr<CConnectDevicPropertySheet> sheet;
    // Atomic because the lookup is called from the worker that resolves host names while the test
    // reads the count.
    std::atomic<int> lookups{0};
};

TEST_F(ConnectSheetTest, DevicesPageListsTheSimulatorAndChecksTheConnectedDevice) {
    Add(CScanInfo::SimulatorEntry());
    Add(Fixed("10.1.1.9", 24000));
    CScanInfo connected = Found("127.0.0.9", 4711, "Lab", 4);
    connected.SetState(CScanInfo::kStateConnected);
    const std::uint16_t connectedId = Add(connected);
    Open();
    // The connected device was added last but is expected in row 0, so the list does not simply
    // follow the order of the table.
    ASSERT_EQ(DevicesList()->topLevelItemCount(), 3);
    // The connected device first, then the fixed entries (the simulator is one of them).
    EXPECT_EQ(Row(DevicesList(), 0), QStringList({"127.0.0.9", "PCIe", "24000", "4711", "Connected", "Lab"}));
    EXPECT_EQ(Row(DevicesList(), 1), QStringList({"Simulator (127.0.0.1)", "SW Simulator", "24001", "1", "Available", "Simulator"}));
    EXPECT_EQ(Row(DevicesList(), 2), QStringList({"10.1.1.9", "", "24000", "", "Available", "Bench (Fixed Address)"}));
    EXPECT_EQ(sheet->DevicesPage().GetCheckedRow(), 0);
    EXPECT_EQ(sheet->DevicesPage().GetChosenDevice(), connectedId);
    // A later refresh keeps the user's choice.
    Check(0, Qt::Unchecked);
    Check(1, Qt::Checked);
    // Leaving the page and refreshing it must not bring back the initial check on the connected
    // device, which is still in row 0.
    sheet->DevicesPage().OnKillActive();
    sheet->DevicesPage().Refresh();
    EXPECT_EQ(sheet->DevicesPage().GetCheckedRow(), 1);
    EXPECT_EQ(DevicesList()->topLevelItem(0)->checkState(0), Qt::Unchecked);
}

// A device whose connect failed shows it on its row, and the page says why
// below the list, until a later connect of it succeeds.
TEST_F(ConnectSheetTest, ADeviceWhoseConnectFailedShowsWhy) {
    // Nothing listens on the port of a socket that was closed again.
    std::uint16_t port = 0;
    {
        // Port 0 lets the system pick a free port, and the enclosing block closes the socket
        // before anything connects to it.
        plat::Socket taken = plat::Socket::ListenTcp(plat::kLoopback, 0, 1);
        ASSERT_TRUE(taken.IsValid());
        port = taken.LocalPort();
    }
    const std::uint16_t refused = Add(Fixed("127.0.0.1", port, "Refusing"));
    Add(Fixed("10.1.1.9", 24000));
    EXPECT_FALSE(com->Connect(refused));
    // The failure must outlive the disconnect, since the sheet is opened only after it and still
    // has to show the reason.
    com->Disconnect(refused);
    Open();
    ASSERT_EQ(DevicesList()->topLevelItemCount(), 2);
    // The row is looked up by device id, so the test does not depend on the order of the two
    // entries. With two rows, 1 - row is the other one.
    const int row = sheet->DevicesPage().DeviceToRow(refused);
    ASSERT_GE(row, 0);
    EXPECT_EQ(Row(DevicesList(), row)[4], "Connection Failed");
    EXPECT_EQ(Row(DevicesList(), 1 - row)[4], "Available");
    QLabel* why = sheet->findChild<QLabel*>(QStringLiteral("ConnectFailureText"));
    ASSERT_NE(why, nullptr);
    EXPECT_TRUE(why->isVisible());
    EXPECT_EQ(why->text().toStdString(),
              "cannot connect to 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(ECONNREFUSED));

    // Connected since: the row and the page no longer say it.
    com->SetConnectFailure(refused, {});
    // The label and the row change on a refresh, not at the moment the failure is cleared, and the
    // row is looked up anew afterwards.
    sheet->DevicesPage().Refresh();
    EXPECT_EQ(Row(DevicesList(), sheet->DevicesPage().DeviceToRow(refused))[4], "Available");
    EXPECT_FALSE(why->isVisible());
}

TEST_F(ConnectSheetTest, AtMostOneRowIsCheckedAndOkReturnsIt) {
    const std::uint16_t sim = Add(CScanInfo::SimulatorEntry());
    Add(Fixed("10.1.1.9", 24000));
    Open();
    EXPECT_EQ(sheet->GetSelectedDevice(), CScanInfo::kNoId);
    Check(0, Qt::Checked);
    Check(1, Qt::Checked);
    // Checking row 1 cleared row 0. Row 0 is then checked again, so OK has to return the last
    // choice and not the first.
    EXPECT_EQ(DevicesList()->topLevelItem(0)->checkState(0), Qt::Unchecked);
    Check(0, Qt::Checked);
    sheet->OkButton()->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(sheet->GetSelectedDevice(), sim);
}

// OK with no row checked and no device connected would connect nothing: the
// sheet says what to do and stays open; Cancel then chooses no device.
TEST_F(ConnectSheetTest, OkWithNothingCheckedSaysWhatToDoAndStaysOpen) {
    Add(CScanInfo::SimulatorEntry());
    bool openAfterOk = false;
    // DoModal() calls this responder in place of a user. The state after OK is stored at once,
    // because the Cancel click that follows closes the sheet and the test could no longer tell
    // that it had stayed open.
    uikit::SetModalResponder([&](QDialog& dialog) -> std::optional<int> {
        auto& s = static_cast<CConnectDevicPropertySheet&>(dialog);
        s.OkButton()->click();
        openAfterOk = s.isVisible() && s.result() != QDialog::Accepted;
        s.CancelButton()->click();
        return dialog.result();
    });
    // Open() is not used here because it shows the sheet itself; this test leaves that to
    // DoModal().
    sheet = std::make_unique<CConnectDevicPropertySheet>("Device Information", nullptr, 0);
    sheet->SetComInterface(com.get(), false);
    EXPECT_NE(sheet->DoModal(), uikit::IDOK);
    // The responder captures locals of this test by reference, so it is removed before they go out
    // of scope.
    uikit::SetModalResponder({});
    EXPECT_TRUE(openAfterOk);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No device is checked.\nCheck the box in front of the device to connect to, then press OK.\n"
                             "Cancel closes without connecting.");
    EXPECT_EQ(boxes[0].caption, "Device Information");
    EXPECT_EQ(sheet->GetSelectedDevice(), CScanInfo::kNoId);
    EXPECT_EQ(sheet->windowTitle(), "Device Information");
}

// With a device connected, OK on no checked row is the way to disconnect it:
// the sheet closes without a message and chooses no device.
TEST_F(ConnectSheetTest, OkWithTheConnectedDeviceUncheckedChoosesNoDevice) {
    CScanInfo connected = Found("127.0.0.9", 4711, "Lab", 4);
    connected.SetState(CScanInfo::kStateConnected);
    Add(connected);
    Open();
    // The connected device starts out checked, so unchecking it is a choice by the user and not
    // the initial state.
    ASSERT_EQ(sheet->DevicesPage().GetCheckedRow(), 0);
    Check(0, Qt::Unchecked);
    sheet->OkButton()->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(sheet->GetSelectedDevice(), CScanInfo::kNoId);
}

TEST_F(ConnectSheetTest, DeviceInUseElsewhereIsIndeterminateAndCannotBeChecked) {
    CScanInfo held = Found("10.0.0.7", 55, "Lab");
    held.SetHeld(true);
    held.SetHolderAddress(Ip("127.0.0.5"));
    Add(held);
    Open();
    QTreeWidgetItem* item = DevicesList()->topLevelItem(0);
    // The partial check marks the device as taken, and without the checkable flag a click cannot
    // turn it into a choice.
    EXPECT_EQ(item->checkState(0), Qt::PartiallyChecked);
    EXPECT_FALSE(item->flags() & Qt::ItemIsUserCheckable);
    // The holder's host name arrives from the worker and the row is redrawn.
    for (int i = 0; i < 200 && Row(DevicesList(), 0)[4] != "In Use (benchhost)"; ++i) {
        qbtest::PumpEvents(20);
    }
    // Repeats the loop's condition, so a name that never arrives fails here with the text the row
    // really has.
    EXPECT_EQ(Row(DevicesList(), 0)[4], "In Use (benchhost)");
}

TEST_F(ConnectSheetTest, SimulatorOfAnotherHostShowsItsHostName) {
    Add(Found("127.0.0.5", 77, "Simulator"));
    Open();
    EXPECT_EQ(commui::IconIndex(*sheet->DevicesPage().Devices()[0]), 1);
    for (int i = 0; i < 200 && Row(DevicesList(), 0)[5] != "Simulator (benchhost)"; ++i)
        qbtest::PumpEvents(20);
    EXPECT_EQ(Row(DevicesList(), 0)[5], "Simulator (benchhost)");
    // The row was drawn before and after the name arrived, yet the address was looked up only
    // once.
    EXPECT_EQ(lookups.load(), 1);
}

TEST_F(ConnectSheetTest, WithoutDebugModeTheSheetHasTwoPages) {
    Open(false);
    EXPECT_EQ(sheet->PageCount(), 2);
    sheet.reset();
    // The remote flag adds the third page, at index 2; without it the sheet ends after the
    // Advanced page.
    Open(true);
    EXPECT_EQ(sheet->PageCount(), 3);
    EXPECT_EQ(sheet->Page(2)->Title(), "Remote Control");
}

TEST_F(ConnectSheetTest, RescanDisablesTheButtonsUntilItIsDone) {
    Add(CScanInfo::SimulatorEntry());
    Open();
    EXPECT_EQ(sheet->ApplyButton()->text(), "Rescan");
    EXPECT_TRUE(sheet->ApplyButton()->isVisible());
    int posted = 0;
    // This handler only counts the posted command and starts no rescan, so the sheet stays in its
    // rescanning state until the test calls OnRescanDone() itself.
    bus.AddHandler(0, [&](plat::BusMessage& m) {
        if (m.id == plat::WM_COMMAND && m.wParam == kCmdConnectSheetRescan) ++posted;
        return true;
    });
    sheet->ApplyButton()->click();
    bus.DispatchPending();
    EXPECT_EQ(posted, 1);
    EXPECT_TRUE(sheet->IsRescanning());
    for (QPushButton* b : {sheet->OkButton(), sheet->CancelButton(), sheet->ApplyButton()}) EXPECT_FALSE(b->isEnabled());
    // The rows stay while the rescan runs.
    Add(Fixed("10.1.1.9", 24000));
    // The table now holds two devices, but a refresh during the rescan leaves the one old row
    // standing. The second row appears only after OnRescanDone().
    sheet->DevicesPage().Refresh();
    EXPECT_EQ(DevicesList()->topLevelItemCount(), 1);
    sheet->OnRescanDone();
    Flush();
    EXPECT_FALSE(sheet->IsRescanning());
    EXPECT_TRUE(sheet->OkButton()->isEnabled());
    EXPECT_EQ(DevicesList()->topLevelItemCount(), 2);
}

TEST_F(ConnectSheetTest, OtherPagesDisableOkCancelAndRescan) {
    Open(true);
    // The Devices page is activated again after each other page, so the test covers both
    // directions of the switch.
    for (int page : {1, 2}) {
        sheet->SetActivePage(page);
        Flush();
        EXPECT_FALSE(sheet->OkButton()->isEnabled()) << page;
        sheet->SetActivePage(0);
        Flush();
        EXPECT_TRUE(sheet->OkButton()->isEnabled()) << page;
    }
}

TEST_F(ConnectSheetTest, SheetRemembersItsPage) {
    Open(true);
    sheet->SetActivePage(1);
    // Closing with Cancel is enough to store the page.
    sheet->reject();
    sheet.reset();
    Open(true);
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    // The button state has to be right when the sheet opens on page 1, with no page switch to
    // trigger it.
    EXPECT_FALSE(sheet->OkButton()->isEnabled());
}

// Adds helpers for the Advanced page, which sits at index 1. They go through the page's edits and
// list, so button states change by the page's own reactions and a test need not ask for an update.
class AdvancedPageTest : public ConnectSheetTest {
protected:
    // Activating the page refreshes its list, so devices have to be in the table before this call.
    // The reference stays valid until the sheet is reset.
    CFixedDevicePropPage& Page() {
        sheet->SetActivePage(1);
        Flush();
        return sheet->AdvancedPage();
    }
    // Setting the text from code emits textChanged but not textEdited, so the page has to react to
    // the former for the Add and Update buttons to follow.
    void Type(CFixedDevicePropPage& page, const char* address, const char* port) {
        page.AddressEdit()->SetAddress(Ip(address));
        page.PortEdit()->setText(QString::fromUtf8(port));
    }
    // Making the row current loads the device into the edits, so text typed before a selection is
    // replaced.
    void Select(CFixedDevicePropPage& page, int row) {
        page.List()->setCurrentItem(page.List()->topLevelItem(row));
        Flush();
    }
};

TEST_F(AdvancedPageTest, AddTwoDevicesOnOneAddressWithDifferentPorts) {
    Add(CScanInfo::SimulatorEntry());
    Open();
    CFixedDevicePropPage& page = Page();
    EXPECT_EQ(page.List()->topLevelItemCount(), 0);   // software devices are not listed
    Type(page, "10.2.3.4", "24000");
    page.NameEdit()->setText("Rack A");
    ASSERT_TRUE(page.AddButton()->isEnabled());
    page.AddButton()->click();
    EXPECT_FALSE(page.AddButton()->isEnabled());     // that pair is now taken
    // An entry is identified by address and port together, so a new port on the same address makes
    // a free pair.
    page.PortEdit()->setText("24010");
    EXPECT_TRUE(page.AddButton()->isEnabled());
    page.AddButton()->click();
    ASSERT_EQ(page.List()->topLevelItemCount(), 2);
    EXPECT_EQ(Row(page.List(), 0), QStringList({"10.2.3.4", "24000", "", "Available", "Rack A"}));
    EXPECT_EQ(Row(page.List(), 1)[1], "24010");
    EXPECT_TRUE(boxes.empty());
    // The new entries appear on the Devices page as fixed devices.
    sheet->SetActivePage(0);
    Flush();
    // Row 0 is the simulator; the first added device follows it in row 1.
    EXPECT_EQ(Row(DevicesList(), 1)[5], "Rack A (Fixed Address)");
}

TEST_F(AdvancedPageTest, AddOfAnAddressAndPortInUseGivesTheMessage) {
    Add(Fixed("10.2.3.4", 24000));
    Open();
    CFixedDevicePropPage& page = Page();
    Type(page, "10.2.3.4", "24000");
    // The button is disabled for a pair in use, so the handler is called directly to reach its own
    // check and message.
    page.OnAdd();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to add new item.\nThe address 10.2.3.4 with port 24000 is allready used.");
    EXPECT_EQ(boxes[0].caption, "Add fixed device");
    EXPECT_EQ(boxes[0].type, uikit::MB_ICONWARNING);
    EXPECT_EQ(page.List()->topLevelItemCount(), 1);
    // The port is still filled in, so the second message comes from the missing address alone.
    page.AddressEdit()->Clear();
    page.OnAdd();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Unable to add new item.\nNo address specified.");
}

TEST_F(AdvancedPageTest, AddNeedsFourAddressFieldsAndAPortUpTo65535) {
    Open();
    CFixedDevicePropPage& page = Page();
    struct Case { const char* port; bool enabled; };
    // The ports lie on both sides of the limit, 65535 and 65536. Port 0 is accepted, while an
    // empty text, a sign or a letter is not a port.
    for (const Case& c : {Case{"65535", true}, Case{"0", true}, Case{"65536", false}, Case{"", false},
                          Case{"-1", false}, Case{"12a", false}}) {
        Type(page, "10.2.3.4", c.port);
        EXPECT_EQ(page.AddButton()->isEnabled(), c.enabled) << c.port;
    }
    page.PortEdit()->setText("24000");
    // The port is valid again at this point, so the empty fourth field is the only reason for the
    // disabled button.
    page.AddressEdit()->Field(3)->clear();
    EXPECT_FALSE(page.AddButton()->isEnabled());
}

TEST_F(AdvancedPageTest, ConnectedDeviceCannotBeDeletedOrUpdated) {
    CScanInfo connected = Fixed("10.2.3.4", 24000);
    connected.SetState(CScanInfo::kStateConnected);
    Add(connected);
    CScanInfo lost = Fixed("10.2.3.5", 24000);
    // A device whose link was lost is locked in the same way as a connected one.
    lost.SetState(CScanInfo::kStateLinkLost);
    Add(lost);
    const std::uint16_t idle = Add(Fixed("10.2.3.6", 24000));
    Open();
    CFixedDevicePropPage& page = Page();
    // Rows 0 and 1 are the connected device and the one with the lost link; the idle one is in row
    // 2.
    for (int row : {0, 1}) {
        Select(page, row);
        EXPECT_NE(page.GetSelectedDevice(), CScanInfo::kNoId);
        EXPECT_FALSE(page.DeleteButton()->isEnabled()) << row;
        EXPECT_FALSE(page.UpdateButton()->isEnabled()) << row;
        // Calling the handler past the disabled button shows that the handler refuses as well, as
        // the count stays at 3.
        page.OnDelete();
        EXPECT_EQ(page.List()->topLevelItemCount(), 3);
    }
    Select(page, 2);
    EXPECT_EQ(page.GetSelectedDevice(), idle);
    EXPECT_EQ(page.PortEdit()->text(), "24000");
    // The edits hold the selected device's own pair: Update stays enabled.
    EXPECT_TRUE(page.UpdateButton()->isEnabled());
    // For Add the selected device's own pair counts as taken, whereas Update leaves that device
    // out of the comparison.
    EXPECT_FALSE(page.AddButton()->isEnabled());
    // Another device's pair disables it.
    Type(page, "10.2.3.4", "24000");
    EXPECT_FALSE(page.UpdateButton()->isEnabled());
    Type(page, "10.2.3.6", "24001");
    page.NameEdit()->setText("Moved");
    page.UpdateButton()->click();
    EXPECT_EQ(Row(page.List(), 2), QStringList({"10.2.3.6", "24001", "", "Available", "Moved"}));
    // The update kept the row selected, so Delete acts on the device that was just changed.
    page.DeleteButton()->click();
    EXPECT_EQ(page.List()->topLevelItemCount(), 2);
    EXPECT_EQ(page.GetSelectedDevice(), CScanInfo::kNoId);
}

TEST_F(AdvancedPageTest, ButtonsAreDisabledWhileARescanRuns) {
    Add(Fixed("10.2.3.6", 24000));
    Open();
    CFixedDevicePropPage& page = Page();
    Select(page, 0);
    EXPECT_TRUE(page.DeleteButton()->isEnabled());
    sheet->StartRescan();
    // The rescan was started in code from this page, so the test asks for the new button states
    // itself.
    page.UpdateButtons();
    for (QPushButton* b : {page.AddButton(), page.DeleteButton(), page.UpdateButton()}) EXPECT_FALSE(b->isEnabled());
    sheet->OnRescanDone();
    // No call to UpdateButtons() is needed here, because the end of the rescan refreshes the
    // button states.
    EXPECT_TRUE(page.DeleteButton()->isEnabled());
    EXPECT_FALSE(sheet->OkButton()->isEnabled());   // still on the Advanced page
}

// A device search that holds the device table: the discovery goes to a
// silent instrument on loopback and would wait minutes for an answer.
class AdvancedPageScanTest : public AdvancedPageTest {
protected:
    // Replaces com before the test adds a device; anything added earlier would be in the table of
    // the discarded interface.
    void SetUp() override {
        AdvancedPageTest::SetUp();
        CommConfig config;
        config.bus = &bus;
        config.discoveryScope = 0;
        // Sends the discovery request to the fixture's own socket, which never answers.
        config.discoveryRequestPort = silentInstrument.LocalPort();
        config.discoveryReplyPort = 0;
        // Ten minutes for both the retry and the timeout, far beyond the 30 seconds EndScan()
        // waits, so a search ends in these tests only when it is cancelled.
        config.discoveryRetryMs = 600000;
        config.scanTimeoutMs = 600000;
        com = std::make_unique<ICOMInterface>(config);
    }
    void TearDown() override {
        // Also covers a test that stopped at a failed assertion with its search still running.
        com->CancelScan();
        AdvancedPageTest::TearDown();
    }
    // Copying the device list fails while a search holds the table. The copy itself is thrown
    // away; only the result matters.
    bool TableHeld() {
        commui::DeviceList probe;
        return !com->GetDeviceList(probe);
    }
    // Cancels the search and waits until the table is free again.
    bool EndScan() {
        com->CancelScan();
        // The search ends on the controller's thread; a busy machine may take
        // a while, and an idle event loop returns at once, so wait by the clock.
        QDeadlineTimer deadline(30000);
        while (TableHeld() && !deadline.hasExpired()) {
            qbtest::PumpEvents(20);
            // Keeps the loop from spinning at full speed while the event loop is idle, which
            // leaves time for the thread that ends the search.
            QThread::msleep(2);
        }
        // Asks once more instead of reporting the deadline, so a table that came free at the last
        // moment still counts.
        return !TableHeld();
    }
    // The result of the copy is not checked, so the count means something only while no search
    // runs; the tests call it after EndScan().
    std::size_t FixedCount() {
        commui::DeviceList all;
        com->GetDeviceList(all);
        std::size_t n = 0;
        for (const auto& d : all) n += d->IsFixed() ? 1 : 0;
        return n;
    }
    // The event is delivered synchronously to the widget, so its handlers have run when the call
    // returns and no real pointer is needed.
    static void MoveMouseOver(QWidget* widget) {
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
    }
    // Bound while the fixture is constructed, because SetUp() already reads its port. Requests are
    // accepted by the socket but no one reads them.
    plat::Socket silentInstrument = plat::Socket::BindUdp(plat::kLoopback, 0);
};

TEST_F(AdvancedPageScanTest, WhileAScanHoldsTheTableTheChecksUseTheCopyOfTheLastRefresh) {
    Add(Fixed("10.2.3.4", 24000));
    Open();
    CFixedDevicePropPage& page = Page();
    ASSERT_EQ(page.List()->topLevelItemCount(), 1);
    // The order matters: the page has made its copy by now, and the search then takes the table
    // away from it.
    ASSERT_TRUE(com->StartScan());
    ASSERT_TRUE(TableHeld());

    // Keystrokes and mouse moves check against the page's copy: the pair
    // in use stays refused, a free one is accepted.
    Type(page, "10.2.3.4", "24000");
    // In an item view the viewport receives the mouse events, not the list widget around it.
    MoveMouseOver(page.List()->viewport());
    MoveMouseOver(&page);
    EXPECT_FALSE(page.AddButton()->isEnabled());
    page.PortEdit()->setText("24001");
    MoveMouseOver(&page);
    EXPECT_TRUE(page.AddButton()->isEnabled());
    page.PortEdit()->setText("24000");
    EXPECT_FALSE(page.AddButton()->isEnabled());

    // The handler refuses from the page's copy too, with the search still running. The count after
    // the search confirms that the table did not change.
    page.OnAdd();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to add new item.\nThe address 10.2.3.4 with port 24000 is allready used.");
    ASSERT_TRUE(EndScan());
    EXPECT_EQ(FixedCount(), 1u);
}

TEST_F(AdvancedPageScanTest, PageRefreshedDuringAScanRefusesEveryAddressUntilItCanCopyAgain) {
    Add(Fixed("10.2.3.4", 24000));
    Open();
    ASSERT_TRUE(com->StartScan());
    CFixedDevicePropPage& page = Page();   // its refresh finds the table held
    EXPECT_EQ(page.List()->topLevelItemCount(), 0);
    Type(page, "10.2.3.4", "24000");
    // With no copy to compare against, the page treats a pair as taken instead of guessing that it
    // is free.
    EXPECT_FALSE(page.AddButton()->isEnabled());
    page.OnAdd();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to add new item.\nThe address 10.2.3.4 with port 24000 is allready used.");
    ASSERT_TRUE(EndScan());
    EXPECT_EQ(FixedCount(), 1u);   // nothing was added behind the check's back

    // Once the search is over, Add copies the table again: the pair in use
    // is still refused, a free one is added.
    page.OnAdd();
    // The second box shows that the pair is refused again, this time from a fresh copy of the
    // table.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(FixedCount(), 1u);
    page.PortEdit()->setText("24001");
    EXPECT_TRUE(page.AddButton()->isEnabled());
    page.OnAdd();
    // Still two boxes, so this Add went through without a message, and table and list both grow to
    // two entries.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(FixedCount(), 2u);
    EXPECT_EQ(page.List()->topLevelItemCount(), 2);
}

TEST_F(ConnectSheetTest, RemotePageListsHeldInstrumentsAndReportsAFailedRelease) {
    CScanInfo held = Found("10.0.0.7", 55, "Lab");
    held.SetHeld(true);
    held.SetHolderAddress(Ip("127.0.0.5"));
    Add(held);
    CScanInfo unknownHolder = Found("10.0.0.8", 56, "Invalid");
    unknownHolder.SetHeld(true);
    Add(unknownHolder);
    Add(Found("10.0.0.9", 57, "Free"));
    Open(true);
    sheet->SetActivePage(2);
    Flush();
    CRemoteControlDevicPropPage& page = sheet->RemotePage();
    // Three devices were added, but the one that nobody holds is left out.
    ASSERT_EQ(page.List()->topLevelItemCount(), 2);
    // This device has no holder address, so the last column reads "Unknown" and no lookup can
    // improve it.
    EXPECT_EQ(Row(page.List(), 1), QStringList({"10.0.0.8", "24000", "56", "Undefined", "Unknown"}));
    for (int i = 0; i < 200 && Row(page.List(), 0)[4] != "127.0.0.5 (benchhost)"; ++i)
        qbtest::PumpEvents(20);
    EXPECT_EQ(Row(page.List(), 0)[4], "127.0.0.5 (benchhost)");
    // The list has no current row yet, so there is no device to release.
    EXPECT_FALSE(page.ReleaseButton()->isEnabled());
    page.List()->setCurrentItem(page.List()->topLevelItem(0));
    EXPECT_TRUE(page.ReleaseButton()->isEnabled());
    // Without a known holder there is nobody to ask: the request fails at once.
    page.List()->setCurrentItem(page.List()->topLevelItem(1));
    page.ReleaseButton()->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed to request release");
}

TEST_F(ConnectSheetTest, ReleaseRequestGoesToTheHolder) {
    // This socket plays the program that holds the instrument. The system picks its port, which
    // the configuration below passes on as the release port.
    plat::Socket holder = plat::Socket::BindUdp(plat::kLoopback, 0);
    ASSERT_TRUE(holder.IsValid());
    CommConfig config;
    config.bus = &bus;
    config.discoveryScope = 0;
    config.releasePort = holder.LocalPort();
    // The interface is rebuilt before the device is added, since the device table belongs to it.
    com = std::make_unique<ICOMInterface>(config);
    CScanInfo held = Found("10.0.0.7", 55, "Lab");
    held.SetHeld(true);
    // The request is sent to the holder's address, so it has to be the loopback address on which
    // the socket above listens.
    held.SetHolderAddress(Ip("127.0.0.1"));
    Add(held);
    Open(true);
    sheet->SetActivePage(2);
    Flush();
    CRemoteControlDevicPropPage& page = sheet->RemotePage();
    ASSERT_EQ(page.List()->topLevelItemCount(), 1);
    page.List()->setCurrentItem(page.List()->topLevelItem(0));
    page.ReleaseButton()->click();
    // No box means the request was sent; whether it arrived is checked by the receive below, which
    // waits up to 30 seconds.
    EXPECT_TRUE(boxes.empty());
    std::uint8_t buffer[64];
    std::size_t received = 0;
    ASSERT_EQ(holder.ReceiveFrom(buffer, sizeof buffer, &received, nullptr, nullptr, 30000), plat::IoResult::Ok);
    // Parsing yields no value for a datagram it does not accept, so that is asserted before the
    // fields are read.
    const std::optional<qb::comm::ReleaseDatagram_T> request = qb::comm::ParseReleaseDatagram(buffer, received);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->kind, qb::comm::kReleaseRequest);
    EXPECT_EQ(request->serialNumber, 55u);
    EXPECT_EQ(request->deviceAddress, Ip("10.0.0.7"));
}

} // namespace
