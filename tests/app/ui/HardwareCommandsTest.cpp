// The Tools > Hardware commands of the main frame: their enabling, the
// messages they send and the dialogs they run.
#include "app/ui/AppFixture.h"
#include "panes/logs/ui/CStatusLog.h"
#include "panes/logs/ui/CStatusLogCurrent.h"
#include "app/ui/MainFrameTestPeer.h"

#include "comm/CommDispatcher.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "comm/ui/ChangeDeviceNameDialog.h"
#include "comm/ui/CreateChecksumDialog.h"
#include "comm/ui/HwInfoDialog.h"
#include "comm/ui/HwResetDlg.h"
#include "comm/ui/LinkStatusDialog.h"
#include "comm/ui/LinkViewDlg.h"
#include "comm/ui/SelftestDlg.h"
#include "comm/ui/SystemMemoryAllocation.h"
#include "support/ClippedTexts.h"
#include "comm/QbWinDriver.h"
#include "support/BoardRecord.h"
#include <QComboBox>

#include <QCheckBox>
#include <QTest>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>
#include <cstring>

namespace {

using qbtest::AppFixture;

// Drives the main frame's hardware commands the way a user would and checks what leaves the
// program. A test puts a board record and a connection state into the frame through a peer, runs a
// command or hands in a device message, and compares the messages, dialogs, boxes and log lines
// that follow. A send observer appends outgoing messages to one shared list, and a modalAnswer
// handler plays the user inside a modal dialog. These lists grow until cleared, so tests with
// several cases empty them before the step they measure. The later tests open the options sheet
// from a device reply and check that it sends only what was changed in it.
struct Sent {
    std::uint16_t command;
    std::vector<std::uint8_t> payload;
};

// Base for the tests below: a started frame with a plain PCI board on bus 0, no capability flags
// and a connection, so that instrument commands start out enabled. Tests then change one condition
// at a time.
class HardwareCommandsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A fatal failure here makes the test framework skip the test body, so tests may use
        // Frame() without checking it.
        ASSERT_TRUE(Start({}));
        peer = std::make_unique<CMainFrameTestPeer>(*Frame());
        // Set before the board and the connection state, so anything those two calls sent would
        // show up in the list as well.
        Frame()->SetSendObserver([this](const CMessage& m) {
            const std::uint8_t* p = m.GetPayload();
            // The observer gets only a reference, so the payload bytes are copied and stay
            // comparable after the message is gone.
            sent.push_back({m.GetCommand(), std::vector<std::uint8_t>(p, p + m.GetPayloadLength())});
        });
        Board(MakeBoard(kProductPci, 0, 0));
        peer->SetConnectionState(1);
    }
    void TearDown() override {
        // The peer is built on the frame by reference, so it goes before the base class tears the
        // application down.
        peer.reset();
        AppFixture::TearDown();
    }
    // The record reports its FPGAs as loaded; tests that need a carrier image, link width, serial
    // number or clock period set those fields on the returned copy.
    static HwInfo_T MakeBoard(std::int32_t product, std::int32_t bus, std::uint32_t flags) {
        return qbtest::BoardRecord(
            {.kind = kHwInfoKind, .product = product, .bus = bus, .capabilities = flags, .fpgasLoaded = true});
    }
    // Replacing the record sends nothing: tests switch boards several times and still expect only
    // the messages of the command they run afterwards.
    void Board(const HwInfo_T& r) { peer->SetHwInfo(r); }
    // The refresh comes first because the action holds the state of the last update; without it
    // the answer could belong to the board set before.
    bool Enabled(res::Id id) {
        Frame()->UpdateCommandUI();
        return Frame()->CommandAction(id)->isEnabled();
    }
    std::vector<std::uint16_t> Commands() const {
        std::vector<std::uint16_t> c;
        for (const Sent& s : sent) c.push_back(s.command);
        return c;
    }
    // Copies the word in host byte order, the layout the payloads are compared in; on a
    // little-endian host U32(2) gives the bytes 2, 0, 0, 0.
    static std::vector<std::uint8_t> U32(std::uint32_t v) {
        std::vector<std::uint8_t> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    }
    // Drops the first 11 characters of the line, which stand in front of the message text, so that
    // tests can compare the text alone. It needs the frame's log to be a CStatusLog, since the
    // cast result is used unchecked.
    std::string LastLine() const {
        auto* log = dynamic_cast<CStatusLog*>(Frame()->GetStatusLog());
        return log->LastLine(nullptr).mid(11).toStdString();
    }
    std::unique_ptr<CMainFrameTestPeer> peer;
    std::vector<Sent> sent;
};

TEST_F(HardwareCommandsTest, HostExerciserAndConnectionDisableTheInstrumentCommands) {
    // The six commands that need both a connection and a board that is not a host exerciser. The
    // same list is checked three times: enabled, disabled by the capability flag, disabled by the
    // lost connection.
    const res::Id instrument[] = {res::ID_HARDWARE_OPTIONS, res::ID_HARDWARE_INFO,    res::ID_HARDWARE_CHECKSUMS,
                                  res::ID_HARDWARE_RESET,   res::ID_HARDWARE_SELFTEST, res::ID_HARDWARE_CHANGE_DEVICE_NAME};
    for (res::Id id : instrument) EXPECT_TRUE(Enabled(id)) << id;
    Board(MakeBoard(kProductPci, 0, kHwCapHostExerciser));
    for (res::Id id : instrument) {
        EXPECT_FALSE(Enabled(id)) << id;
        // Being greyed is not enough: the frame must also give a reason text for each of these
        // commands.
        EXPECT_FALSE(Frame()->DisabledReason(id).empty()) << id;
    }
    EXPECT_TRUE(Enabled(res::ID_TOOLS_COMPLIANCE));
    // The flag is taken away again before the connection goes, so the second disabling can only
    // come from the connection state.
    Board(MakeBoard(kProductPci, 0, 0));
    peer->SetConnectionState(0);
    for (res::Id id : instrument) EXPECT_FALSE(Enabled(id)) << id;
    // Without a connection there is nothing to disconnect, but connecting and the configuration
    // scan must stay reachable.
    EXPECT_FALSE(Enabled(res::ID_TOOLS_HARDWARE_DISCONNECT));
    EXPECT_TRUE(Enabled(res::ID_TOOLS_HARDWARE_CONNECTION));
    EXPECT_TRUE(Enabled(res::ID_TOOLS_CONFIGURATION_SCAN));
}

TEST_F(HardwareCommandsTest, LinkStatusNeedsProductAboveFiveAndComplianceBusZeroOrOne) {
    struct Case { std::int32_t product, bus; bool link, compliance; };
    // Products 5 and 6 stand on both sides of the link status limit, and buses 0, 1, 2 and 4 on
    // both sides of the compliance one. The row with product 3 on bus 2 has neither command, so
    // the two rules are seen to be independent.
    const Case cases[] = {{5, 0, false, true}, {6, 4, true, false}, {7, 4, true, false}, {3, 2, false, false},
                          {1, 1, false, true}};
    for (const Case& c : cases) {
        Board(MakeBoard(c.product, c.bus, 0));
        EXPECT_EQ(Enabled(res::ID_VIEW_LINK_STATUS), c.link) << c.product;
        EXPECT_EQ(Enabled(res::ID_TOOLS_COMPLIANCE), c.compliance) << c.product;
    }
    Board(MakeBoard(kProductXmc, 4, 0));
    Frame()->ExecuteCommand(res::ID_VIEW_LINK_STATUS);
    // The list was not cleared after the loop, so this also shows that switching boards and
    // refreshing the commands sent nothing.
    EXPECT_EQ(Commands(), std::vector<std::uint16_t>{HOST_CMD_READ_LINK_STATUS});
}

