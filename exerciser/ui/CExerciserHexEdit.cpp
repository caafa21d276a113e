/*
 * Keeps a line edit to hexadecimal text by filtering after each change rather than per key, so
 * typing, pasting and setText all pass through Filter. Keys are offered to the pane first, and one
 * it handles never reaches the text.
 */
#include "exerciser/ui/CExerciserHexEdit.h"

#include "exerciser/ui/CExerciserCommandInputFormView.h"
#include "grid/CHexFilter.h"
#include "grid/ErrorBeep.h"

#include <QKeyEvent>

CExerciserHexEdit::CExerciserHexEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { Filter(); });
}

void CExerciserHexEdit::keyPressEvent(QKeyEvent* event) {
    if (pane_ && pane_->HandleAnswerKeyEvent(*event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CExerciserHexEdit::Filter() {
    if (filtering_) return;
    // The filter works on bytes: Latin-1 keeps one byte a character, and
    // whatever is not Latin-1 is no hex digit anyway.
    const QString before = text();
    QByteArray bytes;
    // One byte per QChar keeps the selection offsets valid for both strings; non-ASCII characters
    // become 0x7F.
    for (QChar c : before) bytes.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x7f');
    int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    int selEnd = hasSelectedText() ? selectionEnd() : cursorPosition();
    const grid::HexFilterResult r = grid::FilterHexText(bytes.toStdString(), selStart, selEnd);
    if (!r.changed) return;
    // setText emits textChanged, which calls Filter again; the flag ends that nested call at once.
    filtering_ = true;
    setText(QString::fromStdString(r.text));
    if (r.selStart != r.selEnd) setSelection(r.selStart, r.selEnd - r.selStart);
    else setCursorPosition(r.selEnd);
    filtering_ = false;
    if (r.removed) grid::ErrorBeep(0);
}
