#pragma once
// The selection of a packet grid: a list of blocks of cells, each selected
// or deselected, the most recent deciding for a cell it shares with others
// (or the first, with the mode bit kFirstDecides). Mouse and key input
// start, extend or toggle blocks; enumeration walks the selected cells row
// by row and left to right.

#include <cstdint>
#include <vector>

namespace grid {

class CPCControl;
class CPCGridInfo;

class CPCMultiSelect {
public:
    // Mode bits.
    enum : int { kOff = 0, kCells = 1, kWholeRows = 2, kFirstDecides = 0x10 };
    // Key flags passed with the input.
    enum : int { kShift = 0x4, kControl = 0x8 };

    struct Block {
        int startCol = 0, endCol = 0;
        std::int32_t startRow = 0, endRow = 0;
        int left = 0, right = 0;
        std::int32_t top = 0, bottom = 0;
        int state = 1;
        bool Holds(int col, std::int32_t row) const { return col >= left && col <= right && row >= top && row <= bottom; }
    };

    CPCMultiSelect(CPCControl* control, CPCGridInfo* info) : control_(control), info_(info) {}

    void ClearAll();
    void StartBlock(int col, std::int32_t row);
    int ExtendBlock(int col, std::int32_t row);
    void SelectByLeftButton(int col, std::int32_t row, int keyFlags);
    int SelectByRightButton(int col, std::int32_t row, int keyFlags);
    void SelectByKey(int col, std::int32_t row, int keyFlags);
    void SelectByMouseMove(int col, std::int32_t row, int keyFlags);
    void ToggleCell(int col, std::int32_t row);
    int GetAnchorCell(int* col, std::int32_t* row) const;
    int GetCurrentBlock(int* left, std::int32_t* top, int* right, std::int32_t* bottom) const;
    int GetSelectionBounds(int* left, std::int32_t* top, int* right, std::int32_t* bottom) const;
    int GetBlockCount() const { return static_cast<int>(blocks_.size()); }
    int IsSelected(int col, std::int32_t row, int* blockIndex = nullptr) const;
    int IsColumnSelected(int col) const;
    int IsRowSelected(std::int32_t row) const;
    void SetMode(int mode) { mode_ = mode; }
    int GetMode() const { return mode_; }
    int EnumFirstSelected(int* col, std::int32_t* row);
    int EnumNextSelected(int* col, std::int32_t* row);
    int EnumFirstBlock(int* left, std::int32_t* top, int* right, std::int32_t* bottom);
    int EnumNextBlock(int* left, std::int32_t* top, int* right, std::int32_t* bottom);
    bool IsStarted() const { return started_; }
    bool IsNewBlock() const { return newBlock_; }

private:
    static void Order(Block* block);
    void Notify();
    void HintBounds();
    // The index of the block deciding for a cell, -1 when none holds it.
    template <typename Holds>
    int Deciding(Holds holds) const;

    CPCControl* control_;
    CPCGridInfo* info_;
    std::vector<Block> blocks_;
    int current_ = -1;
    int mode_ = kOff;
    bool started_ = false;
    int anchorCol_ = -1;
    std::int32_t anchorRow_ = -1;
    int lastCol_ = -1;
    std::int32_t lastRow_ = -1;
    bool newBlock_ = false;
    // Enumeration.
    int enumLeft_ = 0, enumRight_ = -1, enumCol_ = 0;
    std::int32_t enumTop_ = 0, enumBottom_ = -1, enumRow_ = 0;
    int blockCursor_ = 0;
    bool enumActive_ = false;
};

} // namespace grid
