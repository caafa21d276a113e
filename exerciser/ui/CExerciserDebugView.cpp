/*
 * Turns a plain text edit into a console for the debug monitor. inputStart_ divides the text:
 * everything before it is output and prompt, everything from it to the end is the line being
 * typed. The event filter sends key presses to OnKey, which protects the part before inputStart_
 * and passes Enter, Escape and the history keys to the monitor. The monitor answers through the
 * console methods, which append text and move inputStart_.
 */
#include "exerciser/ui/CExerciserDebugView.h"

#include "appbase/FrameServices.h"
#include "grid/ErrorBeep.h"
#include "resources/ResourceIds.h"
#include "uikit/CmdUI.h"
#include "uikit/FileDialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// "Rawtrace file (*.rts)" : the text and its pattern.
uikit::FileDialogFilter FilterOf(const std::string& text)
{
    // In "Rawtrace file (*.rts)" the parentheses are at 14 and 20, so substr(15, 5) gives "*.rts".
    // Searching from the end skips earlier parentheses in the description; without a proper pair
    // the pattern stays "*.*".
    const std::size_t open = text.rfind('(');
    const std::size_t close = text.rfind(')');
    std::string pattern = "*.*";
    if (open != std::string::npos && close != std::string::npos && close > open)
        pattern = text.substr(open + 1, close - open - 1);
    return {text, pattern};
}

} // namespace

CExerciserDebugView::CExerciserDebugView(uikit::Document* document)
    : uikit::View(document), edit_(new QPlainTextEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    setFocusProxy(edit_);
    edit_->setObjectName(QStringLiteral("debugMonitorEdit"));
    edit_->setUndoRedoEnabled(false);
    edit_->setContextMenuPolicy(Qt::NoContextMenu);
    edit_->setAcceptDrops(false);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Both need the filter: key events arrive at the edit, mouse events at its viewport.
    edit_->installEventFilter(this);
    edit_->viewport()->installEventFilter(this);
    monitor_ = std::make_unique<exer::CExerciserDebugMonitor>(static_cast<exer::IDebugMonitorConsole&>(*this));

    for (res::Id id : {res::ID_EDIT_CUT, res::ID_EDIT_CLEAR, res::ID_EDIT_PASTE}) {
        OnCommand(id, [] {});
        uikit::CommandTarget::OnUpdate(id, [](uikit::CmdUI& ui) { ui.Enable(false); });
    }
    OnCommand(res::ID_EDIT_COPY, [this] { edit_->copy(); });
    uikit::CommandTarget::OnUpdate(res::ID_EDIT_COPY, [this](uikit::CmdUI& ui) { ui.Enable(edit_->textCursor().hasSelection()); });
}

CExerciserDebugView::~CExerciserDebugView()
{
    // The edit is a child widget that Qt deletes only after this class's members are gone. Without
    // the filters no event from it can reach OnKey while monitor_ is being destroyed.
    edit_->removeEventFilter(this);
    edit_->viewport()->removeEventFilter(this);
}

void CExerciserDebugView::OnInitialUpdate()
{
    QFont font(QStringLiteral("Courier"));
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::TypeWriter);
    edit_->setFont(font);
    monitor_->Start();
}

// Qt counts the final paragraph separator too, so an empty document has 1 character and gives 0
// here. The result is also the last valid cursor position.
int CExerciserDebugView::CharacterCount() const { return edit_->document()->characterCount() - 1; }

int CExerciserDebugView::End() const { return CharacterCount(); }

void CExerciserDebugView::MoveToEnd()
{
    QTextCursor cursor = edit_->textCursor();
    cursor.movePosition(QTextCursor::End);
    edit_->setTextCursor(cursor);
    edit_->ensureCursorVisible();
}

