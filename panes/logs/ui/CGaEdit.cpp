/*
 * Puts a line edit in front of a logs::CGaPattern. Key presses and mouse releases go to the
 * pattern object together with the present selection, and Apply plays back the Outcome it returns.
 * The pattern object holds the valid content; the widget's text is only a picture of it, redrawn
 * by ShowPattern whenever the two differ.
 */
#include "panes/logs/ui/CGaEdit.h"

#include "grid/ErrorBeep.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

using Key = logs::CGaPattern::Key;

CGaEdit::CGaEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(3);
    connect(this, &QLineEdit::textChanged, this, &CGaEdit::OnTextChanged);
    ShowPattern();
}

void CGaEdit::SetPattern(const QString& pattern)
{
    ga_.SetPattern(pattern.toStdString());
    ShowPattern();
}

void CGaEdit::ShowPattern()
{
    // setText emits textChanged at once; the flag keeps OnTextChanged from calling back into
    // ShowPattern meanwhile.
    setting_ = true;
    setText(QString::fromStdString(ga_.Pattern()));
    // setSelection wants a length, not an end: a stored 1..3 becomes (1, 2).
    setSelection(ga_.StoredStart(), ga_.StoredEnd() - ga_.StoredStart());
    setting_ = false;
}

void CGaEdit::OnTextChanged()
{
    // Typing over, pasting, dropping: undone.
    if (!setting_ && text().toStdString() != ga_.Pattern()) ShowPattern();
}

void CGaEdit::Apply(const logs::CGaPattern::Outcome& o)
{
    if (o.beep) grid::ErrorBeep(0);
    if (o.setText) {
        ShowPattern();
        return;
    }
    if (o.select) {
        setting_ = true;
        setSelection(o.selStart, o.selEnd - o.selStart);
        setting_ = false;
    }
}

void CGaEdit::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    Key key = Key::kOther;
    char letter = 0;
    switch (event->key()) {
    case Qt::Key_Backspace: key = Key::kBackspace; break;
    case Qt::Key_Clear: key = Key::kClear; break;
    case Qt::Key_Delete: key = Key::kDelete; break;
    case Qt::Key_Home: key = Key::kHome; break;
    case Qt::Key_End: key = Key::kEnd; break;
    case Qt::Key_Left: key = Key::kLeft; break;
    case Qt::Key_Right: key = Key::kRight; break;
    case Qt::Key_Up: key = Key::kUp; break;
    case Qt::Key_Down: key = Key::kDown; break;
    default:
        // Key codes ignore case, so "g" and "G" both give 'G'. With Ctrl, Alt or Meta held the key
        // stays kOther.
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            key = Key::kLetter;
            letter = static_cast<char>('A' + (event->key() - Qt::Key_A));
        }
        break;
    }
    // Without a selection the range is empty: start and end are both the cursor position.
    int start = cursorPosition(), end = start;
    if (hasSelectedText()) {
        start = selectionStart();
        end = selectionEnd();
    }
    const logs::CGaPattern::Outcome o = ga_.OnKey(key, letter, shift, start, end);
    if (!o.handled) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    Apply(o);
}

void CGaEdit::focusInEvent(QFocusEvent* event)
{
    // The base class may select the whole text on Tab focus, so the stored selection is put back
    // after it.
    QLineEdit::focusInEvent(event);
    ShowPattern();
}

void CGaEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    int start = cursorPosition(), end = start;
    if (hasSelectedText()) {
        start = selectionStart();
        end = selectionEnd();
    }
    Apply(ga_.OnMouseRelease(event->modifiers() & Qt::ShiftModifier, start, end, cursorPosition()));
}

void CGaEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    if (hasSelectedText()) ga_.Store(selectionStart(), selectionEnd());
}

// Accepting the event without opening a menu suppresses the line edit's standard one.
void CGaEdit::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }
