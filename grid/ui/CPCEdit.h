#pragma once
// The ordinary in-cell edit, for cells without a mask.

#include "grid/ui/CPCEditBase.h"

namespace grid {

class CPCEdit : public CPCEditBase {
    Q_OBJECT
public:
    explicit CPCEdit(QWidget* parent = nullptr) : CPCEditBase(parent) { setCursor(Qt::IBeamCursor); }
};

} // namespace grid
