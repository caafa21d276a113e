/*
 * Reads and writes the page's values through one table of names and members, and checks the
 * numbers typed for its counts. Reading takes the current member as the default, so options must
 * hold sensible values beforehand.
 */
#include "panes/options/MiscOptionsStore.h"

#include "platform/SettingsStore.h"

#include <algorithm>
#include <charconv>

namespace options {

namespace {

// Pairs a stored name with the member it fills; the pointer to member lets one loop serve all
// options.
struct MiscEntry {
    const char* name;
    std::uint32_t MiscOptions::*member;
};

// The values in the order they are read and written.
constexpr MiscEntry kMiscEntries[] = {
    {"MenuTakeEntireRow", &MiscOptions::menuTakeEntireRow},
    {"RecentWindows", &MiscOptions::recentWindows},
    {"RecentFiles", &MiscOptions::recentFiles},
    {"HideMenu", &MiscOptions::hideMenu},
    {"HideWindowsTaskbar", &MiscOptions::hideWindowsTaskbar},
    {"HideMTI", &MiscOptions::hideMTI},
    {"EscKey", &MiscOptions::escKey},
    {"DialogToolTips", &MiscOptions::dialogToolTips},
    {"BeepChar", &MiscOptions::beepChar},
    {"BeepSelection", &MiscOptions::beepSelection},
};

} // namespace

// Blanks and one plus sign are removed first because from_chars accepts neither: " +7 " gives 7.
// Empty text, "7a" and a number too large for long long give none.
std::optional<int> ReadIntegerInRange(std::string_view text, IntegerRange range)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // Checked before the cast, so the value is known to fit an int.
    if (value < range.low || value > range.high)
        return std::nullopt;
    return static_cast<int>(value);
}

std::string RangeMessage(IntegerRange range)
{
    return "Enter an integer between " + std::to_string(range.low) + " and " + std::to_string(range.high) + ".";
}

// Takes a signed 64-bit count so that -1 becomes 0 rather than a huge unsigned number; 45 becomes
// 30.
std::uint32_t ClampRecentWindows(std::int64_t count)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(count, kRecentWindowsRange.low, kRecentWindowsRange.high));
}

void ReadMiscOptions(const plat::SettingsStore& store, std::string_view key, MiscOptions& options)
{
    for (const MiscEntry& e : kMiscEntries)
        options.*e.member = store.GetDword(key, e.name, options.*e.member);
}

bool WriteMiscOptions(plat::SettingsStore& store, std::string_view key, const MiscOptions& options)
{
    bool ok = true;
    // Each value is tried even after a failure; the result is true only if all were written.
    for (const MiscEntry& e : kMiscEntries)
        ok = store.SetDword(key, e.name, options.*e.member) && ok;
    return ok;
}

} // namespace options