TEST_F(HardwareCommandsTest, OptionsAsksFor20BelowXmcAnd42FromIt) {
    struct Case { std::int32_t product; std::uint16_t command; };
    for (const Case& c : {Case{kProductPci, HOST_CMD_HW_OPTIONS}, Case{kProductPciZeroSlot, HOST_CMD_HW_OPTIONS},
                          Case{kProductXmc, HOST_CMD_CONTROL_42}, Case{kProductSae, HOST_CMD_CONTROL_42}}) {
        sent.clear();
        // Products from 6 up are put on bus 4 and the others on bus 0, so each record pairs a
        // product with a bus used for it elsewhere in these tests.
        Board(MakeBoard(c.product, c.product >= 6 ? 4 : 0, 0));
        Frame()->ExecuteCommand(res::ID_HARDWARE_OPTIONS);
        EXPECT_EQ(Commands(), std::vector<std::uint16_t>{c.command}) << c.product;
    }
}

TEST_F(HardwareCommandsTest, ResetAllRebootsAndTheOthersSend32) {
    struct Case { int choice; std::vector<std::uint16_t> commands; std::uint32_t word; };
    // Choice 0 is the reboot and has no word to compare. The other choices share one command and
    // differ in its word, which is the choice less one: choice 3 sends 2.
    const Case cases[] = {{0, {HOST_CMD_REBOOT}, 0}, {1, {HOST_CMD_CONTROL_32}, 0},
                          {2, {HOST_CMD_CONTROL_32}, 1}, {3, {HOST_CMD_CONTROL_32}, 2}};
    Board(MakeBoard(kProductPci, 0, kHwCapSystemController));   // every choice available
    for (const Case& c : cases) {
        sent.clear();
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            auto& reset = dynamic_cast<CHwResetDlg&>(d);
            reset.Button(c.choice)->setChecked(true);
            reset.accept();
            // Returning the dialog's own result, not a fixed Accepted, leaves the decision to
            // accept(): had it refused, the command would see a cancel.
            return d.result();
        };
        Frame()->ExecuteCommand(res::ID_HARDWARE_RESET);
        EXPECT_EQ(Commands(), c.commands) << c.choice;
        EXPECT_EQ(Frame()->GetLastResetChoice(), c.choice);
        // Only the reboot writes the waiting line; for the rest the payload tells the choices
        // apart, since their command is the same.
        if (c.choice == 0) EXPECT_EQ(LastLine(), "Please wait while Halvarex is rebooted (connection lost and reestablished) ......");
        else EXPECT_EQ(sent.at(0).payload, U32(c.word)) << c.choice;
    }
    // The last choice is preselected next time; Cancel sends nothing.
    sent.clear();
    // Starts at a value that is no choice, so a dialog that never opened cannot pass for one that
    // preselected 3.
    int preselected = -1;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        preselected = dynamic_cast<CHwResetDlg&>(d).resetChoice;
        return QDialog::Rejected;
    };
    Frame()->ExecuteCommand(res::ID_HARDWARE_RESET);
    // 3 was the last choice the loop accepted, so the frame carried it over into a newly made
    // dialog.
    EXPECT_EQ(preselected, 3);
    EXPECT_TRUE(sent.empty());
}

TEST_F(HardwareCommandsTest, ChecksumsSend38WithTheResetChoice) {
    // Both states are set outright, so the result does not depend on how the box starts: checked
    // sends the word 1, unchecked 0.
    for (bool reset : {true, false}) {
        sent.clear();
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            auto& dialog = dynamic_cast<CCreateChecksumDialog&>(d);
            dialog.ResetBox()->setChecked(reset);
            dialog.accept();
            return d.result();
        };
        Frame()->ExecuteCommand(res::ID_HARDWARE_CHECKSUMS);
        // A fatal check, because the next line reads the first message and needs it to exist.
        ASSERT_EQ(Commands(), std::vector<std::uint16_t>{HOST_CMD_CREATE_CHECKSUMS});
        EXPECT_EQ(sent[0].payload, U32(reset ? 1 : 0));
    }
    sent.clear();
    // With the handler emptied nobody accepts the dialog, and the command must then send nothing.
    modalAnswer = {};
    Frame()->ExecuteCommand(res::ID_HARDWARE_CHECKSUMS);
    EXPECT_TRUE(sent.empty());
}

TEST_F(HardwareCommandsTest, UnchangedDeviceNameSendsNothing) {
    std::string shown;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        auto& dialog = dynamic_cast<CChangeDeviceNameDialog&>(d);
        shown = dialog.deviceName;
        // Writes the same name back and accepts, so the dialog has gone through an edit and an OK,
        // and only the comparison of old and new name can hold the message back.
        dialog.NameEdit()->setText(QString::fromStdString(dialog.deviceName));
        dialog.accept();
        return d.result();
    };
    Frame()->ExecuteCommand(res::ID_HARDWARE_CHANGE_DEVICE_NAME);
    // The record made by the fixture sets no device name, and this is the text the dialog offers
    // in its place.
    EXPECT_EQ(shown, "Undefined");
    EXPECT_TRUE(sent.empty());
    // Shows that the dialog really opened, so the empty list is not the result of a command that
    // did nothing.
    ASSERT_EQ(dialogs.size(), 1u);
}

TEST_F(HardwareCommandsTest, InfoShowsTheIdentityHalfOrBothInDebugMode) {
    // An XMC board on bus 4 is used because the debug half is expected to carry a link speed line.
    HwInfo_T r = MakeBoard(kProductXmc, 4, 0);
    r.clockPeriodPs = 4000;
    Board(r);
    std::string text;
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        text = dynamic_cast<CHwInfoDialog&>(d).text;
        return QDialog::Accepted;
    };
    Frame()->ExecuteCommand(res::ID_HARDWARE_INFO);
    EXPECT_EQ(text, Frame()->FormatHardwareInfo(0));
    // Outside debug mode the dialog must hold back the link data, not merely put it after the
    // identity.
    EXPECT_EQ(text.find("Link Speed"), std::string::npos);
    peer->SetDebugMode(1);
    Frame()->ExecuteCommand(res::ID_HARDWARE_INFO);
    // In debug mode the same command joins both halves, identity first. The handler set above
    // serves this second run too and overwrites the text.
    EXPECT_EQ(text, Frame()->FormatHardwareInfo(0) + Frame()->FormatHardwareInfo(1));
    EXPECT_NE(text.find("Link Speed               : 2.50GBit/s\n"), std::string::npos);
}

