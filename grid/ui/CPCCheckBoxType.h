#pragma once
// A check box in the value band: the cell's number is its state (0, 1, or
// 2 with style bit 0x2000); the choice text is its caption. A click on the
// box or the space bar cycles it and reports 53 with the new value.

#include "grid/ui/CPCCellType.h"

namespace grid {

class CPCCheckBoxType : public CPCCellType {
public:
    CPCCheckBoxType() { canEdit_ = false; }
    QString GetName() const override { return QStringLiteral("CheckBox"); }
    int GetBestWidth(QPainter* painter, CPCCell* cell) override;
    void OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, CPCCell* cell, int selected, int current) override;
    int OnLClicked(int col, std::int32_t row, int down, const QRect& rect, const QPoint& point) override;
    int OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point) override { return OnLClicked(col, row, 1, rect, point); }
    int OnCharDown(int col, std::int32_t row, QChar* character) override;

    // The box inside a value band; its side is 0 when the band is too low.
    static QRect BoxRect(const QRect& value, CPCCell* cell);
    // The value band of a cell rectangle (its lower half, inside the border).
    static QRect ValueBand(const QRect& rect);

private:
    void Toggle(int col, std::int32_t row, CPCCell* cell);
};

} // namespace grid
