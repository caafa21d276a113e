#pragma once
// Bit-position lists written as text: comma-separated single positions and
// "a-b" runs, in value order ("224-232", "183,184,181").

#include <cstdint>
#include <string_view>
#include <vector>

namespace parallel {
// Throws std::invalid_argument for a malformed list.
std::vector<std::uint16_t> ParseBitList(std::string_view text);
}
