#pragma once
// A font as the option pages store it: a marker value K (1 when a font is
// stored) and fourteen values named K followed by a 17-character suffix,
// the members of a logical font record.

#include "appbase/FrameServices.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plat { class SettingsStore; }

namespace options {

struct LogFontRecord {
    std::int32_t height = -13;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 400;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 0;          // ANSI
    std::uint8_t outPrecision = 0;     // default
    std::uint8_t clipPrecision = 0;    // default
    std::uint8_t quality = 2;          // proof
    std::uint8_t pitchAndFamily = 0x31;
    std::string faceName = "Courier";  // at most 31 characters
    bool operator==(const LogFontRecord&) const = default;
};

inline constexpr int kScreenDpi = 96;
inline constexpr std::size_t kMaxFaceName = 31;

// The height of a font of that many points on the screen (negative: the
// character height), and the point size of a height (rounded from tenths).
std::int32_t FontHeightOfPoints(int points);
int FontPointsOfHeight(std::int32_t height);

// The record of a font and back: the face is cut to 31 characters; fixed
// pitch is pitch and family FF_MODERN | FIXED_PITCH (0x31), else FF_ROMAN (0x10).
LogFontRecord ToLogFont(const appbase::FontInfo& font);
appbase::FontInfo FromLogFont(const LogFontRecord& record);

// Reads the record under the key's section; false (font unchanged) when its
// marker is missing or 0. Each member keeps its current value when absent.
bool ReadProfileFont(const plat::SettingsStore& store, std::string_view key, std::string_view name,
                     appbase::FontInfo& font);
bool WriteProfileFont(plat::SettingsStore& store, std::string_view key, std::string_view name,
                      const appbase::FontInfo& font);

} // namespace options
