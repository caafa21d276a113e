#pragma once
// The display name of a field of an external input: "EXT" followed by a
// number n (read as the C library reads an integer, 0 without digits)
// shows the user's name of input n when there is one.

#include <string>
#include <vector>

namespace setup {

std::string ExpandExtFieldName(const std::vector<std::string>& inputNames, const std::string& name);

} // namespace setup