QString CExerciserDebugView::Input() const
{
    QTextCursor cursor(edit_->document());
    // The clamp keeps the cursor inside the document when inputStart_ lies past its end. Qt marks
    // line breaks in selected text with a paragraph separator, which is turned back into a
    // newline.
    cursor.setPosition(std::min(inputStart_, End()));
    cursor.setPosition(End(), QTextCursor::KeepAnchor);
    return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// Works through its own cursor, so a selection the user has made is not replaced. It does not set
// inputStart_ to the new end; Print and ShowPrompt do that afterwards.
void CExerciserDebugView::AppendOutput(const std::string& text)
{
    QString s = QString::fromStdString(text);
    s.remove(QLatin1Char('\r'));
    QTextDocument* document = edit_->document();
    // The oldest characters go first, a block of 4097 at a time, so that
    // the view never grows past its limit however much a command prints.
    const auto trim = [&] {
        while (CharacterCount() > kTextLimit) {
            QTextCursor cursor(document);
            cursor.setPosition(std::min(kTrimCharacters, CharacterCount()), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            // The boundary moves back with the removed text. With blocks of 4097, 5000 becomes
            // 903, and 3000 stops at 0.
            inputStart_ = std::max(0, inputStart_ - kTrimCharacters);
        }
    };
    trim();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(s);
    trim();
}

// ---- The console

void CExerciserDebugView::Print(const std::string& text)
{
    AppendOutput(text);
    // Whatever stood on the input line before the output now lies before the boundary and no
    // longer counts as input.
    inputStart_ = End();
    MoveToEnd();
}

void CExerciserDebugView::ShowPrompt(const std::string& prompt)
{
    AppendOutput("\r\n" + prompt);
    inputStart_ = End();
    MoveToEnd();
}

void CExerciserDebugView::SetInput(const std::string& text)
{
    // Selects the whole input line, so that insertText replaces it and leaves the prompt alone.
    QTextCursor cursor(edit_->document());
    cursor.setPosition(std::min(inputStart_, End()));
    cursor.setPosition(End(), QTextCursor::KeepAnchor);
    cursor.insertText(QString::fromStdString(text));
    MoveToEnd();
}

void CExerciserDebugView::Beep() { grid::ErrorBeep(0); }

std::optional<std::string> CExerciserDebugView::OpenFile(const std::string& title, const std::string& filter)
{
    uikit::FileDialogRequest request;
    request.title = title;
    request.folder = appbase::FrameServices().GetDocumentsFolder(false);
    request.filters = {FilterOf(filter)};
    request.open = true;
    request.fileMustExist = true;
    const uikit::FileDialogResult result = uikit::RunFileDialog(request, this);
    // Cancelling the dialog gives no value, which the monitor can tell from a chosen path.
    if (!result.accepted) return std::nullopt;
    return result.path;
}

std::optional<std::string> CExerciserDebugView::SaveFile(const std::string& title, const std::string& filter)
{
    uikit::FileDialogRequest request;
    request.title = title;
    request.folder = appbase::FrameServices().GetDocumentsFolder(false);
    request.filters = {FilterOf(filter)};
    request.open = false;
    // Only the folder has to exist; the file itself may be new.
    request.pathMustExist = true;
    const uikit::FileDialogResult result = uikit::RunFileDialog(request, this);
    if (!result.accepted) return std::nullopt;
    return result.path;
}

// ---- Keys

bool CExerciserDebugView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress) return OnKey(static_cast<QKeyEvent*>(event));
    if (watched == edit_ && event->type() == QEvent::ShortcutOverride) {
        // The edit keys of the console are the console's, not the menu's.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut)) {
            // Accepting the override makes Qt deliver the key as an ordinary key press instead of
            // firing a menu shortcut. OnKey then swallows it.
            event->accept();
            return true;
        }
    }
    // No paste with the middle button.
    if (watched == edit_->viewport() &&
        (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonPress) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
        return true;
    return uikit::View::eventFilter(watched, event);
}

