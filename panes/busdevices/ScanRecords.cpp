/*
 * Turns raw scan bytes into device records and reads registers back out of them.
 * BuildPciDeviceRecord copies the entry, walks the capability chain and captures the registers of
 * each known capability; AttachExtRecord and AttachVpdRecord then add the extended capabilities
 * and VPD data. Both chains go through one Walk template, which bounds pointers that come from the
 * device and records why it stopped. Registers are addressed by their configuration offset, and
 * Config8 maps that to the entry's own layout. The VPD key made while building must equal the one
 * in the VPD record for the two to be joined.
 */
#include "panes/busdevices/ScanRecords.h"

#include "panes/busdevices/ByteReader.h"

#include <algorithm>
#include <bitset>
#include <cstring>

namespace busdev {

// Builds the configuration address that serves as the key of a VPD record. Arguments are not
// masked, so a value too large for its field would run into the next one. Bus 2, device 3,
// function 1, offset 0x50 gives 0x21951.
std::uint32_t ConfigAddressKey(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                               std::uint32_t offset, std::uint32_t busKind) {
    // Bit 0 marks the form with a bus number; the bus 0 forms below select the device by a single
    // high bit instead.
    if (bus != 0)
        return bus << 16 | device << 11 | function << 8 | offset | 1;
    // PCI-X also carries the device number in bits 15:11: device 3, function 1, offset 0x50 gives
    // 0x81950, against 0x4150 on a conventional bus. The modulo keeps the shift below 32, so high
    // device numbers wrap round to low bits.
    if (busKind == kBusKindPcix)
        return (1u << ((16 + device) % 32)) | function << 8 | device << 11 | offset;
    return (1u << ((11 + device) % 32)) | function << 8 | offset;
}

// Writes key, data length and data, the integers little-endian; ParseVpdRecord reads the same
// order.
std::vector<std::uint8_t> VpdRecordBytes(const VpdDataRecord& record) {
    std::vector<std::uint8_t> out;
    out.reserve(8 + record.data.size());
    AppendLe32(out, record.key);
    AppendLe32(out, static_cast<std::uint32_t>(record.data.size()));
    out.insert(out.end(), record.data.begin(), record.data.end());
    return out;
}

std::optional<VpdDataRecord> ParseVpdRecord(const std::uint8_t* bytes, std::size_t size) {
    ByteReader r(bytes, size);
    VpdDataRecord record;
    std::uint32_t length = 0;
    if (!r.U32(record.key) || !r.U32(length)) return std::nullopt;
    // The length comes from the input, so it is checked against the bytes left before anything is
    // copied.
    const std::uint8_t* data = r.Take(length);
    if (!data) return std::nullopt;
    record.data.assign(data, data + length);
    return record;
}

const char* WalkEndText(WalkEnd reason) {
    switch (reason) {
    case WalkEnd::Loop: return "pointer loops";
    case WalkEnd::IntoHeader: return "pointer into the header";
    case WalkEnd::PastEnd: return "past the end of configuration space";
    case WalkEnd::Unreadable: return "past the readable bytes of configuration space";
    // Leaves the switch for the empty string, as a complete walk has nothing to report.
    case WalkEnd::Complete: break;
    }
    return "";
}

// n counts from the start of the capability, as register offsets do. regs begins at byte 2, after
// the ID and next pointer, and bytes that were not captured read as 0.
std::uint8_t PciCapEntry::Byte(unsigned n) const {
    if (n == 0) return id;
    if (n == 1) return next;
    return n - 2 < regs.size() ? regs[n - 2] : 0;
}
std::uint16_t PciCapEntry::Word(unsigned n) const {
    return static_cast<std::uint16_t>(Byte(n) | Byte(n + 1) << 8);
}
std::uint32_t PciCapEntry::Dword(unsigned n) const {
    return static_cast<std::uint32_t>(Word(n)) | static_cast<std::uint32_t>(Word(n + 2)) << 16;
}

// The first four bytes come from the stored header dword, lowest byte first; body begins at byte
// 4.
std::uint8_t ExtCapEntry::Byte(unsigned n) const {
    if (n < 4) return static_cast<std::uint8_t>(header >> (8 * n));
    return n - 4 < body.size() ? body[n - 4] : 0;
}
std::uint16_t ExtCapEntry::Word(unsigned n) const {
    return static_cast<std::uint16_t>(Byte(n) | Byte(n + 1) << 8);
}
std::uint32_t ExtCapEntry::Dword(unsigned n) const {
    return static_cast<std::uint32_t>(Word(n)) | static_cast<std::uint32_t>(Word(n + 2)) << 16;
}

// Gives the bytes captured from offset 2 on, so a capability takes up two more than this. -1 means
// the ID has no captured registers, which differs from 0.
int CaptureLength(std::uint32_t id, unsigned layout) {
    switch (id) {
    case 1: case 10: case 11: case 12: case 13: case 14: case 15: return 6;
    case 2: case 9: case 17: return 10;   // 9: the minimum; VendorCaptureLength gives the bytes
    case 3: return 6;
    case 4: return 2;
    case 5: return 12;   // 64-bit form; the 32-bit form reads 8
    case 6: return 1;
    // 0 for a CardBus layout still counts as handled, so a walk that stops at unhandled IDs goes
    // on past it.
    case 7: return layout == 0 ? 22 : layout == 1 ? 30 : 0;
    case 16: return 34;
    default: return -1;
    }
}

// end is the first offset that cannot be read. A length byte of 0x10 asks for 14 bytes, but at
// offset 0xF8 with end 0x100 only 6 remain from 0xFA on, so 6 are captured.
unsigned VendorCaptureLength(std::uint32_t offset, std::uint8_t length, unsigned end) {
    // The length byte counts from the ID; the capture starts at offset 2
    // and holds at least the length byte itself.
    unsigned bytes = length > 3 ? length - 2u : 1u;
    // Limits a length byte supplied by the device to the capture buffer.
    bytes = std::min<unsigned>(bytes, kCapCaptureSize);
    const unsigned first = offset + 2;
    // Without the comparison the unsigned subtraction would wrap when the capability starts at the
    // very end.
    const unsigned held = first < end ? end - first : 0;
    return std::min(bytes, held);
}

namespace {

// Bytes a capability at offset captures from offset 2 (-1 unhandled).
int CaptureBytes(const PciDeviceRecord& record, std::uint32_t offset, std::uint32_t id) {
    if (id == 9) return static_cast<int>(VendorCaptureLength(offset, record.Config8(offset + 2), record.ReadableBytes()));
    // Bit 7 of the MSI control word marks the 64-bit form; without it the upper address dword is
    // absent and the capability is four bytes shorter.
    if (id == 5 && !(record.Config8(offset + 2) & 0x80)) return 8;
    return CaptureLength(id, record.Layout());
}

// Configuration bytes that a capability at offset reads (ID and next included).
unsigned CapExtent(const PciDeviceRecord& record, std::uint32_t offset, std::uint32_t id) {
    int length = CaptureBytes(record, offset, id);
    if (length < 0) length = 2;   // the ID, the next pointer and one word listed
    return 2 + static_cast<unsigned>(length);
}

// space points at the byte for offset 100h, hence the subtraction in the index.
std::uint32_t SpaceDword(const std::uint8_t* space, std::uint32_t offset) {
    // offset lies in 100h-FFFh; bytes past FFFh read 0
    std::uint32_t v = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const std::uint32_t at = offset + i;
        if (at >= 0x100 && at <= 0xFFF) v |= static_cast<std::uint32_t>(space[at - 0x100]) << (8 * i);
    }
    return v;
}

// Counts the bytes after the 4-byte header; -1 marks an ID whose body is not captured.
int ExtBodyLength(std::uint32_t id) {
    switch (id) {
    case 1: return 52;
    case 2: return static_cast<int>(kExtCapBodySize);
    case 3: return 8;
    case 4: return 12;
    default: return -1;
    }
}

} // namespace

