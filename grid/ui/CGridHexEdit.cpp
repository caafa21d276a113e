#include "grid/ui/CGridHexEdit.h"

#include <QTimer>

namespace grid {

CGridHexEdit::CGridHexEdit(QWidget* parent) : CHexEdit(parent) { setFrame(false); }

void CGridHexEdit::focusInEvent(QFocusEvent* event)
{
    CHexEdit::focusInEvent(event);
    // All text selected, once the grid has placed its text.
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

} // namespace grid
