// The main frame's instrument maintenance commands of the Tools menu: the
// hardware connection, the Hardware submenu (options, information, device
// name, checksums, self test, reset), the link status request, the
// compliance checker start and the host PC commands.
#include "app/ui/MainFrame.h"
#include "app/ui/BusyFlag.h"
#include "app/ui/Quorbit2000App.h"
#include "uikit/DocTemplate.h"

#include <algorithm>
#include <cstring>

#include "app/HardwareCommandRules.h"
#include "app/HardwareInfoReport.h"
#include "app/HwOptionsLink.h"
#include "app/Profile.h"
#include "panes/workspace/ui/CWorkSpace.h"
#include "panes/logs/ui/CStatusLog.h"
#include "comm/CommDispatcher.h"
#include "comm/DeviceCommands.h"
#include "comm/ui/ChangeDeviceNameDialog.h"
#include "comm/ui/CommunicationTestDlg.h"
#include "comm/ui/CreateChecksumDialog.h"
#include "comm/ui/DeviceDialogContext.h"
#include "app/CrashHandler.h"
#include "comm/ui/HiddenDebugCommandsDlg.h"
#include "comm/ui/HwInfoDialog.h"
#include "comm/ui/HwResetDlg.h"
#include "comm/ui/HWOptionCarrierCPciPropPg.h"
#include "comm/ui/HWOptionCarrierHostNullSlotPropPg.h"
#include "comm/ui/HWOptionCarrierNullSlotPropPg.h"
#include "comm/ui/HWOptionCarrierPropPg.h"
#include "comm/ui/HWOptionNetworkConnectionPropPg.h"
#include "comm/ui/HWOptionPropSheet.h"
#include "comm/ui/HWOptionTriggerPropPg.h"
#include "comm/ui/HWOptionsLedDisplay.h"
#include "comm/ui/LinkStatusDialog.h"
#include "comm/ui/LinkViewDlg.h"
#include "comm/ui/SelftestDlg.h"
#include "comm/ui/HostExerciserSettingsDialog.h"
#include "comm/ui/SystemMemoryAllocation.h"
#include "comm/QbWinDriver.h"

#include "setup/ui/CSetupOptionLinkPropPg.h"
#include "uikit/CmdUI.h"

#include <QAction>
#include <QKeySequence>

#include <chrono>
#include <thread>
#include "uikit/MessageBox.h"

namespace {
// Serves the instrument maintenance commands, from the check that enables a menu entry to the
// messages sent to the board. Several handlers just send a device command; the dialog opens later,
// when data is passed to methods such as ShowHardwareOptions or ShowLinkStatus. Modal dialogs run
// the event loop, so the board can change under them: the options and debug dialogs save
// deviceTurn_ before and compare it after, and open flags keep out a second one. Accepted display
// choices go to the work space and linkSettings_, from which SendBoardDisplaySettings builds its
// messages.
constexpr const char* kRebootRequestText = "Please wait while Halvarex is rebooted (connection lost and reestablished) ......";
}  // namespace

// Takes a snapshot for the rule functions, which then need no access to the frame. Just state 1
// counts as connected; the Disconnect entry is wider and accepts each state other than 0.
app::HardwareCommandFacts CMainFrame::GetHardwareCommandFacts() const {
    app::HardwareCommandFacts f;
    f.connected = connectionState_ == 1;
    f.capabilityFlags = hwInfo_.capabilityFlags;
    f.productType = hwInfo_.productType;
    f.busType = hwInfo_.busType;
    f.debugMode = debugMode_ != 0;
    f.analyzer = analyzerState_;
    f.statistics = statisticsState_;
    f.checker = protocolCheckerState_;
    f.exerciserIdle = IsExerciserIdle();
    f.deviceFixed = dispatcher_ && dispatcher_->IsCurrentDeviceFixed();
    return f;
}

