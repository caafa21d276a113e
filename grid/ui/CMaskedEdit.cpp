#include "grid/ui/CMaskedEdit.h"

#include "grid/ErrorBeep.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace grid {

CMaskedEdit::CMaskedEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { ApplyMask(); });
}

void CMaskedEdit::SetMask(const std::string& mask)
{
    mask_.SetMask(mask);
    setMaxLength(mask_.IsActive() ? std::max(1, mask_.Length()) : 32767);
    ApplyMask();
}

void CMaskedEdit::OnCommand(int id)
{
    if (id == kInsertCommand) overwrite_ = !overwrite_;
}

bool CMaskedEdit::TypeChar(QChar c)
{
    if (isReadOnly()) return false;
    if (hasSelectedText()) del();
    std::string text = this->text().toStdString();
    int caret = cursorPosition();
    const char ch = c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x7f';
    if (!mask_.TypeChar(&text, &caret, ch, overwrite_)) return false;
    updating_ = true;
    setText(QString::fromStdString(text));
    setCursorPosition(caret);
    updating_ = false;
    return true;
}

void CMaskedEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        OnCommand(kInsertCommand);
        return;
    }
    const QString text = event->text();
    const bool plainChar = text.size() == 1 && text.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (mask_.IsActive() && plainChar) {
        if (!TypeChar(text.at(0))) ErrorBeep(0);
        return;
    }
    if (!mask_.IsActive() && plainChar && overwrite_ && !hasSelectedText() && cursorPosition() < this->text().size()) {
        // Overwrite without a mask: the character under the caret goes.
        setSelection(cursorPosition(), 1);
    }
    QLineEdit::keyPressEvent(event);
}

void CMaskedEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    menu->addSeparator();
    QAction* insert = menu->addAction(tr("&Insert\tIns"));
    insert->setCheckable(true);
    insert->setChecked(!overwrite_);
    connect(insert, &QAction::triggered, this, [this] { OnCommand(kInsertCommand); });
    menu->exec(event->globalPos());
    delete menu;
}

void CMaskedEdit::ApplyMask()
{
    if (!mask_.IsActive() || updating_) return;
    updating_ = true;
    const int caret = cursorPosition();
    const QString rebuilt = QString::fromStdString(mask_.Apply(text().toStdString()));
    if (rebuilt != text()) {
        setText(rebuilt);
        setCursorPosition(std::min<int>(caret, static_cast<int>(rebuilt.size())));
    }
    updating_ = false;
}

} // namespace grid
