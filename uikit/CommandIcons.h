#pragma once
// Toolbar button images: the desktop's icon theme (freedesktop icon names)
// for every command that has a standard name, the style's standard icons
// for a few more, else the program's own drawing of the command
// (resources/icons), rendered at each toolbar size.
//
// The program installs and falls back to the "Adwaita" theme, so the names
// are found on a desktop with another theme and without a desktop at all.

#include "resources/ResourceIds.h"

#include <QIcon>

namespace uikit {

QIcon CommandIcon(res::Id command);

// The icon theme name used for a command; nullptr when it has none.
const char* CommandIconName(res::Id command);

// The program's own drawing of a command (what it shows when the theme has
// no icon); a plain button face for a command without one.
QIcon CommandGlyph(res::Id command);

// The name of the command's own drawing (resources/icons/<name>.svg);
// nullptr when it has none.
const char* CommandDrawingName(res::Id command);

// Makes the fallback icon theme known to Qt; done once, also by CommandIcon.
void UseDesktopIconTheme();

} // namespace uikit