TEST_F(HardwareCommandsTest, ComplianceChecksGiveTheirTextsInOrder) {
    // All three modules count as running at the start, so a single box with the analyzer's text
    // shows that the check stops at the first one it finds. Statistics state 0 counts as running;
    // 2 is the halted state.
    Frame()->SetAnalyzerState(1);
    Frame()->SetStatisticsState(0);
    Frame()->SetProtocolCheckerState(3);
    const char* texts[] = {"Analyzer is running", "Statistics are running", "Protocol Checker is running"};
    for (const char* text : texts) {
        boxes.clear();
        Frame()->ExecuteCommand(res::ID_TOOLS_COMPLIANCE);
        ASSERT_EQ(boxes.size(), 1u) << text;
        EXPECT_EQ(boxes[0].text, std::string("Unable to start Compliance Checker\r\n") + text);
        EXPECT_EQ(boxes[0].caption, "Compliance Checker");
        // Halts just the module that was reported, in the order of the checks, so the next pass
        // must name the next one: analyzer to 0, then statistics to 2, then the protocol checker.
        if (Frame()->GetAnalyzerState() == 1) Frame()->SetAnalyzerState(0);
        else if (Frame()->GetStatisticsState() != 2) Frame()->SetStatisticsState(2);
        else Frame()->SetProtocolCheckerState(2);
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(HardwareCommandsTest, ComplianceRequestsTheExerciserFunctionOnlyWhenTheImageDiffers) {
    struct Case { std::int32_t bus, carrier; std::uint32_t flags; bool requests; std::uint32_t function; };
    // Bus 1 wants carrier image 5 and bus 0 wants 3. With image 4 on bus 1 function 2 is asked
    // for, with image 5 on bus 0 function 0. A simulator starts at once even though its image 4
    // would not match.
    const Case cases[] = {{1, 5, 0, false, 0}, {1, 4, 0, true, 2}, {0, 5, 0, true, 0}, {0, 3, 0, false, 0},
                          {1, 4, kHwCapSimulator, false, 0}};
    for (const Case& c : cases) {
        sent.clear();
        boxes.clear();
        HwInfo_T r = MakeBoard(c.bus == 1 ? kProductPci : kProductPci, c.bus, c.flags);
        r.carrierImageIdentity = c.carrier;
        Board(r);
        Frame()->ExecuteCommand(res::ID_TOOLS_COMPLIANCE);
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(LastLine(), "Please wait while Compliance Checker is starting");
        if (c.requests) {
            // The inner parentheses keep the preprocessor from taking the comma between the two
            // commands as the end of a macro argument.
            ASSERT_EQ(Commands(), (std::vector<std::uint16_t>{HOST_CMD_CONTROL_28, HOST_CMD_GET_BOARD_INFO})) << c.carrier;
            EXPECT_EQ(sent[0].payload, U32(c.function));
            // The start is only noted here, as the new image has to be loaded first; the other
            // branch has it under way already and must leave this mark unset.
            EXPECT_TRUE(Frame()->IsComplianceStartRequested());
        } else {
            // The checker starts at once: the exerciser's configuration scan.
            ASSERT_EQ(Commands(), std::vector<std::uint16_t>{HOST_CMD_CONFIG_SCAN}) << c.bus << " " << c.carrier;
            EXPECT_EQ(sent[0].payload, U32(1));
            EXPECT_TRUE(Frame()->IsOwnConfigScanPending());
            EXPECT_FALSE(Frame()->IsComplianceStartRequested());
        }
        // The image in place before the run is remembered so that it can be restored later. The
        // simulator row is left out of this check.
        if (!c.flags) { EXPECT_EQ(Frame()->GetComplianceCarrierImage(), c.carrier); }
    }
}

// The compliance start: with the check flag the image must suit the bus;
// the scan reply ends the run by loading the image the board had before.
TEST_F(HardwareCommandsTest, ComplianceStartChecksTheImageThenScansAndRestores) {
    struct Case { std::int32_t bus, carrier; bool suits; };
    // The unsuited cases come first, so the check that no scan is pending cannot be upset by a
    // scan one of the suited cases started.
    for (const Case& c : {Case{1, 4, false}, Case{0, 5, false}, Case{1, 5, true}, Case{0, 3, true}}) {
        HwInfo_T r = MakeBoard(kProductPci, c.bus, 0);
        r.carrierImageIdentity = c.carrier;
        Board(r);
        sent.clear();
        boxes.clear();
        // Called directly with the image check on, without the menu command, which would have
        // asked for the right image instead of failing.
        Frame()->StartComplianceChecker(1);
        if (!c.suits) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "Unable to start Compliance Checker\r\nFailed to load valid exerciser image");
            EXPECT_TRUE(sent.empty());
            EXPECT_FALSE(Frame()->IsOwnConfigScanPending());
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(Commands(), std::vector<std::uint16_t>{HOST_CMD_CONFIG_SCAN}) << c.bus;
            EXPECT_TRUE(Frame()->IsOwnConfigScanPending());
        }
    }
    // The reply: the image from before the run comes back (4 was the PCI-X exerciser: function 0).
    HwInfo_T r = MakeBoard(kProductPci, 1, 0);
    r.carrierImageIdentity = 4;
    Board(r);
    Frame()->ExecuteCommand(res::ID_TOOLS_COMPLIANCE);   // remembers 4, asks for E2
    // With 0 the image check is skipped: the record still says 4, which bus 1 refuses in the first
    // case above.
    Frame()->StartComplianceChecker(0);
    sent.clear();
    const std::uint8_t scan[4] = {};
    // The reply is what ends the run; the frame takes over the message, so the test must not
    // delete it.
    Frame()->OnDeviceMessage(new CMessage(HOST_CMD_CONFIG_SCAN, 4, sizeof scan, scan));
    EXPECT_FALSE(Frame()->IsOwnConfigScanPending());
    // The compliance sheet ran in between: it asked for the exerciser's
    // information (this frame has no link, so the sheet then counts the
    // connection as lost and sends nothing more).
    EXPECT_EQ(Commands(),
              (std::vector<std::uint16_t>{HOST_CMD_EXER_GET_INFO, HOST_CMD_CONTROL_28, HOST_CMD_GET_BOARD_INFO}));
    ASSERT_EQ(sent.size(), 3u);
    // The second message is the image request, and its word 0 is the function that belongs to the
    // remembered image 4, not the 2 that was asked for at the start.
    EXPECT_EQ(sent[1].payload, U32(0));
}

