#pragma once
// The packet display's row state on its grid: glyph codes through
// SetRowGlyph, heights through SetLineHeight/SetShownLineHeights, so the
// row logic of the packet rows (CSerialPacketRows) sets up the grid of the
// packet display directly.

#include "trace/serial/ISerialPacketRowSink.h"

namespace grid {
class CPacketCtrl;
}

class CSerialPacketGridRows final : public ISerialPacketRowSink {
public:
    explicit CSerialPacketGridRows(grid::CPacketCtrl& grid) : grid_(grid) {}
    std::int32_t RowCount() const override;
    void SetRowCount(std::int32_t count) override;
    int Glyph(std::int32_t row, int level) const override;
    void SetGlyph(std::int32_t row, int level, int code) override;
    int Height(std::int32_t row) const override;
    void SetHeight(std::int32_t row, int height) override;
    void SetHeights(std::int32_t first, std::int32_t count, int height, bool onlyShown) override;
    int DefaultHeight() const override;
    void BeginUpdate() override;
    void EndUpdate() override;

private:
    grid::CPacketCtrl& grid_;
};
