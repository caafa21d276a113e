#pragma once
// The kit grid's built-in source: the cells the program stores, by position.

#include "uikit/GridCell.h"
#include "uikit/GridDataSource.h"

#include <map>
#include <utility>

namespace uikit {

class GridMemDataSource : public GridDataSource {
public:
    int GetCell(int col, std::int32_t row, GridCell* cell) override;
    int SetCell(int col, std::int32_t row, const GridCell& cell) override;
    void Clear() { cells_.clear(); }

private:
    std::map<std::pair<std::int32_t, int>, GridCell> cells_;
};

} // namespace uikit
