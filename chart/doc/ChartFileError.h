#pragma once
// A statistics chart file that is refused: the text the user is shown.
#include <stdexcept>

namespace chartdoc {

class ChartFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace chartdoc
