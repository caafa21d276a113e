/*
 * Shows a sequencer program as read-only text and edits it statement by statement, with a marker
 * on the current line and a highlight on the current parameter. Keys, clicks and commands start a
 * number entry, an expression edit or a pop-up list; a commit changes the statement, and Render
 * then reloads the text and tells the host. Digits and tokens under edit are written to the
 * document alone until that commit. The highlight is the view's own range, not the text cursor's
 * selection. Sequencer 0 is shown but not edited. Attach comes first, then Refresh loads the text.
 */
#include "setup/ui/CSequecerEditView.h"

#include "setup/sequencer/SeqDiagramEditRules.h"

#include "appbase/FrameServices.h"
#include "grid/ErrorBeep.h"
#include "model/CModelDefinition.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/analyzer/CSequencerDiagramInterface.h"
#include "setup/analyzer/CSequencerTextEditInterface.h"
#include "setup/analyzer/CSetupInterface.h"
#include "setup/sequencer/CSeqStatement.h"
#include "setup/sequencer/CSeqSyntaxCheckAndCompile.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CSequencerTextEditComboBox.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "setup/ui/ISequencerEditHost.h"
#include "appbase/ui/OptionFont.h"
#include "setup/ui/SetupPopupMenus.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace {

// One dialog function is shared by all views. It is empty until SetExpressionDialog is called, and
// editing by dialog then just beeps.
CSequecerEditView::ExpressionDialog& SeqEditDialogRef()
{
    static CSequecerEditView::ExpressionDialog dialog;
    return dialog;
}

constexpr const char* kSeqEditLimitQuestion =
    "Maximum %d events can be used simultaneously in the sequencer program.\nDo you want to continue to edit?";
constexpr const char* kSeqEditLimitQuestionNoModel =
    "Maximum number of events that can be used simultaneously is exceeded in the sequencer program.\n"
    "Do you want to continue to edit?";

// Tells which parameters hold an event expression: the first of a store, if or elsif line, the
// third of a delay after its value and unit, and the second of a count after its value.
bool SeqEditIsExpressionParam(int kind, int param)
{
    return ((kind == seqtext::kStore || kind == seqtext::kIf || kind == seqtext::kElsif) && param == 1)
           || (kind == seqtext::kDelay && param == 3) || (kind == seqtext::kCount && param == 2);
}

// Holds the view's re-entrancy guard while a list is being closed.
class SeqEditListGuard {
public:
    // taken_ records whether the flag was free before this guard set it. A nested guard finds it
    // set, reports Taken() as false and leaves the flag alone when it goes, so the outer guard
    // still holds.
    explicit SeqEditListGuard(bool& flag) : flag_(flag), taken_(!flag) { flag_ = true; }
    ~SeqEditListGuard()
    {
        if (taken_)
            flag_ = false;
    }
    bool Taken() const { return taken_; }

private:
    bool& flag_;
    bool taken_;
};

} // namespace

void CSequecerEditView::SetExpressionDialog(ExpressionDialog dialog)
{
    SeqEditDialogRef() = std::move(dialog);
}

CSequecerEditView::CSequecerEditView(CSetupDoc* doc, QWidget* parent) : QPlainTextEdit(parent), doc_(doc)
{
    setObjectName(QStringLiteral("SequencerText"));
    setReadOnly(true);
    // The document is rebuilt and patched by the view itself; undo works on the program through
    // the text interface instead.
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTextInteractionFlags(Qt::TextSelectableByKeyboard);
    setViewportMargins(4, 0, 4, 0);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    viewport()->setCursor(Qt::ArrowCursor);
    if (doc_) {
        text_ = doc_->GetSequencerTextEditInterface();
        diagram_ = doc_->GetSequencerDiagramInterface();
        setupIf_ = doc_->GetSetupInterface();
        events_ = doc_->GetEventPatternInterface();
    }
    // With any of the four interfaces absent the view stays empty, and the methods that need them
    // return early on this flag.
    created_ = text_ && diagram_ && setupIf_ && events_;
    // Made before ApplyFont, which sets the list's font too.
    list_ = new CSequencerTextEditComboBox(this);
    ApplyFont();
}

CSequecerEditView::~CSequecerEditView() = default;

// Stores the target only; the text shown does not change until the next Refresh or Render.
void CSequecerEditView::Attach(ISequencerEditHost* host, int sub, unsigned sequencer)
{
    host_ = host;
    sub_ = sub;
    seq_ = sequencer;
}

// A snapshot of the mode flags, from which the seqtext functions derive the prompt and whether an
// edit is going on.
seqtext::EditState CSequecerEditView::State() const
{
    seqtext::EditState s;
    s.listForParam = listForParam_;
    s.numberEntry = numberEntry_;
    s.statementList = statementList_;
    s.insertingEvent = insertingEvent_;
    s.exprEdit = exprEdit_;
    s.listShown = listShown_;
    return s;
}

int CSequecerEditView::IsEditing() const
{
    return seqtext::IsEditing(State()) ? 1 : 0;
}

// ---- text and marker ---------------------------------------------------

int CSequecerEditView::LineCount() const
{
    return document()->blockCount();
}

std::string CSequecerEditView::LineText(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    // A line outside the document gives an empty text, and LineStart gives -1 for it.
    return block.isValid() ? block.text().toStdString() : std::string();
}

int CSequecerEditView::LineStart(int line) const
{
    const QTextBlock block = document()->findBlockByNumber(line);
    return block.isValid() ? block.position() : -1;
}

int CSequecerEditView::LineType(int line) const
{
    return created_ ? text_->GetLineType(sub_, static_cast<int>(seq_), line) : seqtext::kNoLine;
}

CSeqStatement* CSequecerEditView::Statement(int line) const
{
    return created_ ? text_->GetLineStatement(sub_, static_cast<int>(seq_), line) : nullptr;
}

// The program text with its first line rewritten to state the sampling mode. The mode's words are
// cut out of a sampling statement built just for this purpose.
std::string CSequecerEditView::DisplayText() const
{
    if (!created_)
        return {};
    std::string text = text_->GetProgramText(sub_, static_cast<int>(seq_));
    const CModelDefinition* model = setupIf_->GetModelDefinition();
    CSamplingStatement sampling(text_->GetSamplingMode(sub_), text_->GetTimingFrequency(sub_, static_cast<int>(seq_)));
    std::string line = sampling.GetText(0, model);
    std::string mode = line;
    const std::string head = "Sampling in ", tail = " mode\r\n";
    // "Sampling in Timing mode\r\n" has 25 characters; without the 12 of the head and the 7 of the
    // tail, the 6 of "Timing" remain. A line of another form is passed on whole.
    if (mode.starts_with(head) && mode.ends_with(tail))
        mode = mode.substr(head.size(), mode.size() - head.size() - tail.size());
    return seqtext::ReplaceFirstLine(text, setupIf_->GetSubSetupCount(), mode);
}

// Replaces the whole document from the program, dropping whatever digits or tokens were written
// into it by an unfinished edit. It does not tell the host; Render does.
void CSequecerEditView::LoadText()
{
    std::string text = DisplayText();
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A line break becomes a single character, so a line's start plus a column is a document
        // position.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        plain += text[i];
    }
    // setPlainText scrolls back to the top, so both scroll positions are carried over.
    const int vscroll = verticalScrollBar()->value();
    const int hscroll = horizontalScrollBar()->value();
    setPlainText(QString::fromStdString(plain));
    verticalScrollBar()->setValue(vscroll);
    horizontalScrollBar()->setValue(hscroll);
    // The old range counted characters of the old text. currentParam_ stays, so EditParameter can
    // find the parameter again.
    selStart_ = selEnd_ = -1;
    ApplySelection();
    if (currentLine_ >= 0) {
        const int line = std::clamp(currentLine_, 0, std::max(0, LineCount() - 2));
        currentLine_ = -1;
        MoveMarker(line);
    }
}

// Called after each change to the program. The text is reloaded before the host is told, so the
// host finds the new one. Code 0 with line -1 goes with changes that leave the number of lines
// alone, among others; inserting and deleting pass the code and line worked out from the state
// counts.
void CSequecerEditView::Render(int change, int line)
{
    LoadText();
    if (host_)
        host_->OnTextChanged(change, line);
}