void CMainFrame::RegisterHardwareCommands() {
    using app::HardwareCommand;
    // The inner lambda copies command and the frame pointer, as it runs after this function has
    // returned. The facts are gathered at each update, so an entry follows the connection, run and
    // debug states.
    auto rule = [this](res::Id id, HardwareCommand command) {
        OnUpdate(id, [this, command](uikit::CmdUI& ui) {
            const app::HardwareCommandState s = app::EvaluateHardwareCommand(command, GetHardwareCommandFacts());
            ui.Enable(s.enabled, s.reason);
        });
    };
    OnCommand(res::ID_TOOLS_HARDWARE_CONNECTION, [this] { dispatcher_->OnConnectCommand(); });
    OnCommand(res::ID_TOOLS_HARDWARE_DISCONNECT, [this] { DisconnectDevice(); });
    OnUpdate(res::ID_TOOLS_HARDWARE_DISCONNECT,
             [this](uikit::CmdUI& ui) { ui.Enable(connectionState_ != 0, "no device is connected"); });

    OnCommand(res::ID_HARDWARE_OPTIONS, [this] { OnHardwareOptions(); });
    rule(res::ID_HARDWARE_OPTIONS, HardwareCommand::Options);
    OnCommand(res::ID_HARDWARE_INFO, [this] { OnHardwareInfo(); });
    rule(res::ID_HARDWARE_INFO, HardwareCommand::Info);
    OnCommand(res::ID_HARDWARE_CHANGE_DEVICE_NAME, [this] { OnChangeDeviceName(); });
    rule(res::ID_HARDWARE_CHANGE_DEVICE_NAME, HardwareCommand::ChangeDeviceName);
    OnCommand(res::ID_HARDWARE_CHECKSUMS, [this] { OnChecksums(); });
    rule(res::ID_HARDWARE_CHECKSUMS, HardwareCommand::Checksums);
    OnCommand(res::ID_HARDWARE_RESET, [this] { OnHardwareReset(); });
    rule(res::ID_HARDWARE_RESET, HardwareCommand::Reset);
    OnCommand(res::ID_HARDWARE_SELFTEST, [this] { OnSelfTest(); });
    rule(res::ID_HARDWARE_SELFTEST, HardwareCommand::SelfTest);
    OnCommand(res::ID_VIEW_LINK_STATUS, [this] { SendDeviceCommand(HOST_CMD_READ_LINK_STATUS); });
    rule(res::ID_VIEW_LINK_STATUS, HardwareCommand::LinkStatus);
    OnCommand(res::ID_TOOLS_COMPLIANCE, [this] { OnComplianceTest(); });
    rule(res::ID_TOOLS_COMPLIANCE, HardwareCommand::Compliance);
    // The hidden communication test (Ctrl+Shift+T), only while the debug commands are on.
    OnCommand(res::ID_COMMUNICATION_TEST, [this] {
        if (!debugMode_) return;
        CCommunicationTestDlg dialog(MakeDeviceDialogContext(), this);
        dialog.DoModal();
    });
    // Qt triggers a shortcut just for an action that belongs to a widget. This action is hidden,
    // so without addAction the key would do nothing, even with the application context.
    if (QAction* test = CommandAction(res::ID_COMMUNICATION_TEST)) {
        test->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+T")));
        test->setShortcutContext(Qt::ApplicationShortcut);
        addAction(test);
    }
    // The hidden debug commands (Ctrl+Shift+H): connected, the board's reset
    // interrupt option is asked first (its reply opens the dialog).
    OnCommand(res::ID_HIDDEN_DEBUG_COMMANDS, [this] {
        // Two zeros ask without setting; ShowHiddenDebugCommands sends {1, 0} or {0, 1} to set the
        // option.
        const std::uint32_t words[2] = {0, 0};
        if (connectionState_ != 0) SendDeviceCommand(HOST_CMD_RESET_IRQ_OPTION, words, sizeof words);
        else ShowHiddenDebugCommands();
    });
    if (QAction* hidden = CommandAction(res::ID_HIDDEN_DEBUG_COMMANDS)) {
        hidden->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+H")));
        hidden->setShortcutContext(Qt::ApplicationShortcut);
        addAction(hidden);
    }
    // Device ping on and off (Ctrl+Shift+P, in no menu), only for a network
    // device. The flag and its profile value change before the box shows, so
    // that a connection event during the box finds them settled.
    OnCommand(res::ID_DEVICE_PING, [this] {
        if (GetInterfaceType() != CScanInfo::kInterfaceIp) return;
        // The wanted state is the opposite of the flag. If the dispatcher refuses, the flag and
        // the profile stay as they were, and the next key press tries the same direction again.
        const bool enable = devicePing_ == 0;
        if (!dispatcher_->SetKeepAlive(enable)) {
            uikit::MessageBox(enable ? "Enable device ping failed!" : "Disable device ping failed!", "Device ping",
                              uikit::MB_ICONINFORMATION, this);
            return;
        }
        devicePing_ = enable ? 1 : 0;
        app::CProfile().WriteInt("DevicePingSetting", "DevicePingEnable", static_cast<std::uint32_t>(devicePing_));
        uikit::MessageBox(enable ? "Device ping enabled" : "Device ping disabled", "Device ping",
                          uikit::MB_ICONINFORMATION, this);
    });
    if (QAction* ping = CommandAction(res::ID_DEVICE_PING)) {
        ping->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+P")));
        ping->setShortcutContext(Qt::ApplicationShortcut);
        addAction(ping);
    }
    // The debug monitor (Ctrl+Shift+D, in no menu): one at a time, while the
    // hidden debug commands are on.
    OnCommand(res::ID_EXERCISER_DEBUG_WINDOW, [this] {
        if (!debugMode_ || GetDataConsumer(9) != nullptr) return;
        if (uikit::DocTemplate* monitors = app_.GetDocTemplate(res::IDR_EXERCISER_DEBUG))
            monitors->OpenDocumentFile({});
    });
    if (QAction* monitor = CommandAction(res::ID_EXERCISER_DEBUG_WINDOW)) {
        monitor->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+D")));
        monitor->setShortcutContext(Qt::ApplicationShortcut);
        addAction(monitor);
    }
    OnCommand(res::ID_TOOLS_SYSTEM_MEMORY, [this] { OnSystemMemoryAllocation(); });
    OnCommand(res::ID_TOOLS_HOST_EXERCISER_SETTINGS, [this] {
        CHostExerciserSettingsDialog dialog(this);
        dialog.DoModal();
    });
    OnCommand(res::ID_TOOLS_CONFIGURATION_SCAN, [this] {
        ShowBusDevicesPane();
        RunFirstBusScan();   // the pane's host PC configuration scan
    });
}