TEST_F(HardwareCommandsTest, SelfTestRebootsAfterARunUnlessDebugOrTheLinkWasLost) {
    struct Case { const char* name; int debug; std::uint32_t event; bool reboot; };   // event 0: the result comes
    const Case cases[] = {{"ran", 0, 0, true},
                          {"debug", 1, 0, false},
                          {"link lost", 0, kMsgLinkLost, false},
                          {"disconnected", 0, kMsgDisconnected, false},
                          {"connection failed", 0, kMsgConnectFailed, false},
                          {"reconnection failed", 0, kMsgReconnectFailed, false}};
    Board(MakeBoard(kProductPci, 0, 0));
    for (const Case& c : cases) {
        sent.clear();
        // Set again for every case because the event of the case before may have ended the
        // connection, and the command needs one.
        peer->SetConnectionState(1);
        peer->SetDebugMode(c.debug);
        bool registered = false;
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            auto& dialog = dynamic_cast<CSelftestDlg&>(d);
            // Looked at while the dialog is up: the frame must know it both as the self-test
            // dialog and as data consumer 6, since that is how replies and link events reach it.
            // Both entries must be empty again once the command returns.
            registered = Frame()->GetSelfTestDialog() == &dialog && Frame()->GetDataConsumer(6) == &dialog;
            dialog.Run();
            // A run ends in one of two ways, by a connection event delivered through the frame or
            // by the result message given straight to the dialog. Only the second may lead to a
            // reboot.
            if (c.event) {
                Frame()->OnConnectionEvent(c.event, 0xFFFF);
                EXPECT_FALSE(dialog.isVisible()) << c.name;   // closed by the event
            } else {
                const std::uint32_t w[8] = {6, 4, 3, 4, 1, 0, 0, 0};
                dialog.OnDeviceMessage(new CMessage(HOST_CMD_MEM_SELF_TEST_RESULT, 0, sizeof w, w));
            }
            return d.result();
        };
        Frame()->ExecuteCommand(res::ID_HARDWARE_SELFTEST);
        EXPECT_TRUE(registered) << c.name;
        EXPECT_EQ(Frame()->GetSelfTestDialog(), nullptr);
        EXPECT_EQ(Frame()->GetDataConsumer(6), nullptr);
        ASSERT_FALSE(sent.empty()) << c.name;
        EXPECT_EQ(sent[0].command, HOST_CMD_MEM_SELF_TEST_START);
        // The start message is always the first one, so the last tells whether a reboot followed.
        // Without it the list ends with something else and the comparison gives false.
        EXPECT_EQ(sent.back().command == HOST_CMD_REBOOT, c.reboot) << c.name;
    }
}

TEST_F(HardwareCommandsTest, LinkStatusReplyOpensTheViewOrInDebugModeTheDialog) {
    HwInfo_T r = MakeBoard(kProductXmc, 4, 0);
    r.linkWidth = 4;
    Board(r);
    // The reply is a 32-bit count followed by that many bytes, here 2048 zeros; the count is
    // written into the first four bytes below.
    std::vector<std::uint8_t> payload(4 + 2048, 0);
    const std::uint32_t n = 2048;
    std::memcpy(payload.data(), &n, 4);
    for (int debug : {0, 1}) {
        sent.clear();
        dialogs.clear();
        peer->SetDebugMode(debug);
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            // One handler serves both dialogs: for the plain view the cast gives null and the
            // handler just accepts.
            if (auto* status = dynamic_cast<CLinkStatusDialog*>(&d)) {
                EXPECT_EQ(Frame()->GetDataConsumer(6), status);
                // The debug dialog asks the board again on a refresh, which accounts for the
                // single message expected in debug mode; the view sends none.
                status->Refresh();
            }
            return QDialog::Accepted;
        };
        auto* m = new CMessage(HOST_CMD_READ_LINK_STATUS, 4, static_cast<std::uint32_t>(payload.size()), payload.data());
        EXPECT_TRUE(Frame()->OnDeviceMessage(m));   // taken (and deleted) by the frame
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_EQ(dialogs[0], debug ? "CLinkStatusDialog" : "CLinkViewDlg");
        EXPECT_EQ(Commands(), debug ? std::vector<std::uint16_t>{HOST_CMD_READ_LINK_STATUS} : std::vector<std::uint16_t>{});
        // The debug dialog must have given up consumer 6 when it closed, or later data would go to
        // a destroyed object.
        EXPECT_EQ(Frame()->GetDataConsumer(6), nullptr);
    }
}

// The dialog at its opening size shows its whole range, a 64-bit one too,
// and cuts no other text.
TEST_F(HardwareCommandsTest, SystemMemoryAllocationShowsItsWholeRange) {
    // The first base fits into 32 bits and the second does not, so the range field is measured
    // with short and with long addresses.
    for (const std::uint64_t base : {0xFFF00000ull, 0x0000123456780000ull}) {
        CQbWinDriver::Backend().Configure(base, 2u << 20);
        std::vector<std::string> cut;
        std::string range;
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            auto& dialog = dynamic_cast<CSystemMemoryAllocation&>(d);
            dialog.SizeList()->setCurrentIndex(0);
            dialog.Allocate();
            d.show();
            // Lets the layout and the first paint happen, since widget widths are not final before
            // the shown dialog has handled its events.
            QApplication::processEvents();
            cut = qbtest::ClippedTexts(d);
            // Reads the first line edit found; the dialog must have at least one, as the list
            // would otherwise yield a null pointer.
            range = d.findChildren<QLineEdit*>().value(0)->text().toStdString();
            // Gives the block back before the dialog ends, so that the next Configure starts with
            // nothing allocated.
            dialog.Free();
            return d.result();
        };
        Frame()->ExecuteCommand(res::ID_TOOLS_SYSTEM_MEMORY);
        EXPECT_FALSE(range.empty()) << base;
        // The front() call is evaluated only when the check fails, and then the vector has an
        // element.
        EXPECT_TRUE(cut.empty()) << cut.front();
    }
    // The backend is shared by the whole process, so the default base and capacity are put back
    // for the tests that run later.
    CQbWinDriver::Backend().Configure(CSimulatedHostMemory::kDefaultBase, CSimulatedHostMemory::kDefaultCapacity);
}

TEST_F(HardwareCommandsTest, SystemMemoryAllocationWritesItsRangeLine) {
    CQbWinDriver::Backend().Configure(0xFFF00000ull, 2u << 20);
    modalAnswer = [](QDialog& d) -> std::optional<int> {
        auto& dialog = dynamic_cast<CSystemMemoryAllocation&>(d);
        dialog.SizeList()->setCurrentIndex(0);   // 64K
        // Not freed here: the block must outlive the dialog, as the host memory size and the
        // status page are checked after it has closed.
        dialog.Allocate();
        return d.result();
    };
    Frame()->ExecuteCommand(res::ID_TOOLS_SYSTEM_MEMORY);
    // 64K is 0x10000 bytes, so the last address is 0xFFF00000 + 0xFFFF = 0xFFF0FFFF; the range is
    // shown with its end included.
    EXPECT_EQ(LastLine(), "System Memory Allocation (PCI address range): 0xFFF00000 - 0xFFF0FFFF");
    EXPECT_EQ(Frame()->GetHostMemory().size, 65536u);
    const auto* log = dynamic_cast<CStatusLog*>(Frame()->GetStatusLog());
    // The exerciser's PC memory target on the Current Status page.
    EXPECT_EQ(log->CurrentPage()->Model().PcMemoryText(), "PC Memory Target: FFF00000-FFF0FFFF");
    modalAnswer = [](QDialog& d) -> std::optional<int> {
        dynamic_cast<CSystemMemoryAllocation&>(d).Free();
        return d.result();
    };
    // A second dialog frees what the first one allocated, so the block belongs to the shared
    // backend and not to a dialog object.
    Frame()->ExecuteCommand(res::ID_TOOLS_SYSTEM_MEMORY);
    EXPECT_EQ(LastLine(), "System Memory Allocation (PCI address range): None");
    EXPECT_EQ(log->CurrentPage()->Model().PcMemoryText(), "PC Memory Target: (None)");
    EXPECT_EQ(CQbWinDriver::Backend().BlockCount(), 0u);
    CQbWinDriver::Backend().Configure(CSimulatedHostMemory::kDefaultBase, CSimulatedHostMemory::kDefaultCapacity);
}

} // namespace