void CSequecerEditView::ReplaceMarker(int line, const char* marker)
{
    // Sequencer 0 shows its plain program text, which has no marker
    // columns: a marker there would overwrite the text's first characters.
    if (seq_ == 0)
        return;
    const int start = LineStart(line);
    // Two characters are needed, as exactly two are replaced. That equal length keeps later
    // positions, and so the highlighted range, valid.
    if (start < 0 || LineText(line).size() < 2)
        return;
    QTextCursor c(document());
    c.setPosition(start);
    c.setPosition(start + 2, QTextCursor::KeepAnchor);
    c.insertText(QString::fromLatin1(marker));
}

// Makes a line current: blanks the old marker, writes the new one and brings back the scroll
// position, which the text edits may have moved. The line is clamped, so -1 becomes 0. It selects
// no parameter; callers do that with SelectParameter.
void CSequecerEditView::MoveMarker(int line)
{
    line = std::clamp(line, 0, std::max(0, LineCount() - 2));
    const int first = verticalScrollBar()->value();
    const int hscroll = horizontalScrollBar()->value();
    if (currentLine_ >= 0 && currentLine_ != line)
        ReplaceMarker(currentLine_, "  ");
    ReplaceMarker(line, "=>");
    currentLine_ = line;
    verticalScrollBar()->setValue(first);
    horizontalScrollBar()->setValue(hscroll);
    // The markers are text edits, so the highlight is laid again over the changed document.
    ApplySelection();
    viewport()->update();
    if (listShown_)
        list_->update();
}

void CSequecerEditView::RedrawMarker()
{
    if (currentLine_ >= 0)
        MoveMarker(currentLine_);
}

// Takes document positions with the end outside the range; -1, -1 clears it. The text cursor goes
// to the start without a selection of its own, to scroll the place into view.
void CSequecerEditView::SetSelection(int start, int end)
{
    selStart_ = start;
    selEnd_ = end;
    ApplySelection();
    if (start >= 0) {
        QTextCursor c(document());
        // The character count includes the final paragraph mark, so the last valid cursor position
        // is one less.
        c.setPosition(std::min(start, document()->characterCount() - 1));
        setTextCursor(c);
        ensureCursorVisible();
    }
}

void CSequecerEditView::ApplySelection()
{
    QList<QTextEdit::ExtraSelection> extras;
    // An empty range, used for the place before the first token, draws nothing. Neither does the
    // dark half of the blink, which leaves the range itself untouched.
    if (selStart_ >= 0 && selEnd_ > selStart_ && highlightOn_) {
        QTextEdit::ExtraSelection sel;
        sel.cursor = QTextCursor(document());
        sel.cursor.setPosition(selStart_);
        sel.cursor.setPosition(std::min(selEnd_, document()->characterCount() - 1), QTextCursor::KeepAnchor);
        sel.format.setBackground(palette().highlight());
        sel.format.setForeground(palette().highlightedText());
        extras.append(sel);
    }
    setExtraSelections(extras);
}

int CSequecerEditView::SelectionStart() const
{
    return selStart_;
}
int CSequecerEditView::SelectionEnd() const
{
    return selEnd_;
}

std::string CSequecerEditView::SelectedText() const
{
    // Reads the range and not the highlight, so the result does not depend on the blink.
    if (selStart_ < 0 || selEnd_ <= selStart_)
        return {};
    QTextCursor c(document());
    c.setPosition(selStart_);
    c.setPosition(std::min(selEnd_, document()->characterCount() - 1), QTextCursor::KeepAnchor);
    return c.selectedText().toStdString();
}

void CSequecerEditView::Refresh()
{
    // Render would keep the current line; the marker is then sent to the first one.
    Render(0, -1);
    MoveMarker(0);
}

// ---- parameters ---------------------------------------------------------

std::vector<std::string> CSequecerEditView::EventNames() const
{
    std::vector<std::string> names;
    if (!created_)
        return names;
    const int n = events_->GetEventPatternCount(sub_);
    for (int i = 0; i < n; ++i)
        names.push_back(events_->GetEventPatternName(sub_, i));
    return seqtext::ListEventNames(names);
}

// Parses the expression of a line into expr_, the token model that in-place editing works on. A
// parameter that holds an expression cannot be selected if this fails.
bool CSequecerEditView::LoadExpression(int line)
{
    auto* s = dynamic_cast<CSeqEventExpressionStatement*>(Statement(line));
    if (!s)
        return false;
    // Parsed into a local model, so a failure leaves the tokens held so far as they were.
    CSeqEventExpressionModel model;
    if (!model.Parse(s->GetExpression(), EventNames(), LineType(line) == seqtext::kStore)) {
        uikit::MessageBox("Unable to translate event expression\n", "Sequencer Program Error",
                          uikit::MB_OK | uikit::MB_ICONWARNING);
        return false;
    }
    expr_ = model;
    // Index 0 is the place before the first token. With no real token that is the only place;
    // otherwise -1 means that none is chosen yet.
    currentToken_ = expr_.GetTokens().size() <= 1 ? 0 : -1;
    return true;
}

// Highlights one parameter, counted from 1, and for an expression loads its tokens. It beeps for a
// bad line or parameter number and fails quietly on a line without a type. It does not make the
// line current: callers follow with MoveMarker when the line changes.
bool CSequecerEditView::SelectParameter(int line, int param)
{
    if (line < 0 || line > LineCount() - 2 || param == 0) {
        grid::ErrorBeep(1);
        return false;
    }
    const int kind = LineType(line);
    if (kind == seqtext::kNoLine)
        return false;
    const seqtext::Span span = seqtext::ParameterSpan(LineText(line), kind, param);
    if (!span.valid()) {
        grid::ErrorBeep(1);
        return false;
    }
    // The span counts from the start of the line: with a line starting at 40, columns 6 to 11
    // become positions 46 to 51.
    const int start = LineStart(line);
    SetSelection(start + span.start, start + span.end());
    // On failure the highlight has already moved while currentParam_ keeps its old value.
    if (SeqEditIsExpressionParam(kind, param) && !LoadExpression(line))
        return false;
    currentParam_ = param;
    return true;
}

bool CSequecerEditView::SelectFirstParameter(int line)
{
    return SelectParameter(line, 1);
}

// Selects in the diagram what belongs to the current line. It uses currentLine_, so it must come
// after MoveMarker.
void CSequecerEditView::Synchronise()
{
    if (seq_ == 0 || currentLine_ < 0 || !created_)
        return;
    const SeqDiagramObjectIndex object = diagram_->GetLineObject(sub_, static_cast<int>(seq_), currentLine_);
    if (host_)
        host_->SelectDiagramObject(object.state, object.transition);
}

void CSequecerEditView::MoveToLine(int line)
{
    SelectFirstParameter(line);
    MoveMarker(line);
    Synchronise();
}

// NextParameter decides where to go; a step onto another line lands on that line's first
// parameter.
void CSequecerEditView::MoveRight()
{
    const int kind = LineType(currentLine_);
    const seqtext::ParamPos to = seqtext::NextParameter(currentLine_, kind, currentParam_, LineCount());
    if (to.line != currentLine_)
        MoveToLine(to.line);
    else
        SelectParameter(to.line, to.param);
}

void CSequecerEditView::MoveLeft()
{
    const int kind = LineType(currentLine_);
    const int previous = currentLine_ > 0 ? LineType(currentLine_ - 1) : seqtext::kNoLine;
    const seqtext::ParamPos to = seqtext::PreviousParameter(currentLine_, kind, currentParam_, previous);
    if (to.line != currentLine_) {
        // MoveToLine would pick the first parameter; going back, the one that PreviousParameter
        // chose is kept.
        SelectParameter(to.line, to.param);
        MoveMarker(to.line);
        Synchronise();
    } else {
        SelectParameter(to.line, to.param);
    }
}

