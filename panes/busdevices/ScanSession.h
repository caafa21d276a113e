#pragma once
// The scan data a bus devices pane holds: the stored scan data, the records
// built from it (PCI functions or VME slots), the extended configuration
// records, and the scan file (".bsd") that saves and restores all of it.
// Every count and length from a device reply or a file is checked against
// the bytes held; damaged data changes nothing and gives a text.

#include "panes/busdevices/ScanRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace busdev {

inline constexpr const char* kScanFileDamaged = "The configuration scan file is damaged!";
inline constexpr const char* kNotAScanFile = "This is not a configuration scan file!";
inline constexpr const char* kScanDataDamaged = "The configuration scan data is damaged!";

// Where one entry of a ConfigScanData lies.
struct EntrySpan {
    std::size_t offset = 0;
    std::size_t size = 0;
};
// The entries of a ConfigScanData (count, then the entries); they must use
// the bytes exactly. Nothing when the count or an entry does not fit.
std::optional<std::vector<EntrySpan>> SplitScanData(const std::uint8_t* data, std::size_t size, bool vme);
// Scan data of a version 00 file in the current layout (type 0 and 1
// entries gain their 8 reserved bytes); nothing when damaged.
std::optional<std::vector<std::uint8_t>> ConvertVersion00(const std::uint8_t* data, std::size_t size);

// Receives the capability requests of a new scan (VPD data of a VPD
// capability, the extended configuration record of a PCI Express function).
class CapabilityRequester {
public:
    virtual ~CapabilityRequester() = default;
    virtual void RequestVpd(const PciDeviceRecord& record, std::uint32_t capOffset, std::uint32_t key) = 0;
    virtual void RequestExtRecord(const PciDeviceRecord& record) = 0;
};

class ScanSession {
public:
    std::uint32_t exerciser = 1;
    std::uint32_t busKind = 5;
    std::vector<std::uint8_t> scanData;                    // count and entries as read
    std::vector<std::vector<std::uint8_t>> extRecords;     // kExtRecordSize each
    std::vector<std::unique_ptr<PciDeviceRecord>> functions;
    std::vector<VmeScanEntry> vmeSlots;   // (not "slots": a Qt keyword)

    bool IsVme() const { return exerciser != 0 && busKind == kBusKindVme; }

    // Replaces the scan data (busKind already resolved). Damaged data
    // changes nothing: false with the text in *error.
    bool ShowScanData(const std::uint8_t* data, std::size_t size, std::uint32_t busKind, std::uint32_t exerciser,
                      CapabilityRequester* requester = nullptr, std::string* error = nullptr);
    // Keeps a copy of an extended configuration record and, with the
    // 16-byte prefix of a device reply, attaches it to the first function
    // with that bus, device and function. false when the sizes are wrong.
    bool AddScanRecord(const std::uint8_t* record, std::size_t size, const std::uint8_t* prefix = nullptr);
    // A device reply 112 (prefix and record).
    bool AddScanReply(const std::uint8_t* payload, std::size_t size);
    // Attaches VPD data (a VpdDataRecord) to the first function waiting for
    // it under its key; false when damaged or nobody waits.
    bool UpdateCapabilityRecord(const std::uint8_t* data, std::size_t size);

    // The scan file in the current version; the VPD records follow the
    // order of the given functions (the tree's), or scan order when empty.
    std::vector<std::uint8_t> SaveScanFile(const std::vector<const PciDeviceRecord*>& order = {}) const;
    // Reads a scan file; false with the message text when it is not one or
    // is damaged, and then nothing changes.
    bool LoadScanFile(const std::vector<std::uint8_t>& file, std::string* error);

private:
    bool loading_ = false;
};

} // namespace busdev
