/*
 * Converts fonts between the option pages' form and a logical font record, and moves that record
 * to and from the settings store. Reading and writing share ToLogFont and ForEachNumber, so one
 * suffix table fixes the value names for both directions. The face name is text and is handled
 * apart from the numbers.
 */
#include "panes/options/ProfileFont.h"

#include "platform/SettingsStore.h"

#include <cstdlib>

namespace options {

namespace {

// The suffixes of the record's values, each 17 characters.
constexpr const char* kSuffixes[13] = {
    ".lfHeight        ", ".lfWidth         ", ".lfEscapement    ", ".lfOrientation   ", ".lfWeight        ",
    ".lfItalic        ", ".lfUnderline     ", ".lfStrikeOut     ", ".lfCharSet       ", ".lfOutPrecision  ",
    ".lfClipPrecision ", ".lfQuality       ", ".lfPitchAndFamily"};
constexpr const char* kFaceSuffix = ".lfFaceName      ";

std::string ValueName(std::string_view name, const char* suffix)
{
    return std::string(name) + suffix;
}

// Passes f each suffix with a reference to a 32-bit copy of the member, then copies the values
// back into r. One loop thus serves reading, where f overwrites the value, and writing, where f
// only looks at it. The order of values must match kSuffixes.
template <typename F>
void ForEachNumber(LogFontRecord& r, F&& f)
{
    std::uint32_t values[13] = {static_cast<std::uint32_t>(r.height), static_cast<std::uint32_t>(r.width),
                                static_cast<std::uint32_t>(r.escapement), static_cast<std::uint32_t>(r.orientation),
                                static_cast<std::uint32_t>(r.weight), r.italic, r.underline, r.strikeOut,
                                r.charSet, r.outPrecision, r.clipPrecision, r.quality, r.pitchAndFamily};
    for (int i = 0; i < 13; ++i)
        f(kSuffixes[i], values[i]);
    r.height = static_cast<std::int32_t>(values[0]);
    r.width = static_cast<std::int32_t>(values[1]);
    r.escapement = static_cast<std::int32_t>(values[2]);
    r.orientation = static_cast<std::int32_t>(values[3]);
    r.weight = static_cast<std::int32_t>(values[4]);
    std::uint8_t* bytes[8] = {&r.italic, &r.underline, &r.strikeOut, &r.charSet,
                              &r.outPrecision, &r.clipPrecision, &r.quality, &r.pitchAndFamily};
    // The byte members start at values[5] and keep only their low 8 bits, so a stored 0x131
    // becomes 0x31.
    for (int i = 0; i < 8; ++i)
        *bytes[i] = static_cast<std::uint8_t>(values[5 + i] & 0xFF);
}

} // namespace

std::int32_t FontHeightOfPoints(int points)
{
    // For 10 points, 10 * 10 * 96 / 720 is 13 in integer division, giving -13.
    return -(points * 10 * kScreenDpi / 720);
}

int FontPointsOfHeight(std::int32_t height)
{
    // For -13, 13 * 720 / 96 is 97 tenths; adding 5 before the division rounds this to 10 points.
    const int tenths = std::abs(height) * 720 / kScreenDpi;
    return (tenths + 5) / 10;
}

LogFontRecord ToLogFont(const appbase::FontInfo& font)
{
    LogFontRecord r;
    r.height = FontHeightOfPoints(font.pointSize);
    r.weight = font.weight;
    r.italic = font.italic ? 1 : 0;
    r.pitchAndFamily = font.fixedPitch ? 0x31 : 0x10;
    r.faceName = font.face.substr(0, kMaxFaceName);
    return r;
}

appbase::FontInfo FromLogFont(const LogFontRecord& record)
{
    appbase::FontInfo font;
    font.face = record.faceName;
    font.pointSize = FontPointsOfHeight(record.height);
    font.weight = record.weight;
    font.italic = record.italic != 0;
    // The low two bits hold the pitch: 0x31 gives 1 (fixed), 0x10 gives 0.
    font.fixedPitch = (record.pitchAndFamily & 0x3) == 1;
    return font;
}

bool ReadProfileFont(const plat::SettingsStore& store, std::string_view key, std::string_view name,
                     appbase::FontInfo& font)
{
    if (store.GetDword(key, name, 0) == 0)
        return false;
    LogFontRecord r = ToLogFont(font);
    ForEachNumber(r, [&](const char* suffix, std::uint32_t& value) {
        value = store.GetDword(key, ValueName(name, suffix), value);
    });
    r.faceName = store.GetString(key, ValueName(name, kFaceSuffix), r.faceName).substr(0, kMaxFaceName);
    // An empty face also counts as no stored font; the caller's font is assigned only after this
    // check, so it stays unchanged.
    if (r.faceName.empty())
        return false;
    font = FromLogFont(r);
    return true;
}

bool WriteProfileFont(plat::SettingsStore& store, std::string_view key, std::string_view name,
                      const appbase::FontInfo& font)
{
    LogFontRecord r = ToLogFont(font);
    bool ok = store.SetDword(key, name, 1);
    // With ok as the right operand, a failed write does not keep the later values from being
    // written.
    ForEachNumber(r, [&](const char* suffix, std::uint32_t& value) {
        ok = store.SetDword(key, ValueName(name, suffix), value) && ok;
    });
    return store.SetString(key, ValueName(name, kFaceSuffix), r.faceName) && ok;
}

} // namespace options
