/*
 * Turns the records of a bus scan into a tree of display items and fills the pane's pages for a
 * selected one. Build walks the session once, hanging PCI functions below the bridge that leads to
 * their bus, or VME slots directly below the root. The items keep plain pointers into the session,
 * so its records must outlive the tree or the next Build. ShowItemPages follows those pointers to
 * the report writers, and items without a record or slot get a summary instead. Two free functions
 * choose the automatic first scan and encode the exerciser's scan request.
 */
#include "panes/busdevices/BusDeviceTree.h"

#include "model/pcie/PciNames.h"
#include "panes/busdevices/ByteReader.h"
#include "panes/busdevices/DeviceNames.h"
#include "platform/Text.h"

#include <map>

namespace busdev {

using plat::Format;

// Children are held by unique_ptr, so the returned reference and the parent pointers stay valid
// when the vector grows. Build relies on this when it keeps item pointers in its bus map.
DeviceTreeItem& DeviceTreeItem::Add(std::string itemText, int itemImage) {
    auto item = std::make_unique<DeviceTreeItem>();
    item->text = std::move(itemText);
    item->image = itemImage;
    item->parent = this;
    children.push_back(std::move(item));
    return *children.back();
}

BusDeviceTree::BusDeviceTree() {
    root_.text = kRootNotScanned;
    root_.image = kImageRoot;
    root_.bold = true;
}

namespace {

void Highlight(DeviceTreeItem& item, std::uint32_t flag) {
    item.bold = flag != 0;
    item.colour = flag != 0 ? kHeadingColour : 0;
}

// The last child of a bus item that is a multi-function parent.
DeviceTreeItem* LastMultiFunctionParent(DeviceTreeItem& bus) {
    // Searches from the back so that the most recently added device wins. The test for a null
    // record skips a real function whose class icon happens to have the same image number.
    for (auto it = bus.children.rbegin(); it != bus.children.rend(); ++it)
        if ((*it)->image == kImageMultiFunction && !(*it)->record) return it->get();
    return nullptr;
}

// The bus text in front of a bridge's item text.
std::string BridgeBusText(const PciDeviceRecord& r) {
    // A capabilities pointer without any decoded capability leaves the bus type unknown, so the
    // text is then just "Bus 02h - " with no kind in front.
    const bool empty = r.CapabilitiesPointer() != 0 && r.caps.empty();
    const unsigned secondary = r.Config8(0x19);
    if (r.Layout() == 2) return Format("%s%02Xh - ", empty ? "" : "CardBus ", secondary);
    std::string kind = empty ? "" : "PCI ";
    for (const PciCapEntry& c : r.caps) {
        // Capability 7 is PCI-X and 16 is PCI Express; whichever comes first in the list ends the
        // search. For PCI-X, bits 6 to 8 of the secondary status give the secondary clock mode,
        // and zero means conventional PCI, so "PCI " stays.
        if (c.id == 7) {
            if (c.Word(2) & 0x1C0) kind = "PCI-X ";
            break;
        }
        if (c.id == 16) {
            // The upper four bits of this byte are the PCI Express port type. Type 7 is a bridge
            // from PCI Express to PCI or PCI-X, so the bus behind it is not an Express bus: 0x71
            // gives 7 and "PCI-X ".
            kind = ((c.Byte(2) >> 4) & 0xF) == 7 ? "PCI-X " : "PCI Express ";
            break;
        }
    }
    return Format("%sBus %02Xh - ", kind.c_str(), secondary);
}

// The root's bus prefix after a function on the root bus.
void UpdateRootPrefix(const PciDeviceRecord& r, std::string& prefix) {
    if (r.caps.empty() && r.CapabilitiesPointer() != 0) return;
    for (const PciCapEntry& c : r.caps) {
        if (c.id == 7) {
            // PCI-X fills only an empty prefix, while the PCI Express branch below overwrites what
            // an earlier function set.
            if (prefix.empty()) prefix = "PCI-X ";
            return;
        }
        if (c.id == 16) {
            prefix = ((c.Byte(2) >> 4) & 0xF) == 7 ? "PCI-X " : "PCI Express ";
            return;
        }
    }
    prefix = "PCI ";
}

// Post-order walk: the functions behind a bridge are listed before the bridge itself.
// Multi-function parents and the root have no record and are left out.
void Collect(const DeviceTreeItem& item, std::vector<const PciDeviceRecord*>& out) {
    for (const auto& c : item.children) Collect(*c, out);
    if (item.record) out.push_back(item.record);
}

const DeviceTreeItem* FindIn(const DeviceTreeItem& item, const PciDeviceRecord* record) {
    if (item.record == record) return &item;
    for (const auto& c : item.children)
        if (const DeviceTreeItem* f = FindIn(*c, record)) return f;
    return nullptr;
}

} // namespace

// Clearing the children destroys the old items, so item pointers obtained before this call are no
// longer valid.
void BusDeviceTree::Build(const ScanSession& session, const ReportContext& context) {
    root_.children.clear();
    const std::string& folder = context.nameFolder;
    if (session.IsVme()) {
        root_.text = "Bus";
        for (const VmeScanEntry& e : session.vmeSlots) {
            const std::string vendorKey = pcie::VmeVendorKey(e.ManufacturerId(), e.BoardId(), e.HasRom());
            const std::string vendor = pcie::VmeVendorName(e.ManufacturerId(), e.BoardId(), e.HasRom(), folder);
            const std::string device = pcie::VmeDeviceName(vendorKey, e.BoardId(), folder);
            DeviceTreeItem& item = root_.Add(Format("%d : %s - %s", e.Slot(), vendor.c_str(), device.c_str()), kImageVmeSlot);
            Highlight(item, e.Highlight());
            item.slot = &e;
        }
        return;
    }
    // Maps a bus number to the item its functions hang under.
    std::map<std::uint32_t, DeviceTreeItem*> buses;
    DeviceTreeItem* lastParent = &root_;
    DeviceTreeItem* previousParent = &root_;
    std::string prefix;
    for (const auto& owned : session.functions) {
        const PciDeviceRecord& r = *owned;
        auto found = buses.find(r.Bus());
        // A bus that no earlier bridge announced is attached to lastParent, which stays the root.
        // A bridge therefore has to precede the functions behind it in the session.
        if (found == buses.end()) {
            if (r.Bus() == 0) root_.text = "Bus 00h";
            found = buses.emplace(r.Bus(), lastParent).first;
        }
        DeviceTreeItem* busItem = found->second;
        DeviceTreeItem* parent = busItem;
        // A function that reads all ones has no header type to tell.
        const bool multi = ((r.HeaderType() & 0x80) != 0 && !r.ReadsAllOnes()) || r.Function() != 0;
        const std::string vendor = pcie::VendorName(r.VendorId(), folder);
        const std::string device = pcie::DeviceName(r.VendorId(), r.DeviceId(), folder);
        if (multi) {
            // Function 0 opens the group item, and later functions of the device join the newest
            // group on the bus. If there is none, they go where the previous function went.
            if (r.Function() != 0) {
                DeviceTreeItem* mf = LastMultiFunctionParent(*busItem);
                parent = mf ? mf : previousParent;
            } else {
                parent = &busItem->Add(Format("%02Xh:%02Xh Multifunction Device (%s)", r.Bus(), r.Device(), vendor.c_str()),
                                       kImageMultiFunction);
                parent->bold = true;
            }
        }
        std::string text = multi ? Format("%02Xh:%02Xh:%02Xh  %s - %s", r.Bus(), r.Device(), r.Function(), vendor.c_str(),
                                          device.c_str())
                                 : Format("%02Xh:%02Xh %s - %s", r.Bus(), r.Device(), vendor.c_str(), device.c_str());
        const pcie::ClassCode& cls = FindClassEntry(r.Config8(9), r.Config8(0x0A), r.Config8(0x0B));
        int image = static_cast<int>(cls.icon);
        // A bridge class with header layout 0 has no secondary bus number, so it becomes a host
        // bridge and gets no bus text.
        if (image == kImageBridge && r.Layout() == 0) image = kImageHostBridge;
        // Only bus 0 names the root: a scan without functions there leaves its text.
        if (parent == &root_ && r.Bus() == 0) UpdateRootPrefix(r, prefix);
        if (image == kImageBridge) text = BridgeBusText(r) + text;
        DeviceTreeItem& item = parent->Add(std::move(text), image);
        Highlight(item, r.Highlight());
        item.record = &r;
        // emplace leaves an existing entry alone, so a bridge whose secondary number is already
        // mapped, such as 0 for a bridge on bus 0, does not take over that bus.
        if (r.Layout() == 1 || r.Layout() == 2) buses.emplace(r.Config8(0x19), &item);
        previousParent = parent;
    }
    if (!prefix.empty()) root_.text = prefix + "Bus 00h";
}

std::vector<const PciDeviceRecord*> BusDeviceTree::FunctionsInTreeOrder() const {
    std::vector<const PciDeviceRecord*> out;
    Collect(root_, out);
    return out;
}

const DeviceTreeItem* BusDeviceTree::Find(const PciDeviceRecord* record) const {
    // The root has a null record itself, so a null search would otherwise return the root.
    return record ? FindIn(root_, record) : nullptr;
}

bool ShowItemPages(const DeviceTreeItem* item, const ScanSession& session, DevicePages pages,
                   const ReportContext& context) {
    bool wantVpd = false;
    if (session.IsVme()) {
        const VmeScanEntry* slot = item ? item->slot : nullptr;
        FillVmeRegisterList(pages.registers, slot);
        ShowVmeInformation(pages.information, slot, context);
        ShowVmeHeaderLayout(pages.layout, slot, context);
    } else {
        const PciDeviceRecord* record = item ? item->record : nullptr;
        const std::uint8_t* ext = nullptr;
        // ext stays null when the index is negative or beyond the session's extended records.
        if (record && record->extIndex >= 0 && static_cast<std::size_t>(record->extIndex) < session.extRecords.size())
            ext = session.extRecords[static_cast<std::size_t>(record->extIndex)].data();
        FillRegisterList(pages.registers, record, ext);
        ShowPciInformation(pages.information, record, context);
        ShowExtendedCapabilities(pages.information, record, context);
        ShowPciHeaderLayout(pages.layout, record, context);
        // Capability 3 is Vital Product Data; only such a function fills the VPD page and makes
        // the result true.
        if (record && record->FirstCap(3)) {
            wantVpd = true;
            ShowVpdInformation(pages.vpd, record);
        }
    }
    // Only grouping items get here. The root's count covers its direct children, so a
    // multifunction device counts as one.
    if (item && !item->record && !item->slot && !item->children.empty()) {
        if (item->image == kImageRoot) {
            ReportWriter w(pages.information);
            w.Heading(item->text);
            w.Blank();
            w.Line(Format("Total number of devices on bus : %d", static_cast<int>(item->children.size())));
        } else if (item->image == kImageMultiFunction) {
            for (ReportSink* page : {&pages.information, &pages.layout}) {
                page->Append(item->text);
                page->Append(std::string());
            }
            for (const auto& child : item->children)
                if (child->record) ShowDeviceHeading(pages.information, pages.layout, *child->record, context);
            pages.information.ScrollToTop();
            pages.layout.ScrollToTop();
            pages.vpd.ScrollToTop();
        }
    }
    return wantVpd;
}

FirstScan FirstScanAction(std::uint32_t type, bool paneVisible, bool noScanYet) {
    if (!noScanYet) return FirstScan::None;
    switch (type) {
    case 1: return paneVisible ? FirstScan::Exerciser : FirstScan::None;
    case 2: return paneVisible ? FirstScan::Host : FirstScan::None;
    case 3: return FirstScan::Exerciser;
    case 4: return FirstScan::Host;
    default: return FirstScan::None;
    }
}

std::vector<std::uint8_t> ScanRequest(std::uint32_t deviceIndependent, std::uint32_t uninitializedBridges) {
    std::vector<std::uint8_t> out;
    // The first flag is sent inverted: arguments 1 and 0 give the little-endian words 0, 0, 1.
    AppendLe32(out, deviceIndependent ? 0u : 1u);
    AppendLe32(out, uninitializedBridges ? 1u : 0u);
    AppendLe32(out, 1u);
    return out;
}

} // namespace busdev
