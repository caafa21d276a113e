#pragma once
// The dump table of the payload and raw-symbol tooltips.

#include <cstddef>
#include <functional>
#include <string>

namespace pcie {

// "<table border=1><tr>" with perLine cells a line, each line led by a
// label cell, one "<td> text </td>" per item; after item 100 a "<td> .....
// </td>" cell ends the dump; a last line of several is padded with empty
// cells; "</tr></table>".
std::string DumpTable(std::size_t count, std::size_t perLine, const std::function<std::string(std::size_t)>& cell,
                      const std::function<std::string(std::size_t)>& label);

} // namespace pcie