// Selects a line on request from outside. Returns 0 and does nothing during an edit or for
// sequencer 0, else 1. Unlike MoveToLine it does not call Synchronise, so the host is not asked to
// select a diagram object in return.
int CSequecerEditView::SelectLine(int line)
{
    if (IsEditing() || seq_ == 0)
        return 0;
    // A negative line means no line: the highlight goes and the marker returns to the first line.
    if (line < 0) {
        grid::ErrorBeep(1);
        currentParam_ = 0;
        SetSelection(-1, -1);
        MoveMarker(0);
        return 1;
    }
    SelectFirstParameter(line);
    ShowPrompt();
    MoveMarker(line);
    setCursorWidth(0);
    return 1;
}

// ---- prompt, events pane, focus --------------------------------------

void CSequecerEditView::ShowPrompt()
{
    // Every change of edit mode should end here: besides the prompt, this call also locks or frees
    // the events pane to match the mode.
    if (seq_ == 0)
        return;
    prompt_ = seqtext::Prompt(State(), checkMessage_);
    appbase::FrameServices().SetStatusText(prompt_, false);
    emit promptChanged(QString::fromStdString(prompt_));
    UpdateEventsPane();
}

void CSequecerEditView::UpdateEventsPane()
{
    CSetupView* setupView = doc_ ? doc_->GetSetupView() : nullptr;
    CEventView* events = setupView ? setupView->GetEventView(sub_) : nullptr;
    // The events of this sub-setup cannot be changed while an edit refers to them by name.
    if (events)
        events->setEnabled(!IsEditing());
}

// Gives the focus back to the list if one is open, else to the text, then rebuilds caret, check
// message and prompt from the mode flags.
void CSequecerEditView::RestoreFocus()
{
    if (listShown_) {
        list_->setFocus();
        if (list_->currentItem())
            list_->scrollToItem(list_->currentItem());
    } else {
        setFocus();
    }
    UpdateCaret();
    if (exprEdit_)
        ValidateStatus();
    ShowPrompt();
}

void CSequecerEditView::UpdateCaret()
{
    // The caret is hidden by a width of 0. It shows during number entry and at token 0 of an
    // expression, where there is no token to highlight.
    const bool shown = numberEntry_ || (exprEdit_ && currentToken_ == 0);
    setCursorWidth(shown ? 1 : 0);
    if (numberEntry_) {
        QTextCursor c(document());
        // Number entry keeps its own caret as an offset into the digits: a number at 120 with
        // offset 2 puts the cursor at 122.
        c.setPosition(numberStart_ + caretPos_);
        setTextCursor(c);
    }
}

void CSequecerEditView::ApplyFont()
{
    // The Analyzer Setup page's text sequencer font.
    QFont font = appbase::ToQFont(appbase::FrameServices().GetSetupOptions().seqTextFont);
    font.setStyleHint(QFont::TypeWriter);
    ApplyFont(font);
}

void CSequecerEditView::ApplyFont(const QFont& font)
{
    setFont(font);
    list_->setFont(font);
    // The cached sizes serve PlaceList, so a font change must come through here.
    const QFontMetrics metrics(font);
    charHeight_ = metrics.height();
    charWidth_ = metrics.horizontalAdvance(QLatin1Char('+'));
    viewport()->update();
}

// ---- commands -----------------------------------------------------------

bool CSequecerEditView::IsCommandEnabled(unsigned id) const
{
    // The one rule for menu, keys and OnCommand. Insert and Delete have two meanings: tokens while
    // an expression is edited, whole statements while nothing is. An open list turns both off
    // during an expression edit.
    const bool editing = IsEditing() != 0;
    const int lines = LineCount();
    const int kind = currentLine_ >= 0 ? LineType(currentLine_) : seqtext::kNoLine;
    switch (id) {
    case kCmdInsert:
        return seq_ != 0 && created_
               && ((exprEdit_ && !listShown_)
                   || (!editing && !numberEntry_ && seqtext::CanInsertAt(currentLine_, lines, kind)));
    case kCmdDelete:
    case kCmdClear:
        return seq_ != 0 && created_
               && ((exprEdit_ && !listShown_ && !numberEntry_)
                   || (!editing && !listShown_ && seqtext::CanDeleteAt(currentLine_, lines, kind)));
    case kCmdUndo: return seq_ != 0 && created_ && !editing && text_->CanUndo(sub_, static_cast<int>(seq_));
    case kCmdRedo: return seq_ != 0 && created_ && !editing && text_->CanRedo(sub_, static_cast<int>(seq_));
    // Copy and zoom work in any state, even for sequencer 0.
    case kCmdCopy:
    case kCmdZoomIn:
    case kCmdZoomOut: return true;
    // Text cannot be cut or pasted here; OnCommand answers both with a beep.
    case kCmdCut:
    case kCmdPaste: return false;
    case kCmdInsertSequencer:
    case kCmdOptions:
    case kCmdCustomize: return !editing;
    case kCmdRenameSequencer:
    case kCmdDeleteSequencer: return seq_ != 0 && !editing;
    default: return false;
    }
}

// Runs a command if it is enabled at this moment, whatever the menu showed earlier. The blink is
// stopped first so that the highlight is whole while lists and dialogs are open, and it starts
// again if an expression is still under edit.
void CSequecerEditView::OnCommand(unsigned id)
{
    if (!IsCommandEnabled(id)) {
        // Refused commands that the user gave: nothing is carried out.
        if (id == kCmdCut || id == kCmdPaste || id == kCmdUndo || id == kCmdRedo)
            grid::ErrorBeep(1);
        return;
    }
    StopBlink();
    // The host may delete this view during a command, so members are touched afterwards only if
    // the pointer still holds.
    const QPointer<CSequecerEditView> self(this);
    switch (id) {
    case kCmdInsert:
        if (exprEdit_)
            OpenEventInsertList();
        else
            OpenStatementList();
        break;
    case kCmdDelete:
    case kCmdClear:
        if (exprEdit_)
            DeleteToken();
        else
            DeleteStatementCommand();
        break;
    case kCmdUndo: UndoRedo(false); break;
    case kCmdRedo: UndoRedo(true); break;
    case kCmdCopy: CopyAll(); break;
    case kCmdInsertSequencer:
        if (host_)
            host_->InsertSequencer();
        break;
    case kCmdRenameSequencer:
        if (host_)
            host_->RenameSequencer();
        break;
    case kCmdDeleteSequencer:
        if (host_)
            host_->DeleteSequencer();
        break;
    case kCmdOptions:
        if (host_)
            host_->OpenOptions();
        break;
    case kCmdCustomize: appbase::FrameServices().ShowCustomizePage(0); break;
    case kCmdZoomIn:
        if (host_)
            host_->ZoomDiagram(10);
        break;
    case kCmdZoomOut:
        if (host_)
            host_->ZoomDiagram(-10);
        break;
    default: break;
    }
    if (!self)
        return;   // Delete Sequencer closed this view
    if (exprEdit_)
        StartBlink();
    ShowPrompt();
}

// Copies the document as it stands, marker and unsaved digits included, with "\r\n" between the
// lines.
void CSequecerEditView::CopyAll()
{
    QString text;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        text += b.text();
        if (b.next().isValid())
            text += QStringLiteral("\r\n");
    }
    QApplication::clipboard()->setText(text);
}

void CSequecerEditView::UndoRedo(bool redo)
{
    // Kept from before, as the number of lines may change; it is clamped to the new text below.
    const int old = currentLine_;
    const int done = redo ? text_->Redo(sub_, static_cast<int>(seq_)) : text_->Undo(sub_, static_cast<int>(seq_));
    if (!done) {
        grid::ErrorBeep(1);
        return;
    }
    Render(0, -1);
    MoveMarker(std::clamp(old, 0, std::max(0, LineCount() - 2)));
}

