#pragma once
// The layout and state record of a packet grid, shared by the control, its
// drawing window and its scroll bars: the current and first visible cells,
// the per-row line heights, line counts and glyph codes, the five markers,
// the bookmarks and the geometry of the last layout.
//
// Per-row data lives in a CGridAxis (line height as the unit size, line
// count as the multiplier) and a chunked byte array for the glyph codes, so
// a table of 100 million rows that were never touched holds no per-row data.

#include "grid/CBookmarkList.h"
#include "grid/CChunkedBytes.h"
#include "grid/CGridAxis.h"
#include "grid/CMarkerSet.h"
#include "grid/CPCCell.h"
#include "grid/CPCMem.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace grid {

struct PCRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class CPCGridInfo {
public:
    CPCGridInfo();

    // Current and first visible cells.
    int currentCol = -1, previousCol = -1, firstCol = 0, previousFirstCol = 0, maxFirstCol = 0;
    int defaultColumnWidth = 75, lastVisibleCol = 0, targetCol = -1;
    int rowMarginWidth = 60;
    std::int32_t currentRow = -1, previousRow = -1, firstRow = 0, previousFirstRow = 0, maxFirstRow = 0;
    std::int32_t lastVisibleRow = 0, targetRow = -1;
    int rowGap = 5;
    int glyphSlotWidth = 30;
    int centeredRowMode = 0;
    int wrapMode = 1;
    int glyphBoxSize = 12;
    int multipleSelection = 0;
    int cellBorderLines = 1;
    int created = 0;
    int cellHints = 1;
    int verticalTracking = 0, horizontalTracking = 0;
    int dragScrollPower = 0, dragScrollPause = 200;
    int keyAcceleration = 0;
    const void* defaultFont = nullptr;
    int selectedSource = 0;
    CPCDataSource* source = nullptr;
    std::unique_ptr<CPCMem> memory;
    int moveKind = 0; // 0 keyboard, 1 left button, 2 right button, 3 mouse move or wheel, 4 scroll bar
    int moveKeyFlags = 0; // CPCMultiSelect::kShift / kControl held during the move
    // In-cell editing: set from the start of an edit until it is finished.
    int editing = 0;
    int editCol = -1;
    std::int32_t editRow = -1;
    int cellMargin = 4;
    int layoutChanged = 1;
    int vScrollWidth = 16, hScrollHeight = 16;
    int areaWidth = 0, areaHeight = 0;
    PCRect areaRect, vScrollRect, hScrollRect;
    std::unique_ptr<CPCCell> defaultCell;

    // Rows.
    std::int32_t RowCount() const { return rows_.Count(); }
    // Resizes the per-row data; inserting puts a default entry at position,
    // removing drops the entry there. New entries at the end are defaults.
    void ResizeRows(std::int32_t count, std::int32_t position, bool inserting);
    int DefaultLineHeight() const { return rows_.DefaultSize(); }
    void SetDefaultLineHeight(int height) { rows_.SetDefaultSize(height); }
    bool UniformLineHeight() const { return rows_.IsUniform(); }
    void SetUniformLineHeight(bool uniform) { rows_.SetUniform(uniform); }
    int StoredLineHeight(std::int32_t row) const { return row >= 0 && row < RowCount() ? rows_.UnitSize(row) : 0; }
    void SetStoredLineHeight(std::int32_t row, int height) { rows_.SetUnitSize(row, height); }
    void SetStoredLineHeights(std::int32_t first, std::int32_t count, int height, bool keepHidden)
    {
        rows_.SetUnitSizes(first, count, height, keepHidden);
    }
    int LineCount(std::int32_t row) const { return row >= 0 && row < RowCount() ? rows_.Multiplier(row) : 0; }
    void SetLineCount(std::int32_t row, int lines) { rows_.SetMultiplier(row, lines); }
    int RowHeight(std::int32_t row) const { return row >= 0 && row < RowCount() ? rows_.Size(row) : 0; }
    const CGridAxis& Rows() const { return rows_; }
    // While deferred, many height changes update the row sums once at the end.
    void DeferRowSums(bool defer) { rows_.DeferSums(defer); }
    // Takes a whole row state (line heights and glyph codes of as many
    // rows, e.g. built on a worker) in place of its own, which goes to the
    // arguments; false (nothing swapped) when their counts differ.
    bool SwapRowState(CGridAxis& rows, CChunkedBytes& glyphs);
    // The two glyph codes of a row in one byte (level 0 low nibble).
    static int UnpackGlyph(std::uint8_t codes, int level) { return level == 0 ? (codes & 0x0F) : (codes >> 4); }
    static std::uint8_t PackGlyph(std::uint8_t codes, int level, int code)
    {
        return static_cast<std::uint8_t>(level == 0 ? ((codes & 0xF0) | code) : ((codes & 0x0F) | (code << 4)));
    }
    int Glyph(std::int32_t row, int level) const;
    void SetGlyph(std::int32_t row, int level, int code);
    // The extra indentation of a row's fields for its glyph codes.
    int GlyphIndent(std::int32_t row) const;

    // Markers on the rows, bookmarks of the rows.
    CMarkerSet markers;
    CBookmarkList bookmarks;
    const CGridAxis* ShownRows() const { return &rows_; }

    std::size_t PerRowMemoryBytes() const { return rows_.MemoryBytes() + glyphs_.MemoryBytes(); }

private:
    CGridAxis rows_{48};
    CChunkedBytes glyphs_{0};
};

} // namespace grid