namespace {

// The walk both chains share: from first, following next pointers (bits
// 1:0 masked), at most maxCount steps. It ends at a zero pointer or ID, a
// revisited pointer, a pointer below lowest, or a capability whose bytes
// pass last (pastLast tells why); with stopAtUnhandled after an ID whose
// registers are not captured. extent(offset, id) gives the bytes the
// capability reads (handled) or minus the bytes of its header (not handled).
template <typename Header, typename Extent>
CapWalk Walk(std::uint32_t first, std::uint32_t lowest, std::uint32_t last, WalkEnd pastLast, std::size_t maxCount,
             bool stopAtUnhandled, Header header, Extent extent) {
    CapWalk walk;
    // One flag for each offset up to last, which limits the walk even if maxCount is large.
    std::vector<bool> visited(last + 1, false);
    std::uint32_t ptr = first & ~3u;
    while (walk.steps.size() < maxCount) {
        if (ptr == 0) break;
        if (ptr < lowest) {
            walk.stop = {WalkEnd::IntoHeader, ptr};
            break;
        }
        // The range test must come first, as visited has no element beyond last.
        if (ptr > last || visited[ptr]) {
            walk.stop = {ptr > last ? pastLast : WalkEnd::Loop, ptr};
            break;
        }
        // Set before the next pointer is followed, so a capability that points to itself is caught
        // on the next round.
        visited[ptr] = true;
        std::uint32_t id = 0, next = 0;
        header(ptr, id, next);
        if (id == 0) break;
        // Added before the length check, so a capability that runs past the end is still listed as
        // the last step.
        walk.steps.push_back({ptr, id});
        const int bytes = extent(ptr, id);
        // The sign only says whether the ID is handled; the size is the absolute value. Both
        // callers give at least 2, so the subtraction below cannot wrap. At 0xF8, ID 16 takes 36
        // bytes and would end at 0x11B, beyond 0xFF.
        const std::uint32_t length = static_cast<std::uint32_t>(bytes < 0 ? -bytes : bytes);
        if (ptr + length - 1 > last) {
            walk.stop = {pastLast, ptr};
            break;
        }
        if (stopAtUnhandled && bytes < 0) break;
        ptr = next & ~3u;
    }
    return walk;
}

} // namespace