void CSequecerEditView::DeleteStatementCommand()
{
    const int line = currentLine_;
    const int seq = static_cast<int>(seq_);
    const int statesBefore = text_->CountProgramStates(sub_, seq);
    // The kinds of the line and its neighbours are read before the deletion, while the line
    // numbers still fit.
    const int kind = LineType(line);
    const int next = line + 1 <= LineCount() - 2 ? LineType(line + 1) : seqtext::kNoLine;
    const int previous = line > 0 ? LineType(line - 1) : seqtext::kNoLine;
    if (!text_->DeleteLine(sub_, seq, line)) {
        grid::ErrorBeep(1);
        return;
    }
    const int statesAfter = text_->CountProgramStates(sub_, seq);
    // The state counts on both sides of the deletion show whether a state went with the line, and
    // the host gets the matching change code.
    const seqtext::Change change = seqtext::DeleteChange(statesBefore, statesAfter, kind, previous, next, line);
    Render(change.code, change.line);
    SelectFirstParameter(line - 1);
    MoveMarker(line - 1);
    Synchronise();
}

// ---- lists ----------------------------------------------------------------

void CSequecerEditView::OpenList(const std::vector<std::string>& items, int selected, int startPos, int minChars)
{
    list_->SetItems(items, selected);
    listStartPos_ = startPos;
    listMinChars_ = minChars;
    // Set before PlaceList, which does nothing while no list is shown.
    listShown_ = true;
    PlaceList();
    list_->show();
    list_->raise();
    list_->activateWindow();
    list_->setFocus();
    if (list_->currentItem())
        list_->scrollToItem(list_->currentItem());
}

// Places the list beside its document position. It runs again on scrolling and resizing, so the
// list follows the text.
void CSequecerEditView::PlaceList()
{
    if (!listShown_)
        return;
    QTextCursor c(document());
    // The text may have become shorter since the list was opened.
    c.setPosition(std::clamp(listStartPos_, 0, document()->characterCount() - 1));
    const QRect at = cursorRect(c);
    // An empty list has no row to measure, so the text's line height is used.
    const int rowHeight = list_->count() ? std::max(1, list_->sizeHintForRow(0)) : charHeight_;
    const seqtext::ListGeometry g =
        seqtext::PlaceList(at.left(), at.top(), charHeight_, charWidth_, rowHeight, list_->count(),
                           std::max(list_->WidestItem(), listMinChars_), list_->verticalScrollBar()->sizeHint().width(),
                           viewport()->height());
    list_->setGeometry(g.x, g.y, g.width, g.height);
    listRows_ = g.visibleRows;
}

// Resets what all lists share. statementList_, insertingEvent_ and insertable_ are left to
// CommitList and CancelList. The list is cleared here, so a choice must be read before.
void CSequecerEditView::CloseList()
{
    list_->hide();
    list_->clear();
    listShown_ = false;
    listForParam_ = false;
    listKind_ = seqtext::kListNone;
    setFocus();
    UpdateCaret();
    // StartBlink refuses while listShown_ is set, so it comes after the flag is cleared.
    if (exprEdit_)
        StartBlink();
}

// The rows stand for the unit values themselves: CommitList stores the chosen row as the unit.
void CSequecerEditView::OpenUnitList()
{
    auto* s = dynamic_cast<CDelayStatement*>(Statement(currentLine_));
    if (!s)
        return;
    const seqtext::ChoiceList list = seqtext::UnitList(s->GetUnit());
    listKind_ = seqtext::kListUnits;
    listForParam_ = true;
    OpenList(list.items, list.selected, selStart_, 0);
}

// Targets count from 1 and rows from 0, so CommitList stores row 2 as target 3.
void CSequecerEditView::OpenTargetList()
{
    auto* s = dynamic_cast<CGotoStatement*>(Statement(currentLine_));
    if (!s)
        return;
    const seqtext::ChoiceList list =
        seqtext::TargetList(text_->CountProgramStates(sub_, static_cast<int>(seq_)), s->GetTarget());
    if (list.refused) {
        grid::ErrorBeep(1);
        return;
    }
    listKind_ = seqtext::kListTargets;
    listForParam_ = true;
    OpenList(list.items, list.selected, selStart_, 0);
}

void CSequecerEditView::OpenTriggerList()
{
    auto* s = dynamic_cast<CTriggerStatement*>(Statement(currentLine_));
    const CModelDefinition* model = setupIf_->GetModelDefinition();
    if (!s || !model)
        return;
    std::vector<std::string> positions;
    // All positions of the model are passed in order; the chosen row is stored as the position.
    for (int i = 0; i < model->GetTriggerPositionCount(); ++i)
        positions.push_back(model->GetTriggerPositionText(i));
    const seqtext::ChoiceList list = seqtext::TriggerPositionList(positions, s->GetPosition());
    if (list.refused) {
        grid::ErrorBeep(1);
        return;
    }
    listKind_ = seqtext::kListTriggerPositions;
    listForParam_ = true;
    OpenList(list.items, list.selected, selStart_, 0);
}

void CSequecerEditView::OpenReplaceList()
{
    // The count leaves out index 0, the place before the first token.
    const seqtext::ChoiceList list = seqtext::ReplaceList(
        TokenText(currentToken_), static_cast<int>(expr_.GetTokens().size()) - 1, expr_.IsStoreMode(), EventNames());
    listKind_ = seqtext::kListReplace;
    listForParam_ = true;
    OpenList(list.items, list.selected, TokenStart(currentToken_), 0);
}

void CSequecerEditView::OpenEventInsertList()
{
    const seqtext::ChoiceList list = seqtext::EventInsertList(expr_.GetText(), expr_.IsStoreMode(), EventNames());
    if (list.refused) {
        grid::ErrorBeep(1);
        return;
    }
    // Marks the choice as a new token after the current one. listForParam_ stays off, and the list
    // opens at the end of the current token, where the new one will stand.
    insertingEvent_ = true;
    OpenList(list.items, list.selected, TokenStart(currentToken_) + static_cast<int>(TokenText(currentToken_).size()),
             0);
}

void CSequecerEditView::OpenStatementList()
{
    std::vector<int> kinds;
    // Asks what may stand below the current line, the place where CommitList inserts.
    if (!text_->GetInsertableStatements(sub_, static_cast<int>(seq_), &kinds, currentLine_ + 1) || kinds.empty()) {
        grid::ErrorBeep(1);
        return;
    }
    const seqtext::ChoiceList list = seqtext::StatementList(kinds);
    // Kept because the rows carry no kinds: the chosen row is the index into this vector.
    insertable_ = kinds;
    statementList_ = true;
    OpenList(list.items, list.selected, LineStart(currentLine_), 7);
}

// Carries out the choice of the open list. What the choice means depends on the flags, tested in
// this order: new statement, new token, replaced token, parameter value. In the last case the
// statement is written, and the text reloaded, only if the value differs.
void CSequecerEditView::CommitList()
{
    SeqEditListGuard guard(locked_);
    // Closing the list shifts the focus and could lead back here; the guard lets the first call
    // alone do the work.
    if (!guard.Taken() || !listShown_)
        return;
    // Read first, since CloseList clears the list.
    const int chosen = list_->ChosenIndex();
    const std::string text = list_->ChosenText();
    const int seq = static_cast<int>(seq_);
    if (statementList_) {
        const int before = text_->CountProgramStates(sub_, seq);
        if (chosen >= 0 && chosen < static_cast<int>(insertable_.size())
            && text_->InsertStatement(sub_, seq, insertable_[static_cast<std::size_t>(chosen)], currentLine_ + 1)) {
            // The state counts before and after tell whether the new statement brought a state
            // with it. The current line stays on the statement above the new one.
            const seqtext::Change change =
                seqtext::InsertChange(before, text_->CountProgramStates(sub_, seq), currentLine_ + 1);
            Render(change.code, change.line);
            SelectFirstParameter(currentLine_);
            MoveMarker(currentLine_);
            Synchronise();
        }
        statementList_ = false;
        insertable_.clear();
    } else if (insertingEvent_) {
        insertingEvent_ = false;
        if (chosen >= 0 && expr_.InsertToken(currentToken_ + 1, text)) {
            // The model already holds the new token, but tokens up to the current one have not
            // moved, so the end of the current one is still the right place. The index is raised
            // after the write for the same reason.
            WriteText(TokenStart(currentToken_) + static_cast<int>(TokenText(currentToken_).size()), 0, text);
            ++currentToken_;
            SelectToken(currentToken_);
            ValidateStatus();
        } else {
            grid::ErrorBeep(1);
        }
    } else if (listKind_ == seqtext::kListReplace) {
        if (chosen >= 0 && currentToken_ > 0) {
            // The old token's length tells how many characters to replace, so it is read before
            // SetToken.
            const std::string old = TokenText(currentToken_);
            WriteText(TokenStart(currentToken_), static_cast<int>(old.size()), text);
            expr_.SetToken(currentToken_, text);
            SelectToken(currentToken_);
            ValidateStatus();
        }
    } else if (chosen >= 0) {
        CSeqStatement* s = Statement(currentLine_);
        bool changed = false;
        if (auto* delay = dynamic_cast<CDelayStatement*>(s); delay && listKind_ == seqtext::kListUnits) {
            if (delay->GetUnit() != chosen) {
                delay->SetUnit(chosen);
                changed = true;
            }
        } else if (auto* go = dynamic_cast<CGotoStatement*>(s); go && listKind_ == seqtext::kListTargets) {
            // Row 0 is state 1.
            if (go->GetTarget() != static_cast<unsigned>(chosen + 1)) {
                go->SetTarget(static_cast<unsigned>(chosen + 1));
                changed = true;
            }
        } else if (listKind_ == seqtext::kListTriggerPositions) {
            // The position is kept in the diagram and in the statement; a difference in either one
            // counts as a change.
            if (diagram_->GetTriggerPosition(sub_, seq) != chosen
                || (dynamic_cast<CTriggerStatement*>(s)
                    && static_cast<CTriggerStatement*>(s)->GetPosition() != chosen)) {
                text_->SetTriggerPosition(sub_, seq, chosen);
                changed = true;
            }
        }
        if (changed) {
            // Render clears the highlight and calls the host, so the parameter is remembered and
            // selected again.
            const int param = currentParam_;
            Render(0, -1);
            SelectParameter(currentLine_, param);
        }
    }
    CloseList();
    ShowPrompt();
}

