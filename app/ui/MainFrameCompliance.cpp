// The main frame's side of an open compliance test sheet: the sheet sits in
// consumer slot 8 and takes the frame's calls through its host interface.
#include "app/ui/MainFrame.h"

#include "app/BoardInfoRules.h"
#include "app/HardwareCommandRules.h"
#include "checker/compliance/ComplianceDeviceScan.h"
#include "checker/compliance/IComplianceHost.h"
#include "checker/compliance/ui/CComplianceTestPropSheet.h"
#include "comm/DeviceCommands.h"
#include "comm/DeviceMessageConsumer.h"
#include "model/pcie/PciNames.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "resources/ResourceIds.h"
#include "uikit/ModalDialog.h"

#include <array>
#include <vector>

compliance::IComplianceHost* CMainFrame::GetComplianceTestSheet() const {
    return dynamic_cast<compliance::IComplianceHost*>(GetDataConsumer(8));
}

void CMainFrame::NotifyComplianceSheetConnection() {
    if (compliance::IComplianceHost* sheet = GetComplianceTestSheet()) sheet->OnConnectionChanged(connectionState_);
}

// The configuration scan answered: the sheet is made with the scanned
// devices on bus 0 and runs modally; the exerciser image loaded before the
// run comes back afterwards unless the board is a plug-in.
void CMainFrame::OnComplianceScan(const std::uint8_t* payload, std::uint32_t length) {
    KillTimer(complianceTimer_);
    complianceScanPending_ = false;
    const bool pcix = hwInfo_.busType == 1;
    const std::string names = plat::ProgramFolder();
    std::vector<compliance::CompCheckDeviceInfo> devices;
    compliance::ExerciserPosition own;
    if (!compliance::BuildComplianceDeviceList(
            payload, length, pcix, [&names](std::uint32_t v) { return pcie::VendorName(v, names); },
            [&names](std::uint32_t v, std::uint32_t d) { return pcie::DeviceName(v, d, names); }, devices, own)) {
        plat::Log(plat::LogLevel::Warning, "Compliance scan reply shorter than its record count: ignored");
        devices.clear();
    }
    {
        compliance::CComplianceTestPropSheet sheet(
            QString::fromLatin1(hwInfo_.busType != 0 ? "PCI-X Compliance Checker" : "PCI Compliance Checker"), this);
        std::array<std::uint32_t, 8> words{};
        words[6] = own.configAddress;
        words[7] = own.busDevFn;
        sheet.Initialize(devices, words, (static_cast<std::uint64_t>(own.deviceNo) << 32) | own.busNo);
        uikit::RunModal(sheet);
    }
    if (app::IsPluginRecord(hwInfo_)) return;
    const std::uint32_t function = app::ComplianceRestoreFunction(complianceCarrierImage_);
    SendDeviceCommand(HOST_CMD_CONTROL_28, &function, sizeof function);
    SendDeviceCommand(HOST_CMD_GET_BOARD_INFO);
}