// Walks the standard chain, which may not point below 0x40, where the header lies.
CapWalk WalkCapabilities(const PciDeviceRecord& record, bool stopAtUnhandled, std::size_t maxCount) {
    // A function that reads all ones would yield 0xFF as pointer and ID, so it is given no chain
    // at all.
    if (record.ReadsAllOnes()) return {};
    const unsigned readable = record.ReadableBytes();
    // With a partly read configuration space the walk ends at the last readable byte and reports
    // that reason instead. ReadableBytes does not return 0, so readable - 1 cannot wrap.
    const bool whole = readable >= kConfigHeaderSize;
    return Walk(
        record.CapabilitiesPointer(), 0x40, whole ? 0xFF : readable - 1, whole ? WalkEnd::PastEnd : WalkEnd::Unreadable,
        maxCount, stopAtUnhandled,
        [&](std::uint32_t at, std::uint32_t& id, std::uint32_t& next) {
            id = record.Config8(at);
            next = record.Config8(at + 1);
        },
        [&](std::uint32_t at, std::uint32_t id) {
            const int bytes = static_cast<int>(CapExtent(record, at, id));
            // The negative sign tells Walk that the ID has no captured registers.
            return CaptureLength(id, record.Layout()) < 0 ? -bytes : bytes;
        });
}

