#include "grid/ui/CHexEditWithReturn.h"

#include <QKeyEvent>

namespace grid {

void CHexEditWithReturn::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && notify_) {
        // Posted, like a window command: the handler runs after this key.
        QMetaObject::invokeMethod(this, [this] { emit command(kReturnCommand); }, Qt::QueuedConnection);
    }
    CHexEdit::keyPressEvent(event);
}

} // namespace grid
