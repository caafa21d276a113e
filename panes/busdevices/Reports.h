#pragma once
// The text reports of the bus devices pane's pages: the configuration
// header, capability and extended capability reports of a PCI function
// ("Information"), its VPD listing ("VPD Capabilities"), the header tables
// of a function or VME slot ("Header Layout") and the VME information
// report. Each report reads its record and never writes it.

#include "panes/busdevices/ReportSink.h"
#include "panes/busdevices/ScanRecords.h"

#include <cstdint>
#include <string>

namespace busdev {

struct ReportContext {
    std::string nameFolder;      // the five name files (ends with '/')
    std::uint32_t busKind = 0;   // of the scan data; 1 is PCI-X
};

// Information page: header report and capability reports (clears first).
void ShowPciInformation(ReportSink& page, const PciDeviceRecord* record, const ReportContext& context);
// Appends the extended capability reports.
void ShowExtendedCapabilities(ReportSink& page, const PciDeviceRecord* record, const ReportContext& context);
// VPD Capabilities page.
void ShowVpdInformation(ReportSink& page, const PciDeviceRecord* record);
// Header Layout page.
void ShowPciHeaderLayout(ReportSink& page, const PciDeviceRecord* record, const ReportContext& context);
void ShowVmeHeaderLayout(ReportSink& page, const VmeScanEntry* entry, const ReportContext& context);
// VME Information page.
void ShowVmeInformation(ReportSink& page, const VmeScanEntry* entry, const ReportContext& context);
// The heading of one function, appended to both pages.
void ShowDeviceHeading(ReportSink& information, ReportSink& layout, const PciDeviceRecord& record,
                       const ReportContext& context);

// Parts shared by the reports.
namespace report {
void CapabilitySections(ReportWriter& w, const PciDeviceRecord& record, const ReportContext& context);
void PcieCapabilitySection(ReportWriter& w, const PciCapEntry& cap);
inline bool Bit(std::uint32_t value, unsigned bit) { return (value >> bit) & 1; }
// Milliwatts per unit of a power value, by its 2-bit scale.
inline constexpr unsigned kPowerScale[4] = {1000, 100, 10, 1};
const char* YesNo(bool set);
const char* EnabledDisabled(bool set);
std::string PciDeviceName(const PciDeviceRecord& record, const ReportContext& context);
// What the record lacks: that the function reads all ones, or how many of
// its configuration bytes could be read; "" for a complete function.
std::string ReadableNote(const PciDeviceRecord& record);
} // namespace report

} // namespace busdev