// Closes the list without a choice. The statement and the tokens are unchanged, so the text needs
// no reload.
void CSequecerEditView::CancelList()
{
    SeqEditListGuard guard(locked_);
    if (!guard.Taken() || !listShown_)
        return;
    // Read before CloseList clears the flag.
    const bool param = listForParam_;
    statementList_ = false;
    insertable_.clear();
    insertingEvent_ = false;
    CloseList();
    if (param && exprEdit_)
        ValidateStatus();
    ShowPrompt();
}

// ---- parameter dispatch ------------------------------------------------

void CSequecerEditView::EditParameter(bool byDialog)
{
    // Also set during number entry, so a second edit cannot begin on top of the first.
    if (listForParam_)
        return;
    const int kind = currentLine_ >= 0 ? LineType(currentLine_) : seqtext::kNoLine;
    // A rendering (undo, a diagram edit) took the selection away: the
    // parameter is found in the new text before anything opens on it.
    if (currentParam_ != 0 && selStart_ < 0 && !SelectParameter(currentLine_, currentParam_))
        return;
    if (currentParam_ == 0) {
        setFocus();
        grid::ErrorBeep(0);
        return;
    }
    if (SeqEditIsExpressionParam(kind, currentParam_)) {
        if (byDialog)
            EditExpressionByDialog();
        else if (exprEdit_)
            currentToken_ > 0 ? OpenReplaceList() : grid::ErrorBeep(0);
        else
            StartExpressionEdit();
        return;
    }
    switch (kind) {
    case seqtext::kDelay:
        // Parameter 1 is the value; 3 was taken as an expression above, so the unit is left.
        if (currentParam_ == 1)
            StartNumberEntry(false);
        else
            OpenUnitList();
        return;
    case seqtext::kCount: StartNumberEntry(true); return;
    case seqtext::kTrigger: OpenTriggerList(); return;
    case seqtext::kGoto: OpenTargetList(); return;
    default:
        setFocus();
        grid::ErrorBeep(0);
        return;
    }
}

// ---- number entry ------------------------------------------------------

void CSequecerEditView::StartNumberEntry(bool count)
{
    CSeqStatement* s = Statement(currentLine_);
    std::uint32_t value = 0;
    if (auto* c = dynamic_cast<CCountStatement*>(s); c && count)
        value = c->GetCount();
    else if (auto* d = dynamic_cast<CDelayStatement*>(s); d && !count)
        value = d->GetDelay();
    else
        return;
    digits_.clear();
    // A value of 250 gives '2', '5', '0' with the caret at 3, behind the last digit.
    for (char ch : std::to_string(value))
        digits_.push_back(ch);
    // Taken before SetSelection(-1, -1) below wipes it.
    numberStart_ = selStart_;
    caretPos_ = static_cast<int>(digits_.size());
    numberEntry_ = true;
    // No list is open, but the flag makes the value count as a parameter under edit.
    listForParam_ = true;
    listKind_ = count ? seqtext::kListCountValue : seqtext::kListDelayValue;
    SetSelection(-1, -1);
    UpdateCaret();
}

// Handles one key of a number entry. Enter commits, Escape cancels, and the rest moves the caret
// or changes digits.
void CSequecerEditView::NumberKey(QKeyEvent* event)
{
    const int key = event->key();
    const int total = static_cast<int>(digits_.size());
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        CommitNumber();
        return;
    }
    if (key == Qt::Key_Escape) {
        CancelNumber();
        return;
    }
    // Delete works like Backspace and removes the digit before the caret: in "250" with the caret
    // at 3, either key leaves "25" with the caret at 2.
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Clear) {
        if (caretPos_ == 0) {
            grid::ErrorBeep(0);
            return;
        }
        WriteText(numberStart_ + caretPos_ - 1, 1, std::string());
        digits_.erase(digits_.begin() + caretPos_ - 1);
        --caretPos_;
    } else if (key == Qt::Key_Left) {
        if (caretPos_ == 0)
            grid::ErrorBeep(0);
        else
            --caretPos_;
    } else if (key == Qt::Key_Right) {
        if (caretPos_ >= total)
            grid::ErrorBeep(0);
        else
            ++caretPos_;
    } else if (key == Qt::Key_Home) {
        caretPos_ = 0;
    } else if (key == Qt::Key_End) {
        caretPos_ = total;
    } else if (key == Qt::Key_Insert) {
        grid::ErrorBeep(1);
    } else if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        grid::ErrorBeep(0);
    } else {
        const QString typed = event->text();
        // A character that is no digit, or one past the digit limit, is ignored without a beep.
        if (typed.size() == 1 && typed[0] >= QLatin1Char('0') && typed[0] <= QLatin1Char('9')
            && total < seqtext::DigitLimit(listKind_ == seqtext::kListCountValue)) {
            const char digit = static_cast<char>(typed[0].toLatin1());
            WriteText(numberStart_ + caretPos_, 0, std::string(1, digit));
            digits_.insert(digits_.begin() + caretPos_, digit);
            ++caretPos_;
        }
    }
    UpdateCaret();
}

// Clears listKind_, so callers must find out before this call whether a count or a delay was
// typed.
void CSequecerEditView::EndNumberEntry()
{
    digits_.clear();
    listKind_ = seqtext::kListNone;
    numberEntry_ = false;
    listForParam_ = false;
    setCursorWidth(0);
}

// Turns the digits into a value and stores it if it differs. A changed value is rendered and
// reported to the host. For an unchanged one the text is reloaded only if the typed form differs
// from it.
void CSequecerEditView::CommitNumber()
{
    const bool count = listKind_ == seqtext::kListCountValue;
    const std::string typed(digits_.begin(), digits_.end());
    CSeqStatement* s = Statement(currentLine_);
    bool changed = false;
    std::uint32_t stored = 0;
    if (auto* c = dynamic_cast<CCountStatement*>(s); c && count) {
        const std::uint32_t v = seqtext::CommitCountValue(typed);
        changed = v != c->GetCount();
        if (changed)
            c->SetCount(v);
        stored = c->GetCount();
    } else if (auto* d = dynamic_cast<CDelayStatement*>(s); d && !count) {
        const std::uint32_t v = seqtext::CommitDelayValue(typed);
        changed = v != d->GetDelay();
        if (changed)
            d->SetDelay(v);
        stored = d->GetDelay();
    }
    EndNumberEntry();
    if (changed)
        Render(0, -1);
    else if (typed != std::to_string(stored))
        LoadText(); // the typed text (such as "007") gives way to the value kept
    // Both ways of reloading drop the highlight, so the parameter is selected again.
    SelectParameter(currentLine_, currentParam_);
}

