#pragma once
// Where a packet grid takes its rows, columns, cells and widths from. The
// defaults answer -1 ("not supported") for queries and edits and 1 (allow)
// for the checks.

#include <cstdint>
#include <string>

namespace grid {

class CPCCell;
class CPCControl;
class CPCEditBase; // the in-cell edit window; defined by the widgets

class CPCDataSource {
public:
    virtual ~CPCDataSource() = default;

    CPCControl* GetControl() const { return control_; }
    int GetIndex() const { return index_; }
    void Bind(CPCControl* control, int index)
    {
        control_ = control;
        index_ = index;
    }

    virtual std::int32_t GetRowCount() { return -1; }
    virtual int GetColumnCount() { return -1; }
    virtual int GetRowColumnCount(std::int32_t row) { return -1; }
    virtual int SetRowColumnCount(int count, std::int32_t row) { return -1; }
    virtual int AppendRow() { return -1; }
    virtual int InsertRow(std::int32_t row) { return -1; }
    virtual int AppendColumn(std::int32_t row) { return -1; }
    virtual int InsertColumn(int col, std::int32_t row) { return -1; }
    virtual int DeleteRow(std::int32_t row) { return -1; }
    virtual int DeleteColumn(int col, std::int32_t row) { return -1; }
    virtual int DeleteCell(int col, std::int32_t row) { return -1; }
    virtual int Empty() { return -1; }
    // Merges the stored properties into a cell already holding the defaults.
    virtual int GetCell(int col, std::int32_t row, CPCCell* cell) { return -1; }
    virtual int SetCell(int col, std::int32_t row, CPCCell* cell) { return -1; }
    virtual int GetColumnWidth(int col, std::int32_t row) { return -1; }
    virtual int GetDefaultColumnWidth(int col) { return -1; }
    virtual int GetLineHeight(std::int32_t row);
    // A move went rowsPast rows beyond the last of rowCount rows; the source
    // may add rows and tell how many.
    virtual int OnEndOfRows(std::int32_t rowCount, std::int32_t rowsPast, std::int32_t* rowsFound) { return -1; }
    virtual void OnRowChanged(std::int32_t oldRow, std::int32_t newRow) {}
    virtual void OnColumnChanged(int oldCol, int newCol) {}
    virtual int CanMoveTo(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow) { return 1; }
    virtual int FindPreviousFilledCell(int* col, std::int32_t row) { return -1; }
    // In-cell editing: nonzero allows. OnBeginEdit may swap the edit window,
    // OnEditKey may change the character; OnEndEdit gets the cancel flag.
    virtual int OnBeginEdit(int col, std::int32_t row, CPCEditBase** edit) { return 1; }
    virtual int OnEditKey(int col, std::int32_t row, CPCEditBase* edit, int* key) { return 1; }
    virtual int OnEndEdit(int col, std::int32_t row, CPCEditBase* edit, const std::string& text, int cancel) { return 1; }
    virtual int OnEditNextCell(int col, std::int32_t row, int* nextCol, std::int32_t* nextRow) { return 1; }

private:
    CPCControl* control_ = nullptr;
    int index_ = -1;
};

} // namespace grid