// space must hold the bytes of 100h to FFFh. The chain starts at 100h, and a zero ID there means
// an empty list.
CapWalk WalkExtCapabilities(const std::uint8_t* space, bool stopAtUnhandled, std::size_t maxCount) {
    return Walk(
        0x100, 0x100, 0xFFF, WalkEnd::PastEnd, maxCount, stopAtUnhandled,
        [&](std::uint32_t at, std::uint32_t& id, std::uint32_t& next) {
            // Bits 15:0 are the ID and bits 31:20 the next pointer: 0x14010001 is ID 1 with the
            // next capability at 0x140.
            const std::uint32_t header = SpaceDword(space, at);
            id = header & 0xFFFF;
            next = header >> 20;
        },
        [&](std::uint32_t, std::uint32_t id) {
            const int body = ExtBodyLength(id);
            return body < 0 ? -4 : 4 + body;
        });
}

// record holds the extended space followed by extra bytes that belong to capability ID 4.
std::unique_ptr<ExtCapList> BuildExtCapList(const std::uint8_t* record) {
    auto list = std::make_unique<ExtCapList>();
    const CapWalk all = WalkExtCapabilities(record, false);
    list->stop = all.stop;
    // Sized for the whole chain, although the loop below ends at the first unhandled ID; entries
    // after it keep their default contents.
    list->entries.resize(all.steps.size());
    for (std::size_t i = 0; i < all.steps.size(); ++i) {
        const CapStep& step = all.steps[i];
        ExtCapEntry& e = list->entries[i];
        e.header = SpaceDword(record, step.offset);
        e.offset = static_cast<std::uint16_t>(step.offset);
        const int body = ExtBodyLength(step.id);
        if (body < 0) break;   // header stored; the walk stops here
        const int stored = step.id == 4 ? 12 : body;
        for (int b = 0; b < stored; ++b) {
            // A body may reach past the end of the space when the walk stopped for that reason;
            // those bytes are stored as 0.
            const std::uint32_t at = step.offset + 4 + static_cast<std::uint32_t>(b);
            e.body[static_cast<std::size_t>(b)] = at <= 0xFFF ? record[at - 0x100] : 0;
        }
        // Puts the record's tail behind the 12 register bytes, so the caller's buffer must be
        // kExtRecordSize long when this ID occurs.
        if (step.id == 4) std::memcpy(e.body.data() + 12, record + kExtSpaceSize, kExtRecordSize - kExtSpaceSize);
    }
    return list;
}

// The entry opens with four little-endian dwords; the configuration bytes start at 16.
std::uint32_t PciDeviceRecord::Highlight() const { return Le32(entry.data()); }
std::uint32_t PciDeviceRecord::Bus() const { return Le32(entry.data() + 4); }
std::uint32_t PciDeviceRecord::Device() const { return Le32(entry.data() + 8); }
std::uint32_t PciDeviceRecord::Function() const { return Le32(entry.data() + 12); }
std::uint16_t PciDeviceRecord::VendorId() const { return Config16(0); }
std::uint16_t PciDeviceRecord::DeviceId() const { return Config16(2); }
std::uint16_t PciDeviceRecord::Command() const { return Config16(4); }
std::uint16_t PciDeviceRecord::Status() const { return Config16(6); }