// Discards the unfinished input and puts the caret at the end. OnKey calls it when the caret or
// the selection lies in the output.
void CExerciserDebugView::RemoveInputBeforeTyping()
{
    QTextCursor cursor(edit_->document());
    cursor.setPosition(std::min(inputStart_, End()));
    cursor.setPosition(End(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    MoveToEnd();
}

void CExerciserDebugView::InsertTyped(const QString& text)
{
    QTextCursor cursor = edit_->textCursor();
    // A selection inside the input is replaced by the typed text. One that begins in the output is
    // dropped and the text goes to the end.
    if (cursor.selectionStart() < inputStart_) {
        cursor.clearSelection();
        cursor.movePosition(QTextCursor::End);
    }
    cursor.insertText(text);
    edit_->setTextCursor(cursor);
}

// True means that the key is dealt with and the edit must not see it; false lets the edit do its
// usual work, such as moving the caret.
bool CExerciserDebugView::OnKey(QKeyEvent* key)
{
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    const QTextCursor cursor = edit_->textCursor();
    const int position = cursor.position();
    const bool selectionCrossesStart = cursor.hasSelection() && cursor.selectionStart() < inputStart_;

    if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) return false;
    if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo) ||
        key->matches(QKeySequence::Redo))
        return true;

    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Both texts are copied before the monitor runs, since its output changes the document.
        // The caret's line can be an older line of output, so it may differ from the input.
        const std::string caretLine = cursor.block().text().toStdString();
        const std::string input = Input().toStdString();
        MoveToEnd();
        monitor_->Enter(caretLine, input);
        return true;
    }
    case Qt::Key_Escape:
        monitor_->Escape();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // While a command runs, or with Shift or Ctrl, the arrows move the caret as usual;
        // otherwise they replace the input with a history line.
        if (shift || ctrl || monitor_->IsCommandRunning()) return false;
        SetInput(key->key() == Qt::Key_Up ? monitor_->HistoryUp() : monitor_->HistoryDown());
        return true;
    case Qt::Key_Home:
        // Within the input, Home stops after the prompt and not at the start of the line.
        if (shift || ctrl || position < inputStart_) return false;
        {
            QTextCursor c = cursor;
            c.setPosition(inputStart_);
            edit_->setTextCursor(c);
        }
        return true;
    case Qt::Key_Left:
        return position == inputStart_ && !cursor.hasSelection();
    case Qt::Key_Backspace:
        if (ctrl) return true;
        // With inputStart_ at 10 and the caret at 10, Backspace would remove character 9, the end
        // of the prompt. Ctrl is blocked because deleting a whole word could cross the boundary.
        return selectionCrossesStart || (!cursor.hasSelection() && position <= inputStart_);
    case Qt::Key_Delete:
        if (ctrl) return true;
        // Unlike Backspace, Delete is allowed right at inputStart_, because it removes the
        // character after the caret.
        return position < inputStart_ || selectionCrossesStart;
    case Qt::Key_Right:
        if (!ctrl && position < inputStart_) {
            // Right in the output area also discards the unfinished input and jumps to the end.
            RemoveInputBeforeTyping();
            return true;
        }
        return false;
    default:
        break;
    }

    const QString text = key->text();
    // Ctrl combinations are left to the edit, but Ctrl with Alt goes on, because Windows reports
    // AltGr that way and it produces ordinary characters.
    if (text.isEmpty() || (ctrl && !(key->modifiers() & Qt::AltModifier))) return false;
    const QChar c = text.at(0);
    if (!c.isPrint() && c != QLatin1Char('\t')) return false;
    if (position < inputStart_ || selectionCrossesStart) RemoveInputBeforeTyping();
    if (c == QLatin1Char('q') || c == QLatin1Char('Q')) {
        // The monitor decides whether q is a plain character or has been used as a command to
        // quit; the key is consumed in both cases.
        if (monitor_->QuitKey()) InsertTyped(text);
        return true;
    }
    if (c == QLatin1Char('h') || c == QLatin1Char('H') || c == QLatin1Char('?')) {
        if (monitor_->HelpKeyAllowed()) {
            InsertTyped(text);
            // Called after the insertion, so the monitor finds the help key already in the input.
            monitor_->HelpKeyTyped();
        }
        return true;
    }
    if (monitor_->IsReady()) InsertTyped(text);
    else Beep();
    return true;
}
