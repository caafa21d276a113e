/*
 * Wraps a plain text edit and puts its commands on QActions, which the shortcuts and the context
 * menu share. Each text change first passes a length check that may undo it, then refreshes the
 * state of the actions. Next and previous match, Find and Replace end in one helper that selects
 * the match or beeps. The last search and the open dialog live in a static record common to all
 * views, so a search begun in one can go on in another. The actions must exist before the first
 * refresh, which looks them up by id.
 */
#include "panes/notepad/ui/CNotepadView.h"

#include "appbase/FrameServices.h"
#include "appbase/ui/OptionFont.h"
#include "panes/notepad/NotepadText.h"
#include "panes/notepad/ui/CNotepadDoc.h"
#include "panes/notepad/ui/CNotepadFindDialog.h"
#include "resources/ResourceIds.h"
#include "uikit/CmdUI.h"
#include "uikit/Document.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

constexpr const char* kSection = "Notepad";
constexpr const char* kWrapValue = "fWrap";
// As the default of a read, this tells a value that was never stored from a stored 0 or 1.
constexpr std::uint32_t kAbsent = 0xFFFFFFFFu;

// Commands of the view without an id of their own elsewhere.
constexpr unsigned kFind = 34035;
constexpr unsigned kReplace = 34036;
constexpr unsigned kNextMatch = 34037;
constexpr unsigned kPreviousMatch = 34038;
constexpr unsigned kFirstLine = 34028;
constexpr unsigned kLastLine = 34029;
constexpr unsigned kSelectAll = 34011;
constexpr unsigned kSelectNone = 34012;
constexpr unsigned kDelete = 34009;
constexpr unsigned kWrap = 34195;

// One counter for all views, raised by Beep and read by BeepCount.
int& Beeps()
{
    static int beeps = 0;
    return beeps;
}

} // namespace

// Created on first use. Its QPointer turns null by itself when the dialog is destroyed.
CNotepadView::SearchState& CNotepadView::Search()
{
    static SearchState state;
    return state;
}

int CNotepadView::BeepCount() { return Beeps(); }

