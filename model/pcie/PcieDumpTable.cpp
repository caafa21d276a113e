/*
 * Builds an HTML table from callbacks that supply the text of each item and line label.
 */
#include "model/pcie/PcieDumpTable.h"

namespace pcie {

std::string DumpTable(std::size_t count, std::size_t perLine, const std::function<std::string(std::size_t)>& cell,
                      const std::function<std::string(std::size_t)>& label) {
    std::string dump = "<table border=1><tr>";
    std::size_t cells = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // perLine must not be zero, as it is the divisor here.
        if (i % perLine == 0) {
            if (i)
                dump += "</tr><tr>";
            dump += "<td>" + label(i) + "</td>";
        }
        dump += "<td> " + cell(i) + " </td>";
        ++cells;
        if (i == 100) {
            dump += "<td> ..... </td>";
            ++cells;
            break;
        }
    }
    // Label cells are not counted. Five items at four a line get three empty cells; a single line
    // gets none.
    if (cells > perLine)
        while (cells % perLine != 0) {
            dump += "<td></td>";
            ++cells;
        }
    return dump + "</tr></table>";
}

} // namespace pcie
