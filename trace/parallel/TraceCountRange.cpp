/*
 * Converts between the text of the address window and its bounds, and limits line numbers to the
 * trace. NormaliseTraceCountWindow reads through ParseTraceCountWindow, so typed text and stored
 * bounds follow the same rules.
 */
#include "trace/parallel/TraceCountRange.h"

#include "platform/Text.h"

#include <algorithm>
#include <cctype>

namespace {

// Hexadecimal digits from pos on (after blanks); false when there is none.
bool ReadHex(const std::string& text, std::size_t& pos, std::uint64_t& value)
{
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
        ++pos;
    if (pos < text.size() && (text[pos] == '+'))
        ++pos;
    std::uint64_t v = 0;
    std::size_t digits = 0;
    while (pos < text.size() && std::isxdigit(static_cast<unsigned char>(text[pos]))) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos])));
        v = (v << 4) | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'A' + 10);
        ++pos;
        ++digits;
    }
    // value stays untouched without digits, which lets callers keep their preset default.
    if (digits == 0)
        return false;
    value = v;
    return true;
}

} // namespace

TraceCountWindow ParseTraceCountWindow(const std::string& text)
{
    TraceCountWindow w;
    std::size_t pos = 0;
    if (!ReadHex(text, pos, w.low))
        return w;
    if (pos < text.size() && text[pos] == '-') {
        ++pos;
        // The result can be ignored: for "1F-" the high bound keeps its all-ones default.
        ReadHex(text, pos, w.high);
    }
    return w;
}

std::string NormaliseTraceCountWindow(const std::string& text, bool wide)
{
    TraceCountWindow w = ParseTraceCountWindow(text);
    // "2000-1000" becomes "00002000-00002000" when not wide; "1000" becomes "00001000-FFFFFFFF",
    // the missing bound cut to its lower half.
    if (w.high < w.low)
        w.high = w.low;
    if (wide)
        return plat::Format("%016llX-%016llX", static_cast<unsigned long long>(w.low),
                            static_cast<unsigned long long>(w.high));
    return plat::Format("%08X-%08X", static_cast<unsigned>(w.low & 0xFFFFFFFFu),
                        static_cast<unsigned>(w.high & 0xFFFFFFFFu));
}

const char* TraceCountWindowMask(bool wide)
{
    return wide ? "SSSSSSSSSSSSSSSS-SSSSSSSSSSSSSSSS" : "SSSSSSSS-SSSSSSSS";
}

std::int32_t LimitTraceCountLine(std::int64_t value, std::int64_t trigger, std::int64_t count)
{
    const std::int64_t lowest = -trigger;
    // Trigger 100 and count 1000 allow -100 to 899. With count 0 the upper limit would fall below
    // the lower one, which std::clamp does not permit, so it is raised.
    const std::int64_t highest = std::max(lowest, count - trigger - 1);
    return static_cast<std::int32_t>(std::clamp(value, lowest, highest));
}
