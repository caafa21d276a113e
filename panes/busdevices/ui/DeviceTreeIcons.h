#pragma once
// The twenty 16 x 16 images of the device tree (drawn here), by number.

#include <QIcon>

namespace busdev {

inline constexpr int kTreeImageCount = 20;
// The image of a tree item; numbers outside 0..19 give the image 0.
QIcon DeviceTreeIcon(int image);

} // namespace busdev
