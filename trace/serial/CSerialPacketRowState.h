#pragma once
// The row state of the packet display apart from its grid: line heights
// and the two glyph codes of every row, in the grid's own compact storage
// (nothing per row while untouched, a byte a row for heights and one for
// the glyphs once set). A layer or search-display build fills one off the
// GUI thread; the display then swaps it into its grid at once
// (grid::CPCGridInfo::SwapRowState).
//
// Thread safety: none; one thread at a time.

#include "grid/CChunkedBytes.h"
#include "grid/CGridAxis.h"
#include "trace/serial/ISerialPacketRowSink.h"

class CSerialPacketRowState final : public ISerialPacketRowSink {
public:
    explicit CSerialPacketRowState(int defaultHeight = 20) : rows_(defaultHeight) {}
    std::int32_t RowCount() const override { return rows_.Count(); }
    void SetRowCount(std::int32_t count) override;
    int Glyph(std::int32_t row, int level) const override;
    void SetGlyph(std::int32_t row, int level, int code) override;
    int Height(std::int32_t row) const override;
    void SetHeight(std::int32_t row, int height) override;
    void SetHeights(std::int32_t first, std::int32_t count, int height, bool onlyShown) override;
    int DefaultHeight() const override { return rows_.DefaultSize(); }
    void BeginUpdate() override { rows_.DeferSums(true); }
    void EndUpdate() override { rows_.DeferSums(false); }

    grid::CGridAxis& Rows() { return rows_; }
    grid::CChunkedBytes& Glyphs() { return glyphs_; }
    std::size_t MemoryBytes() const { return rows_.MemoryBytes() + glyphs_.MemoryBytes(); }

private:
    grid::CGridAxis rows_;
    grid::CChunkedBytes glyphs_{0};
};
