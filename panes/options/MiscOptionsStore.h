#pragma once
// The stored values of the options dialog's Miscellaneous page
// ("CustomizeMiscellaneous"): menu bar, window list and recent file list
// sizes, full-screen mode, dialog tooltips and error beeps; and the range
// check of its two counts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat { class SettingsStore; }

namespace options {

struct MiscOptions {
    std::uint32_t menuTakeEntireRow = 1;
    std::uint32_t recentWindows = 10;
    std::uint32_t recentFiles = 6;
    std::uint32_t hideMenu = 0;
    std::uint32_t hideWindowsTaskbar = 0;
    std::uint32_t hideMTI = 0;
    std::uint32_t escKey = 1;
    std::uint32_t dialogToolTips = 0;
    std::uint32_t beepChar = 1;
    std::uint32_t beepSelection = 1;
    bool operator==(const MiscOptions&) const = default;
};

struct IntegerRange {
    int low;
    int high;
};
inline constexpr IntegerRange kRecentFilesRange{1, 15};
inline constexpr IntegerRange kRecentWindowsRange{0, 30};

// The number an edit holds when it lies in the range; none otherwise (then
// RangeMessage tells the user).
std::optional<int> ReadIntegerInRange(std::string_view text, IntegerRange range);
// "Enter an integer between <low> and <high>."
std::string RangeMessage(IntegerRange range);

// The window list size as the frame keeps it: 0 to 30.
std::uint32_t ClampRecentWindows(std::int64_t count);

// Reads the ten values, each with the value in options as its default.
void ReadMiscOptions(const plat::SettingsStore& store, std::string_view key, MiscOptions& options);
bool WriteMiscOptions(plat::SettingsStore& store, std::string_view key, const MiscOptions& options);

} // namespace options