namespace {

// The board display settings: 43 only for type 6 and up with a link width,
// then 103 with the workspace's trigger output and 33 with its LED mask,
// bit 7 kept up to bus 1 and bit 13 only on bus 4; nothing for the host
// exerciser.
TEST_F(HardwareCommandsTest, BoardDisplaySettingsFromTheWorkspace) {
    workspace::CWorkSpace* ws = peer->WorkSpace();
    ASSERT_NE(ws, nullptr);
    ws->SetTriggerSource(1);
    ws->SetTriggerPolarity(1);
    // Bits 7 and 13 depend on the bus and bit 0 does not. On bus 1 the mask becomes bits 7 and 0,
    // on bus 2 bit 0 alone, on bus 4 bits 13 and 0.
    ws->SetLedDisplayType((1u << 7) | (1u << 13) | 1u);
    // The width of 4 satisfies the link width condition, so whether 43 is sent depends on the
    // product alone; the 0-slot board on bus 4 shows that the bus does not decide it.
    peer->SetLinkSettings({0x08, 4, 0, 0});
    struct Case { std::int32_t product, bus; std::uint32_t flags; std::vector<std::uint16_t> commands; std::uint32_t led; };
    const Case cases[] = {
        {kProductPci, 1, 0, {HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33}, (1u << 7) | 1u},
        {kProductVme, 2, 0, {HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33}, 1u},
        {kProductXmc, 4, 0, {HOST_CMD_CONTROL_43, HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33}, (1u << 13) | 1u},
        {kProductPciZeroSlot, 4, 0, {HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33}, (1u << 13) | 1u},
        {kProductXmc, 4, kHwCapHostExerciser, {}, 0},
    };
    for (const Case& c : cases) {
        Board(MakeBoard(c.product, c.bus, c.flags));
        sent.clear();
        peer->SendBoardDisplaySettings();
        EXPECT_EQ(Commands(), c.commands) << c.product << "/" << c.bus;
        // The host exerciser row sends nothing, and indexing from the end of an empty list would
        // wrap around.
        if (c.commands.size() < 2) continue;
        // Counted from the end, because 43 may or may not come first. The payload is two 32-bit
        // words, trigger source 1 and polarity 1.
        EXPECT_EQ(sent[sent.size() - 2].payload, (std::vector<std::uint8_t>{1, 0, 0, 0, 1, 0, 0, 0}));
        EXPECT_EQ(sent.back().payload, U32(c.led)) << c.product << "/" << c.bus;
    }
}

// A 16-byte link settings reply is kept and asks for the hardware options;
// other lengths change nothing and send nothing.
TEST_F(HardwareCommandsTest, LinkSettingsReplyKeptThenOptionsAsked) {
    Board(MakeBoard(kProductXmc, 4, 0));
    // Five words, so that even the 20-byte message reads from memory that exists. The fifth must
    // never appear in the settings.
    const std::uint32_t w[5] = {0x19, 8, 0x0F, 0xF0, 7};
    for (std::uint32_t length : {12u, 20u, 0u}) {
        sent.clear();
        Frame()->OnDeviceMessage(new CMessage(HOST_CMD_CONTROL_42, 4, length, w));
        EXPECT_TRUE(sent.empty()) << length;
        // The settings must still be the defaults after each refused length, not partly filled
        // from the words that did arrive.
        EXPECT_EQ(peer->LinkSettings(), hwoptions::LinkSettings{}) << length;
    }
    sent.clear();
    Frame()->OnDeviceMessage(new CMessage(HOST_CMD_CONTROL_42, 4, 16, w));
    EXPECT_EQ(peer->LinkSettings(), (hwoptions::LinkSettings{0x19, 8, 0x0F, 0xF0}));
    EXPECT_EQ(Commands(), std::vector<std::uint16_t>{HOST_CMD_HW_OPTIONS});
}

}  // namespace

#include "app/HwOptionsLink.h"
#include "app/Profile.h"
#include "comm/ui/HWOptionCarrierCPciPropPg.h"
#include "comm/ui/HWOptionCarrierPropPg.h"
#include "comm/ui/HWOptionNetworkConnectionPropPg.h"
#include "comm/ui/HWOptionPropSheet.h"
#include "comm/ui/HWOptionsLedDisplay.h"
#include "setup/ui/CSetupOptionLinkPropPg.h"

#include <QButtonGroup>
#include <QLabel>

