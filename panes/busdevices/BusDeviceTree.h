#pragma once
// The device tree of the bus devices pane as plain items: the bus root,
// bridges with the buses behind them, multi-function parents and their
// functions, or the slots of a VME crate; the pages an item fills; and the
// rule of the automatic first scan. The widgets mirror these items.

#include "panes/busdevices/RegisterList.h"
#include "panes/busdevices/Reports.h"
#include "panes/busdevices/ScanSession.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace busdev {

inline constexpr int kImageRoot = 1;
inline constexpr int kImageMultiFunction = 2;
inline constexpr int kImageVmeSlot = 4;
inline constexpr int kImageBridge = 7;
inline constexpr int kImageHostBridge = 16;
inline constexpr const char* kRootNotScanned = "Bus has not been scanned";

struct DeviceTreeItem {
    std::string text;
    int image = 0;
    bool bold = false;
    std::uint32_t colour = 0;   // 0 the window text, else a COLORREF (headings dark blue)
    const PciDeviceRecord* record = nullptr;   // a function
    const VmeScanEntry* slot = nullptr;        // a VME slot
    DeviceTreeItem* parent = nullptr;
    std::vector<std::unique_ptr<DeviceTreeItem>> children;

    DeviceTreeItem& Add(std::string itemText, int itemImage);
};

class BusDeviceTree {
public:
    BusDeviceTree();

    DeviceTreeItem& Root() { return root_; }
    const DeviceTreeItem& Root() const { return root_; }
    // Rebuilds every item below the root from the session's records (the
    // root stays, its text changes only as the rules say).
    void Build(const ScanSession& session, const ReportContext& context);
    // The functions depth-first, children before their parent.
    std::vector<const PciDeviceRecord*> FunctionsInTreeOrder() const;
    // The item of a record, or null.
    const DeviceTreeItem* Find(const PciDeviceRecord* record) const;

private:
    DeviceTreeItem root_;
};

// The pages of the pane as the reports see them.
struct DevicePages {
    ReportSink& information;
    ReportSink& layout;
    ReportSink& vpd;
    RegisterList& registers;
};
// Fills the pages for a selected item (null: as an item without data);
// true when the item wants the VPD page.
bool ShowItemPages(const DeviceTreeItem* item, const ScanSession& session, DevicePages pages,
                   const ReportContext& context);

// The automatic first scan: "First Scan Type" 1 and 2 only while the pane
// is visible, 3 and 4 always; nothing once a scan was shown.
enum class FirstScan { None, Exerciser, Host };
FirstScan FirstScanAction(std::uint32_t type, bool paneVisible, bool noScanYet);

// The 12-byte request of an exerciser scan (device message 108).
std::vector<std::uint8_t> ScanRequest(std::uint32_t deviceIndependent, std::uint32_t uninitializedBridges);

} // namespace busdev
