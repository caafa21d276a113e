// The bus devices pane with the 25x simulator connected: First Scan Type
// 4 and Bus Devices (34017) run the host scan of this machine, whose
// functions and IDs the pane lists (as this test reads them from sysfs
// itself); a function's Information page is the report of its record; Save
// and Open give the same tree.

#include "SimulatorSessionFixture.h"

#include <QMenu>

#include <memory>

#include "app/Profile.h"
#include "grid/ui/CHistoryCtrl.h"
#include "grid/ui/CTreeCtrlEx.h"
#include "panes/busdevices/DeviceNames.h"
#include "panes/busdevices/ui/CBusDevices.h"
#include "uikit/FileDialog.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>

namespace qbtest {
namespace {

using namespace busdev;

class BusDevicesEndToEnd : public SimulatorSessionFixture {
protected:
    static std::string TreeText(QTreeWidgetItem* item, int depth = 0) {
        std::string out = std::string(static_cast<std::size_t>(depth), ' ') + item->text(0).toStdString() + "\n";
        for (int i = 0; i < item->childCount(); ++i) out += TreeText(item->child(i), depth + 1);
        return out;
    }
    std::string TreeText() const { return TreeText(Frame()->GetBusDevices()->TreeCtrl()->topLevelItem(0)); }
};

std::uint32_t SysfsHex(const std::string& folder, const char* name) {
    // sysfs files report a size of a page: read as a stream.
    std::ifstream in(folder + name);
    std::string text;
    return in >> text ? static_cast<std::uint32_t>(std::stoul(text, nullptr, 16)) : 0xFFFFFFFFu;
}

// This machine's PCI functions of domain 0 with their IDs, read from the
// sysfs folder here (not through the program's host scan): bus, device,
// function, vendor ID, device ID.
using FunctionIds = std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>>;
FunctionIds SysfsFunctions(const std::string& sysfs) {
    FunctionIds out;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(sysfs, error)) {
        const std::string name = entry.path().filename().string();
        unsigned domain = 0, bus = 0, device = 0, function = 0;
        char tail = 0;
        if (std::sscanf(name.c_str(), "%x:%x:%x.%x%c", &domain, &bus, &device, &function, &tail) != 4 || domain != 0) continue;
        const std::string folder = sysfs + name + "/";
        out.insert({bus, device, function, SysfsHex(folder, "vendor"), SysfsHex(folder, "device")});
    }
    return out;
}

TEST_F(BusDevicesEndToEnd, HostScanListsThisMachineAndRoundTripsThroughAFile) {
    const std::string sysfs = "/sys/bus/pci/devices/";
    const FunctionIds expected = SysfsFunctions(sysfs);
    ASSERT_FALSE(expected.empty()) << "THIS MACHINE SHOWS NO PCI FUNCTIONS OF DOMAIN 0 IN " << sysfs
                                   << ": the host scan cannot be compared with anything here";

    ASSERT_TRUE(StartConnected());
    CBusDevices* pane = Frame()->GetBusDevices();
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->NoScanYet());   // First Scan Type 0: no scan at connect
    app::CProfile().WriteInt("BusDevices", "First Scan Type", 4);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_VIEW_BUS_DEVICES));
    ASSERT_TRUE(WaitFor([pane] { return !pane->NoScanYet() && !pane->IsHostScanRunning(); }));

    // Exactly the machine's functions of domain 0, with their IDs.
    FunctionIds listed;
    for (const auto& f : pane->Session().functions)
        listed.insert({f->Bus(), f->Device(), f->Function(), f->VendorId(), f->DeviceId()});
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(pane->Session().functions.size(), expected.size());   // each function once
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(pane->Session().exerciser, 0u);

    // A function's Information page is the report of its record.
    const PciDeviceRecord* first = pane->Session().functions.front().get();
    pane->SelectItem(pane->ItemOf(first));
    RecordingSink report;
    const ReportContext context{DefaultNameFolder(), pane->Session().busKind};
    ShowPciInformation(report, first, context);
    ShowExtendedCapabilities(report, first, context);
    grid::CHistoryCtrl* page = pane->InformationPage();
    ASSERT_EQ(static_cast<std::size_t>(page->GetCount()), report.Lines().size());
    for (int i = 0; i < page->GetCount(); ++i)
        EXPECT_EQ(page->Lines().LineText(i), report.Lines()[static_cast<std::size_t>(i)].text) << "line " << i;

    // Save, then Open, through the frame's commands.
    const std::string tree = TreeText();
    const std::string path = "/tmp/qb-busdev-e2e-" + std::to_string(getpid()) + ".bsd";
    uikit::SetFileDialogResponder([path](const uikit::FileDialogRequest&) { return uikit::FileDialogResult{true, path, 1}; });
    ASSERT_TRUE(Frame()->ExecuteCommand(34203));
    ASSERT_TRUE(plat::FileExists(path));
    ASSERT_TRUE(Frame()->ExecuteCommand(34202));
    EXPECT_EQ(TreeText(), tree);
    EXPECT_EQ(pane->Session().functions.size(), expected.size());
    EXPECT_TRUE(boxes.empty());
    plat::RemoveFile(path);
}

TEST_F(BusDevicesEndToEnd, ExerciserScanSendsItsRequestThroughTheFrame) {
    ASSERT_TRUE(StartConnected());
    CBusDevices* pane = Frame()->GetBusDevices();
    std::vector<SentMessage> scans;
    Frame()->SetSendObserver([&scans](const CMessage& m) {
        if (m.GetCommand() == HOST_CMD_CONFIG_SCAN)
            scans.push_back({m.GetCommand(), std::vector<std::uint8_t>(m.GetPayload(), m.GetPayload() + m.GetPayloadLength())});
    });
    ASSERT_TRUE(pane->CanExerciserScan());
    app::CProfile().WriteInt("BusDevices", "Scan Device Independent", 1);
    app::CProfile().WriteInt("BusDevices", "Scan Unitialized Bridges", 0);
    pane->RunFirstScan();   // type 0: reads the settings and scans nothing
    EXPECT_TRUE(scans.empty());
    {
        std::unique_ptr<QMenu> menu(pane->MakeContextMenu());   // the pane's right-click menu
        ASSERT_TRUE(ChooseFromMenu(menu.get(), "Exerciser Configuration Scan"));
    }
    ASSERT_EQ(scans.size(), 1u);
    EXPECT_EQ(scans[0].payload, ScanRequest(1, 0));
}

} // namespace
} // namespace qbtest
