/*
 * Runs on each text change: the text and its caret or selection go through setup::FilterEventName,
 * and the result is written back when something was removed.
 */
#include "setup/ui/CEventNameFilter.h"

#include "grid/ErrorBeep.h"
#include "setup/EventNameRules.h"

#include <QLineEdit>

CEventNameFilter::CEventNameFilter(QLineEdit* edit) : QObject(edit), edit_(edit)
{
    connect(edit, &QLineEdit::textChanged, this, &CEventNameFilter::OnTextChanged);
}

void CEventNameFilter::OnTextChanged()
{
    if (!enabled_ || busy_)
        return;
    const QString text = edit_->text();
    int start = edit_->cursorPosition();
    int end = start;
    if (edit_->hasSelectedText()) {
        start = edit_->selectionStart();
        end = edit_->selectionEnd();
    }
    // A selection made leftwards has its caret at its start. The negative length given to
    // setSelection further down keeps it there.
    const bool caretAtStart = edit_->hasSelectedText() && edit_->cursorPosition() == start;
    const setup::EventNameFilterResult r = setup::FilterEventName(text.toStdU16String(), start, end);
    if (r.removed == 0)
        return;
    // setText emits textChanged again, and busy_ makes that nested call return at once.
    busy_ = true;
    edit_->setText(QString::fromStdU16String(r.text));
    if (r.selectionStart == r.selectionEnd)
        edit_->setCursorPosition(r.selectionEnd);
    else if (caretAtStart)
        edit_->setSelection(r.selectionEnd, r.selectionStart - r.selectionEnd);
    else
        edit_->setSelection(r.selectionStart, r.selectionEnd - r.selectionStart);
    busy_ = false;
    grid::ErrorBeep(0);
}