CNotepadView::CNotepadView(uikit::Document* document)
    : uikit::View(document), limit_(notepad::kMaxFileBytes), wrapLimit_(notepad::WrapTextLimit())
{
    setObjectName(QStringLiteral("CNotepadView"));
    edit_ = new QPlainTextEdit(this);
    edit_->setObjectName(QStringLiteral("NotepadEdit"));
    edit_->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    // Focus given to the view goes on to the edit, which takes the keys.
    setFocusProxy(edit_);
    const bool wrap = appbase::FrameServices().GetProfileInt(kSection, kWrapValue, 0) != 0;
    edit_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    ApplyFont(false);

    // In the texts a single & marks the mnemonic, and && shows one ampersand.
    const struct {
        unsigned id;
        const char* text;
        QKeySequence key;
    } commands[] = {
        {kFind, "Search && &Filter Patterns...", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {kReplace, "Replace...", QKeySequence(Qt::CTRL | Qt::Key_H)},
        {kNextMatch, "&Next Match", QKeySequence(Qt::Key_F3)},
        {kPreviousMatch, "&Previous Match", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {kFirstLine, "&First Line", QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {kLastLine, "&Last Line", QKeySequence(Qt::CTRL | Qt::Key_End)},
        {kSelectAll, "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {kSelectNone, "Select &None", QKeySequence()},
        {kDelete, "&Delete", QKeySequence(Qt::Key_Delete)},
        {kWrap, "W&rap", QKeySequence()},
    };
    for (const auto& c : commands) {
        auto* action = new QAction(QString::fromUtf8(c.text), this);
        action->setShortcut(c.key);
        // Limits the keys to this view and its children, the edit among them. With the default
        // window context, two views in one window would make the same keys ambiguous.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        actions_[c.id] = action;
    }
    actions_[kWrap]->setCheckable(true);
    connect(actions_[kFind], &QAction::triggered, this, [this] { OpenFindDialog(true); });
    connect(actions_[kReplace], &QAction::triggered, this, [this] { OpenFindDialog(false); });
    connect(actions_[kNextMatch], &QAction::triggered, this, [this] { FindNext(true); });
    connect(actions_[kPreviousMatch], &QAction::triggered, this, [this] { FindNext(false); });
    connect(actions_[kFirstLine], &QAction::triggered, this, [this] {
        edit_->moveCursor(QTextCursor::Start);
        edit_->ensureCursorVisible();
    });
    connect(actions_[kLastLine], &QAction::triggered, this, [this] {
        edit_->moveCursor(QTextCursor::End);
        edit_->ensureCursorVisible();
    });
    connect(actions_[kSelectAll], &QAction::triggered, edit_, &QPlainTextEdit::selectAll);
    connect(actions_[kSelectNone], &QAction::triggered, this, [this] {
        QTextCursor c = edit_->textCursor();
        c.clearSelection();
        edit_->setTextCursor(c);
        edit_->ensureCursorVisible();
    });
    connect(actions_[kDelete], &QAction::triggered, this, [this] { edit_->textCursor().removeSelectedText(); });
    connect(actions_[kWrap], &QAction::triggered, this, [this] { OnWordWrap(); });

    // The frame's commands reach the view through its command map.
    OnCommand(res::ID_EDIT_SELECT_ALL, [this] { actions_[kSelectAll]->trigger(); });
    CommandTarget::OnUpdate(res::ID_EDIT_SELECT_ALL, [this](uikit::CmdUI& ui) { ui.Enable(!edit_->document()->isEmpty()); });
    OnCommand(res::ID_EDIT_DELETE, [this] { actions_[kDelete]->trigger(); });
    CommandTarget::OnUpdate(res::ID_EDIT_DELETE, [this](uikit::CmdUI& ui) { ui.Enable(edit_->textCursor().hasSelection()); });
    OnCommand(res::ID_EDIT_COPY, [this] { edit_->copy(); });
    OnCommand(res::ID_EDIT_CUT, [this] { edit_->cut(); });
    OnCommand(res::ID_EDIT_PASTE, [this] { edit_->paste(); });
    OnCommand(res::ID_EDIT_UNDO, [this] { edit_->undo(); });
    OnCommand(res::ID_EDIT_REDO, [this] { edit_->redo(); });
    OnCommand(res::ID_FILE_PRINT, [this] { Print(false); });
    OnCommand(res::ID_FILE_PRINT_PREVIEW, [this] { Print(true); });

    // The limit check comes first, so the actions are set from the text that remains after an
    // undo.
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        EnforceLimit();
        UpdateActions();
    });
    connect(edit_, &QPlainTextEdit::selectionChanged, this, [this] { UpdateActions(); });
    // Only the change to modified is passed on; an undo back to the unmodified text does not clear
    // the document's flag.
    connect(edit_->document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (GetDocument() && modified)
            GetDocument()->SetModifiedFlag(true);
    });
    edit_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(edit_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu* menu = edit_->createStandardContextMenu(at);
        menu->addSeparator();
        for (unsigned id : {kFind, kReplace, kNextMatch, kPreviousMatch, kSelectNone, kWrap})
            menu->addAction(actions_[id]);
        menu->exec(edit_->mapToGlobal(at));
        // The caller owns the standard menu. The added actions belong to the view and outlive it.
        delete menu;
    });
    UpdateActions();
}

CNotepadView::~CNotepadView()
{
    // The shared dialog is forgotten, not closed.
    Search().dialog = nullptr;
    appbase::IFrameServices& services = appbase::FrameServices();
    // Written only if the value is already stored, as it is after a toggle in OnWordWrap; a view
    // that merely used the default adds nothing to the profile.
    if (services.GetProfileInt(kSection, kWrapValue, kAbsent) != kAbsent)
        services.WriteProfileInt(kSection, kWrapValue, IsWordWrap() ? 1 : 0);
}

void CNotepadView::OnInitialUpdate()
{
    if (auto* doc = dynamic_cast<CNotepadDoc*>(GetDocument())) {
        const std::u16string text = doc->TakeLoadedText();
        // Without loaded text the edit and the modified flags stay as they are.
        if (!text.empty())
            SetText(text);
    }
}

