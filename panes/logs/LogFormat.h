#pragma once
// The lines of the log bars: the time-stamp formats the options offer, the
// bounded time stamp, the line and file entry built from it, the limit on
// kept lines and the colours of the status log's line kinds.

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace logs {

// Colours as 0x00BBGGRR; kNormalColor stands for the control's normal
// text colour (the system window-text colour).
inline constexpr std::uint32_t kNormalColor = 0xFF000000u;
inline constexpr std::uint32_t Rgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }
inline constexpr std::uint32_t kBlue = Rgb(0, 0, 255);
inline constexpr std::uint32_t kRed = Rgb(255, 0, 0);

// The time-stamp formats of the options dialogs, by index.
inline constexpr std::array<std::string_view, 7> kTimeFormats = {
    "",
    "[%H:%M:%S]",
    "[%y/%m/%d %H:%M:%S]",
    "[%a %B %d %H:%M:%S %Y]",
    "[%I:%M:%S %p]",
    "[%y/%m/%d %I:%M:%S %p]",
    "[%a %B %d %I:%M:%S %p %Y]",
};
inline constexpr const char* kDefaultTimeFormat = "[%H:%M:%S]";

// The index of a stored format in the table (exact text); 1 when none matches.
int TimeFormatIndex(std::string_view format);
// The table entry of an index; out of range gives the default.
std::string TimeFormatAt(int index);

// The time stamp, strftime in the C locale into 256 bytes: at most 255
// characters; a stored format that is not in the table is used as it is,
// its result cut at the bound.
inline constexpr std::size_t kTimeStampBytes = 256;
std::string FormatTimeStamp(std::string_view format, const std::tm& local);
std::string FormatTimeStampNow(std::string_view format);

// "<stamp> <text>": with the empty format the line starts with the blank.
std::string StampedLine(std::string_view stamp, std::string_view text);

// The line limit read from the settings: 0 or less counts as 1, above the
// dialogs' range as 32000.
inline constexpr int kMinLogEntries = 1;
inline constexpr int kMaxLogEntries = 32000;
int ClampLogEntries(std::int64_t stored);

// The status log's line colours: 1 blue, 2 red, any other kind normal.
std::uint32_t StatusKindColor(int kind);

} // namespace logs
