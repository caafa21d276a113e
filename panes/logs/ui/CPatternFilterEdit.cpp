/*
 * Runs a filter function over the edit's whole text after each change and puts back the text and
 * selection it returns. The filter works on bytes and the edit on UTF-16 units, so the text is
 * converted one unit to one byte, which keeps positions equal on both sides.
 */
#include "panes/logs/ui/CPatternFilterEdit.h"

#include "grid/ErrorBeep.h"

CPatternFilterEdit::CPatternFilterEdit(FilterFunction filter, QWidget* parent) : QLineEdit(parent), filter_(filter)
{
    connect(this, &QLineEdit::textChanged, this, &CPatternFilterEdit::OnTextChanged);
}

void CPatternFilterEdit::OnTextChanged()
{
    if (filtering_) return;
    const QString text = this->text();
    // One byte per character: anything outside ASCII is refused like any other character.
    std::string bytes;
    for (QChar c : text) bytes.push_back(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x7f');
    int start = cursorPosition(), end = start;
    if (hasSelectedText()) {
        start = selectionStart();
        end = selectionEnd();
    }
    const logs::EditFilterResult r = filter_(bytes, start, end);
    if (r.changed) {
        // setText emits textChanged again, and the flag stops that nested call from filtering a
        // second time. setText also moves the cursor to the end, so the selection or cursor is
        // restored after it.
        filtering_ = true;
        setText(QString::fromLatin1(r.text.data(), static_cast<qsizetype>(r.text.size())));
        if (r.selStart != r.selEnd) setSelection(r.selStart, r.selEnd - r.selStart);
        else setCursorPosition(r.selEnd);
        filtering_ = false;
    }
    if (r.beep) grid::ErrorBeep(0);
}