// A null text selects the default wait message. It is logged before the command goes out, ahead of
// whatever the lost connection adds to the log.
void CMainFrame::RequestReboot(const char* statusText) {
    AddStatusLog(1, statusText ? statusText : kRebootRequestText);
    SendDeviceCommand(HOST_CMD_REBOOT);
}

// An override of 0 or more wins over the dispatcher; a negative one means none is set. Without a
// dispatcher the answer is 0.
int CMainFrame::GetInterfaceType() const {
    if (interfaceTypeOverride_ >= 0) return interfaceTypeOverride_;
    return dispatcher_ ? dispatcher_->GetInterfaceType() : 0;
}

void CMainFrame::LoadLinkSettings() {
    const app::CProfile profile;
    // The serial number picks the section, so hwInfo_ must already hold the record of the board
    // whose settings are wanted.
    const std::string section = app::LinkSettingsSection(hwInfo_.serialNumber);
    std::uint32_t w[4];
    // A value missing from the profile reads as 0. The order is the one ShowHardwareOptions
    // writes: options, link width, upstream polarity, downstream polarity.
    for (int i = 0; i < 4; ++i) w[i] = profile.GetInt(section, app::kLinkSettingsValues[i], 0);
    linkSettings_ = {w[0], w[1], w[2], w[3]};
}