// Maps a configuration offset to its place in the entry. The first 16 registers are stored in a
// row, but the BARs are spread out and later registers move with the header layout. Offsets above
// 0xFF read as 0.
std::uint8_t PciDeviceRecord::Config8(unsigned reg) const {
    if (reg < 0x10) return entry[16 + reg];
    if (reg > 0xFF) return 0;
    const unsigned layout = Layout();
    const unsigned barEnd = layout == 0 ? 0x28 : layout == 1 ? 0x18 : 0x10;
    if (reg < barEnd) {
        const unsigned slot = (reg - 0x10) / 4;
        // A BAR slot takes 8 bytes, its value and then its size, so register 0x15 (slot 1, byte 1)
        // is at 32 + 8 + 1 = 41.
        return entry[32 + 8 * slot + (reg & 3)];
    }
    return entry[RegisterEntryOffset(layout, reg)];
}
std::uint16_t PciDeviceRecord::Config16(unsigned reg) const {
    return static_cast<std::uint16_t>(Config8(reg) | Config8(reg + 1) << 8);
}
std::uint32_t PciDeviceRecord::Config32(unsigned reg) const {
    return static_cast<std::uint32_t>(Config16(reg)) | static_cast<std::uint32_t>(Config16(reg + 2)) << 16;
}
// CardBus bridges keep the pointer at 0x14 instead of 0x34.
std::uint8_t PciDeviceRecord::CapabilitiesPointer() const {
    return Config8(Layout() == 2 ? 0x14 : 0x34);
}
// The result lies between 1 and kConfigHeaderSize. A layout without a count field, a count of 0
// and a count that is too large are taken as fully readable.
unsigned PciDeviceRecord::ReadableBytes() const {
    const std::size_t at = ReadableCountEntryOffset(Layout());
    if (at == 0) return kConfigHeaderSize;
    const unsigned count = Le16(entry.data() + at);
    return count == 0 || count > kConfigHeaderSize ? kConfigHeaderSize : count;
}
// Looks only at the readable bytes, so unread ones cannot hide that the rest is all ones.
bool PciDeviceRecord::ReadsAllOnes() const {
    const unsigned readable = ReadableBytes();
    for (unsigned reg = 0; reg < readable; ++reg)
        if (Config8(reg) != 0xFF) return false;
    return true;
}

unsigned PciDeviceRecord::BarCount() const {
    const unsigned layout = Layout();
    return layout == 0 ? 6 : layout == 1 ? 2 : 0;
}
// A slot the layout does not have reads as 0, which lets callers skip the range check.
std::uint32_t PciDeviceRecord::BarValue(unsigned slot) const {
    return slot < BarCount() ? Le32(entry.data() + 32 + 8 * slot) : 0;
}
std::uint32_t PciDeviceRecord::BarSize(unsigned slot) const {
    return slot < BarCount() ? Le32(entry.data() + 36 + 8 * slot) : 0;
}

// Returns a pointer into caps, valid until that list is resized or replaced; null if the ID is
// absent.
const PciCapEntry* PciDeviceRecord::FirstCap(std::uint8_t id) const {
    for (const PciCapEntry& c : caps)
        if (c.id == id) return &c;
    return nullptr;
}

// The port type is in bits 7:4 of capability byte 2: 0x42 gives 4. Check for -1 before using the
// result as a table index.
int PciDeviceRecord::PciePortType() const {
    const PciCapEntry* c = FirstCap(16);
    return c ? (c->Byte(2) >> 4) & 0xF : -1;
}