// The statement was never changed, so rendering it brings back the old digits.
void CSequecerEditView::CancelNumber()
{
    const bool count = listKind_ == seqtext::kListCountValue;
    EndNumberEntry();
    const int kind = LineType(currentLine_);
    if ((count && kind == seqtext::kCount) || (!count && kind == seqtext::kDelay)) {
        Render(0, -1);
        SelectParameter(currentLine_, currentParam_);
    }
}

// Replaces length characters in the document alone; the program does not change. A length of 0
// inserts, an empty text deletes. The read-only setting stops the user's input but not a cursor of
// the program. Positions behind the change shift, so they must be computed again.
void CSequecerEditView::WriteText(int position, int length, const std::string& text)
{
    QTextCursor c(document());
    c.setPosition(position);
    c.setPosition(position + length, QTextCursor::KeepAnchor);
    c.insertText(QString::fromStdString(text));
}

// ---- expression edit mode ---------------------------------------------

std::string CSequecerEditView::TokenText(int index) const
{
    std::string token;
    expr_.GetToken(index, token);
    return token;
}

// The tokens stand in the text without gaps, so the lengths before index add up: from 50, with the
// lengths 0, 1, 1 and 2, token 3 starts at 52. This holds only while document and expr_ match.
int CSequecerEditView::TokenStart(int index) const
{
    int pos = exprStart_;
    const auto& tokens = expr_.GetTokens();
    for (int i = 0; i < index && i < static_cast<int>(tokens.size()); ++i)
        pos += static_cast<int>(tokens[static_cast<std::size_t>(i)].size());
    return pos;
}

// Index 0 gets an empty range, and the caret shows there instead. UpdateCaret reads currentToken_,
// so callers set that first.
void CSequecerEditView::SelectToken(int index)
{
    if (index <= 0)
        SetSelection(TokenStart(0), TokenStart(0));
    else
        SetSelection(TokenStart(index), TokenStart(index) + static_cast<int>(TokenText(index).size()));
    UpdateCaret();
}

// Begins token editing on the selected expression. SelectParameter must have filled expr_ and the
// range before; an expression without real tokens is not opened.
void CSequecerEditView::StartExpressionEdit()
{
    if (expr_.GetTokens().size() <= 1)
        return;
    // Saved before SelectToken narrows the range to a single token.
    exprStart_ = selStart_;
    exprEdit_ = true;
    currentToken_ = 1;
    checkMessage_.clear();
    SelectToken(1);
    StartBlink();
}

// Checks the edited tokens by themselves, without writing them to the statement. A good expression
// empties the message.
bool CSequecerEditView::CheckExpression(std::string* message) const
{
    std::string error;
    const bool ok = CSeqSyntaxCheckAndCompile::CheckEventExpression(setupIf_->GetModelDefinition(),
                                                                    events_->GetEventPatterns(sub_), expr_, error);
    if (message)
        *message = ok ? std::string() : error;
    return ok;
}

// Keeps the message for the next ShowPrompt; it does not show it itself.
void CSequecerEditView::ValidateStatus()
{
    std::string message;
    CheckExpression(&message);
    checkMessage_ = message;
}

// Leaves the mode only. The document may still hold the edited tokens, so callers render or select
// again as needed.
void CSequecerEditView::EndExpressionEdit()
{
    StopBlink();
    exprEdit_ = false;
    checkMessage_.clear();
    setCursorWidth(0);
}

// Asked when StoreExpression was refused; true means that the user wants to go on editing.
bool CSequecerEditView::AskEventLimit() const
{
    const CModelDefinition* model = setupIf_->GetModelDefinition();
    char text[256];
    if (model)
        std::snprintf(text, sizeof text, kSeqEditLimitQuestion, model->GetMaxEvents());
    const std::string question = model ? std::string(text) : std::string(kSeqEditLimitQuestionNoModel);
    return uikit::MessageBox(question, "Event Expression Error", uikit::MB_YESNO | uikit::MB_ICONERROR) == uikit::IDYES;
}

// Sets the statement's expression and compiles the program that now holds
// it; the old expression comes back when the program is refused.
bool CSequecerEditView::StoreExpression(const std::string& text)
{
    auto* s = dynamic_cast<CSeqEventExpressionStatement*>(Statement(currentLine_));
    if (!s)
        return false;
    const std::string old = s->GetExpression();
    s->SetExpression(text);
    const int seq = static_cast<int>(seq_);
    // GetText is called after SetExpression, so the program that is checked contains the new
    // expression.
    if (text_->CheckProgram(sub_, seq, text_->GetText(sub_, seq)))
        return true;
    s->SetExpression(old);
    return false;
}

// Ends the expression edit and stores the result if it is good. False means that the user chose to
// go on editing, and the caller must then drop its own action. True does not mean that anything
// was stored: answering No discards the edit and also gives true.
bool CSequecerEditView::LeaveExpressionWithSave()
{
    if (!exprEdit_)
        return true;
    const int kind = LineType(currentLine_);
    // The current line no longer holds an expression, so there is nothing to store.
    if (kind != seqtext::kStore && kind != seqtext::kIf && kind != seqtext::kDelay && kind != seqtext::kCount
        && kind != seqtext::kElsif) {
        EndExpressionEdit();
        return true;
    }
    bool ended = true;
    std::string message;
    auto* s = dynamic_cast<CSeqEventExpressionStatement*>(Statement(currentLine_));
    const std::string text = expr_.GetText();
    if (!CheckExpression(&message)) {
        if (uikit::MessageBox(message + "\nDo you want to continue to edit?", "Event Expression Error",
                              uikit::MB_YESNO | uikit::MB_ICONERROR)
            == uikit::IDYES)
            ended = false;
        else
            LeaveExpressionWithoutSave();
    } else if (s && text == s->GetExpression()) {
        SelectParameter(currentLine_, currentParam_);
        EndExpressionEdit();
    } else if (StoreExpression(text)) {
        EndExpressionEdit();
        Render(0, -1);
        SelectParameter(currentLine_, currentParam_);
    } else if (AskEventLimit()) {
        ended = false;
    } else {
        LeaveExpressionWithoutSave();
    }
    MoveMarker(currentLine_);
    if (!ended) {
        // MoveMarker was made with the mode still on; the current token is highlighted again and
        // blinks on.
        SelectToken(currentToken_);
        StartBlink();
    }
    return ended;
}

void CSequecerEditView::LeaveExpressionWithoutSave()
{
    auto* s = dynamic_cast<CSeqEventExpressionStatement*>(Statement(currentLine_));
    // Compared before the mode ends: the document needs a reload only if its tokens differ from
    // the statement. SelectParameter then parses the statement again and so replaces the edited
    // tokens in expr_.
    const bool differs = s && expr_.GetText() != s->GetExpression();
    EndExpressionEdit();
    if (differs)
        Render(0, -1);
    SelectParameter(currentLine_, currentParam_);
}

void CSequecerEditView::DeleteToken()
{
    if (currentToken_ <= 0 || expr_.GetTokens().size() < 2) {
        grid::ErrorBeep(1);
        return;
    }
    // Text and position are read while the token still exists, for the removal from the document
    // below.
    const std::string token = TokenText(currentToken_);
    const int at = TokenStart(currentToken_);
    if (!expr_.RemoveToken(currentToken_)) {
        grid::ErrorBeep(1);
        return;
    }
    WriteText(at, static_cast<int>(token.size()), std::string());
    // The token before becomes current, down to index 0, from where a new first token can be
    // inserted.
    --currentToken_;
    SelectToken(currentToken_);
    ValidateStatus();
}

