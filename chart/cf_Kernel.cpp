/*
 * Reports failed checks without stopping the program and turns numbers into text. Failures are
 * counted every time but logged once per source and line. A caller's format reaches snprintf only
 * after cf_IsNumberFormat accepts it, because a conversion such as %s would read an argument of
 * the wrong type.
 */
#include "chart/cf_Kernel.h"

#include "platform/Log.h"

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <mutex>
#include <set>
#include <utility>

namespace {
int g_failures = 0;
std::set<std::pair<std::string, int>>& Reported()
{
    static std::set<std::pair<std::string, int>> places;
    return places;
}
} // namespace

void cf_DebugCheck(bool ok, const char* text, const char* source, int line)
{
    if (ok)
        return;
    ++g_failures;
    if (Reported().insert({source, line}).second)
        plat::LogF(plat::LogLevel::Warning, "chart check failed: %s (%s, line %d)", text, source, line);
}

int cf_DebugCheckFailures() { return g_failures; }

// For "%5.2f%%" the scan takes width 5, precision 2 and f as one conversion, then skips the
// percent pair, so the result is true. "%d", "%*f", a trailing percent sign or a four-digit width
// fail.
bool cf_IsNumberFormat(const std::string& f)
{
    int conversions = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        ++i;
        if (i < f.size() && f[i] == '%')
            continue;
        while (i < f.size() && std::string("-+ #0").find(f[i]) != std::string::npos)
            ++i;
        int digits = 0;
        while (i < f.size() && f[i] >= '0' && f[i] <= '9' && digits < 3) { ++i; ++digits; }
        if (i < f.size() && f[i] == '.') {
            ++i;
            digits = 0;
            while (i < f.size() && f[i] >= '0' && f[i] <= '9' && digits < 3) { ++i; ++digits; }
        }
        if (i >= f.size() || std::string("eEfFgGaA").find(f[i]) == std::string::npos)
            return false;
        ++conversions;
    }
    return conversions == 1;
}

std::string cf_FormatNumber(double value, const std::string& format)
{
    const std::string& f = cf_IsNumberFormat(format) ? format : std::string("%g");
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    // uselocale affects the calling thread only; it makes the decimal separator a point, and the
    // old locale has to be put back afterwards.
    locale_t old = uselocale(cLocale);
    char buffer[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buffer, sizeof buffer, f.c_str(), value);
#pragma GCC diagnostic pop
    uselocale(old);
    return buffer;
}
