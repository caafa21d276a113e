/*
 * Checks and clamps each request before passing it to the height axis and the glyph bytes, which
 * share one row count; reads outside the rows give 0 and writes there are dropped.
 */
#include "trace/serial/CSerialPacketRowState.h"

#include "grid/CPCGridInfo.h"

void CSerialPacketRowState::SetRowCount(std::int32_t count)
{
    if (count < 0)
        count = 0;
    rows_.SetCount(count);
    glyphs_.Resize(count);
}

int CSerialPacketRowState::Glyph(std::int32_t row, int level) const
{
    if (row < 0 || row >= rows_.Count() || level < 0 || level > 1)
        return 0;
    return grid::CPCGridInfo::UnpackGlyph(glyphs_.Get(row), level);
}

void CSerialPacketRowState::SetGlyph(std::int32_t row, int level, int code)
{
    if (row < 0 || row >= rows_.Count() || level < 0 || level > 1 || code < 0 || code > 15)
        return;
    // Both levels' codes share one byte, so the old byte is needed to keep the other level, and an
    // unchanged byte is not written.
    const std::uint8_t old = glyphs_.Get(row);
    const std::uint8_t codes = grid::CPCGridInfo::PackGlyph(old, level, code);
    if (codes != old)
        glyphs_.Set(row, codes);
}

int CSerialPacketRowState::Height(std::int32_t row) const
{
    return row >= 0 && row < rows_.Count() ? rows_.UnitSize(row) : 0;
}

void CSerialPacketRowState::SetHeight(std::int32_t row, int height)
{
    if (row >= 0 && row < rows_.Count() && height >= 0)
        rows_.SetUnitSize(row, height);
}

void CSerialPacketRowState::SetHeights(std::int32_t first, std::int32_t count, int height, bool onlyShown)
{
    if (height < 0 || count <= 0 || first < 0 || first >= rows_.Count())
        return;
    // Compared by subtraction, since first + count could overflow.
    if (count > rows_.Count() - first)
        count = rows_.Count() - first;
    rows_.SetUnitSizes(first, count, height, onlyShown);
}
