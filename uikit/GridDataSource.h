#pragma once
// Where a kit grid takes its cells from. Column -1 and -2 are the side
// heading columns and row -1 and -2 the top heading rows; the grid asks for
// those too. The grid fetches only the cells it paints.

#include <cstdint>

namespace uikit {

class GridCell;
class GridCtrl;

class GridDataSource {
public:
    virtual ~GridDataSource() = default;

    // Merges the cell's properties into cell; 0 when there was one.
    virtual int GetCell(int col, std::int32_t row, GridCell* cell) = 0;
    virtual int SetCell(int col, std::int32_t row, const GridCell& cell) { return 1; }
    // The counts the grid loads with SetDataSource; -1 leaves them alone.
    virtual std::int32_t GetNumRows() { return -1; }
    virtual int GetNumCols() { return -1; }

    GridCtrl* GetGrid() const { return grid_; }
    void SetGrid(GridCtrl* grid) { grid_ = grid; }

private:
    GridCtrl* grid_ = nullptr;
};

} // namespace uikit
