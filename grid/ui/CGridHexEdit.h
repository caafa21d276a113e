#pragma once
// The in-cell editor of the kit grids' hexadecimal cells: a hex edit that
// scrolls its text sideways. The grid that shows it (SetEditWidget) handles
// Tab, Enter, Escape and the focus loss.

#include "grid/ui/CHexEdit.h"

namespace grid {

class CGridHexEdit : public CHexEdit {
    Q_OBJECT
public:
    explicit CGridHexEdit(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

} // namespace grid