namespace {

// A received network record: DHCP, "Auto Detect" with APIPA, port 24001,
// the bytes the host does not read set to markers.
std::vector<std::uint8_t> OptionsRecord() {
    // 76 bytes is the one length the sheet opens for; tests below try 75 and 77 and get nothing.
    std::vector<std::uint8_t> r(76, 0);
    const std::uint8_t address[4] = {10, 0, 0, 5};
    std::memcpy(&r[4], address, 4);
    r[28] = 3;
    // The port is stored high byte first: 0x5DC1 = 93 * 256 + 193 = 24001.
    r[34] = 0x5D;
    r[35] = 0xC1;
    // Each marker differs by its position, for example 0xCA at 42 and 0xE8 at 72, so a byte that
    // is lost or moved on the way back shows up when the written record is compared.
    for (std::size_t at : {42u, 43u, 48u, 56u, 64u, 72u}) r[at] = static_cast<std::uint8_t>(0xA0 + at);
    return r;
}

// Adds the options sheet to the hardware fixture. The sheet opens on the device's reply and not on
// the menu command, so its tests hand in that reply themselves.
class HardwareOptionsSheetTest : public HardwareCommandsTest {
protected:
    // Runs the sheet on the reply; act works on it, then it ends with result.
    void Run(const std::function<void(CHWOptionPropSheet&)>& act, int result = QDialog::Accepted,
             std::vector<std::uint8_t> record = OptionsRecord()) {
        // Done on each run, so tests can call it repeatedly and find just the results of the last
        // call. The titles are renewed only when a sheet opens.
        sent.clear();
        boxes.clear();
        dialogs.clear();
        modalAnswer = [&](QDialog& d) -> std::optional<int> {
            // A cast to a reference throws if some other dialog came up, so a wrong dialog cannot
            // pass unnoticed.
            auto& sheet = dynamic_cast<CHWOptionPropSheet&>(d);
            titles.clear();
            for (int i = 0; i < sheet.PageCount(); ++i) titles.push_back(sheet.Page(i)->Title().toStdString());
            if (act) act(sheet);
            // Only an accepted run goes through accept(), where the pages hand over their changes;
            // any other result ends the sheet as Cancel does.
            if (result == QDialog::Accepted) sheet.accept();
            return result;
        };
        Frame()->OnDeviceMessage(new CMessage(HOST_CMD_HW_OPTIONS, 4, static_cast<std::uint32_t>(record.size()), record.data()));
        // The handler refers to this call's parameters, so it must not stay behind after they are
        // gone.
        modalAnswer = {};
    }
    std::vector<std::string> titles;
};

TEST_F(HardwareOptionsSheetTest, PagesPerProduct) {
    const std::string carrier = "Exerciser Function / Bus Mode", trigger = "Trigger Output", network = "Network Connection",
                      led = "LED Display";
    struct Case { std::int32_t product, bus; std::uint32_t flags; std::vector<std::string> pages; };
    // The first pages follow the board: carrier settings on the PCI kinds, two pages for the
    // 0-slot board, the link page for XMC, none for VME. PMC has no LED page, and a host exerciser
    // keeps the network page alone, whatever its product.
    const Case cases[] = {
        {kProductPci, 0, 0, {carrier, trigger, network, led}},
        {kProductCompactPci, 1, 0, {carrier, trigger, network, led}},
        {kProductPmc, 0, 0, {carrier, trigger, network}},
        {kProductVme, 2, 0, {trigger, network, led}},
        {kProductPciZeroSlot, 0, 0, {"Exerciser Function / Test Bus Mode", "Host Bus", trigger, network, led}},
        {kProductXmc, 4, 0, {"Link", trigger, network, led}},
        {kProductPci, 0, kHwCapHostExerciser, {network}},
    };
    for (const Case& c : cases) {
        Board(MakeBoard(c.product, c.bus, c.flags));
        Run({}, QDialog::Rejected);
        EXPECT_EQ(titles, c.pages) << c.product;
        EXPECT_TRUE(sent.empty()) << c.product;   // Cancel sends nothing
    }
    // Other reply lengths open nothing.
    for (std::size_t length : {0u, 75u, 77u}) {
        // Accepted is passed on purpose: if a sheet did open for such a length, it would be
        // confirmed and its messages would show.
        Run({}, QDialog::Accepted, std::vector<std::uint8_t>(length, 0));
        EXPECT_TRUE(dialogs.empty()) << length;
        EXPECT_TRUE(sent.empty()) << length;
    }
}

TEST_F(HardwareOptionsSheetTest, OkUnchangedSendsOnlyTheDisplaySettingsAndTheRecordRequest) {
    struct Case { std::int32_t product, bus; std::vector<std::uint16_t> commands; };
    // A link width is needed for the XMC row, which expects 43 among the display settings.
    peer->SetLinkSettings({0x08, 4, 0, 0});
    const Case cases[] = {
        {kProductPci, 1, {HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33, HOST_CMD_GET_BOARD_INFO}},
        {kProductCompactPci, 0, {HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33, HOST_CMD_GET_BOARD_INFO}},
        {kProductPciZeroSlot, 0, {HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33, HOST_CMD_GET_BOARD_INFO}},
        {kProductXmc, 4, {HOST_CMD_CONTROL_43, HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33, HOST_CMD_GET_BOARD_INFO}},
    };
    for (const Case& c : cases) {
        HwInfo_T r = MakeBoard(c.product, c.bus, kHwCapLowFrequencyImage);
        // These register values include settings that have no button on some boards. A group with
        // nothing checked must not be read as a change, or OK would overwrite the stored value.
        r.carrierNvRegister = 0x45;   // E2, bus index 1
        r.thirdNvRegister = 0x9C;     // bus 4 (0-slot: no button), manual clock, frequency 7 (no button)
        Board(r);
        Run({});
        EXPECT_EQ(Commands(), c.commands) << c.product;
        EXPECT_TRUE(boxes.empty()) << c.product;
        // The low frequency capability is set on all these records, and an untouched box must not
        // leave an exerciser variant to be loaded.
        EXPECT_EQ(peer->PendingExerciserVariant(), 0);
    }
}

TEST_F(HardwareOptionsSheetTest, FunctionMovesTheBusModeAndTheClockRuleDisables) {
    Board(MakeBoard(kProductPci, 1, 0));
    Run([](CHWOptionPropSheet& sheet) {
        CHWOptionCarrierPropPg& page = sheet.CarrierPage();
        // The two halves try both directions: a PCI-X mode is moved to PCI 66 when the function
        // becomes PCI only, and a PCI mode is moved to PCI-X 66 when it becomes E2. Modes the
        // function cannot use are disabled.
        page.BusModeButtons()->button(3)->setChecked(true);      // PCI-X 133
        page.FunctionButtons()->button(1)->setChecked(true);     // PCI only
        EXPECT_EQ(page.BusModeButtons()->checkedId(), 1);        // PCI 66
        EXPECT_FALSE(page.BusModeButtons()->button(2)->isEnabled());
        page.BusModeButtons()->button(0)->setChecked(true);      // PCI 33
        page.FunctionButtons()->button(2)->setChecked(true);     // E2
        EXPECT_EQ(page.BusModeButtons()->checkedId(), 2);        // PCI-X 66
        EXPECT_FALSE(page.BusModeButtons()->button(0)->isEnabled());
        EXPECT_TRUE(page.FunctionButtons()->button(4)->isHidden());
    });
    // The function and the bus mode changed: 28 {2}, 30 {2, 0}.
    EXPECT_EQ(Commands(), (std::vector<std::uint16_t>{HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33, HOST_CMD_CONTROL_28,
                                                       HOST_CMD_CONTROL_30, HOST_CMD_GET_BOARD_INFO}));
    EXPECT_EQ(sent[2].payload, U32(2));
    // The mode sent is 2, the one the page moved to by itself, not the 0 that was clicked last.
    EXPECT_EQ(sent[3].payload, (std::vector<std::uint8_t>{2, 0, 0, 0, 0, 0, 0, 0}));

    struct Case { std::uint32_t period; bool enabled; };
    // A 7500 ps period is about 133 MHz and rules out functions 0 and 1; 30000 ps is about 33 MHz
    // and allows them. A period of 0 restricts nothing.
    for (const Case& c : {Case{7500, false}, Case{0, true}, Case{30000, true}}) {
        HwInfo_T r = MakeBoard(kProductCompactPci, 1, 0);
        r.clockPeriodPs = c.period;
        Board(r);
        Run([&](CHWOptionPropSheet& sheet) {
            QButtonGroup* f = sheet.CPciPage().FunctionButtons();
            EXPECT_EQ(f->button(0)->isEnabled(), c.enabled) << c.period;
            EXPECT_EQ(f->button(1)->isEnabled(), c.enabled) << c.period;
            EXPECT_TRUE(f->button(2)->isEnabled());
            EXPECT_FALSE(sheet.CPciPage().FrequencyButtons()->button(0)->isEnabled());   // no system controller
        }, QDialog::Rejected);
    }
    // With no exerciser on the board the page is still there, but it shows its note and its
    // function buttons are disabled.
    Board(MakeBoard(kProductPci, 0, kHwCapNoExerciser));
    Run([](CHWOptionPropSheet& sheet) {
        EXPECT_FALSE(sheet.CarrierPage().Note()->isHidden());
        EXPECT_FALSE(sheet.CarrierPage().FunctionButtons()->button(0)->isEnabled());
    }, QDialog::Rejected);
}

TEST_F(HardwareOptionsSheetTest, NetworkChangeWarnsThenSetsRebootsAndOverIpDisconnects) {
    Board(MakeBoard(kProductPci, 0, 0));
    auto slowHalf = [](CHWOptionPropSheet& sheet) { sheet.NetworkPage().LinkSpeedList()->setCurrentIndex(4); };
    // The messages are the same for both interface types; only over the network, type 3, does the
    // warning speak of the connection being cut.
    for (int type : {3, 1}) {
        peer->SetInterfaceType(type);
        Run(slowHalf);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "IP settings changed");
        EXPECT_EQ(boxes[0].text.find("disconnnected") != std::string::npos, type == 3);
        // The display settings go out twice, once for the sheet and once more after the reboot
        // command.
        EXPECT_EQ(Commands(), (std::vector<std::uint16_t>{HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33, HOST_CMD_SET_HW_OPTIONS,
                                                           HOST_CMD_REBOOT, HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33,
                                                           HOST_CMD_GET_BOARD_INFO}));
        std::vector<std::uint8_t> expected = OptionsRecord();
        // The only byte that may differ from the received record; the marker bytes must come back
        // as they arrived.
        expected[28] = 1;   // APIPA alone
        EXPECT_EQ(sent[2].payload, expected);
    }
    // Cancel in the warning drops only the network change.
    answer = uikit::IDCANCEL;
    Run([&](CHWOptionPropSheet& sheet) {
        slowHalf(sheet);
        sheet.CarrierPage().BusModeButtons()->button(1)->setChecked(true);
    });
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Commands(), (std::vector<std::uint16_t>{HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33, HOST_CMD_CONTROL_30,
                                                       HOST_CMD_GET_BOARD_INFO}));
}