// Fills one property sheet from the received options, the board record, the link settings and the
// work space, then applies the choices in the numbered steps. A payload that ReadHwOptions cannot
// read is dropped, as is one that arrives while a sheet is open. After the questions deviceTurn_
// is compared again, since the board may have gone before the answer came.
void CMainFrame::ShowHardwareOptions(const std::uint8_t* payload, std::uint32_t length) {
    const std::optional<hwoptions::HwOptions> received = hwoptions::ReadHwOptions(payload, length);
    if (!received || hwOptionsOpen_) return;   // one sheet at a time
    const BusyFlag open(hwOptionsOpen_);
    // The sheet and its questions run the event loop: what they chose is for
    // this board only (not one that restarted or replaced it meanwhile).
    const unsigned turn = deviceTurn_;
    // hwInfo_ can be overwritten while the sheet is open. The copy keeps the page list, the
    // profile section and the exerciser steps tied to the same board.
    const HwInfo_T board = hwInfo_;
    const std::int32_t product = board.productType;
    const bool hostExerciser = (board.capabilityFlags & kHwCapHostExerciser) != 0;
    const std::vector<hwoptions::Page> pages = hwoptions::PagesFor(product, board.capabilityFlags);
    auto shownPage = [&pages](hwoptions::Page p) { return std::find(pages.begin(), pages.end(), p) != pages.end(); };

    CSetupOptionLinkPropPg linkPage;   // outlives the sheet, which only shows it
    CHWOptionPropSheet sheet(this);
    // Kept for later, because EncodeLinkSettings takes these starting options along with the
    // edited ones.
    const setup::LinkOptions shownLink = app::DecodeLinkSettings(linkSettings_);
    if (product >= kProductXmc) {
        linkPage.options = shownLink;
        linkPage.trainedWidth = board.linkWidth;
        linkPage.Fill();
    }
    CHWOptionTriggerPropPg& trigger = sheet.TriggerPage();
    trigger.source = workSpace_ ? workSpace_->GetTriggerSource() : 0;
    trigger.polarity = workSpace_ ? workSpace_->GetTriggerPolarity() : 0;
    trigger.exerciserShown = IsExerciserEnabled(1);
    trigger.Fill();
    CHWOptionNetworkConnectionPropPg& network = sheet.NetworkPage();
    network.network = hwoptions::ReadNetwork(*received);
    network.Fill();
    const hwoptions::CarrierChoices shown = hwoptions::ReadCarrierChoices(board);
    // Stays null for a host exerciser of any product but the two tested first; no carrier values
    // are then filled or collected.
    CHWOptionCarrierPageBase* carrier = nullptr;
    if (product == kProductCompactPci) carrier = &sheet.CPciPage();
    else if (product == kProductPciZeroSlot) carrier = &sheet.NullSlotPage();
    else if (!hostExerciser) carrier = &sheet.CarrierPage();
    if (carrier) {
        carrier->choices = shown;
        carrier->Fill();
    }
    CHWOptionCarrierHostNullSlotPropPg& hostBus = sheet.HostNullSlotPage();
    hostBus.preventBridge = shown.bridge;
    hostBus.hostBusMode = shown.hostBusMode;
    hostBus.Fill();
    CHWOptionsLedDisplay& led = sheet.LedPage();
    led.mask = workSpace_ ? workSpace_->GetLedDisplayType() : 0;
    led.busType = board.busType;
    led.Fill();
    sheet.AddPages(pages, &linkPage);
    if (app_.DialogToolTips()) sheet.AddToolTips();
    if (sheet.DoModal() != QDialog::Accepted || turn != deviceTurn_) return;

    // 1: the link settings, kept per board when they changed.
    if (product >= kProductXmc) {
        linkPage.Collect();
        const hwoptions::LinkSettings chosen = app::EncodeLinkSettings(linkPage.options, shownLink);
        if (!(chosen == linkSettings_)) {
            // Set before step 3, so that SendBoardDisplaySettings below already sends the new link
            // words.
            linkSettings_ = chosen;
            app::CProfile profile;
            const std::string section = app::LinkSettingsSection(board.serialNumber);
            const std::uint32_t w[4] = {chosen.options, chosen.linkWidth, chosen.upstreamPolarity,
                                        chosen.downstreamPolarity};
            for (int i = 0; i < 4; ++i) profile.WriteInt(section, app::kLinkSettingsValues[i], w[i]);
        }
    }
    // 2, 3: trigger output and LED display, then the display settings.
    if (shownPage(hwoptions::Page::Trigger)) trigger.Collect();
    if (shownPage(hwoptions::Page::Led)) led.Collect();
    if (workSpace_) {
        // When the trigger or LED page was not shown, its Collect was skipped and the values taken
        // from the work space before the sheet opened go back.
        workSpace_->SetTriggerSource(trigger.source);
        workSpace_->SetTriggerPolarity(trigger.polarity);
        workSpace_->SetLedDisplayType(led.mask);
    }
    SendBoardDisplaySettings();
    // 4: the network settings, after the reboot warning. Over IP the
    // disconnect waits until the later steps' messages are sent: closed
    // earlier, the connection would drop them without a word.
    bool disconnectAtEnd = false;
    network.Collect();
    if (hwoptions::NetworkChanged(*received, network.network)) {
        const bool overIp = GetInterfaceType() == 3;
        // The box runs the event loop, so the turn is compared after it: network settings chosen
        // for one board must not reach another.
        if (uikit::MessageBox(hwoptions::IpChangedText(overIp), hwoptions::kIpChangedCaption,
                              uikit::MB_ICONWARNING | uikit::MB_OKCANCEL, this) == uikit::IDOK &&
            turn == deviceTurn_) {
            const hwoptions::HwOptions out = hwoptions::ApplyNetwork(*received, network.network);
            SendDeviceCommand(HOST_CMD_SET_HW_OPTIONS, out.bytes.data(), static_cast<std::uint32_t>(out.bytes.size()));
            SendDeviceCommand(HOST_CMD_REBOOT);
            SendBoardDisplaySettings();
            disconnectAtEnd = overIp;
        }
    }
    // 5-9: exerciser function, bus mode, clock, bridge, low frequency.
    hwoptions::CarrierChoices chosen = shown;
    // chosen starts as a copy of shown, so a page that was left out counts as unchanged in
    // PlanExerciserSteps. carrier alone is not enough, since it is set by product while pages
    // decides what the user could see.
    const bool carrierShown = carrier && (shownPage(hwoptions::Page::Carrier) || shownPage(hwoptions::Page::CarrierCPci) ||
                                          shownPage(hwoptions::Page::NullSlot));
    if (carrierShown) {
        carrier->Collect();
        chosen = carrier->choices;
    }
    if (shownPage(hwoptions::Page::HostNullSlot)) {
        hostBus.Collect();
        // Read after the carrier page, so these two values win over its own; the other choices
        // stay as collected above.
        chosen.bridge = hostBus.preventBridge;
        chosen.hostBusMode = hostBus.hostBusMode;
    }
    // Taken now and not when the sheet opened, because a module may have started or stopped
    // meanwhile. No running module means halted.
    const bool halted = app::RunningModule(GetHardwareCommandFacts()) == nullptr;
    const hwoptions::ExerciserSteps steps = hwoptions::PlanExerciserSteps(board, shown, chosen, halted);
    auto haltedError = [this] {
        uikit::MessageBox(hwoptions::kHaltedText, hwoptions::kOptionsCaption, uikit::MB_ICONERROR, this);
    };
    if (steps.haltedError) haltedError();
    // The halted message and the network question both run the event loop, so the board is checked
    // again before the planned messages go out. Returning here also skips the postponed
    // disconnect, as the connection it was meant for has changed.
    if (turn != deviceTurn_) return;
    for (const hwoptions::OutMessage& m : steps.messages)
        SendDeviceCommand(m.command, m.payload.data(), static_cast<std::uint32_t>(m.payload.size()));
    bool reload = false;
    if (steps.lowFrequency == hwoptions::LowFrequencyStep::Ask)
        reload = uikit::MessageBox(hwoptions::kLowFrequencyText, hwoptions::kLowFrequencyCaption,
                                   uikit::MB_ICONWARNING | uikit::MB_OKCANCEL, this) == uikit::IDOK;
    else if (steps.lowFrequency == hwoptions::LowFrequencyStep::HaltedError)
        haltedError();
    if (turn != deviceTurn_) return;
    // The firmware upload dialogs receive this value. If the question was declined or not asked,
    // reload is false.
    pendingExerciserVariant_ = hwoptions::PendingVariant(reload, steps.lowFrequencyBefore);
    // 10: the board record again.
    SendDeviceCommand(HOST_CMD_GET_BOARD_INFO);
    if (disconnectAtEnd) {
        // The pause lies between the last send and the disconnect, as closing drops messages still
        // waiting. The calling thread stands still for these 100 ms and handles no events.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        DisconnectDevice();
    }
}

