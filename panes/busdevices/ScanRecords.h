#pragma once
// The scan data records: one PCI function's scan entry and the record the
// device tree keeps for it (header, captured capabilities, extended
// capability list, attached VPD data), a VME slot's entry, the extended
// configuration and VPD data records, and the capability walks that the
// records, reports, register list and tooltips share.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugins/pontalis/ScanEntry.h"

namespace busdev {

// The PCI scan entry is the host exerciser's device record.
using pontalis::BuildPciScanEntry;
using pontalis::HeaderLayout;
using pontalis::kConfigHeaderSize;
using pontalis::kEntryPrefixSize;
using pontalis::kExtRecordSize;
using pontalis::kExtSpaceSize;
using pontalis::kType0EntrySize;
using pontalis::kType1EntrySize;
using pontalis::kType2EntrySize;
using pontalis::PciEntrySize;
using pontalis::ReadableCountEntryOffset;
using pontalis::RegisterEntryOffset;

inline constexpr std::size_t kVmeEntrySize = 780;
inline constexpr std::size_t kMaxCapabilities = 21;
inline constexpr std::size_t kCapCaptureSize = 34;
inline constexpr std::size_t kExtCapBodySize = 1196;
inline constexpr std::uint32_t kBusKindPcix = 1;
inline constexpr std::uint32_t kBusKindVme = 2;

// The configuration address of a capability (its VPD key).
std::uint32_t ConfigAddressKey(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                               std::uint32_t offset, std::uint32_t busKind);

struct VpdDataRecord {
    std::uint32_t key = 0;
    std::vector<std::uint8_t> data;
};
std::vector<std::uint8_t> VpdRecordBytes(const VpdDataRecord& record);
// The record held by bytes (key, length L, L bytes); nothing when the
// length does not fit the bytes held.
std::optional<VpdDataRecord> ParseVpdRecord(const std::uint8_t* bytes, std::size_t size);

// Why a capability walk ended before the end of the chain.
enum class WalkEnd { Complete, Loop, IntoHeader, PastEnd, Unreadable };
struct WalkStop {
    WalkEnd reason = WalkEnd::Complete;
    std::uint32_t offset = 0;   // the pointer (loop, header) or the capability (past the end)
};
// "pointer loops", "pointer into the header", "past the end of configuration space",
// "past the readable bytes of configuration space"; "" when complete.
const char* WalkEndText(WalkEnd reason);

struct PciCapVdp {
    std::uint16_t state = 0;   // 1 once VPD data is attached
    std::uint32_t key = 0;
    const VpdDataRecord* record = nullptr;
};

struct PciCapEntry {
    std::uint8_t id = 0;
    std::uint8_t next = 0;
    std::uint8_t offset = 0;   // configuration offset of the capability
    std::uint8_t captured = 0;   // bytes of regs filled (a vendor specific one: what its length covers)
    std::array<std::uint8_t, kCapCaptureSize> regs{};   // from capability offset 2
    PciCapVdp vpd;

    // Capability offset n of the capture (0 the ID, 1 the next pointer); 0 past it.
    std::uint8_t Byte(unsigned n) const;
    std::uint16_t Word(unsigned n) const;
    std::uint32_t Dword(unsigned n) const;
};

struct ExtCapEntry {
    std::uint32_t header = 0;
    std::uint16_t offset = 0;   // configuration offset of the capability
    std::array<std::uint8_t, kExtCapBodySize> body{};   // from capability offset 4

