#pragma once
// Toolbar button images: the desktop's icon theme (freedesktop icon names)
// for every command that has a standard name, the style's standard icons
// for a few more, else a small drawn glyph with the command's short name.
//
// The program installs and falls back to the "Adwaita" theme, so the names
// are found on a desktop with another theme and without a desktop at all.

#include "resources/ResourceIds.h"

#include <QIcon>

namespace uikit {

QIcon CommandIcon(res::Id command);

// The icon theme name used for a command; nullptr when it has none.
const char* CommandIconName(res::Id command);

// The drawn glyph of a command (what it shows when the theme has no icon).
QIcon CommandGlyph(res::Id command);

// Makes the fallback icon theme known to Qt; done once, also by CommandIcon.
void UseDesktopIconTheme();

} // namespace uikit
