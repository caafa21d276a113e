#pragma once
// The instrument's log texts (HOST_CMD_DEVICE_LOG_TEXT) as lines of
// "DEVICEMESSAGES.LOG", and the status log line of a connection event.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace app {

inline constexpr const char* kDeviceLogFileName = "DEVICEMESSAGES.LOG";

struct DeviceLogText {
    std::uint32_t alert = 0;
    std::string text;   // up to its terminating zero, or the payload's end
};

// The alert word and the text; nullopt for a payload of 4 bytes or less.
std::optional<DeviceLogText> ReadDeviceLogText(const std::uint8_t* payload, std::size_t length);

// "[dd/mm/yyyy hh:mm:ss] [SAM: n] text\r\n" at the given local time.
std::string FormatDeviceLogLine(const std::tm& local, std::uint32_t samSerial, const std::string& text);

// Appends the line to the log file in folder; false when it could not be written.
bool AppendDeviceLogLine(const std::string& folder, const std::string& line);

// The event text, the device's interface text and its display name as one
// status log line; without a device the two blank columns alone.
std::string FormatConnectionEventLine(const std::string& eventText, const std::string* interfaceText,
                                      const std::string* displayName);

} // namespace app
