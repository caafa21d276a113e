#pragma once
// The packet grid's built-in source: an in-memory table of cells that the
// application stores. Rows and column positions come into being when a cell
// is stored there; the per-row column counts are kept apart and change only
// through the column-count, insert-column, delete-column and delete-row
// operations.

#include "grid/CPCDataSource.h"

#include <memory>
#include <vector>

namespace grid {

class CPCMem : public CPCDataSource {
public:
    static constexpr int kDefaultColumnWidth = 1024;

    std::int32_t GetRowCount() override { return static_cast<std::int32_t>(rows_.size()); }
    int GetColumnCount() override { return maxColumns_; }
    int GetRowColumnCount(std::int32_t row) override;
    int SetRowColumnCount(int count, std::int32_t row) override;
    int AppendRow() override { return 0; }
    int InsertRow(std::int32_t row) override;
    int AppendColumn(std::int32_t row) override;
    int InsertColumn(int col, std::int32_t row) override;
    int DeleteRow(std::int32_t row) override;
    int DeleteColumn(int col, std::int32_t row) override;
    int DeleteCell(int col, std::int32_t row) override;
    int Empty() override;
    int GetCell(int col, std::int32_t row, CPCCell* cell) override;
    int SetCell(int col, std::int32_t row, CPCCell* cell) override;
    int GetColumnWidth(int col, std::int32_t row) override;
    int GetDefaultColumnWidth(int col) override { return kDefaultColumnWidth; }
    int FindPreviousFilledCell(int* col, std::int32_t row) override;

private:
    using Row = std::vector<std::unique_ptr<CPCCell>>;
    bool Exists(int col, std::int32_t row) const;

    std::vector<Row> rows_;
    std::vector<int> counts_;
    int maxColumns_ = 0;
};

} // namespace grid
