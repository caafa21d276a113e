#pragma once
// The bus devices pane: the device tree beside four pages ("Header
// Layout", "Information", "Registers" and, for functions with VPD, "VPD
// Capabilities"), the scans (host on a worker thread, exerciser through
// device messages), scan files and options. The frame reaches the pane
// through the services it hands in.

#include "panes/busdevices/BusDeviceTree.h"
#include "panes/busdevices/RegisterList.h"
#include "panes/busdevices/ScanSession.h"
#include "uikit/DockingMenuItems.h"

#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QMenu;
class QTabWidget;
class QTreeWidgetItem;
namespace grid { class CHistoryCtrl; class CTreeCtrlEx; }
namespace uikit { class CSplitterBar; }

namespace busdev {

class CHtmlTooltipListCtrl;
class HistoryPageSink;

struct BusDevicesServices {
    // Where the docking items of the pane's context menu go (none without).
    uikit::DockingMenuItems::Target docking;
    // Exerciser commands may run and slot 1 is empty or idle.
    std::function<bool()> exerciserScanAllowed;
    // Sends a device message (a no-op while nothing is connected).
    std::function<void(std::uint16_t command, const std::vector<std::uint8_t>& payload)> send;
    std::function<std::uint32_t()> boardBusKind;
    std::function<std::uint32_t()> boardIdentification;
    // The "BusDevices" profile section.
    std::function<std::uint32_t(const char* name, std::uint32_t fallback)> readProfile;
    std::function<void(const char* name, std::uint32_t value)> writeProfile;
    std::function<std::string()> documentsFolder;
    // Told what the pane shows: the scan file's path after it was opened,
    // empty after a scan of a bus.
    std::function<void(const std::string& scanFile)> shown;
    std::string nameFolder;
    std::string hostRoot = "/sys/bus/pci/devices/";
};

class CBusDevices : public QWidget {
    Q_OBJECT
public:
    static constexpr std::uint16_t kCmdScan = 108, kCmdVpd = 109, kCmdExtended = 112;
    static constexpr const char* kLoadScanCaption = "Load Scan File";

    CBusDevices(BusDevicesServices services, QWidget* parent = nullptr);
    ~CBusDevices() override;

    // The frame's operations.
    // The Exerciser page's font on the header layout, information and VPD
    // pages and the register list.
    void ApplyFontSettings(const QFont& font);
    void RunFirstScan();
    void ShowScanData(const std::uint8_t* data, std::size_t size, std::uint32_t busKind, std::uint32_t exerciser);
    void AddScanRecord(const std::uint8_t* payload, std::size_t size);       // a 112 reply (prefix and record)
    void UpdateCapabilityRecord(const std::uint8_t* data, std::size_t size);   // a 109 reply
    int LoadScanFile(const std::string& path);
    int SaveScanFile(const std::string& path);

    // Commands.
    void OnExerciserScan();
    void OnHostScan();
    void OnOpenScan();
    void OnSaveScan();
    void OnOptions();
    void OnEditCopy();
    bool CanExerciserScan() const;
    bool CanHostScan() const { return !hostScanRunning_; }
    bool CanOpen() const { return !hostScanRunning_; }
    bool CanSave() const { return !session_->scanData.empty(); }
    bool CanCopy() const;
    bool IsHostScanRunning() const { return hostScanRunning_; }
    bool NoScanYet() const { return noScanYet_; }

    // What the pane shows (tests).
    const BusDeviceTree& Tree() const { return tree_; }
    const ScanSession& Session() const { return *session_; }
    grid::CTreeCtrlEx* TreeCtrl() const { return treeCtrl_; }
    QTabWidget* Pages() const { return tabs_; }
    grid::CHistoryCtrl* HeaderLayoutPage() const { return layoutPage_; }
    grid::CHistoryCtrl* InformationPage() const { return infoPage_; }
    grid::CHistoryCtrl* VpdPage() const { return vpdPage_; }
    CHtmlTooltipListCtrl* RegisterListCtrl() const { return registerList_; }
    uikit::CSplitterBar* Splitter() const { return splitter_; }
    // The tree item of a record, or null.
    QTreeWidgetItem* ItemOf(const PciDeviceRecord* record) const;
    void SelectItem(QTreeWidgetItem* item);

    QString OnRegisterListTip(int row, int column) const;
    // The context menu "PopupBusDevices" (built, not shown; the caller owns it).
    QMenu* MakeContextMenu();

signals:
    void hostScanFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class ExerciserRequester;
    void ArrangeChildren();
    void RebuildTree();
    void MirrorItem(const DeviceTreeItem& item, QTreeWidgetItem* widgetItem);
    void OnSelectionChanged();
    void FillPages(const DeviceTreeItem* item);
    const DeviceTreeItem* DataOf(QTreeWidgetItem* item) const;
    void ReadSettings();
    std::string AskScanFileName(bool open);

    BusDevicesServices services_;
    std::unique_ptr<ScanSession> session_;
    BusDeviceTree tree_;
    RegisterList registers_;
    grid::CTreeCtrlEx* treeCtrl_;
    QTabWidget* tabs_;
    grid::CHistoryCtrl* layoutPage_;
    grid::CHistoryCtrl* infoPage_;
    grid::CHistoryCtrl* vpdPage_;
    CHtmlTooltipListCtrl* registerList_;
    uikit::CSplitterBar* splitter_;
    std::unique_ptr<HistoryPageSink> layoutSink_, infoSink_, vpdSink_;
    std::vector<std::pair<QTreeWidgetItem*, const DeviceTreeItem*>> items_;
    bool noScanYet_ = true;
    bool laidOut_ = false;   // the user moved the splitter bar
    std::uint32_t deviceIndependent_ = 0, uninitializedBridges_ = 1;
    std::atomic<bool> hostScanRunning_{false};
    std::thread worker_;
};

} // namespace busdev