std::string CMainFrame::FormatHardwareInfo(int kind) { return app::FormatHardwareInfo(hwInfo_, kind); }

// Gathers board and link data from the frame and the trigger and LED choices from the work space,
// then sends the messages BoardDisplaySettings makes of them, in its order. Without a work space
// those choices keep the defaults of DisplaySettings.
void CMainFrame::SendBoardDisplaySettings() {
    hwoptions::DisplaySettings s;
    s.product = hwInfo_.productType;
    s.capabilityFlags = hwInfo_.capabilityFlags;
    s.busType = hwInfo_.busType;
    s.link = linkSettings_;
    if (workSpace_) {
        s.triggerSource = static_cast<std::uint32_t>(workSpace_->GetTriggerSource());
        s.triggerPolarity = static_cast<std::uint32_t>(workSpace_->GetTriggerPolarity());
        s.ledMask = workSpace_->GetLedDisplayType();
    }
    for (const hwoptions::OutMessage& m : hwoptions::BoardDisplaySettings(s))
        SendDeviceCommand(m.command, m.payload.data(), static_cast<std::uint32_t>(m.payload.size()));
}

// Stores four link words and then asks for the hardware options, so the link page of the sheet can
// start from them. A null payload or another length is ignored and no request follows. The copy
// takes 16 bytes, so kLinkSettingsSize must not be smaller.
void CMainFrame::SetLinkSettings(const std::uint8_t* payload, std::uint32_t length) {
    if (!payload || length != hwoptions::kLinkSettingsSize) return;
    std::uint32_t w[4];
    std::memcpy(w, payload, sizeof w);
    linkSettings_ = {w[0], w[1], w[2], w[3]};
    SendDeviceCommand(HOST_CMD_HW_OPTIONS);
}