std::unique_ptr<PciDeviceRecord> BuildPciDeviceRecord(const std::uint8_t* bytes, std::size_t size,
                                                      std::uint32_t busKind) {
    auto record = std::make_unique<PciDeviceRecord>();
    // The header type byte (16 + 0x0E) is fetched first, because it determines the entry size that
    // limits the copy. Shorter input leaves the remaining bytes at their initial values.
    if (size > 30) record->entry[30] = bytes[30];
    std::memcpy(record->entry.data(), bytes, std::min(size, PciEntrySize(record->entry[30])));
    PciDeviceRecord& r = *record;
    const CapWalk all = WalkCapabilities(r, false);
    r.capStop = all.stop;
    r.caps.resize(all.steps.size());
    for (std::size_t i = 0; i < all.steps.size(); ++i) {
        const std::uint32_t c = all.steps[i].offset;
        PciCapEntry& e = r.caps[i];
        e.id = r.Config8(c);
        e.next = r.Config8(c + 1);
        e.offset = static_cast<std::uint8_t>(c);
        const int length = CaptureBytes(r, c, e.id);
        if (length < 0) break;   // ID and next pointer only; later entries stay empty
        // For MSI this differs from the bytes read: the 32-bit form reads 8 but is stored in the
        // 12-byte layout.
        e.captured = static_cast<std::uint8_t>(e.id == 5 ? 12 : length);   // MSI: its 12-byte layout
        if (e.id == 3) {
            // AttachVpdRecord later compares this key, so busKind must be the one the VPD data was
            // recorded under. The key goes to capability bytes 4 to 7 in place of what the device
            // returned.
            e.vpd.key = ConfigAddressKey(r.Bus(), r.Device(), r.Function(), c, busKind);
            PutLe32(e.regs.data() + 2, e.vpd.key);
        } else if (e.id == 5) {
            // Both MSI forms are stored in the 64-bit layout: control at capability byte 2,
            // address at 4, upper address at 8, data at 12. A reader can then take the data from
            // byte 12 either way.
            const std::uint16_t control = r.Config16(c + 2);
            const bool wide = control & 0x80;
            PutLe32(e.regs.data(), control | (r.Config32(c + 4) & 0xFFFF) << 16);
            e.regs[4] = r.Config8(c + 6);
            e.regs[5] = r.Config8(c + 7);
            // The 32-bit form has no upper address; its data sits at that offset, so 0 is stored
            // here.
            PutLe32(e.regs.data() + 6, wide ? r.Config32(c + 8) : 0);
            const std::uint16_t data = r.Config16(wide ? c + 12 : c + 8);
            e.regs[10] = static_cast<std::uint8_t>(data);
            e.regs[11] = static_cast<std::uint8_t>(data >> 8);
        } else {
            for (int b = 0; b < length; ++b) e.regs[static_cast<std::size_t>(b)] = r.Config8(c + 2 + static_cast<unsigned>(b));
        }
    }
    return record;
}

// Replaces an earlier extended list. ext must satisfy what BuildExtCapList needs.
void AttachExtRecord(PciDeviceRecord& record, const std::uint8_t* ext, std::int32_t index) {
    record.extIndex = index;
    record.extCaps = BuildExtCapList(ext);
}

// Only the first VPD capability is considered. Returns false and changes nothing if there is none,
// if it already has data or if the key differs.
bool AttachVpdRecord(PciDeviceRecord& record, const VpdDataRecord& data) {
    for (PciCapEntry& c : record.caps) {
        if (c.id != 3) continue;
        if (c.vpd.state != 0 || c.vpd.key != data.key) return false;
        // The record owns this copy and the capability keeps a plain pointer to it, so record.vpd
        // must not be replaced while that pointer is in use.
        record.vpd = std::make_unique<VpdDataRecord>(data);
        c.vpd.state = 1;
        c.vpd.record = record.vpd.get();
        // Capability bytes 2 and 3 hold the state as a little-endian word, kept in step with
        // vpd.state.
        c.regs[0] = 1;
        c.regs[1] = 0;
        return true;
    }
    return false;
}

std::uint32_t VmeScanEntry::Highlight() const { return Le32(bytes.data()); }
// Reads past the end of the entry give 0.
std::uint32_t VmeScanEntry::U32(std::size_t offset) const {
    return offset + 4 <= bytes.size() ? Le32(bytes.data() + offset) : 0;
}
std::uint64_t VmeScanEntry::U64(std::size_t offset) const {
    return offset + 8 <= bytes.size() ? Le64(bytes.data() + offset) : 0;
}
// The text field is 256 bytes from offset 524 and need not end in a zero byte; strnlen stops at
// its end.
std::string VmeScanEntry::Text() const {
    const char* p = reinterpret_cast<const char*>(bytes.data() + 524);
    return std::string(p, strnlen(p, 256));
}

} // namespace busdev
