#include "grid/ui/CMaskedTyping.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>

namespace grid {

void CMaskedTyping::SetMask(const std::string& mask)
{
    mask_.SetMask(mask);
    edit_->setMaxLength(mask_.IsActive() ? std::max(1, mask_.Length()) : 32767);
    ApplyMask();
}

bool CMaskedTyping::OnCommand(int id)
{
    if (id != kInsertCommand)
        return false;
    overwrite_ = !overwrite_;
    return true;
}

bool CMaskedTyping::TypeChar(QChar c)
{
    if (edit_->isReadOnly())
        return false;
    if (edit_->hasSelectedText())
        edit_->del();
    std::string text = edit_->text().toStdString();
    int caret = edit_->cursorPosition();
    const char ch = c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x7f';
    const std::string before = text;
    if (!mask_.TypeChar(&text, &caret, ch, overwrite_))
        return false;
    if (text != before) {
        updating_ = true;
        edit_->setText(QString::fromStdString(text));
        edit_->setCursorPosition(caret);
        updating_ = false;
    }
    return true;
}

void CMaskedTyping::ApplyMask()
{
    if (!mask_.IsActive() || updating_)
        return;
    updating_ = true;
    const int caret = edit_->cursorPosition();
    const QString rebuilt = QString::fromStdString(mask_.Apply(edit_->text().toStdString()));
    if (rebuilt != edit_->text()) {
        edit_->setText(rebuilt);
        edit_->setCursorPosition(std::min<int>(caret, static_cast<int>(rebuilt.size())));
    }
    updating_ = false;
}

bool CMaskedTyping::PrepareKey(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
        OnCommand(kInsertCommand);
        return true;
    }
    const QString typed = event->text();
    const bool plainChar = typed.size() == 1 && typed.at(0).isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!mask_.IsActive() && plainChar && overwrite_ && !edit_->hasSelectedText() &&
        edit_->cursorPosition() < edit_->text().size())
        edit_->setSelection(edit_->cursorPosition(), 1);
    return false;
}

void CMaskedTyping::AddToMenu(QMenu* menu)
{
    menu->addSeparator();
    QAction* insert = menu->addAction(QObject::tr("&Insert\tIns"));
    insert->setCheckable(true);
    insert->setChecked(!overwrite_);
    QObject::connect(insert, &QAction::triggered, edit_, [this] { OnCommand(kInsertCommand); });
}

} // namespace grid
