#pragma once
// Settings key of a device dialog's section below the program's settings root.

#include <string>
#include <string_view>

namespace commui {

inline std::string DialogSettingsKey(std::string_view section) {
    return "Software\\TRELAX\\Quorbit5\\" + std::string(section);
}

// Posts WM_COMMAND with this identifier to the main window's message bus.
inline constexpr unsigned kCmdCancelScan = 32780;
inline constexpr unsigned kCmdRescan = 32787;

} // namespace commui
