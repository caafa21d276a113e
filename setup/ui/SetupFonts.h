#pragma once
// The fonts of the customize page "Analyzer Setup" as the settings keep
// them: a family name, or the text form of a whole font description.

#include <QFont>

#include <string>

namespace setupui {

inline constexpr const char* kSetupOptionsSection = "CustomizeSetupPage";

// The font of a setting's value; false (font unchanged) for an empty value.
bool FontFromSetting(const std::string& value, QFont& font);

} // namespace setupui
