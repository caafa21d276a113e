#include "app/DeviceLogText.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <cstring>

namespace app {

std::optional<DeviceLogText> ReadDeviceLogText(const std::uint8_t* payload, std::size_t length) {
    if (!payload || length <= 4) return std::nullopt;
    DeviceLogText log;
    std::memcpy(&log.alert, payload, 4);
    const char* text = reinterpret_cast<const char*>(payload + 4);
    const std::size_t room = length - 4;
    const void* zero = std::memchr(text, 0, room);
    log.text.assign(text, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : room);
    return log;
}

std::string FormatDeviceLogLine(const std::tm& t, std::uint32_t samSerial, const std::string& text) {
    return plat::Format("[%02d/%02d/%d %02d:%02d:%02d] [SAM: %d] ", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour,
                        t.tm_min, t.tm_sec, static_cast<int>(samSerial)) +
           text + "\r\n";
}

bool AppendDeviceLogLine(const std::string& folder, const std::string& line) {
    if (folder.empty()) return false;
    return plat::AppendToFile(plat::JoinPath(folder, kDeviceLogFileName), line);
}

std::string FormatConnectionEventLine(const std::string& eventText, const std::string* interfaceText,
                                      const std::string* displayName) {
    if (interfaceText && displayName)
        return plat::Format("%-24s %-15s (%s)", eventText.c_str(), interfaceText->c_str(), displayName->c_str());
    return plat::Format("%-24s %-15s", eventText.c_str(), "");
}

} // namespace app
