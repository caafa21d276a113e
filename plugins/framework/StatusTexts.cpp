/*
 * Turns raw readings into short display words by integer arithmetic, so that rounding is exact and
 * carries are handled by hand. The functions keep no state and do not depend on each other. Values
 * that do not fit the four characters become a fixed word or are limited, while RenderClock also
 * supplies a longer form for the scrolling line.
 */
#include "plugins/framework/StatusTexts.h"

#include "platform/Text.h"

namespace sim {

// Tries two decimals below 11 V and falls back to one. 3379 gives 3 V and a remainder of 307,
// hence 30 hundredths and "3V30".
std::string RenderVoltage(std::uint32_t v)
{
    if (v >= 102400)
        return "Unkn";
    unsigned volts = v / 1024;
    if (v < 11264) {
        unsigned hundredths = ((v % 1024) * 1000 / 1024 + 5) / 10;
        if (hundredths >= 100) {   // rounds up into the next volt
            hundredths -= 100;
            ++volts;
        }
        if (volts < 10)
            return plat::Format("%1uV%02u", volts, hundredths);
        // 10 V and a little more do not fit two decimals into four characters.
    }
    // Starts again from v, because the rounding above may have raised volts. 10239 carries from 9
    // to 10 there and comes out here as "10V0".
    volts = v / 1024;
    unsigned tenths = ((v % 1024) * 100 / 1024 + 5) / 10;
    if (tenths >= 10) {
        tenths -= 10;
        ++volts;
    }
    // 102399 rounds up to 100 V, which would need five characters, so it is shown as "99V9".
    if (volts > 99) {
        volts = 99;
        tenths = 9;
    }
    return plat::Format("%2uV%1u", volts, tenths);
}

std::string RenderCelsius(int t)
{
    if (t >= 127 || t < -99)
        return "Unkn";
    return plat::Format("%3dC", t);
}

std::string RenderFahrenheit(int t)
{
    if (t >= 127)
        return "Unkn";
    // The division drops the fraction towards zero: 1 C gives 33 F, and -1 C gives 31 F.
    const int f = t * 9 / 5 + 32;
    // The Fahrenheit value needs its own lower limit: -73 C still fits as -99 F, but -74 C gives
    // -101.
    if (f < -99)
        return "Unkn";
    return plat::Format("%3dF", f);
}

// Reduces the frequency to three digits and a power of ten, then places the point. 30000 ps is
// 33333333 Hz: eight digits, scale 100000, significant 333 and exponent 7, hence "33M3" and
// "33.3MHz".
ClockTexts RenderClock(std::uint32_t periodPs)
{
    const ClockTexts none{"NOCL", "No Clock"};
    if (periodPs == 0)
        return none;
    // F = 10^12 / p Hz, rounded half up to three significant digits.
    const std::uint64_t hertz = 1000000000000ull / periodPs;   // integer part
    int digits = 0;
    for (std::uint64_t x = hertz; x; x /= 10)
        ++digits;
    if (digits < 3)
        digits = 3;   // p is at most 2^32 - 1, so F is at least 232 Hz
    std::uint64_t scale = 1;
    for (int i = 0; i < digits - 3; ++i)
        scale *= 10;
    // round(10^12 / (p * scale)) with exact rational arithmetic
    const unsigned __int128 num = static_cast<unsigned __int128>(1000000000000ull) * 2;
    const unsigned __int128 den = static_cast<unsigned __int128>(periodPs) * scale;
    // Doubling the numerator, adding 1 and halving rounds half up without a fraction: 666 becomes
    // 333.
    std::uint64_t significant = static_cast<std::uint64_t>((num / den + 1) / 2);
    int exponent = digits - 1;   // value = significant / 100 * 10^exponent
    // Rounding can add a digit. 10001 ps gives 1000, which becomes 100 with exponent 8, so "100M".
    if (significant >= 1000) {
        significant /= 10;
        ++exponent;
    }
    static const char kUnits[4] = {'H', 'K', 'M', 'G'};
    static const char* const kLongUnits[4] = {"Hz", "KHz", "MHz", "GHz"};
    const int unit = exponent / 3;
    // Reached with a period of 1 ps: 10^12 Hz has exponent 12, and there is no unit above G.
    if (unit > 3)
        return none;
    const int before = exponent % 3 + 1;   // digits before the decimal point
    const unsigned s = static_cast<unsigned>(significant);
    ClockTexts texts;
    switch (before) {
    case 3:
        texts.shortText = plat::Format("%3u%c", s, kUnits[unit]);
        texts.longText = plat::Format("%u.0%s", s, kLongUnits[unit]);
        break;
    case 2:
        texts.shortText = plat::Format("%2u%c%1u", s / 10, kUnits[unit], s % 10);
        texts.longText = plat::Format("%u.%u%s", s / 10, s % 10, kLongUnits[unit]);
        break;
    default:
        texts.shortText = plat::Format("%1u%c%02u", s / 100, kUnits[unit], s % 100);
        texts.longText = plat::Format("%u.%02u%s", s / 100, s % 100, kLongUnits[unit]);
        break;
    }
    return texts;
}

// CStatusScroller::Build decodes the same mode numbers in its own switch, so a new mode has to be
// added in both places.
std::string RenderBus(std::uint32_t busMode)
{
    switch (busMode) {
    case 0: return " PCI";
    case 1: return "PCIX";
    case 2: return " VME";
    case 4: return "PCIe";
    default: return "Unkn";
    }
}

std::string RenderLinkWidth(std::uint32_t width)
{
    if (width == 0)
        return "x?  ";
    // The cut keeps a large width within four characters; short ones are not padded, so 8 gives
    // "x8".
    return plat::Format("x%u", width).substr(0, 4);
}

} // namespace sim
