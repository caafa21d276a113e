#pragma once
// The texts of the problem report files: the description file, the status
// and system information sections, the hardware information section and
// the PCI Express link status tables. Lines end in CR LF.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace app {

// PROBLEMDUMPDESC.TXT: "%s\r\n\r\nName:\t\t%s\r\nE-mail:\t\t%s\r\n" and its
// forms without the name, the address or both (then "%s\r\n").
std::string FormatDescriptionFile(const std::string& description, const std::string& name, const std::string& email);

// The status section; hiddenMode empty: "Hidden Mode: Unknown" (no frame);
// statusText empty: no status line (no application object).
std::string FormatStatusSection(const std::string& version, std::optional<bool> hiddenMode,
                                const std::optional<std::string>& statusText);

// The system information section: its frame, "Debug report generated at
// %m/%d/%y %H:%M:%S." of the local time now, and the system lines.
std::string FormatSystemInfoSection(const std::string& systemLines, std::time_t now);

// The hardware information section: the report text only while connected.
std::string FormatHardwareInfoSection(bool connected, const std::string& hardwareText);

// The link status section of the reply to 312: a 32-bit byte count n, then
// n bytes, the upstream registers in the first half and the downstream ones
// in the second. A count beyond the payload is cut to the bytes present.
// linkWidth 0 shows 8 lanes; at most 8 are shown.
std::string FormatLinkStatusSection(const std::uint8_t* payload, std::size_t length, unsigned linkWidth);

// The packing's time left: "Estimated time left: " with "%d min. " (only
// when there are whole minutes) and "%d sec." (only when not 0); "" for 0.
std::string FormatTimeLeft(int seconds);

} // namespace app