// Opens nothing itself: the sheet appears when ShowHardwareOptions gets its payload. From
// kProductXmc on, HOST_CMD_CONTROL_42 goes out instead of the options request, which
// SetLinkSettings sends after it has stored the link words.
void CMainFrame::OnHardwareOptions() {
    if (hwInfo_.productType < kProductXmc) SendDeviceCommand(HOST_CMD_HW_OPTIONS);
    else SendDeviceCommand(HOST_CMD_CONTROL_42);
}

void CMainFrame::OnHardwareInfo() {
    CHwInfoDialog dialog(this);
    dialog.text = FormatHardwareInfo(debugMode_ ? 2 : 0);
    dialog.DoModal();
}

void CMainFrame::OnChangeDeviceName() {
    const std::string current = dispatcher_->GetDeviceNameText();
    CChangeDeviceNameDialog dialog(this);
    dialog.deviceName = current;
    if (dialog.DoModal() != QDialog::Accepted) return;
    // An unchanged name sends nothing to the device.
    if (dialog.deviceName != current) dispatcher_->SetDeviceName(dialog.deviceName);
}

void CMainFrame::OnChecksums() {
    CCreateChecksumDialog dialog(this);
    if (dialog.DoModal() != QDialog::Accepted) return;
    const std::uint32_t reset = dialog.resetSettings;
    SendDeviceCommand(HOST_CMD_CREATE_CHECKSUMS, &reset, sizeof reset);
}

void CMainFrame::OnHardwareReset() {
    CHwResetDlg dialog(hwInfo_, this);
    dialog.resetChoice = lastResetChoice_;
    if (dialog.DoModal() != QDialog::Accepted) return;
    // Kept just on acceptance, so after a cancel the dialog opens with the earlier choice again.
    lastResetChoice_ = dialog.resetChoice;
    if (lastResetChoice_ == CHwResetDlg::kResetAll) {
        RequestReboot();
        return;
    }
    // Choices 1 to 3 become kinds 0 to 2, so choice 3 sends 2. The check stands before
    // ResetExerciser, so that another value resets nothing.
    if (lastResetChoice_ < 1 || lastResetChoice_ > 3) return;
    ResetExerciser();
    const std::uint32_t kind = static_cast<std::uint32_t>(lastResetChoice_ - 1);
    SendDeviceCommand(HOST_CMD_CONTROL_32, &kind, sizeof kind);
}