// Handles one key of an expression edit. Arrows, Home and End move between tokens, Enter opens the
// replacements, Shift+End saves and Escape discards. Among typed characters just the operators are
// taken; event names come from the lists.
void CSequecerEditView::ExpressionKey(QKeyEvent* event)
{
    const int key = event->key();
    const int total = static_cast<int>(expr_.GetTokens().size());
    auto move = [&](seqtext::TokenKey k) {
        currentToken_ = seqtext::MoveToken(currentToken_, k, total);
        SelectToken(currentToken_);
        ValidateStatus();
    };
    // Tested before the switch, where End alone moves to the last token.
    if (key == Qt::Key_End && (event->modifiers() & Qt::ShiftModifier)) {
        LeaveExpressionWithSave();
        return;
    }
    switch (key) {
    case Qt::Key_Left: move(seqtext::TokenKey::Left); return;
    case Qt::Key_Right: move(seqtext::TokenKey::Right); return;
    case Qt::Key_Home: move(seqtext::TokenKey::Home); return;
    case Qt::Key_End: move(seqtext::TokenKey::End); return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Clear: DeleteToken(); return;
    case Qt::Key_Insert: grid::ErrorBeep(1); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentToken_ <= 0)
            grid::ErrorBeep(0);
        else
            OpenReplaceList();
        return;
    case Qt::Key_Escape: LeaveExpressionWithoutSave(); return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: grid::ErrorBeep(0); return;
    default: break;
    }
    const QString typed = event->text();
    if (typed.size() != 1 || !CSeqEventExpressionModel::IsOperator(static_cast<char>(typed[0].toLatin1())))
        return;
    const std::string op(1, static_cast<char>(typed[0].toLatin1()));
    // The model is asked first and may refuse the token; the document is written only after it
    // agrees, so both stay equal.
    if (!expr_.InsertToken(currentToken_ + 1, op)) {
        grid::ErrorBeep(0);
        return;
    }
    WriteText(TokenStart(currentToken_) + static_cast<int>(TokenText(currentToken_).size()), 0, op);
    ++currentToken_;
    SelectToken(currentToken_);
    ValidateStatus();
}

// Edits the expression in the shared dialog. The text starts from the tokens of an in-place edit
// if one is going on, else from the statement.
void CSequecerEditView::EditExpressionByDialog()
{
    const int kind = LineType(currentLine_);
    auto* s = dynamic_cast<CSeqEventExpressionStatement*>(Statement(currentLine_));
    const bool wasEditing = exprEdit_;
    if (!s || !SeqEditDialogRef()) {
        grid::ErrorBeep(1);
        return;
    }
    const std::string original = wasEditing ? expr_.GetText() : s->GetExpression();
    std::string text = original;
    StopBlink();
    bool changed = false;
    // The loop ends when the dialog is cancelled, the text equals the statement's, the program
    // accepts it, or the user declines to go on. After a refusal text keeps what was entered, so
    // the next round starts from there.
    for (;;) {
        if (!SeqEditDialogRef()(*this, kind == seqtext::kStore, text) || text == s->GetExpression())
            break;
        if (StoreExpression(text)) {
            changed = true;
            break;
        }
        if (!AskEventLimit())
            break;
    }
    EndExpressionEdit();
    // An in-place edit may have left its tokens in the document, so it is rendered even if nothing
    // was stored; edits not stored by then are dropped.
    if (changed || wasEditing)
        Render(0, -1);
    SelectParameter(currentLine_, currentParam_);
}

void CSequecerEditView::StartBlink()
{
    // A running timer is left alone, so repeated calls do not start a second one. An open list
    // keeps the highlight steady.
    if (!exprEdit_ || listShown_ || blinkTimer_)
        return;
    blinkPhase_ = 0;
    highlightOn_ = true;
    blinkTimer_ = startTimer(500);
}

// May stop in the dark half, so the highlight is switched on again.
void CSequecerEditView::StopBlink()
{
    if (blinkTimer_)
        killTimer(blinkTimer_);
    blinkTimer_ = 0;
    if (!highlightOn_) {
        highlightOn_ = true;
        ApplySelection();
    }
}

void CSequecerEditView::timerEvent(QTimerEvent* event)
{
    // The base class has timers of its own, which must still reach it.
    if (event->timerId() != blinkTimer_) {
        QPlainTextEdit::timerEvent(event);
        return;
    }
    // The phase swaps every 500 ms; the first tick hides the highlight, the second shows it.
    blinkPhase_ ^= 1;
    highlightOn_ = blinkPhase_ == 0;
    ApplySelection();
}

// ---- keys and mouse ---------------------------------------------------

unsigned CSequecerEditView::Accelerator(const QKeyEvent* event)
{
    // Other modifiers are masked out, so Delete on the keypad counts as Delete.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const int key = event->key();
    if (mods == Qt::NoModifier && key == Qt::Key_Insert)
        return kCmdInsert;
    if (mods == Qt::NoModifier && key == Qt::Key_Delete)
        return kCmdDelete;
    if (mods == Qt::ControlModifier && key == Qt::Key_Delete)
        return kCmdClear;
    // Zoom goes by the typed character, so Caps Lock matters as well as Shift. Ctrl is left out
    // here, as Ctrl+Z is undo.
    if (event->text() == QStringLiteral("z") && !(mods & Qt::ControlModifier))
        return kCmdZoomIn;
    if (event->text() == QStringLiteral("Z") && !(mods & Qt::ControlModifier))
        return kCmdZoomOut;
    if ((mods == Qt::ControlModifier && key == Qt::Key_Z) || (mods == Qt::AltModifier && key == Qt::Key_Backspace))
        return kCmdUndo;
    if (mods == Qt::ControlModifier && key == Qt::Key_Y)
        return kCmdRedo;
    if (mods == Qt::ControlModifier && (key == Qt::Key_C || key == Qt::Key_Insert))
        return kCmdCopy;
    if ((mods == Qt::ControlModifier && key == Qt::Key_X) || (mods == Qt::ShiftModifier && key == Qt::Key_Delete))
        return kCmdCut;
    if ((mods == Qt::ControlModifier && key == Qt::Key_V) || (mods == Qt::ShiftModifier && key == Qt::Key_Insert))
        return kCmdPaste;
    return 0;
}

// A key is tried as a command first and then goes to the current mode. It is accepted at once so
// that it does not travel on to the parent widget.
void CSequecerEditView::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    const unsigned command = Accelerator(event);
    // An accelerator whose command is disabled is no command: the key goes
    // on to the view (Delete then removes a digit of a number entry).
    if (command
        && (IsCommandEnabled(command) || command == kCmdUndo || command == kCmdRedo || command == kCmdCut
            || command == kCmdPaste || command == kCmdZoomIn || command == kCmdZoomOut)) {
        OnCommand(command);
        return;
    }
    if (seq_ == 0 || !created_)
        return;
    StopBlink();
    // Number entry comes first, as it is a mode of its own without a list; an open list comes
    // before the expression it belongs to.
    if (numberEntry_)
        NumberKey(event);
    else if (listShown_)
        BrowseKeyWhileList(event);
    else if (exprEdit_)
        ExpressionKey(event);
    else
        BrowseKey(event);
    if (exprEdit_)
        StartBlink();
    ShowPrompt();
}

// Serves keys that arrive at the text while a list is open, so that Enter and Escape still work on
// the list.
void CSequecerEditView::BrowseKeyWhileList(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: CommitList(); return;
    case Qt::Key_Escape: CancelList(); return;
    case Qt::Key_Insert:
    case Qt::Key_Delete: grid::ErrorBeep(1); return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: grid::ErrorBeep(0); return;
    default: return;
    }
}

