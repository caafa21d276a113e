/*
 * Keeps the line heights and glyph codes of the rows in step and works out how far glyphs indent a
 * row. The two stores must hold equally many entries, because the glyph accessors check a row
 * against the axis count and then read the glyph bytes.
 */
#include "grid/CPCGridInfo.h"

namespace grid {

CPCGridInfo::CPCGridInfo() : memory(std::make_unique<CPCMem>()), defaultCell(std::make_unique<CPCCell>())
{
    // The source points at the built-in table, which this object owns.
    source = memory.get();
}

// Only a change by exactly one row at a valid position shifts entries; anything else resizes both
// stores at the end and ignores the position.
void CPCGridInfo::ResizeRows(std::int32_t count, std::int32_t position, bool inserting)
{
    const std::int32_t old = RowCount();
    if (inserting && position >= 0 && position <= old && count == old + 1) {
        rows_.Insert(position);
        glyphs_.Insert(position);
        return;
    }
    if (!inserting && position >= 0 && position < old && count == old - 1) {
        rows_.Erase(position);
        glyphs_.Erase(position);
        return;
    }
    rows_.SetCount(count);
    glyphs_.Resize(count);
}

int CPCGridInfo::Glyph(std::int32_t row, int level) const
{
    if (row < 0 || row >= RowCount() || level < 0 || level > 1)
        return 0;
    return UnpackGlyph(glyphs_.Get(row), level);
}

bool CPCGridInfo::SwapRowState(CGridAxis& rows, CChunkedBytes& glyphs)
{
    if (rows.Count() != glyphs.Size())
        return false;
    std::swap(rows_, rows);
    std::swap(glyphs_, glyphs);
    return true;
}

// Each code must fit four bits: setting level 1 to 4 in byte 0x08 gives 0x48. Bad arguments change
// nothing.
void CPCGridInfo::SetGlyph(std::int32_t row, int level, int code)
{
    if (row < 0 || row >= RowCount() || level < 0 || level > 1 || code < 0 || code > 15)
        return;
    glyphs_.Set(row, PackGlyph(glyphs_.Get(row), level, code));
}

int CPCGridInfo::GlyphIndent(std::int32_t row) const
{
    auto indents = [](int code) { return code == 4 || code == 8 || code == 9 || code == 10; };
    const int level0 = Glyph(row, 0);
    const int level1 = Glyph(row, 1);
    int indent = 0;
    // An empty level 0 still takes a slot when level 1 has a glyph. With 30-pixel slots, codes 0
    // and 4 give 60, codes 0 and 1 give 30.
    if (indents(level0) || (level0 == 0 && level1 != 0))
        indent += glyphSlotWidth;
    if (indents(level1))
        indent += glyphSlotWidth;
    return indent;
}

} // namespace grid
