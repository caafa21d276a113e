#pragma once
// Vendor and device names of PCI identifiers for tooltip markup (PCI,
// PCI-X and PCI Express configuration tooltips), from the name files
// "pcivendors.ini" and "pcidevices.ini" in a folder (read afresh each call,
// so an edit shows in the next tooltip).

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

// A name cut to at most kMaxNameLength bytes; a UTF-8 sequence that would
// be split is dropped whole.
std::string CutName(std::string name);

} // namespace pcie
