#pragma once
// Settings key of a device dialog's section below the program's settings root.

#include <string>
#include <string_view>

namespace commui {

inline std::string DialogSettingsKey(std::string_view section) {
    return "Software\\TRELAX\\Quorbit5\\" + std::string(section);
}

} // namespace commui