// The sheet and its warning run the event loop: a board that restarts, or
// another one connected, while they are up gets nothing of what was chosen
// for the one they showed; a second reply opens no second sheet.
TEST_F(HardwareOptionsSheetTest, ABoardThatWentWhileTheSheetWasUpGetsNothingOfIt) {
    Board(MakeBoard(kProductPci, 0, 0));
    peer->SetInterfaceType(1);
    const auto network = [](CHWOptionPropSheet& sheet) { sheet.NetworkPage().LinkSpeedList()->setCurrentIndex(4); };
    struct Case {
        const char* what;
        std::vector<std::uint32_t> events;
        bool inWarning;   // the events come while the network warning is up, else while the sheet is
    };
    const Case cases[] = {
        {"the board restarts", {kMsgLinkLost, kMsgIdentityRestored}, false},
        {"another board connected", {kMsgDisconnected, kMsgIdentityConfirmed}, false},
        {"the board restarts during the warning", {kMsgLinkLost, kMsgIdentityRestored}, true},
        {"nothing", {}, true},
    };
    for (const Case& c : cases) {
        const auto deliver = [&] {
            // Each list with events takes the board away and then reports an identity again, so at
            // the end of the sheet there is a board once more, just not the one whose settings
            // were shown.
            for (const std::uint32_t event : c.events) Frame()->OnConnectionEvent(event, 0xFFFF);
            // A second reply while the sheet is up.
            const std::vector<std::uint8_t> record = OptionsRecord();
            Frame()->OnDeviceMessage(
                new CMessage(HOST_CMD_HW_OPTIONS, 4, static_cast<std::uint32_t>(record.size()), record.data()));
            sent.clear();   // what the events themselves ask of the board
        };
        // Takes the place of the fixture's responder, because the events have to arrive while the
        // box is still waiting for its answer; AnswerMessageBoxes() puts the usual one back
        // afterwards.
        uikit::SetMessageBoxResponder([&](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r);
            if (c.inWarning) deliver();
            return uikit::IDOK;
        });
        Run([&](CHWOptionPropSheet& sheet) {
            // The network change is made in every case, so there is always something to send and a
            // warning to ask for unless the sheet is dropped first.
            network(sheet);
            if (!c.inWarning) deliver();
        });
        AnswerMessageBoxes();
        EXPECT_EQ(dialogs.size(), 1u) << c.what;
        // The row without events is the control: the second reply alone must not stop the sheet
        // from applying its change, so the reboot is expected here.
        if (c.events.empty()) {
            const std::vector<std::uint16_t> commands = Commands();
            EXPECT_NE(std::find(commands.begin(), commands.end(), HOST_CMD_REBOOT), commands.end()) << c.what;
        } else {
            EXPECT_TRUE(sent.empty()) << c.what << ": " << (sent.empty() ? 0 : sent[0].command);
        }
    }
}

TEST_F(HardwareOptionsSheetTest, RunningModuleRefusesTheFunctionOnceAndLowFrequencySetsTheVariant) {
    HwInfo_T r = MakeBoard(kProductPci, 1, 0);
    r.carrierNvRegister = 0x20;   // automatic, bus index 0
    Board(r);
    Frame()->SetAnalyzerState(1);
    Run([](CHWOptionPropSheet& sheet) {
        sheet.CarrierPage().FunctionButtons()->button(3)->setChecked(true);
        // Function and low frequency image are both refused while the analyzer runs, yet one box
        // covers them. The bus mode is not bound by this and is sent as 30.
        sheet.CarrierPage().LowFrequencyBox()->setChecked(true);
        sheet.CarrierPage().BusModeButtons()->button(1)->setChecked(true);
    });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "All 'modules' must be halted to change exerciser functionality!");
    EXPECT_EQ(boxes[0].caption, "Hardware Options");
    EXPECT_EQ(Commands(), (std::vector<std::uint16_t>{HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33, HOST_CMD_CONTROL_30,
                                                       HOST_CMD_GET_BOARD_INFO}));
    EXPECT_EQ(peer->PendingExerciserVariant(), 0);
    Frame()->SetAnalyzerState(0);
    // Turning the box on leaves variant 2 pending and turning it off leaves 1; a cancelled warning
    // leaves 0.
    struct Case { std::uint32_t flags; int answerWith; int variant; };
    for (const Case& c : {Case{0, uikit::IDOK, 2}, Case{kHwCapLowFrequencyImage, uikit::IDOK, 1},
                          Case{0, uikit::IDCANCEL, 0}}) {
        Board(MakeBoard(kProductPci, 1, c.flags));
        answer = c.answerWith;
        // 7 is none of the expected results, so every case, the cancelled one too, has to write
        // the variant itself.
        peer->SetPendingExerciserVariant(7);
        // The box follows the capability flag at first, so setting it to the opposite is a real
        // change in each case.
        Run([&](CHWOptionPropSheet& sheet) { sheet.CarrierPage().LowFrequencyBox()->setChecked(!c.flags); });
        ASSERT_EQ(boxes.size(), 1u) << c.flags;
        EXPECT_EQ(boxes[0].caption, "Hardware Options Warning");
        EXPECT_EQ(peer->PendingExerciserVariant(), c.variant) << c.flags;
    }
}

