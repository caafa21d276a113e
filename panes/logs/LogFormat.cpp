#include "panes/logs/LogFormat.h"

#include <locale.h>

#include <algorithm>
#include <vector>

namespace logs {

int TimeFormatIndex(std::string_view format)
{
    for (std::size_t i = 0; i < kTimeFormats.size(); ++i)
        if (kTimeFormats[i] == format) return static_cast<int>(i);
    return 1;
}

std::string TimeFormatAt(int index)
{
    if (index < 0 || index >= static_cast<int>(kTimeFormats.size())) return kDefaultTimeFormat;
    return std::string(kTimeFormats[static_cast<std::size_t>(index)]);
}

namespace {

locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

// Formats a stored format at most this long; longer ones are cut first (no
// conversion output can bring a cut format back under the bound anyway).
constexpr std::size_t kMaxFormatChars = 1024;
// Room for the widest conversion (%c and friends stay under 64 bytes in the
// C locale) of every format character.
constexpr std::size_t kWideBytes = kMaxFormatChars * 64;

} // namespace

std::string FormatTimeStamp(std::string_view format, const std::tm& local)
{
    if (format.empty()) return {};
    const std::string fmt(format.substr(0, kMaxFormatChars));
    char buffer[kTimeStampBytes];
    std::size_t n = strftime_l(buffer, sizeof buffer, fmt.c_str(), &local, CLocale());
    if (n > 0) return std::string(buffer, n);
    // Either nothing to write or too long for the bound: format it wide and cut.
    std::vector<char> wide(kWideBytes);
    n = strftime_l(wide.data(), wide.size(), fmt.c_str(), &local, CLocale());
    return std::string(wide.data(), std::min(n, kTimeStampBytes - 1));
}

std::string FormatTimeStampNow(std::string_view format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return FormatTimeStamp(format, local);
}

std::string StampedLine(std::string_view stamp, std::string_view text)
{
    std::string line;
    line.reserve(stamp.size() + 1 + text.size());
    line.append(stamp).push_back(' ');
    line.append(text);
    return line;
}

int ClampLogEntries(std::int64_t stored)
{
    return static_cast<int>(std::clamp<std::int64_t>(stored, kMinLogEntries, kMaxLogEntries));
}

std::uint32_t StatusKindColor(int kind)
{
    return kind == 1 ? kBlue : kind == 2 ? kRed : kNormalColor;
}

} // namespace logs
