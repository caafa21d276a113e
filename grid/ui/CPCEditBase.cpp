#include "grid/ui/CPCEditBase.h"

#include "grid/CPCCell.h"
#include "grid/CPCDataSource.h"
#include "grid/ui/CPCCellType.h"
#include "grid/ui/CPCGrid.h"
#include "grid/ui/CPacketCtrl.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

namespace grid {

CPCEditBase::CPCEditBase(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    for (QWidget* w = parent; w && !ctrl_; w = w->parentWidget())
        ctrl_ = qobject_cast<CPacketCtrl*>(w);
}

bool CPCEditBase::AllowKey(int* key)
{
    if (!ctrl_)
        return true;
    const CPCGridInfo& in = *ctrl_->Info();
    if (!in.source->OnEditKey(in.editCol, in.editRow, this, key))
        return false;
    return ctrl_->OnEditKey(in.editCol, in.editRow, this, key) != 0;
}

void CPCEditBase::focusInEvent(QFocusEvent* event)
{
    lastKey_ = 0;
    cancel_ = false;
    continue_ = false;
    QLineEdit::focusInEvent(event);
    if (ctrl_ && ctrl_->IsEditing()) {
        const CPCGridInfo& in = *ctrl_->Info();
        CPCCell cell;
        ctrl_->FetchCell(in.editCol, in.editRow, &cell);
        if (cell.GetReadOnly())
            setReadOnly(true);
    }
    OnFocusGained();
    // The whole text selected, the caret at its start.
    setSelection(text().size(), -text().size());
}

void CPCEditBase::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    setReadOnly(false);
    OnFocusLost();
    if (!ctrl_ || finishing_ || !ctrl_->IsEditing() || isHidden())
        return;
    QWidget* next = QApplication::focusWidget();
    if (next == ctrl_)
        ctrl_->GridWindow()->setFocus();
    else if (next != ctrl_->GridWindow())
        ctrl_->OnFocusLeaving(next);
    Finish();
}

bool CPCEditBase::Finish()
{
    if (!ctrl_ || finishing_ || !ctrl_->IsEditing())
        return true;
    finishing_ = true;
    const CPCGridInfo& in = *ctrl_->Info();
    const int col = in.editCol;
    const std::int32_t row = in.editRow;
    const int accepted = ctrl_->FinishEdit(text().toStdString(), cancel_, continue_, continueCol_, continueRow_);
    finishing_ = false;
    if (!accepted) {
        // Refused: back to the edit cell, the edit keeps its text and the focus.
        ctrl_->Info()->targetCol = ctrl_->Info()->currentCol = col;
        ctrl_->Info()->targetRow = ctrl_->Info()->currentRow = row;
        cancel_ = false;
        continue_ = false;
        regaining_ = true;
        setFocus(Qt::OtherFocusReason);
        regaining_ = false;
        return false;
    }
    cancel_ = false;
    continue_ = false;
    return true;
}

void CPCEditBase::EndByKey(int colStep, int rowStep, bool cancel)
{
    const CPCGridInfo& in = *ctrl_->Info();
    cancel_ = cancel;
    continue_ = !cancel;
    continueCol_ = in.editCol + colStep;
    continueRow_ = in.editRow + rowStep;
    if (Finish() && !ctrl_->IsEditing())
        ctrl_->GridWindow()->setFocus(Qt::OtherFocusReason);
}

bool CPCEditBase::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress && ctrl_) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CPCEditBase::keyPressEvent(QKeyEvent* event)
{
    if (!ctrl_) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    int key = event->key();
    lastKey_ = key;
    switch (key) {
    case Qt::Key_Tab: EndByKey(1, 0, false); return;
    case Qt::Key_Backtab: EndByKey(-1, 0, false); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if ((event->modifiers() & Qt::ControlModifier) && IsMultiLineCell()) {
            // The key ends nothing: the line feed it makes goes into the text.
            TypeAllowed('\n');
            return;
        }
        {
            int colStep = 0, rowStep = 1;
            EnterStep(&colStep, &rowStep);
            EndByKey(colStep, rowStep, false);
        }
        return;
    case Qt::Key_Down: EndByKey(0, 1, false); return;
    case Qt::Key_Up: EndByKey(0, -1, false); return;
    case Qt::Key_Escape: EndByKey(0, 0, true); return;
    case Qt::Key_Delete:
        if (!AllowKey(&key))
            return;
        break;
    default: break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        TypeAllowed(typed.at(0).unicode());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CPCEditBase::TypeAllowed(int character)
{
    if (!AllowKey(&character) || character <= 0)
        return;
    const QChar c(static_cast<char16_t>(character));
    if (c.isPrint() && TypeCharacter(c))
        return;
    if (isReadOnly())
        return;
    insert(QString(c));
}

bool CPCEditBase::IsMultiLineCell() const
{
    if (!ctrl_ || !ctrl_->IsEditing())
        return false;
    const CPCGridInfo& in = *ctrl_->Info();
    CPCCell cell;
    ctrl_->FetchCell(in.editCol, in.editRow, &cell);
    return (cell.GetCellTypeEx() & 0x2) != 0;
}

} // namespace grid
