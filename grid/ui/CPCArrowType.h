#pragma once
// An arrow glyph in the value band chosen by the style bits, with the spin
// buttons unless style bit 0x40000 is set. Not editable.

#include "grid/ui/CPCSpinButtonType.h"

namespace grid {

class CPCArrowType : public CPCSpinButtonType {
public:
    CPCArrowType() { canEdit_ = false; }
    QString GetName() const override { return QStringLiteral("Arrows"); }
    void OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, CPCCell* cell, int selected, int current) override;
};

} // namespace grid
