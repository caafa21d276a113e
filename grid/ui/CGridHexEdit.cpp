#include "grid/ui/CGridHexEdit.h"

#include <QTimer>

namespace grid {

CGridHexEdit::CGridHexEdit(QWidget* parent) : CHexEdit(parent) { setFrame(false); }

void CGridHexEdit::focusInEvent(QFocusEvent* event)
{
    CHexEdit::focusInEvent(event);
    // All text selected, once the grid has placed its text; an edit that a
    // typed key started holds that key, and the next key goes after it.
    const QString placed = text();
    QTimer::singleShot(0, this, [this, placed] {
        if (text() == placed)
            selectAll();
        else
            end(false);
    });
}

} // namespace grid
