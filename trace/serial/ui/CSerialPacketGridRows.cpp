#include "trace/serial/ui/CSerialPacketGridRows.h"

#include "grid/ui/CPacketCtrl.h"

std::int32_t CSerialPacketGridRows::RowCount() const { return grid_.GetRowCount(); }

void CSerialPacketGridRows::SetRowCount(std::int32_t count)
{
    if (grid_.GetRowCount() != count)
        grid_.SetRowCount(count, false);
}

int CSerialPacketGridRows::Glyph(std::int32_t row, int level) const { return grid_.GetRowGlyph(row, level); }

void CSerialPacketGridRows::SetGlyph(std::int32_t row, int level, int code)
{
    // (a code that is already there is not written: untouched rows stay
    // without per-row storage)
    if (grid_.GetRowGlyph(row, level) != code)
        grid_.SetRowGlyph(row, level, code);
}

int CSerialPacketGridRows::Height(std::int32_t row) const { return grid_.GetLineHeight(row); }

void CSerialPacketGridRows::SetHeight(std::int32_t row, int height) { grid_.SetLineHeight(row, height); }

void CSerialPacketGridRows::SetHeights(std::int32_t first, std::int32_t count, int height, bool onlyShown)
{
    if (height >= 0 && count > 0)
        grid_.SetShownLineHeights(first, count, height, onlyShown);
}

int CSerialPacketGridRows::DefaultHeight() const { return grid_.Info()->DefaultLineHeight(); }

void CSerialPacketGridRows::BeginUpdate() { grid_.Info()->DeferRowSums(true); }

void CSerialPacketGridRows::EndUpdate() { grid_.Info()->DeferRowSums(false); }