// Checks for a refusal, closes the trace windows and then the statistics windows, and starts the
// checker. With no exerciser function to set, it starts at once. Otherwise the function is sent,
// the board record is requested again and complianceStartRequest_ marks the start as still due.
void CMainFrame::OnComplianceTest() {
    const app::HardwareCommandFacts facts = GetHardwareCommandFacts();
    auto refuse = [this](const std::string& reason) {
        uikit::MessageBox(app::kComplianceRefusalPrefix + reason, app::kComplianceCaption, uikit::MB_ICONWARNING, this);
    };
    if (const auto reason = app::ComplianceRefusal(facts)) {
        refuse(*reason);
        return;
    }
    AddStatusLog(0, "Please wait while Compliance Checker is starting");
    std::optional<std::uint32_t> function;
    if (!IsPluginRecord(hwInfo_)) {
        // Saved before HOST_CMD_CONTROL_28 goes out, while hwInfo_ still describes the board as it
        // was. A plug-in record skips this block, which leaves function empty and leads to the
        // direct start.
        complianceCarrierImage_ = hwInfo_.carrierImageIdentity;
        function = app::ComplianceExerciserFunction(hwInfo_);
    }
    // Comes before the first command to the board, so a refusal here leaves the exerciser function
    // as it was.
    if (!CloseTraceWindows(true)) {
        refuse("Saving currrent trace is in progress");
        return;
    }
    CloseStatisticsWindows();
    if (function) {
        const std::uint32_t value = *function;
        SendDeviceCommand(HOST_CMD_CONTROL_28, &value, sizeof value);
        SendDeviceCommand(HOST_CMD_GET_BOARD_INFO);
        complianceStartRequest_ = true;
    } else {
        StartComplianceChecker(0);
    }
}

// Gives a dialog its data and callbacks without exposing the frame. record and exerciserEnabled
// are fixed when the context is made, while connectionState is read at each call. The callbacks
// hold the frame pointer, so the frame must outlive them.
DeviceDialogContext CMainFrame::MakeDeviceDialogContext() {
    DeviceDialogContext c;
    c.dispatcher = dispatcher_.get();
    c.record = hwInfo_;
    c.exerciserEnabled = IsExerciserEnabled(1);
    c.connectionState = [this] { return connectionState_; };
    c.send = [this](CMessage** message) { return SendDeviceMessage(message); };
    c.statusLog = [this](int kind, const std::string& text) { AddStatusLog(kind, text); };
    c.showProgress = [this](int percent, const std::string& text) { ShowStatusProgress(percent, text); };
    c.hideProgress = [this] { HideStatusProgress(); };
    return c;
}

// Runs one self test dialog, handing it first, if not null, as the message to take before others.
// While it is open, selfTestDialog_ lets ShowSelfTestResult and AbortSelfTestOnDisconnect reach it
// from the event loop.
void CMainFrame::RunSelfTestDialog(CMessage* first) {
    selfTestExpected_ = false;
    auto dialog = std::make_unique<CSelftestDlg>(MakeDeviceDialogContext(), nullptr, debugMode_ != 0);
    if (first) dialog->SetPendingMessage(first);
    selfTestDialog_ = dialog.get();
    dialog->DoModal();
    // Read before reset destroys the dialog. The pointer is cleared ahead of that too, so no later
    // result is passed to a dead dialog.
    const bool ran = dialog->TestRan();
    selfTestDialog_ = nullptr;
    dialog.reset();
    // Closing the dialog without a test, losing the connection or having the debug commands on
    // leaves the reboot out.
    if (!debugMode_ && ran && connectionState_ == 1) RequestReboot();
}

void CMainFrame::OnSelfTest() { RunSelfTestDialog(nullptr); }

void CMainFrame::ShowSelfTestResult(CMessage* message) {
    // A result while no dialog is open: the dialog opens and takes it first.
    if (selfTestDialog_) {
        // A false return means the dialog did not take the message over, so it is deleted here.
        if (!selfTestDialog_->OnDeviceMessage(message)) delete message;
        return;
    }
    RunSelfTestDialog(message);
}

void CMainFrame::AbortSelfTestOnDisconnect() {
    if (selfTestDialog_) selfTestDialog_->AbortOnDisconnect();
}

void CMainFrame::ShowLinkStatus(CMessage* message) {
    // Owned from the first line, so a reply turned away because a view is already open is freed as
    // well.
    std::unique_ptr<CMessage> owned(message);
    if (!message || linkStatusOpen_) return;   // at most one link status view
    linkStatusOpen_ = true;
    const int lanes = static_cast<int>(hwInfo_.linkWidth);
    if (debugMode_) {
        CLinkStatusDialog dialog(MakeDeviceDialogContext(), this);
        dialog.SetReply(message->GetPayload(), message->GetPayloadLength());
        dialog.SetLaneCount(lanes);
        dialog.SetShowAll(true);
        owned.reset();
        dialog.DoModal();
    } else {
        CLinkViewDlg dialog(this);
        dialog.SetReply(message->GetPayload(), message->GetPayloadLength());
        owned.reset();
        dialog.DoModal();
    }
    linkStatusOpen_ = false;
}

