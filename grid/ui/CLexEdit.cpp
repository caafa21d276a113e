#include "grid/ui/CLexEdit.h"

#include "uikit/ClipboardFormats.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace grid {

CLexEdit::CLexEdit(QWidget* parent) : QLineEdit(parent)
{
    // Text only changes through the tokens: no plain-text menu, drops or
    // input methods.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setDragEnabled(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void CLexEdit::Selection(int* start, int* end) const
{
    if (hasSelectedText()) {
        *start = selectionStart();
        *end = selectionEnd();
    } else {
        *start = *end = cursorPosition();
    }
}

void CLexEdit::Rebuild(int caretToken)
{
    setText(QString::fromStdString(tokens_.Text()));
    setCursorPosition(caretToken <= 0 ? 0 : tokens_.EndOf(caretToken - 1));
}

void CLexEdit::InsertLex(std::uint32_t type, const std::string& text, std::uint32_t position)
{
    int start = 0, end = 0;
    Selection(&start, &end);
    const int first = tokens_.TokenIndexAt(start);
    tokens_.Erase(first, tokens_.TokenIndexAt(end));
    Rebuild(tokens_.Insert(first, type, text, position));
}

bool CLexEdit::CopyLex(bool cut)
{
    int start = 0, end = 0;
    Selection(&start, &end);
    const int first = tokens_.TokenIndexAt(start);
    const int last = tokens_.TokenIndexAt(end);
    auto* data = new QMimeData;
    uikit::SetPlainText(*data, selectedText().toStdString());
    if (last > first) {
        const std::vector<std::uint8_t> block = WriteLexBlock(tokens_.Range(first, last));
        uikit::SetPrivateBlock(*data, uikit::ClipFormat::Lex,
                               QByteArray(reinterpret_cast<const char*>(block.data()), static_cast<qsizetype>(block.size())));
    }
    uikit::PutOnClipboard(data);
    if (cut && last > first) {
        tokens_.Erase(first, last);
        Rebuild(first);
    }
    return true;
}

bool CLexEdit::PasteLex()
{
    const std::optional<QByteArray> block = uikit::PrivateBlock(uikit::ClipboardData(), uikit::ClipFormat::Lex);
    if (!block) return false;
    std::vector<CLex> pasted;
    std::string error;
    if (!ReadLexBlock(reinterpret_cast<const std::uint8_t*>(block->constData()), static_cast<std::size_t>(block->size()),
                      &pasted, &error))
        return false;
    int start = 0, end = 0;
    Selection(&start, &end);
    Rebuild(tokens_.InsertTokens(tokens_.TokenIndexAt(start), pasted));
    return true;
}

void CLexEdit::DeleteLex(bool atCaret)
{
    int start = 0, end = 0;
    Selection(&start, &end);
    int first = tokens_.TokenIndexAt(start);
    int last = tokens_.TokenIndexAt(end);
    if (first == last) {
        if (!atCaret || first >= tokens_.Count()) return;
        last = first + 1;
    }
    tokens_.Erase(first, last);
    Rebuild(first);
}

void CLexEdit::SetLexText(const QString& text)
{
    tokens_.SetLexText(text.toStdString());
    Rebuild(tokens_.Count());
}

void CLexEdit::MoveCaretToEnd()
{
    selectAll();
    end(false);
}

void CLexEdit::DeleteBeforeCaret(int count)
{
    const int at = tokens_.TokenIndexAt(cursorPosition());
    const int first = std::max(0, at - std::max(0, count));
    if (first == at) return;
    tokens_.Erase(first, at);
    Rebuild(first);
}

QPoint CLexEdit::PosFromChar(int index) const
{
    QLineEdit* self = const_cast<CLexEdit*>(this);
    const int keep = cursorPosition();
    const bool hadSelection = hasSelectedText();
    const int selStart = selectionStart(), selLength = static_cast<int>(selectedText().size());
    self->setCursorPosition(index);
    const QPoint p = cursorRect().topLeft();
    if (hadSelection) self->setSelection(selStart, selLength);
    else self->setCursorPosition(keep);
    return p;
}

void CLexEdit::MoveTo(int position, bool extend)
{
    if (!extend) {
        setCursorPosition(position);
        return;
    }
    // The selection grows or shrinks from its other end.
    int start = 0, end = 0;
    Selection(&start, &end);
    const int other = cursorPosition() == start && hasSelectedText() ? end : start;
    setSelection(other, position - other);
}

void CLexEdit::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const int caret = cursorPosition();
    switch (event->key()) {
    case Qt::Key_Backspace: {
        int start = 0, end = 0;
        Selection(&start, &end);
        const int index = tokens_.TokenIndexAt(start);
        if (index > 0) {
            tokens_.Erase(index - 1, index);
            Rebuild(index - 1);
        }
        return;
    }
    case Qt::Key_Home: MoveTo(0, shift); return;
    case Qt::Key_End: MoveTo(static_cast<int>(text().size()), shift); return;
    case Qt::Key_Left: MoveTo(tokens_.SnapToToken(caret, 0), shift); return;
    case Qt::Key_Right: MoveTo(tokens_.SnapToToken(caret, 1), shift); return;
    case Qt::Key_Insert:
        if (shift) PasteLex();
        else if (ctrl) CopyLex(false);
        return;
    case Qt::Key_Delete:
        if (shift) CopyLex(true);
        else if (ctrl) CopyLex(false);
        else DeleteLex(true);
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->ignore();   // the dialog's keys
        return;
    default: break;
    }
    if (ctrl && !shift) {
        if (event->key() == Qt::Key_C) CopyLex(false);
        else if (event->key() == Qt::Key_X) CopyLex(true);
        else if (event->key() == Qt::Key_V) PasteLex();
        return;
    }
    const QString typed = event->text();
    std::uint32_t type = 0;
    if (typed.size() == 1 && typed.at(0).unicode() < 0x80 &&
        CLexTokens::TypedToken(static_cast<char>(typed.at(0).unicode()), mode_, &type))
        InsertLex(type, typed.toStdString(), 0);
    // Every other character and key leaves the text as it is.
}

void CLexEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    anchor_ = tokens_.SnapToToken(cursorPositionAt(event->position().toPoint()), 2);
    setCursorPosition(anchor_);
    capturing_ = true;
}

void CLexEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!capturing_) return;
    const int at = tokens_.SnapToToken(cursorPositionAt(event->position().toPoint()), 2);
    setSelection(anchor_, at - anchor_);
}

void CLexEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (!capturing_) {
        QLineEdit::mouseReleaseEvent(event);
        return;
    }
    mouseMoveEvent(event);
    capturing_ = false;
}

void CLexEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int at = cursorPositionAt(event->position().toPoint());
    const int from = tokens_.SnapToToken(at, 0);
    const int to = tokens_.SnapToToken(at, 1);
    setSelection(from, to - from);
    capturing_ = false;
}

} // namespace grid
