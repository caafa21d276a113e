#pragma once
// The icons of the log bars' floating windows: 154 the status log (a page
// of blue, red and black lines), 413 the IPMI log (the same page under the
// management bus's two wires). Each at 16 and 32 pixels.

#include <QIcon>

namespace logs {

inline constexpr unsigned kStatusLogIcon = 154;
inline constexpr unsigned kIpmiLogIcon = 413;

// A null icon for an unknown id.
QIcon LogBarIcon(unsigned id);

} // namespace logs
