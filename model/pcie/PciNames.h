#pragma once
// Vendor and device names of PCI identifiers and VME boards, from the name
// files "pcivendors.ini", "pcidevices.ini", "vmevendors.ini", "vmeIAB.ini"
// and "vmedevices.ini" in a folder (looked at on each call, so an edit shows
// in the next tooltip or report): in markup form for the tooltips and in
// plain form for the text reports.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pcie {

// Longest name kept: the name files are read into a 1024-byte buffer.
inline constexpr std::size_t kMaxNameLength = 1023;

// The name cut to kMaxNameLength bytes (never inside a UTF-8 sequence) and
// HTML-escaped; "Unknown Vendor" / "Unknown Device" when not listed.
std::string VendorNameHtml(std::uint32_t vendor, const std::string& folder);
std::string DeviceNameHtml(std::uint32_t vendor, std::uint32_t device, const std::string& folder);

// The same names as plain text (cut, not escaped).
std::string VendorName(std::uint32_t vendor, const std::string& folder);
std::string DeviceName(std::uint32_t vendor, std::uint32_t device, const std::string& folder);

// VME names. The vendor key of a slot: "%06X" of the manufacturer ID, or
// for the IEEE individual address blocks (ID 50C2h) "%06X-%06X" of the
// board ID's block; empty for a slot without a configuration ROM.
std::string VmeVendorKey(std::uint32_t manufacturerId, std::uint32_t boardId, bool hasRom);
// "Unknown Vendor" for an empty key or one no file lists.
std::string VmeVendorName(std::uint32_t manufacturerId, std::uint32_t boardId, bool hasRom,
                          const std::string& folder);
// The board under the vendor key; "Unknown Device" when not listed.
std::string VmeDeviceName(const std::string& vendorKey, std::uint32_t boardId, const std::string& folder);

// The company of an IEEE identifier (a serial number's upper 24 bits),
// from "vmevendors.ini"; "Unknown Vendor" when not listed.
std::string IeeeCompanyName(std::uint32_t companyId, const std::string& folder);

// A name cut to at most kMaxNameLength bytes; a UTF-8 sequence that would
// be split is dropped whole.
std::string CutName(std::string name);

} // namespace pcie
