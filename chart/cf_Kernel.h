#pragma once
// Constants and small helpers shared by the whole chart library.

#include <memory>
#include <string>

// Magnitudes below this count as zero.
constexpr double CF_NUM_ZERO_IF_LT = 0.001;
// Degrees to radians, with the factor every drawing depends on.
constexpr double CF_DEG_TO_RAD = 0.017453292;
// Pi as the pie engines turn percentages into angles.
constexpr double CF_PIE_PI = 3.141592653;

// A debug check: when it fails it writes one warning naming the source and
// line (once per place) and the caller goes on.
void cf_DebugCheck(bool ok, const char* text, const char* source, int line);
// How many debug checks have failed since the start (for the tests).
int cf_DebugCheckFailures();

// Formats one number with a printf-style format that holds exactly one
// floating conversion (flags, width and precision allowed, "%%" anywhere);
// any other format is replaced by "%g". Always in the C locale.
std::string cf_FormatNumber(double value, const std::string& format);
bool cf_IsNumberFormat(const std::string& format);

// Owned text that scene objects may share with the chart data: whoever
// still refers to it keeps it alive.
struct cf_Text {
    std::string text;
};
using cf_TextRef = std::shared_ptr<cf_Text>;
inline cf_TextRef cf_MakeText(std::string text) { return std::make_shared<cf_Text>(cf_Text{std::move(text)}); }
