// The main frame's side of the bus devices pane: its creation, commands,
// replies 108, 109 and 112, the first scan and scan files.

#include "app/Profile.h"
#include "app/ui/MainFrame.h"
#include "app/ui/Quorbit2000App.h"
#include "comm/DeviceCommands.h"
#include "comm/DeviceMessageConsumer.h"
#include "comm/Message.h"
#include "panes/busdevices/DeviceNames.h"
#include "panes/busdevices/ui/CBusDevices.h"
#include "uikit/CmdUI.h"
#include "uikit/DockPane.h"

#include <filesystem>

namespace {

constexpr res::Id kCmdExerciserScan = 34177;
constexpr res::Id kCmdHostScan = 34189;
constexpr res::Id kCmdCopy = 34186;
constexpr res::Id kCmdOpenScan = 34202;
constexpr res::Id kCmdSaveScan = 34203;
constexpr res::Id kCmdOptions = 34082;
// Ends in the same OnHostScan as kCmdHostScan, but its handler shows the pane first.
constexpr res::Id kCmdConfigurationScan = 34199;
// Shared by readProfile and writeProfile below, so a value the pane writes is found again under
// the same name.
constexpr const char* kSection = "BusDevices";

} // namespace

// Hands the pane a set of callbacks into the frame instead of the frame itself. They capture this,
// and shown also captures the dock pane, so both must outlive every call the pane makes through
// them.
void CMainFrame::CreateBusDevicesPane(uikit::DockPane* pane) {
    busdev::BusDevicesServices s;
    s.exerciserScanAllowed = [this] {
        return CanScanWithExerciser();
    };
    s.send = [this](std::uint16_t command, const std::vector<std::uint8_t>& payload) {
        auto* message = new CMessage(command, 0, static_cast<std::uint32_t>(payload.size()), payload.data());
        SendDeviceMessage(&message);
    };
    // This and the next callback read hwInfo_ when called, not now, so the pane sees the values of
    // the board information held at that moment.
    s.boardBusKind = [this] { return static_cast<std::uint32_t>(hwInfo_.busType); };
    s.boardIdentification = [this] { return hwInfo_.serialNumber; };
    s.readProfile = [](const char* name, std::uint32_t fallback) { return app::CProfile().GetInt(kSection, name, fallback); };
    s.writeProfile = [](const char* name, std::uint32_t value) { app::CProfile().WriteInt(kSection, name, value); };
    s.documentsFolder = [this] { return app_.GetDocumentsFolder(true); };
    // An opened scan file names itself in the pane's title and the status log.
    s.shown = [this, pane](const std::string& scanFile) {
        // The title gets only the file name, the status text and log the full path: "scans/a.dat"
        // gives "Bus Devices - a.dat" but logs "Bus scan opened from scans/a.dat". An empty path
        // restores the plain title and logs nothing.
        const std::string name = std::filesystem::path(scanFile).filename().string();
        pane->setWindowTitle(QString::fromStdString(scanFile.empty() ? "Bus Devices" : "Bus Devices - " + name));
        if (scanFile.empty()) return;
        const std::string text = "Bus scan opened from " + scanFile;
        SetStatusText(text);
        AddStatusLog(0, text);
    };
    s.nameFolder = busdev::DefaultNameFolder();
    s.docking = DockingTarget(res::ID_VIEW_BUS_DEVICES);
    // The services are moved into the pane, so each callback must be set above this line; s is not
    // to be used afterwards.
    busDevices_ = new busdev::CBusDevices(std::move(s), pane);
    pane->SetContent(busDevices_);
    // Comes after busDevices_ is set, because the handlers use that pointer without testing it.
    RegisterBusDevicesCommands();
}

void CMainFrame::RegisterBusDevicesCommands() {
    // Looks the pointer up on each call, so the handlers follow busDevices_ if it is ever
    // replaced. None of them tests for null.
    auto pane = [this] { return busDevices_; };
    OnCommand(kCmdExerciserScan, [pane] { pane()->OnExerciserScan(); });
    OnUpdate(kCmdExerciserScan, [pane](uikit::CmdUI& ui) { ui.Enable(pane()->CanExerciserScan()); });
    OnCommand(kCmdHostScan, [pane] { pane()->OnHostScan(); });
    OnUpdate(kCmdHostScan, [pane](uikit::CmdUI& ui) { ui.Enable(pane()->CanHostScan()); });
    OnCommand(kCmdCopy, [pane] { pane()->OnEditCopy(); });
    OnUpdate(kCmdCopy, [pane](uikit::CmdUI& ui) { ui.Enable(pane()->CanCopy()); });
    OnCommand(kCmdOpenScan, [pane] { pane()->OnOpenScan(); });
    OnUpdate(kCmdOpenScan, [pane](uikit::CmdUI& ui) { ui.Enable(pane()->CanOpen()); });
    OnCommand(kCmdSaveScan, [pane] { pane()->OnSaveScan(); });
    OnUpdate(kCmdSaveScan, [pane](uikit::CmdUI& ui) { ui.Enable(pane()->CanSave()); });
    OnCommand(kCmdOptions, [pane] { pane()->OnOptions(); });
    OnCommand(kCmdConfigurationScan, [this] {
        ShowBusDevicesPane();
        busDevices_->OnHostScan();
    });
    OnUpdate(kCmdConfigurationScan, [pane](uikit::CmdUI& ui) { ui.Enable(pane()->CanHostScan()); });
    OnCommand(res::ID_VIEW_BUS_DEVICES, [this] {
        uikit::DockPane* dock = FindDockPane(res::ID_VIEW_BUS_DEVICES);
        if (!dock) return;
        // Flips the visibility; the next line then reads the new state, so only a pane just shown
        // is brought to the front.
        dock->setVisible(!dock->isVisible());
        if (dock->isVisible()) dock->raise();
        if (connectionState_ != 0) busDevices_->RunFirstScan();
    });
    // Without a dock pane the entry is both disabled and unchecked.
    OnUpdate(res::ID_VIEW_BUS_DEVICES, [this](uikit::CmdUI& ui) {
        uikit::DockPane* dock = FindDockPane(res::ID_VIEW_BUS_DEVICES);
        ui.Enable(dock != nullptr);
        ui.SetCheck(dock && dock->isVisible());
    });
}

void CMainFrame::RunFirstBusScan() {
    // The test lets callers ask for the first scan before the pane has been created; the request
    // is then dropped, not remembered.
    if (busDevices_) busDevices_->RunFirstScan();
}

void CMainFrame::OpenScanFile(const std::string& path) {
    ShowBusDevicesPane();
    if (busDevices_) busDevices_->LoadScanFile(path);
}

// Replies that arrive before the pane exists are dropped. Otherwise the pane is shown before the
// command is looked at, so even a command that falls to the default case brings it into view.
void CMainFrame::OnBusDevicesReply(std::uint16_t command, const std::uint8_t* payload, std::uint32_t length) {
    if (!busDevices_) return;
    ShowBusDevicesPane();
    switch (command) {
    case HOST_CMD_CONFIG_SCAN: busDevices_->ShowScanData(payload, length, 5, 1); break;
    case HOST_CMD_READ_CONFIG_SPACE: busDevices_->UpdateCapabilityRecord(payload, length); break;
    case HOST_CMD_CONFIG_112: busDevices_->AddScanRecord(payload, length); break;
    default: break;
    }
}