void CMainFrame::OnSystemMemoryAllocation() {
    // The dialog gets a copy, so a cancel leaves hostMemory_ untouched. An accepted copy is stored
    // before the log text and the status log's target are made from it.
    WdSystemMemory_T copy = hostMemory_;
    CSystemMemoryAllocation dialog(copy, this);
    if (dialog.DoModal() != QDialog::Accepted) return;
    hostMemory_ = copy;
    AddStatusLog(0, app::SystemMemoryAllocationText(hostMemory_));
    if (statusLog_) statusLog_->SetPcMemoryTarget(hostMemory_);
}

void CMainFrame::FreeHostMemory() {
    // A handle of 0 means there is no block to free. Clearing it below makes a second call return
    // here, so the same block is not freed twice.
    if (!hostMemory_.handle) return;
    CQbWinDriver::FreeSystemMemory(hostMemory_);
    hostMemory_.handle = 0;
    hostMemory_.size = 0;
}

// Fills the dialog from the frame's debug settings and takes the result over if it was accepted
// for the same board. debugMode_ is set first, because the options and the message after it depend
// on it.
void CMainFrame::ShowHiddenDebugCommands() {
    if (hiddenCommandsOpen_) return;   // one dialog at a time
    const BusyFlag open(hiddenCommandsOpen_);
    const unsigned turn = deviceTurn_;
    CHiddenDebugCommandsDlg dialog(this);
    dialog.debugCommandsEnabled = debugMode_;
    dialog.resetIrqHandlingDisabled = resetIrqOption_;
    dialog.busUtilizationMeterDisabled = busUtilizationOff_;
    dialog.autoSamplingCrcCheck = autoSamplingCrcCheck_;
    if (dialog.DoModal() != QDialog::Accepted || turn != deviceTurn_) return;
    debugMode_ = dialog.debugCommandsEnabled;
    app::SetCrashReportHiddenMode(debugMode_ != 0);   // every report says whether they are on
    if (debugMode_) {
        resetIrqOption_ = dialog.resetIrqHandlingDisabled;
        autoSamplingCrcCheck_ = dialog.autoSamplingCrcCheck;
    } else {
        resetIrqOption_ = autoSamplingCrcCheck_ = busUtilizationOff_ = 0;
    }
    // A set option gives {1, 0} and a cleared one {0, 1}. With the debug commands off {0, 1} goes
    // out whatever the dialog held. The pair {0, 0}, which the shortcut uses to ask, cannot arise
    // here.
    const std::uint32_t irq[2] = {debugMode_ ? static_cast<std::uint32_t>(resetIrqOption_ != 0) : 0u,
                                  debugMode_ ? static_cast<std::uint32_t>(resetIrqOption_ == 0) : 1u};
    SendDeviceCommand(HOST_CMD_RESET_IRQ_OPTION, irq, sizeof irq);
    const int busUtilizationOff = debugMode_ ? dialog.busUtilizationMeterDisabled : 0;
    if (busUtilizationOff != busUtilizationOff_) {
        busUtilizationOff_ = busUtilizationOff;
        SendBusUtilizationSetting();
    }
}

// Message 106: whether the meter is enabled and the clock rate of the board's period.
void CMainFrame::SendBusUtilizationSetting() {
    const std::uint32_t period = hwInfo_.clockPeriodPs;
    // The second word is 2000000000000 divided by the period: 10000 gives 200000000. A period of 0
    // sends 0, which avoids a division by zero. The constant needs 64 bits; the quotient fits the
    // 32-bit word for periods from 466 up.
    const std::uint32_t utilization[2] = {busUtilizationOff_ == 0 ? 1u : 0u,
                                          period ? static_cast<std::uint32_t>(2000000000000ull / period) : 0u};
    SendDeviceCommand(HOST_CMD_STATISTICS_106, utilization, sizeof utilization);
}
