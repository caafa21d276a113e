#pragma once
// Toolbar button images: the style's standard icons where one fits, else a
// small drawn glyph with the command's short name.

#include "resources/ResourceIds.h"

#include <QIcon>

namespace uikit {

QIcon CommandIcon(res::Id command);

} // namespace uikit
