// The main frame's firmware commands: Tools > Upload Firmware... (and the
// firmware check's upgrade), the firmware watchdog switch of the Hardware
// menu, and the emergency upload request of an instrument whose firmware
// does not start.
#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"

#include "comm/CommDispatcher.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "comm/ui/TftpDownloadReqDialog.h"
#include "comm/ui/UploadFirmwareDialog.h"
#include "comm/ui/UploadFirmwareProgressDialog.h"

#include "uikit/CmdUI.h"

#include <set>

// Connects the firmware menu entries to their handlers and runs the dialogs that upload firmware.
// The upload and progress dialogs see the frame through MakeFirmwareUpgradeContext, which copies
// the board record but reads the connection state live and sends through the dispatcher. An
// accepted upload ends with a reboot request followed by the display settings. The emergency
// request dialog is reached through uploadRequest_, set just while that dialog runs, so a result
// arriving at another time is dropped.
void CMainFrame::RegisterFirmwareCommands() {
    OnCommand(res::ID_TOOLS_UPLOAD_FIRMWARE, [this] { OnUploadFirmware(); });
    OnUpdate(res::ID_TOOLS_UPLOAD_FIRMWARE, [this](uikit::CmdUI& ui) {
        // The connection is tested first, so that without a device the user reads that reason and
        // not one drawn from hwInfo_.
        if (connectionState_ != 1)
            ui.Enable(false, "no device is connected");
        else if (hwInfo_.capabilityFlags & kHwCapHostExerciser)
            ui.Enable(false, "the host exerciser has no firmware to upgrade");
        else
            ui.Enable(true);
    });
    // The switch says what it did in the status bar and the status log.
    OnCommand(res::ID_HARDWARE_WATCHDOG_ENABLE, [this] {
        const bool on = dispatcher_->EnableWatchdog();
        const std::string text = on ? "Firmware watchdog enabled: boot requests of instruments are answered"
                                    : "Firmware watchdog not enabled: its boot request port cannot be opened";
        SetStatusText(text, !on);
        AddStatusLog(on ? 0 : 2, text);
    });
    OnUpdate(res::ID_HARDWARE_WATCHDOG_ENABLE, [this](uikit::CmdUI& ui) {
        const bool on = dispatcher_->IsWatchdogEnabled();
        ui.Enable(!on, "the firmware watchdog is enabled");
        ui.SetCheck(on);
    });
    OnCommand(res::ID_HARDWARE_WATCHDOG_DISABLE, [this] {
        const bool off = dispatcher_->DisableWatchdog();
        const std::string text = off ? "Firmware watchdog disabled" : "Firmware watchdog not disabled: an emergency upload is running";
        SetStatusText(text, !off);
        AddStatusLog(off ? 0 : 2, text);
    });
    OnUpdate(res::ID_HARDWARE_WATCHDOG_DISABLE, [this](uikit::CmdUI& ui) {
        const bool on = dispatcher_->IsWatchdogEnabled();
        ui.Enable(on, "the firmware watchdog is disabled");
        // Both watchdog entries read the same dispatcher state, so one of them is checked and the
        // other can be chosen.
        ui.SetCheck(!on);
    });
}

FirmwareUpgradeContext CMainFrame::MakeFirmwareUpgradeContext() {
    FirmwareUpgradeContext c;
    c.dispatcher = dispatcher_.get();
    c.record = hwInfo_;
    c.firmwareFolder = app_.GetFirmwareFolder();
    // Asks the frame at each call, whereas record above is a copy from the moment the context was
    // made. The captured frame must outlive the context.
    c.connectionState = [this] { return connectionState_; };
    // Called on the dialog's worker thread: the observer of the tests sees every message.
    c.send = [this](CMessage** message) {
        // The observer runs before the send, because SendMessage gets the address of the pointer
        // and can change it.
        if (sendObserver_ && message && *message) sendObserver_(**message);
        return dispatcher_->SendMessage(message);
    };
    return c;
}

void CMainFrame::OnUploadFirmware() {
    if (connectionState_ != 1) return;
    int result = 0;
    if (debugMode_) {
        CUploadFirmwareAdvancedDialog dialog(pendingExerciserVariant_, this, (hwInfo_.capabilityFlags & kHwCapNoExerciser) == 0,
                                             hwInfo_.busType, MakeFirmwareUpgradeContext());
        result = dialog.DoModal();
    } else {
        CUploadFirmwareDialog dialog(pendingExerciserVariant_, this, MakeFirmwareUpgradeContext());
        result = dialog.DoModal();
    }
    if (result != QDialog::Accepted) return;
    RequestReboot();
    SendBoardDisplaySettings();
}

bool CMainFrame::RunFirmwareUpload(const std::vector<int>& destinations) {
    CUploadFirmwareProgressDialog progress(MakeFirmwareUpgradeContext(), this);
    // The set drops repeated destinations and sorts them: {2, 1, 2} becomes {1, 2}.
    progress.Setup(std::set<int>(destinations.begin(), destinations.end()), pendingExerciserVariant_);
    progress.DoModal();
    return true;
}

void CMainFrame::RunUploadRequestDialog(std::uint32_t address, std::uint32_t serialNumber, bool watchdogEnabled) {
    CTftpDownloadReqDialog dialog(this);
    dialog.SetInstrument(address, serialNumber);
    dialog.SetWatchdogEnabled(watchdogEnabled);
    dialog.SetDispatcher(dispatcher_.get());
    // The dialog lives on this stack frame. OnEmergencyUploadResult uses the pointer while DoModal
    // runs the event loop, so it must be null again before the dialog is destroyed.
    uploadRequest_ = &dialog;
    dialog.DoModal();
    uploadRequest_ = nullptr;
}

void CMainFrame::OnEmergencyUploadResult(bool done) {
    if (!uploadRequest_) return;
    if (done)
        uploadRequest_->OnUploadDone();
    else
        uploadRequest_->OnUploadFailed();
}
