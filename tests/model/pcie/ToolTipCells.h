#pragma once
// The table cells and rows of a packet tooltip, for writing out the
// expected texts.

#include <string>
#include <vector>

namespace pcie::test {

inline std::string Cell(int width, const std::string& name, const std::string& text) {
    return "<td colspan=" + std::to_string(width) + "><center>" + name + "\n" + text + "</center></td>";
}

inline std::string Row(const std::vector<std::string>& cells) {
    std::string s = "<tr>";
    for (const std::string& c : cells)
        s += c;
    return s + "</tr>";
}

} // namespace pcie::test