// Under "Automatic Link Width" the width the link trained to shows checked
// (greyed), and lane polarity lists the link's lanes only; turned off, the
// width starts from the trained one and its lanes.
TEST_F(HardwareOptionsSheetTest, AutomaticWidthShowsTheTrainedWidthAndItsLanes) {
    struct Case { unsigned trained; int button; int lanes; };
    // Trained widths 1, 4 and 8 map to buttons 0, 2 and 3. With width 0 no button is checked,
    // which Qt reports as -1, and all eight lanes stay listed.
    for (const Case& c : {Case{4, 2, 4}, Case{1, 0, 1}, Case{8, 3, 8}, Case{0, -1, 8}}) {
        HwInfo_T r = MakeBoard(kProductXmc, 4, 0);
        r.linkWidth = c.trained;
        Board(r);
        // The stored width is 1, so in the rows trained to 4 and 8 the checked button can only
        // have come from the board record.
        peer->SetLinkSettings({0x08 | 0x10, 1, 0, 0});   // automatic width and polarity
        Run([&](CHWOptionPropSheet& sheet) {
            auto* link = dynamic_cast<CSetupOptionLinkPropPg*>(sheet.Page(0));
            ASSERT_NE(link, nullptr);
            ASSERT_TRUE(link->AutoBox(0)->isChecked());
            EXPECT_EQ(link->WidthButtons()->checkedId(), c.button) << c.trained;
            for (QAbstractButton* b : link->WidthButtons()->buttons()) EXPECT_FALSE(b->isEnabled());
            for (int lane = 0; lane < 8; ++lane)
                for (bool up : {true, false})
                    EXPECT_EQ(link->LaneBox(up, lane)->isHidden(), lane >= c.lanes) << c.trained << " L" << lane;
            // Turning the automatic off is tried once, with the link trained to x4; this returns
            // from the lambda, not from the test.
            if (c.trained != 4) return;
            link->AutoBox(0)->click();
            EXPECT_EQ(link->WidthButtons()->checkedId(), 2);
            EXPECT_TRUE(link->WidthButtons()->button(2)->isEnabled());
            // isVisibleTo() answers for the page without needing it on screen. Lanes 3 and 4 are
            // the two sides of the limit for a four-lane link.
            EXPECT_TRUE(link->LaneBox(true, 3)->isVisibleTo(link));
            EXPECT_TRUE(link->LaneBox(true, 4)->isHidden());
        }, QDialog::Rejected);
    }
    // Left automatic, the stored settings stay as they were.
    EXPECT_EQ(peer->LinkSettings(), (hwoptions::LinkSettings{0x18, 1, 0, 0}));
}

// At the sheet's opening size no page cuts a text: the tab row without
// scroll arrows, every label, radio, check and field as wide as its text.
TEST_F(HardwareOptionsSheetTest, NoTextIsCutAtTheOpeningSize) {
    for (const std::int32_t product : {kProductXmc, kProductPci, kProductPciZeroSlot}) {
        HwInfo_T r = MakeBoard(product, product == kProductXmc ? 4 : 0, 0);
        r.linkWidth = 4;
        Board(r);
        Run([&](CHWOptionPropSheet& sheet) {
            // The sheet is really shown, since text can be measured against widgets only after
            // they have been laid out at the opening size.
            sheet.show();
            for (int page = 0; page < sheet.PageCount(); ++page) {
                // Each page is brought to the front before it is measured. A failure leaves only
                // the lambda, and the next product is still tried.
                ASSERT_TRUE(sheet.SetActivePage(page));
                QApplication::processEvents();
                const std::vector<std::string> cut = qbtest::ClippedTexts(sheet);
                EXPECT_TRUE(cut.empty()) << product << " " << sheet.Page(page)->Title().toStdString() << ": " << cut.front();
            }
        }, QDialog::Rejected);
    }
}

TEST_F(HardwareOptionsSheetTest, LinkSettingsWrittenPerBoardAndReadAtTheNextPcieRecord) {
    HwInfo_T r = MakeBoard(kProductXmc, 4, 0);
    // The serial number forms the name of the profile section, so settings are kept separately for
    // each board.
    r.serialNumber = 77001;
    Board(r);
    peer->SetLinkSettings({0x08, 4, 0, 0});   // automatic width
    Run([](CHWOptionPropSheet& sheet) {
        auto* link = dynamic_cast<CSetupOptionLinkPropPg*>(sheet.Page(0));
        ASSERT_NE(link, nullptr);
        link->AutoBox(0)->setChecked(false);
        link->WidthButtons()->button(2)->setChecked(true);   // x4
        link->ScramblingButtons()->button(2)->setChecked(true);
    });
    // The options word goes from 0x08 to 0x04: bit 3 was the automatic width and is gone, and
    // scrambling button 2 adds bit 2. The width is 4 for x4.
    const hwoptions::LinkSettings expected{0x04, 4, 0, 0};
    EXPECT_EQ(peer->LinkSettings(), expected);
    const app::CProfile profile;
    // The default 99 differs from both expected values, so a key that was never written fails the
    // check.
    EXPECT_EQ(profile.GetInt("LinkSettings_77001", "Options", 99), 0x04u);
    EXPECT_EQ(profile.GetInt("LinkSettings_77001", "LinkWidth", 99), 4u);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].command, HOST_CMD_CONTROL_43);
    // The settings travel as four 32-bit words: options 4, width 4 and two zeros.
    EXPECT_EQ(sent[0].payload, (std::vector<std::uint8_t>{4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The next PCI Express record with the analyzer query pending reads it back.
    peer->SetLinkSettings({});
    Frame()->OnConnectionEvent(kMsgIdentityConfirmed, 0xFFFF);
    HwInfo_T next = r;
    next.capabilityFlags = kHwCapSimulator;   // a plug-in: no firmware images to compare
    next.clockPeriodPs = 4000;
    next.linkWidth = 4;
    sent.clear();
    // The record is handed over as raw bytes in its full size, the form in which the board
    // delivers it.
    EXPECT_TRUE(Frame()->OnDeviceMessage(new CMessage(HOST_CMD_BOARD_INFO, 0, sizeof next, &next)));
    EXPECT_EQ(peer->LinkSettings(), expected);
    // Searched for and not taken by position, because a new board record leads to other messages
    // as well.
    const auto c43 = std::find_if(sent.begin(), sent.end(), [](const Sent& m) { return m.command == HOST_CMD_CONTROL_43; });
    ASSERT_NE(c43, sent.end());
    EXPECT_EQ(c43->payload, (std::vector<std::uint8_t>{4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

}  // namespace

namespace {

// Ctrl+Shift+P acts only on a network device; when the device refuses the
// switch the box says so and the flag and its profile value stay as they were.
TEST_F(HardwareCommandsTest, DevicePingKeyRefusedOrNotANetworkDevice) {
    const app::CProfile profile;
    struct Case {
        int interfaceType;
        std::vector<std::string> texts;
    };
    // Each row gives the box texts expected for one interface type; an empty list means the key
    // must not even open a box.
    const Case cases[] = {
        {1, {}},                                 // USB: nothing happens
        {0, {}},                                 // no device
        {3, {"Disable device ping failed!"}},   // network, but no device takes the switch
    };
    Frame()->activateWindow();
    // The shortcut works only in an active window, so the key must not be sent before activation
    // has been confirmed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    for (const Case& c : cases) {
        peer->SetInterfaceType(c.interfaceType);
        boxes.clear();
        QTest::keyClick(Frame(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        std::vector<std::string> texts;
        for (const auto& b : boxes) {
            texts.push_back(b.text);
            EXPECT_EQ(b.caption, "Device ping");
            // The mask keeps the icon bits of the box type and leaves out the button bits.
            EXPECT_EQ(b.type & 0xF0u, unsigned(uikit::MB_ICONINFORMATION));
        }
        EXPECT_EQ(texts, c.texts) << c.interfaceType;
        EXPECT_EQ(Frame()->GetDevicePing(), 1) << c.interfaceType;
        // 7 is the default handed in, so getting it back shows that the key does not exist in the
        // profile, which a comparison with the current setting 1 could not show.
        EXPECT_EQ(profile.GetInt("DevicePingSetting", "DevicePingEnable", 7), 7u) << "not written, " << c.interfaceType;
    }
}

} // namespace