    std::uint16_t Id() const { return static_cast<std::uint16_t>(header & 0xFFFF); }
    // Capability offset n (0-3 the header); 0 past the body.
    std::uint8_t Byte(unsigned n) const;
    std::uint16_t Word(unsigned n) const;
    std::uint32_t Dword(unsigned n) const;
};

struct ExtCapList {
    std::vector<ExtCapEntry> entries;
    WalkStop stop;
};

// One step of a capability walk: the capability's offset and ID.
struct CapStep {
    std::uint32_t offset = 0;
    std::uint32_t id = 0;
};
struct CapWalk {
    std::vector<CapStep> steps;
    WalkStop stop;
};

class PciDeviceRecord;

// The chain of standard capabilities of a record: at most maxCount steps;
// ends at a zero pointer, a zero ID, a revisited pointer, a pointer below
// 40h or a capability whose capture passes FFh (or the readable bytes); with
// stopAtUnhandled also after an ID whose registers are not captured. Bits
// 1:0 of every pointer are reserved and masked. A function that reads all
// ones has no chain.
CapWalk WalkCapabilities(const PciDeviceRecord& record, bool stopAtUnhandled,
                         std::size_t maxCount = kMaxCapabilities);
// Bytes captured from capability offset 2 for an ID (header layout decides PCI-X); -1 unhandled.
// A vendor specific capability (ID 9) takes what its length byte covers,
// bounded by the entry and by the configuration bytes held: VendorCaptureLength.
int CaptureLength(std::uint32_t id, unsigned layout);
// Bytes captured from capability offset 2 of a vendor specific capability
// at offset whose length byte is length, in a space of end readable bytes.
unsigned VendorCaptureLength(std::uint32_t offset, std::uint8_t length, unsigned end = kConfigHeaderSize);

// The chain of extended capabilities of a configuration space 100h-FFFh
// (3840 bytes): the same rules from 100h (pointers below 100h go into the
// header, bodies past FFFh end the walk, bits 1:0 of a pointer are masked).
CapWalk WalkExtCapabilities(const std::uint8_t* space, bool stopAtUnhandled,
                            std::size_t maxCount = kMaxCapabilities);
// Builds the extended capability list of an extended configuration record.
std::unique_ptr<ExtCapList> BuildExtCapList(const std::uint8_t* record /* kExtRecordSize bytes */);

class PciDeviceRecord {
public:
    // Entry bytes: the 32-byte prefix and the header-type part, with room
    // for the longest part.
    std::array<std::uint8_t, kType0EntrySize> entry{};
    std::int32_t extIndex = -1;
    std::unique_ptr<ExtCapList> extCaps;
    std::vector<PciCapEntry> caps;
    WalkStop capStop;
    std::unique_ptr<VpdDataRecord> vpd;   // attached to the first VPD capability

    std::uint32_t Highlight() const;
    std::uint32_t Bus() const;
    std::uint32_t Device() const;
    std::uint32_t Function() const;
    std::uint8_t HeaderType() const { return entry[30]; }
    unsigned Layout() const { return HeaderLayout(HeaderType()); }
    std::uint16_t VendorId() const;
    std::uint16_t DeviceId() const;
    std::uint16_t Command() const;
    std::uint16_t Status() const;

    // Configuration register as the record holds it (a BAR reads its value
    // word); 0 outside 00h-FFh.
    std::uint8_t Config8(unsigned reg) const;
    std::uint16_t Config16(unsigned reg) const;
    std::uint32_t Config32(unsigned reg) const;
    std::uint8_t CapabilitiesPointer() const;
    // Configuration bytes 00h-FFh that could be read: 256 unless the entry
    // says fewer (the rest is unknown and reads 0).
    unsigned ReadableBytes() const;
    // Every readable configuration byte reads FFh: no function answered.
    bool ReadsAllOnes() const;

    unsigned BarCount() const;   // 6, 2 or 0
    std::uint32_t BarValue(unsigned slot) const;
    std::uint32_t BarSize(unsigned slot) const;

    const PciCapEntry* FirstCap(std::uint8_t id) const;
    bool IsPcie() const { return FirstCap(16) != nullptr; }
    // Device/port type of the first PCI Express capability; -1 without one.
    int PciePortType() const;
};

// A record built from a scan entry (at least PciEntrySize bytes), with its
// capabilities captured; a VPD capability gets its key for busKind.
std::unique_ptr<PciDeviceRecord> BuildPciDeviceRecord(const std::uint8_t* entry, std::size_t size,
                                                      std::uint32_t busKind);
// Attaches an extended configuration record (kExtRecordSize bytes).
void AttachExtRecord(PciDeviceRecord& record, const std::uint8_t* ext, std::int32_t index);
// Attaches a copy of VPD data to the first VPD capability when its key
// matches and nothing is attached yet; false otherwise.
bool AttachVpdRecord(PciDeviceRecord& record, const VpdDataRecord& data);

// One VME slot's entry (780 bytes).
struct VmeScanEntry {
    std::array<std::uint8_t, kVmeEntrySize> bytes{};

    std::uint32_t Highlight() const;
    std::uint8_t Slot() const { return bytes[4]; }
    std::uint8_t U8(std::size_t offset) const { return offset < bytes.size() ? bytes[offset] : 0; }
    std::uint32_t U32(std::size_t offset) const;
    std::uint64_t U64(std::size_t offset) const;
    bool HasRom() const { return bytes[13] == 'C' && bytes[14] == 'R'; }
    std::uint32_t ManufacturerId() const { return U32(15) & 0xFFFFFF; }
    std::uint32_t BoardId() const { return U32(19); }
    std::string Text() const;   // the slot's text, up to its first zero byte
};

} // namespace busdev
