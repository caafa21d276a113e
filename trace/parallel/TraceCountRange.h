#pragma once
// The range of a trace count: the address window as the range edit shows
// it ("%08X-%08X", or 16 digits each in 64-bit mode), and the first and
// last line or packet number, counted from the trigger.

#include <cstdint>
#include <string>

struct TraceCountWindow {
    std::uint64_t low = 0;
    std::uint64_t high = ~std::uint64_t(0);
};

// Reads "low-high" in hexadecimal; a missing or unreadable low bound is 0,
// a missing high bound all ones. Digits beyond 64 bits keep the last 64.
TraceCountWindow ParseTraceCountWindow(const std::string& text);

// The window text: read, a high bound below the low bound raised to it,
// written with 16 digits each when wide, else the lower 32 bits with 8.
std::string NormaliseTraceCountWindow(const std::string& text, bool wide);

// The range edit's mask for the width.
const char* TraceCountWindowMask(bool wide);

// A line or packet number limited to -trigger .. count - trigger - 1.
std::int32_t LimitTraceCountLine(std::int64_t value, std::int64_t trigger, std::int64_t count);
