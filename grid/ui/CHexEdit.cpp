#include "grid/ui/CHexEdit.h"

#include "grid/CHexFilter.h"
#include "grid/ErrorBeep.h"

namespace grid {

CHexEdit::CHexEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { Filter(); });
}

void CHexEdit::Filter()
{
    if (filtering_) return;
    const QString text = this->text();
    // One byte per character, so that positions stay character positions.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar c : text) bytes.push_back(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '\x7f');
    int start = cursorPosition();
    int end = start;
    if (hasSelectedText()) {
        start = selectionStart();
        end = selectionEnd();
    }
    const HexFilterResult r = FilterHexText(bytes, start, end);
    if (r.changed) {
        filtering_ = true;
        setText(QString::fromLatin1(r.text.data(), static_cast<qsizetype>(r.text.size())));
        if (r.selStart != r.selEnd) setSelection(r.selStart, r.selEnd - r.selStart);
        else setCursorPosition(r.selEnd);
        filtering_ = false;
    }
    if (r.removed) ErrorBeep(0);
}

} // namespace grid