QAction* CNotepadView::Action(unsigned id) const
{
    // Uses find because operator[] would add a null action for an unknown id, and is not const.
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// Next and previous match need a stored search as well as text. Setting the wrap mark fires
// toggled, not triggered, so it does not run OnWordWrap again.
void CNotepadView::UpdateActions()
{
    const bool text = !edit_->document()->isEmpty();
    const bool selection = edit_->textCursor().hasSelection();
    actions_[kFind]->setEnabled(text);
    actions_[kReplace]->setEnabled(text);
    actions_[kNextMatch]->setEnabled(text && !Search().search.isEmpty());
    actions_[kPreviousMatch]->setEnabled(text && !Search().search.isEmpty());
    actions_[kSelectAll]->setEnabled(text);
    actions_[kSelectNone]->setEnabled(selection);
    actions_[kDelete]->setEnabled(selection);
    actions_[kWrap]->setChecked(IsWordWrap());
}

std::u16string CNotepadView::Text() const
{
    // Raw text keeps no-break spaces, which toPlainText would turn into plain ones. In return,
    // lines are divided by U+2029 here, not by '\n'.
    const QString raw = edit_->document()->toRawText();
    return std::u16string(reinterpret_cast<const char16_t*>(raw.utf16()), static_cast<std::size_t>(raw.size()));
}

void CNotepadView::SetText(const std::u16string& text)
{
    edit_->setPlainText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
    // Clearing the edit's flag also lets the next edit report itself, since modificationChanged
    // fires only when the flag flips.
    edit_->document()->setModified(false);
    // The file's own text: the document is as it was read (putting the text
    // in marked it changed).
    if (GetDocument())
        GetDocument()->SetModifiedFlag(false);
    UpdateActions();
}

void CNotepadView::ApplyFont(bool redraw)
{
    const QFont font = appbase::ToQFont(appbase::FrameServices().GetNotepadFont());
    edit_->setFont(font);
    // Tab stops are in pixels, so they are set anew with each font: a space 7 wide puts them 56
    // apart.
    edit_->setTabStopDistance(8 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
    if (redraw)
        edit_->viewport()->update();
}

bool CNotepadView::IsWordWrap() const
{
    return edit_->lineWrapMode() != QPlainTextEdit::NoWrap;
}

// Reads the mode from the edit, not from the action, whose check mark has already flipped when it
// is triggered; UpdateActions brings the mark in line at the end. Positions saved before the
// switch stay valid after it, because wrapping changes the layout and not the text.
void CNotepadView::OnWordWrap()
{
    // What the reader sees stays: the first visible line, the selection, the font.
    const int firstVisible = edit_->cursorForPosition(QPoint(0, 0)).block().position();
    const QTextCursor selection = edit_->textCursor();
    const bool wrap = !IsWordWrap();
    edit_->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // The limit changes with the first toggle and does not go back when wrap is switched off
    // again. It is checked at the next text change.
    limit_ = wrapLimit_;
    // Stored at once, so a view made from now on starts in this mode.
    appbase::FrameServices().WriteProfileInt(kSection, kWrapValue, wrap ? 1 : 0);
    // The edit scrolls by blocks: the remembered line's block goes on top.
    const QTextBlock block = edit_->document()->findBlock(firstVisible);
    if (block.isValid())
        edit_->verticalScrollBar()->setValue(block.blockNumber());
    edit_->setTextCursor(selection);
    edit_->ensureCursorVisible();
    UpdateActions();
}

void CNotepadView::EnforceLimit()
{
    // The undo below changes the text too and comes back here through textChanged.
    if (undoingOverflow_)
        return;
    // The count includes the final paragraph separator: "abc" counts 4 and gives 3, an empty
    // document 1 and 0. Exactly limit_ characters still pass.
    const auto characters = static_cast<std::size_t>(std::max(0, edit_->document()->characterCount() - 1));
    if (characters <= limit_)
        return;
    // The edit that went over the limit goes again.
    undoingOverflow_ = true;
    edit_->undo();
    undoingOverflow_ = false;
    Beep();
}

// Counts a refused edit as well as a failed search.
void CNotepadView::Beep()
{
    ++Beeps();
    QApplication::beep();
}

// Tells whether the selection as a whole is a match, so that Replace changes only text that was
// searched for. With matchCase off, a selected "Foo" matches "foo"; with no selection the answer
// is false, even for an empty search.
bool CNotepadView::SelectionMatches(const QString& text, bool matchCase) const
{
    const QString selected = edit_->textCursor().selectedText();
    return !selected.isEmpty() &&
           selected.compare(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// The search starts behind the selection, or before it when going up, so repeated calls step from
// match to match. It does not wrap around: past the last match it beeps, returns false and leaves
// the selection alone. Empty text counts as not found.
bool CNotepadView::FindFromSelection(const QString& text, bool matchCase, bool down)
{
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (!down)
        flags |= QTextDocument::FindBackward;
    if (text.isEmpty() || !edit_->find(text, flags)) {
        Beep();
        return false;
    }
    return true;
}

// With no stored search or an empty document this returns false without a beep. The direction is
// the caller's and leaves the stored one, which the find dialog is preset with, unchanged.
bool CNotepadView::FindNext(bool down)
{
    if (Search().search.isEmpty() || edit_->document()->isEmpty())
        return false;
    return FindFromSelection(Search().search, Search().matchCase, down);
}

void CNotepadView::OpenFindDialog(bool findOnly)
{
    SearchState& s = Search();
    // An open dialog of the wanted kind comes to the front with its fields as they are; Preset is
    // not run again.
    if (s.dialog && s.dialog->IsFindOnly() == findOnly) {
        s.dialog->show();
        s.dialog->raise();
        s.dialog->activateWindow();
        return;
    }
    // The kind is fixed at construction, so a dialog of the other kind is closed and a new one
    // built.
    if (s.dialog) {
        s.dialog->close();
        s.dialog = nullptr;
    }
    auto* dialog = new CNotepadFindDialog(findOnly, this);
    const QString selected = edit_->textCursor().selectedText();
    // Selected text is proposed ahead of the last search.
    dialog->Preset(selected.isEmpty() ? s.search : selected, s.replacement, s.matchCase, s.down);
    connect(dialog, &CNotepadFindDialog::findNext, this, &CNotepadView::OnDialogFind);
    connect(dialog, &CNotepadFindDialog::replaceOne, this, &CNotepadView::OnDialogReplace);
    connect(dialog, &CNotepadFindDialog::replaceAll, this, &CNotepadView::OnDialogReplaceAll);
    connect(dialog, &QObject::destroyed, this, [] { Search().dialog = nullptr; });
    s.dialog = dialog;
    s.findOnly = findOnly;
    dialog->show();
}

// Stores the search before running it, so even a text that is not found can be repeated with next
// and previous match; UpdateActions then enables those two.
void CNotepadView::OnDialogFind(const QString& text, bool matchCase, bool down)
{
    Search().search = text;
    Search().matchCase = matchCase;
    Search().down = down;
    FindFromSelection(text, matchCase, down);
    UpdateActions();
}

// Replaces only if the selection already is a match, then moves to the next one. In "one two one"
// with the cursor at the start, replacing "one" by "1" first just selects the first "one"; the
// second call writes "1" and selects the last "one".
void CNotepadView::OnDialogReplace(const QString& text, const QString& replacement, bool matchCase)
{
    Search().search = text;
    Search().replacement = replacement;
    Search().matchCase = matchCase;
    if (SelectionMatches(text, matchCase))
        edit_->textCursor().insertText(replacement);
    FindFromSelection(text, matchCase, true);
    UpdateActions();
}

// Works from the selection or cursor down to the end of the text; matches further up stay. With
// the cursor behind the first "a" of "a b a", only the second one is replaced.
void CNotepadView::OnDialogReplaceAll(const QString& text, const QString& replacement, bool matchCase)
{
    Search().search = text;
    Search().replacement = replacement;
    Search().matchCase = matchCase;
    Search().down = true;
    // Leaves before the edit block is opened, which would otherwise need closing here.
    if (text.isEmpty())
        return;
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    QTextCursor cursor = edit_->textCursor();
    // The block makes all replacements one undo step. It also holds back textChanged until the
    // end, so the limit check judges the finished text and takes back the whole step if that is
    // too long.
    cursor.beginEditBlock();
    // A selection that already matches is the first to be replaced; otherwise the search begins at
    // the cursor.
    bool any = SelectionMatches(text, matchCase);
    if (!any) {
        const QTextCursor found = edit_->document()->find(text, cursor, flags);
        any = !found.isNull();
        if (any)
            cursor = found;
    }
    if (!any) {
        cursor.endEditBlock();
        Beep();
        return;
    }
    // The loop ends with a null cursor, which cannot close the edit block, so the last valid one
    // is kept. Any cursor of the document can close it, as the block belongs to the document.
    QTextCursor last = cursor;
    while (!cursor.isNull()) {
        cursor.insertText(replacement);
        last = cursor;
        // The search goes on behind the inserted text, so replacing "a" by "aa" does not find its
        // own result and the loop ends.
        cursor = edit_->document()->find(text, cursor, flags);
    }
    last.endEditBlock();
    edit_->setTextCursor(last);
    UpdateActions();
}

void CNotepadView::Print(bool preview)
{
    QPrinter printer(QPrinter::HighResolution);
    if (preview) {
        QPrintPreviewDialog dialog(&printer, window());
        // The preview asks for its pages through this signal, possibly several times, for instance
        // after a change of page setup.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { edit_->print(p); });
        dialog.exec();
        return;
    }
    QPrintDialog dialog(&printer, window());
    // The dialog puts the user's choices into printer, which is why the same object is printed to.
    if (dialog.exec() == QDialog::Accepted)
        edit_->print(&printer);
}
