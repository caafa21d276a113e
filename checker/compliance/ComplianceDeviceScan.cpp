/*
 * Turns the exerciser's configuration scan reply into a device list, and plans the tree of headers
 * and tests. The reply is walked record by record: a 32-byte head gives position and identity, and
 * a block whose length depends on the header type gives the BAR and ROM scan words. Flagged
 * records fill the exerciser's position, the others on bus 0 become devices, and WalkBars sorts
 * their BARs by kind. Results are gathered in locals and handed over after the last record, so a
 * short reply leaves the caller's list empty. The tree planner shares no state with the scan.
 */
#include "checker/compliance/ComplianceDeviceScan.h"

#include "checker/compliance/ComplianceScript.h"
#include "platform/Text.h"

#include <cstring>

namespace compliance {

namespace {

// Goes through memcpy because a field in the byte buffer need not be aligned; the value takes the
// host's byte order.
std::uint32_t U32(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return v;
}
std::uint16_t U16(const std::uint8_t* p)
{
    std::uint16_t v = 0;
    std::memcpy(&v, p, 2);
    return v;
}

// Length of the block behind a record's 32-byte head. It has to cover the last words read from it:
// 264 + 8 = 272 for type 0 and 248 + 8 = 256 for type 1.
std::size_t BlockSize(std::uint32_t headerType)
{
    switch (headerType) {
    case 1: return 256;
    case 2: return 240;
    default: return 272;
    }
}

// Device 3, function 2 gives bit 14 and 2 << 8 on PCI, so 0x4200; on PCI-X it gives bit 19 and (3
// * 8 + 2) << 8, so 0x81A00.
std::uint32_t ConfigAddress(bool pcix, std::uint32_t device, std::uint32_t function)
{
    const std::uint32_t idsel = pcix ? device + 16 : device + 11;
    // A device whose line would lie past bit 31, such as 21 on PCI, gets no select bit; a shift by
    // 32 or more would be undefined.
    const std::uint32_t select = idsel < 32 ? (1u << idsel) : 0;
    const std::uint32_t fn = pcix ? device * 8 + function : function;
    return select | ((fn & 0xFF) << 8);
}

} // namespace

// Takes the slots in order, because a 64-bit BAR makes the next slot its upper half. The counters
// are added to and not reset, so device must come in with them at zero.
void WalkBars(const std::uint32_t (*words)[2], int count, CompCheckDeviceInfo& device)
{
    bool upperNext = false;
    for (int i = 0; i < count && i < 6; ++i) {
        CompCheckBar& bar = device.bars[static_cast<std::size_t>(i)];
        bar = CompCheckBar{};
        bar.raw = words[i][0];
        bar.size = words[i][1];
        // Tested first because the upper half is plain address bits: its low bits must not be read
        // as a BAR kind.
        if (upperNext) {
            // The upper half of the 64-bit BAR below, zero or not.
            CompCheckBar& lower = device.bars[static_cast<std::size_t>(i - 1)];
            bar.kind = 4;
            bar.valid = 1;
            // Upper word 1 over lower word 0 gives 0x100000000, and both entries receive it.
            const std::uint64_t value = (static_cast<std::uint64_t>(words[i][1]) << 32) | lower.size;
            bar.size64 = lower.size64 = value;
            ++device.mem64Bars;
            upperNext = false;
        } else if (words[i][0] == 0 && words[i][1] == 0) {
            bar.kind = 0;
        } else if (words[i][0] & 1) {
            bar.kind = 1;
            ++device.ioBars;
        } else if (words[i][0] & 4) {
            bar.kind = 4;
            bar.is64 = 1;
            ++device.mem64Bars;
            upperNext = true;
        } else {
            bar.kind = 2;
            ++device.memBars;
        }
        // Counts each slot walked, empty ones included.
        ++device.barCount;
        device.barKinds |= bar.kind;
    }
}

bool BuildComplianceDeviceList(const std::uint8_t* payload, std::size_t length, bool pcixBus,
                               const VendorNameLookup& vendorName, const DeviceNameLookup& deviceName,
                               std::vector<CompCheckDeviceInfo>& devices, ExerciserPosition& exerciser)
{
    devices.clear();
    exerciser = ExerciserPosition{};
    if (!payload || length < 4)
        return false;
    const std::uint32_t count = U32(payload);
    std::size_t at = 4;
    std::vector<CompCheckDeviceInfo> list;
    ExerciserPosition own;
    for (std::uint32_t r = 0; r < count; ++r) {
        // at never passes length, so the subtraction cannot wrap, and a record count that is too
        // large ends here and not in a read past the reply.
        if (length - at < 32)
            return false;
        const std::uint8_t* rec = payload + at;
        const std::uint32_t flag = U32(rec);
        const std::uint32_t bus = U32(rec + 4);
        const std::uint32_t dev = U32(rec + 8);
        const std::uint32_t fn = U32(rec + 12);
        // Byte 14 of the PCI configuration header; the mask drops bit 7, the multi-function flag,
        // which is not part of the type.
        const std::uint32_t headerType = rec[16 + 14] & 0x7Fu;
        const std::size_t block = BlockSize(headerType);
        if (length - at - 32 < block)
            return false;
        const std::uint8_t* body = rec + 32;
        // The flag is tested before the bus, so the exerciser is recorded on whatever bus it sits
        // and stays out of the device list. A later flagged record replaces an earlier one.
        if (flag != 0) {
            own.found = true;
            own.configAddress = ConfigAddress(pcixBus, dev, fn);
            own.busDevFn = bus * 256 + dev * 8 + fn;
            own.busNo = bus;
            own.deviceNo = dev;
        } else if (bus == 0) {
            CompCheckDeviceInfo d;
            d.configAddress = ConfigAddress(pcixBus, dev, fn);
            d.vendorId = U16(rec + 16);
            d.deviceId = U16(rec + 18);
            d.vendorName = vendorName ? vendorName(d.vendorId) : std::string("Unknown Vendor");
            d.deviceName = deviceName ? deviceName(d.vendorId, d.deviceId) : std::string("Unknown Device");
            d.busNo = bus;
            d.deviceNo = dev;
            d.functionNo = fn;
            d.devFn = (dev * 8 + fn) & 0xFF;
            d.ulHeaderType = headerType;
            std::uint32_t words[6][2] = {};
            // Header types other than 0 and 1 have no BAR words read, and their expansionRomSize
            // stays 0.
            int slots = headerType == 0 ? 6 : headerType == 1 ? 2 : 0;
            for (int i = 0; i < slots; ++i) {
                words[i][0] = U32(body + 8 * i);
                words[i][1] = U32(body + 8 * i + 4);
            }
            WalkBars(words, slots, d);
            if (headerType == 0 || headerType == 1) {
                const std::size_t exp = headerType == 0 ? 264 : 248;
                // The expansion words are the ROM BAR's scan pair: the size is the second word.
                d.expansionRomSize = U32(body + exp + 4);
            }
            list.push_back(std::move(d));
        }
        at += 32 + block;
    }
    devices = std::move(list);
    exerciser = own;
    return true;
}

// The selection is walked in step with the items, so it must be strictly ascending: {3, 5} finds
// both, while {5, 3} never gets to the 3.
bool PlanTestTree(const std::vector<CCompTestItem>& items, const std::vector<int>& selected,
                  std::vector<TestTreeNode>& nodes)
{
    nodes.clear();
    int last[3] = {-1, -1, -1};   // the last node of each header level
    std::size_t next = 0;          // the selection list's next entry
    for (std::size_t i = 0; i < items.size(); ++i) {
        const CCompTestItem& item = items[i];
        bool listed = false;
        // An index that names a header is used up here as well; only type 3 items turn it into a
        // check mark.
        if (next < selected.size() && selected[next] == static_cast<int>(i)) {
            listed = true;
            ++next;
        }
        TestTreeNode node;
        node.item = static_cast<int>(i);
        switch (item.Type) {
        case 0:
            node.parent = -1;
            node.text = item.Title;
            last[0] = static_cast<int>(nodes.size());
            // A new main header closes the levels below it, so a type 2 item that follows directly
            // is refused and not hung under the previous branch.
            last[1] = last[2] = -1;
            break;
        case 1:
            if (last[0] < 0)
                return false;
            node.parent = last[0];
            node.text = item.Title;
            last[1] = static_cast<int>(nodes.size());
            last[2] = -1;
            break;
        case 2:
            if (last[1] < 0)
                return false;
            node.parent = last[1];
            node.text = item.Title;
            last[2] = static_cast<int>(nodes.size());
            break;
        case 3:
            // A test goes under the deepest header still open, so the middle levels may be left
            // out.
            node.parent = last[2] >= 0 ? last[2] : last[1] >= 0 ? last[1] : last[0];
            if (node.parent < 0)
                return false;
            node.text = plat::Format("%s: %s", item.Name.c_str(), item.Title.c_str());
            node.implemented = item.Implemented == 1;
            node.checked = node.implemented && listed;
            break;
        default:
            return false;
        }
        nodes.push_back(std::move(node));
    }
    return !nodes.empty();
}

} // namespace compliance
