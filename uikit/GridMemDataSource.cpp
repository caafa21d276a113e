#include "uikit/GridMemDataSource.h"

namespace uikit {

int GridMemDataSource::GetCell(int col, std::int32_t row, GridCell* cell)
{
    auto it = cells_.find({row, col});
    if (it == cells_.end())
        return 1;
    cell->AddInfoFrom(it->second);
    return 0;
}

int GridMemDataSource::SetCell(int col, std::int32_t row, const GridCell& cell)
{
    cells_[{row, col}].AddInfoFrom(cell);
    return 0;
}

} // namespace uikit