void CSequecerEditView::BrowseKey(QKeyEvent* event)
{
    const int lines = LineCount();
    switch (event->key()) {
    // The page keys move by a single line too.
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        if (currentLine_ > 0)
            MoveToLine(currentLine_ - 1);
        return;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        // The closing block is no line: with 6 blocks the marker stops at 4.
        if (currentLine_ + 1 < lines - 1)
            MoveToLine(currentLine_ + 1);
        return;
    case Qt::Key_Home: MoveToLine(0); return;
    case Qt::Key_End: MoveToLine(lines - 2); return;
    case Qt::Key_Right: MoveRight(); return;
    case Qt::Key_Left: MoveLeft(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: EditParameter(false); return;
    case Qt::Key_Escape: return;
    case Qt::Key_Backspace:
        // Backspace has no accelerator, so the command's rule is asked here.
        if (IsCommandEnabled(kCmdDelete))
            DeleteStatementCommand();
        else
            grid::ErrorBeep(1);
        return;
    // Reached only when the command of the key is disabled, since keyPressEvent takes it
    // otherwise.
    case Qt::Key_Insert:
    case Qt::Key_Delete: grid::ErrorBeep(1); return;
    default: return;
    }
}

// Ends what is being edited before a click moves to another line: a number is stored, a list is
// cancelled, an expression is saved. An event list goes before the expression it belongs to. False
// means that the user stays with the expression.
bool CSequecerEditView::PrepareClick(int line)
{
    if (numberEntry_)
        CommitNumber();
    if (listShown_ && !statementList_)
        CancelList();
    if (exprEdit_ && !LeaveExpressionWithSave())
        return false;
    if (statementList_)
        CancelList();
    return true;
}

int CSequecerEditView::LineAt(const QPoint& pos, int* column) const
{
    const QTextCursor c = cursorForPosition(pos);
    if (column)
        *column = c.positionInBlock();
    // A click below the text counts as one on the last statement line.
    return std::min(c.blockNumber(), std::max(0, LineCount() - 2));
}

void CSequecerEditView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (seq_ == 0 || !created_)
        return;
    if (event->button() != Qt::LeftButton)
        return;
    StopBlink();
    int column = 0;
    const int line = LineAt(event->position().toPoint(), &column);
    // A click on the current line goes on with the present edit and does not choose another
    // parameter.
    if (line == currentLine_) {
        RestoreFocus();
        if (exprEdit_)
            StartBlink();
        return;
    }
    if (!PrepareClick(line)) {
        ShowPrompt();
        return;
    }
    // The line is passed along because currentLine_ is still the old one; MoveMarker changes it
    // below, and Synchronise needs it changed.
    SelectParameter(line, seqtext::ParameterAtColumn(LineText(line), LineType(line), column));
    ShowPrompt();
    MoveMarker(line);
    Synchronise();
}

// Opens the parameter under the mouse, an expression in the dialog. Number entries and lists are
// ended first.
void CSequecerEditView::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (seq_ == 0 || !created_ || event->button() != Qt::LeftButton)
        return;
    StopBlink();
    int column = 0;
    const int line = LineAt(event->position().toPoint(), &column);
    if (numberEntry_)
        CommitNumber();
    if (listShown_)
        CancelList();
    if (exprEdit_ && line != currentLine_ && !LeaveExpressionWithSave()) {
        ShowPrompt();
        return;
    }
    // Still set only if the click was on the line under edit: its tokens then go on in the dialog.
    if (exprEdit_) {
        EditExpressionByDialog();
    } else {
        if (SelectParameter(line, seqtext::ParameterAtColumn(LineText(line), LineType(line), column))) {
            MoveMarker(line);
            Synchronise();
            EditParameter(true);
        }
    }
    ShowPrompt();
}

void CSequecerEditView::mouseMoveEvent(QMouseEvent* event)
{
    // Swallowed, so that the base class does not begin a selection by mouse.
    event->accept();
}
void CSequecerEditView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void CSequecerEditView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (seq_ == 0 || !created_)
        return;
    // Scrolling would change the current line, which an edit depends on.
    if (IsEditing()) {
        grid::ErrorBeep(0);
        return;
    }
    const int dy = event->angleDelta().y();
    // One line per wheel event, however far the wheel turned; up goes to the line above.
    if (dy > 0 && currentLine_ > 0)
        MoveToLine(currentLine_ - 1);
    else if (dy < 0 && currentLine_ + 1 < LineCount() - 1)
        MoveToLine(currentLine_ + 1);
    ShowPrompt();
}

void CSequecerEditView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    if (IsEditing())
        return;
    setupui::PopupCommands commands;
    // The menu uses the same rule and the same handler as the keys. Both functions hold this view,
    // so the popup must not outlive it.
    commands.enabled = [this](unsigned id) { return IsCommandEnabled(id); };
    commands.run = [this](unsigned id) { OnCommand(id); };
    if (!setupui::RunOwnedSetupPopup(setupui::CreateSetupPopup("PopupSequencer", this, commands), event->globalPos()))
        return;   // Delete Sequencer closed this view
    RestoreFocus();
}

void CSequecerEditView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    // The place for the list depends on the size of the viewport.
    PlaceList();
}

void CSequecerEditView::scrollContentsBy(int dx, int dy)
{
    QPlainTextEdit::scrollContentsBy(dx, dy);
    // The list belongs to a text position, which has just moved.
    PlaceList();
}

void CSequecerEditView::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    UpdateCaret();
    // Activated again (not merely back from the own list): an expression
    // under edit is checked again and the prompt shows.
    if (event->reason() != Qt::OtherFocusReason && created_ && seq_ != 0) {
        if (exprEdit_)
            ValidateStatus();
        ShowPrompt();
    }
}

void CSequecerEditView::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    // Another window or view took the focus: the status bar's idle text.
    const QWidget* next = QApplication::focusWidget();
    // The focus going to the view's own list or another child is no departure, so the prompt
    // stays.
    if (seq_ != 0 && next != list_ && (!next || !isAncestorOf(next)))
        appbase::FrameServices().SetStatusText("For Help, press F1", false);
}

void CSequecerEditView::showEvent(QShowEvent* event)
{
    QPlainTextEdit::showEvent(event);
    // Gives a text its first marker if none was set; a single block has no statement line to mark.
    if (currentLine_ < 0 && LineCount() > 1)
        MoveMarker(0);
}

// Does nothing, so that pasted or dropped text cannot enter the document past the program.
void CSequecerEditView::insertFromMimeData(const QMimeData*) {}
bool CSequecerEditView::canInsertFromMimeData(const QMimeData*) const
{
    return false;
}

// ---- printing -------------------------------------------------------------

std::string CSequecerEditView::PrintHeading() const
{
    return doc_ ? seqrules::PrintHeading(doc_->GetPathName(), doc_->GetTitle()) : seqrules::PrintHeading({}, {});
}

// Prints the shown lines, marker included, in the view's font, with a heading at the top and the
// page number at the bottom. Returns the number of pages, or 0 if the device cannot be painted on.
int CSequecerEditView::Print(QPagedPaintDevice& device)
{
    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    painter.setFont(font());
    const QFontMetrics metrics = painter.fontMetrics();
    const QRect area(0, 0, device.width(), device.height());
    const int header = metrics.height();
    const int top = area.top() + 2 * header;
    const int bottom = area.bottom() - 2 * header;
    // Two text heights are kept free at the top and bottom. For a device height of 1000 with text
    // height and spacing 20, top is 40 and bottom 959, which gives 45 lines. At least one line is
    // printed per page, so the loop ends on tiny devices too.
    const int perPage = std::max(1, (bottom - top) / std::max(1, metrics.lineSpacing()));
    std::vector<QString> lines;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        lines.push_back(b.text());
    // Rounded up: 100 lines at 45 per page need 3 pages.
    const int pages = std::max(1, static_cast<int>((lines.size() + static_cast<std::size_t>(perPage) - 1) / perPage));
    const QString heading = QString::fromStdString(PrintHeading());
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            device.newPage();
        painter.drawText(QRect(area.left(), area.top(), area.width(), header), Qt::AlignHCenter | Qt::AlignTop,
                         heading);
        int y = top;
        for (int i = (page - 1) * perPage; i < std::min(static_cast<int>(lines.size()), page * perPage); ++i) {
            // drawText takes the baseline, so the ascent is added to the top of the line.
            painter.drawText(area.left(), y + metrics.ascent(), lines[static_cast<std::size_t>(i)]);
            y += metrics.lineSpacing();
        }
        painter.drawText(QRect(area.left(), area.bottom() - header, area.width(), header),
                         Qt::AlignHCenter | Qt::AlignBottom, QString::asprintf("- %d -", page));
    }
    return pages;
}
