/*
 * Turns a setting's text into a font: comma text that parses is a whole description, other text a
 * family name.
 */
#include "setup/ui/SetupFonts.h"

namespace setupui {

bool FontFromSetting(const std::string& value, QFont& font)
{
    if (value.empty())
        return false;
    const QString text = QString::fromStdString(value);
    QFont parsed;
    if (!text.contains(QLatin1Char(',')) || !parsed.fromString(text))
        parsed = QFont(text);
    font = parsed;
    return true;
}

} // namespace setupui
