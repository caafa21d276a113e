#include "grid/CPCGridInfo.h"

namespace grid {

CPCGridInfo::CPCGridInfo() : memory(std::make_unique<CPCMem>()), defaultCell(std::make_unique<CPCCell>())
{
    source = memory.get();
}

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
    const int codes = glyphs_.Get(row);
    return level == 0 ? (codes & 0x0F) : (codes >> 4);
}

void CPCGridInfo::SetGlyph(std::int32_t row, int level, int code)
{
    if (row < 0 || row >= RowCount() || level < 0 || level > 1 || code < 0 || code > 15)
        return;
    int codes = glyphs_.Get(row);
    codes = level == 0 ? ((codes & 0xF0) | code) : ((codes & 0x0F) | (code << 4));
    glyphs_.Set(row, static_cast<std::uint8_t>(codes));
}

int CPCGridInfo::GlyphIndent(std::int32_t row) const
{
    auto indents = [](int code) { return code == 4 || code == 8 || code == 9 || code == 10; };
    const int level0 = Glyph(row, 0);
    const int level1 = Glyph(row, 1);
    int indent = 0;
    if (indents(level0) || (level0 == 0 && level1 != 0))
        indent += glyphSlotWidth;
    if (indents(level1))
        indent += glyphSlotWidth;
    return indent;
}

} // namespace grid
