#include "grid/ui/CMaskedEdit.h"

#include "grid/ErrorBeep.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace grid {

CMaskedEdit::CMaskedEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { typing_.ApplyMask(); });
}

void CMaskedEdit::keyPressEvent(QKeyEvent* event)
{
    if (typing_.PrepareKey(event))
        return;
    const QString text = event->text();
    const bool plainChar = text.size() == 1 && text.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typing_.Mask().IsActive() && plainChar) {
        if (!TypeChar(text.at(0))) ErrorBeep(0);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CMaskedEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    typing_.AddToMenu(menu);
    menu->exec(event->globalPos());
    delete menu;
}

} // namespace grid
