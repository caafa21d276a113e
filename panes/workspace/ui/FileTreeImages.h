#pragma once
// The workspace image list: 26 images of 26 by 16 pixels, drawn at run time
// (root, folders closed, unavailable and open, one document picture per type
// and the run-enabled marks).

#include <QIcon>

namespace workspace {

QIcon FileTreeImage(int image);
inline constexpr int kImageWidth = 26;
inline constexpr int kImageHeight = 16;

} // namespace workspace
