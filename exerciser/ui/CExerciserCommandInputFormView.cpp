/*
 * Feeds typed, menu-generated and queued lines to one parser, runs the accepted ones and shows the
 * prompts of the command in progress. CheckCommandLine has to run before Execute, because Execute
 * takes the line, its code and its data size from the parser's last parse and not from the edit. A
 * line that arrives while the exerciser is busy waits in queue_, and OnCommandDone starts one
 * waiting line when it finds the exerciser ready. The prompt state read in OnCommandDone decides
 * which answer fields are enabled, where the focus goes and which answer keys HandleAnswerKey
 * sends.
 */
#include "exerciser/ui/CExerciserCommandInputFormView.h"

#include "appbase/FrameServices.h"
#include "comm/HwInfo.h"
#include "exerciser/ExerciserCmdParser.h"
#include "exerciser/ExerciserDoc.h"
#include "exerciser/frame/ExerciserPaneRules.h"
#include "exerciser/ui/CExerciserDocument.h"
#include "exerciser/ui/CExerciserHexEdit.h"
#include "exerciser/ui/CExeriserCommandInputEdit.h"
#include "grid/ErrorBeep.h"
#include "grid/ui/CHistoryCtrl.h"
#include "resources/ResourceIds.h"

#include <QKeyEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The object name is what Button() searches for. Auto-default is off here and is turned on again
// only for the four answer buttons, so Enter on a focused Execute button does not click it.
QPushButton* MakeButton(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Qt's default tab order follows the creation order in this initialiser list: command line, Value,
// New Address, then the buttons. The parser does not exist until OnInitialUpdate, which is why
// CheckCommandLine and Execute test parser_ first.
CExerciserCommandInputFormView::CExerciserCommandInputFormView(uikit::Document* document, QWidget* parent)
    : uikit::View(document, parent),
      edit_(new CExeriserCommandInputEdit(this)),
      valueEdit_(new CExerciserHexEdit(this)),
      addressEdit_(new CExerciserHexEdit(this)),
      prev_(MakeButton(QStringLiteral("&Prev"), "Prev", this)),
      same_(MakeButton(QStringLiteral("&Same"), "Same", this)),
      next_(MakeButton(QStringLiteral("&Next"), "Next", this)),
      quit_(MakeButton(QStringLiteral("&Quit"), "Quit", this)),
      execute_(MakeButton(QStringLiteral("Execute"), "Execute", this)),
      syntax_(new QLabel(this)),
      list_(new QTreeWidget(this)) {
    edit_->setObjectName(QStringLiteral("CommandEdit"));
    valueEdit_->setObjectName(QStringLiteral("ValueEdit"));
    addressEdit_->setObjectName(QStringLiteral("NewAddressEdit"));
    syntax_->setObjectName(QStringLiteral("SyntaxText"));
    list_->setObjectName(QStringLiteral("CommandList"));
    valueEdit_->SetPane(this);
    addressEdit_->SetPane(this);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->setSpacing(3);
    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    line->addWidget(edit_, 1);
    line->addWidget(edit_->HistoryButton());
    line->addSpacing(6);
    line->addWidget(execute_);
    top->addLayout(line);

    auto* answers = new QHBoxLayout;
    auto* valueLabel = new QLabel(QStringLiteral("Value:"), this);
    valueLabel->setBuddy(valueEdit_);
    auto* addressLabel = new QLabel(QStringLiteral("New Address:"), this);
    addressLabel->setBuddy(addressEdit_);
    // Room for 16 hex digits, a 64-bit value. OnCommandDone later changes only the maximum length,
    // so the fields keep their width when a command works on narrower data.
    const int hexWidth = QFontMetrics(font()).horizontalAdvance(QStringLiteral("0000000000000000")) + 12;
    valueEdit_->setFixedWidth(hexWidth);
    addressEdit_->setFixedWidth(hexWidth);
    answers->addWidget(valueLabel);
    answers->addWidget(valueEdit_);
    answers->addSpacing(8);
    answers->addWidget(addressLabel);
    answers->addWidget(addressEdit_);
    answers->addSpacing(8);
    for (QPushButton* b : {prev_, same_, next_, quit_}) {
        b->setMinimumWidth(QFontMetrics(b->font()).horizontalAdvance(QStringLiteral("Same")) + 24);
        b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        answers->addWidget(b);
    }
    answers->addStretch(1);
    top->addLayout(answers);

    auto* syntaxRow = new QHBoxLayout;
    syntaxRow->addWidget(new QLabel(QStringLiteral("Command syntax:"), this));
    syntaxRow->addWidget(syntax_, 1);
    top->addLayout(syntaxRow);
    top->addWidget(list_, 1);

    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setHeaderLabels({QStringLiteral("Command"), QStringLiteral("Description"), QStringLiteral("Parameters"),
                            QStringLiteral("Comments")});
    // A click in the list leaves the focus in the edit, so the edit commands below still find
    // their target.
    list_->setFocusPolicy(Qt::NoFocus);
    // The list shows a few matching commands at the pane's opening size,
    // whatever the font: its header, three lines and room for the scroll bar.
    list_->setMinimumHeight(list_->header()->sizeHint().height() + 3 * list_->fontMetrics().height() +
                            list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_) +
                            2 * list_->frameWidth());

    // Enter presses the answer button that has the focus.
    for (QPushButton* b : {prev_, same_, next_, quit_}) b->setAutoDefault(true);
    // These four answers carry no typed text, so a single space is sent in its place. The handlers
    // do not look at prompts_, because OnCommandDone disables the buttons that the command does
    // not offer.
    connect(prev_, &QPushButton::clicked, this, [this] { SendAnswer(526, " "); });
    connect(same_, &QPushButton::clicked, this, [this] { SendAnswer(524, " "); });
    connect(next_, &QPushButton::clicked, this, [this] { SendAnswer(525, " "); });
    connect(quit_, &QPushButton::clicked, this, [this] { SendAnswer(527, " "); });
    connect(execute_, &QPushButton::clicked, this, [this] {
        if (valid_) Execute(false);
    });
    // All three edits share OnEnter, which tells from the window's focus which field was meant.
    connect(edit_, &QLineEdit::returnPressed, this, &CExerciserCommandInputFormView::OnEnter);
    connect(addressEdit_, &QLineEdit::returnPressed, this, &CExerciserCommandInputFormView::OnEnter);
    connect(valueEdit_, &QLineEdit::returnPressed, this, &CExerciserCommandInputFormView::OnEnter);

    // The pane's edit commands, reached through the main frame's routing.
    const auto focusedEdit = [this]() -> QLineEdit* {
        QWidget* f = window()->focusWidget();   // the window's, not the pane's last one
        // The comparison makes the static_cast valid: f can only be one of this pane's three
        // edits. With the focus on a button or in another pane the result is null, and the
        // commands below then beep, do nothing or are disabled.
        if (f == edit_ || f == valueEdit_ || f == addressEdit_) return static_cast<QLineEdit*>(f);
        return nullptr;
    };
    OnCommand(57632, [focusedEdit] {   // Clear
        if (QLineEdit* e = focusedEdit()) {
            e->selectAll();
            e->del();
        } else {
            grid::ErrorBeep(1);
        }
    });
    uikit::CommandTarget::OnUpdate(57632, [focusedEdit](uikit::CmdUI& ui) { ui.Enable(focusedEdit() != nullptr); });
    OnCommand(34009, [focusedEdit] {   // Delete: the selection, else the character after the caret
        QLineEdit* e = focusedEdit();
        if (!e) return grid::ErrorBeep(1);
        // Without a selection the one character after the caret is selected first. In "abc" with
        // the caret at 1 that is "b"; at 3, the end of the text, nothing gets selected and del()
        // has nothing to remove.
        if (!e->hasSelectedText() && e->cursorPosition() < e->text().size()) e->setSelection(e->cursorPosition(), 1);
        e->del();
    });
    uikit::CommandTarget::OnUpdate(34009, [focusedEdit](uikit::CmdUI& ui) { ui.Enable(focusedEdit() != nullptr); });
    OnCommand(34010, [this] {   // Insert: overwrite mode of the command line
        if (window()->focusWidget() == edit_) edit_->ToggleOverwrite();
    });
    uikit::CommandTarget::OnUpdate(34010, [this](uikit::CmdUI& ui) { ui.Enable(window()->focusWidget() == edit_); });
    OnCommand(57637, [this, focusedEdit] {   // Paste
        QLineEdit* e = focusedEdit();
        if (!e) return grid::ErrorBeep(1);
        // The command line has its own paste; the hex fields take the one of QLineEdit, which
        // respects their maximum length.
        if (e == edit_) edit_->PasteFirstLine();
        else e->paste();
    });
    uikit::CommandTarget::OnUpdate(57637, [focusedEdit](uikit::CmdUI& ui) { ui.Enable(focusedEdit() != nullptr); });
    // Copy: the focused edit's selection, or the output log's while the log
    // has the focus.
    const auto focusedLog = [this]() -> grid::CHistoryCtrl* {
        // The focus can sit on a child widget inside the log, so the search climbs through the
        // parents. It starts from the window's focus because the log is not one of this pane's
        // widgets.
        for (QWidget* w = window()->focusWidget(); w; w = w->parentWidget())
            if (auto* log = qobject_cast<grid::CHistoryCtrl*>(w)) return log;
        return nullptr;
    };
    OnCommand(57634, [focusedEdit, focusedLog] {   // Copy
        if (QLineEdit* e = focusedEdit()) e->copy();
        else if (grid::CHistoryCtrl* log = focusedLog(); log && log->HasSelection()) log->CopySelection();
    });
    uikit::CommandTarget::OnUpdate(57634, [focusedEdit, focusedLog](uikit::CmdUI& ui) {
        QLineEdit* e = focusedEdit();
        // The log is looked up only when no edit has the focus, the same precedence as in the Copy
        // handler, so the enabled state matches what Copy would act on.
        grid::CHistoryCtrl* log = e ? nullptr : focusedLog();
        ui.Enable((e && e->hasSelectedText()) || (log && log->HasSelection()));
    });
    // The status bar's OVR: the command line has the focus and overwrites.
    uikit::CommandTarget::OnUpdate(res::ID_INDICATOR_OVR, [this](uikit::CmdUI& ui) {
        ui.Enable(window()->focusWidget() == edit_ && edit_->IsOverwrite());
    });
    OnCommand(57635, [focusedEdit] {   // Cut
        if (QLineEdit* e = focusedEdit()) e->cut();
    });
    uikit::CommandTarget::OnUpdate(57635, [focusedEdit](uikit::CmdUI& ui) {
        QLineEdit* e = focusedEdit();
        ui.Enable(e && e->hasSelectedText());
    });
    OnCommand(57643, [focusedEdit] {   // Undo
        if (QLineEdit* e = focusedEdit()) e->undo();
    });
    uikit::CommandTarget::OnUpdate(57643, [this, focusedEdit](uikit::CmdUI& ui) {
        QLineEdit* e = focusedEdit();
        // Undo is offered for the two hex fields and stays disabled while the command line has the
        // focus.
        ui.Enable(e && e != edit_);
    });
}

CExerciserCommandInputFormView::~CExerciserCommandInputFormView() {
    // Only this pane's own registration is cleared. That keeps the document from holding a pointer
    // to a destroyed view and leaves another pane's registration alone.
    if (CExerciserDocument* d = Doc(); d && d->GetCommandInputView() == this) d->SetCommandInputView(nullptr);
}

// Null when there is no document or it is of another class. The callers in this class test the
// result before they use it.
CExerciserDocument* CExerciserCommandInputFormView::Doc() const {
    return dynamic_cast<CExerciserDocument*>(GetDocument());
}

// Finds a button by the name given to MakeButton, such as "Prev"; an unknown name gives null.
QPushButton* CExerciserCommandInputFormView::Button(const char* name) const {
    return findChild<QPushButton*>(QString::fromLatin1(name));
}

// Builds the parser for the target that the current hardware record describes and replaces an
// earlier one. Without a document parser_ stays as it is.
void CExerciserCommandInputFormView::MakeParser() {
    CExerciserDocument* d = Doc();
    if (!d) return;
    const HwInfo_T record = appbase::FrameServices().GetHwInfo();
    const CExerciserCmdParser::Target t = CExerciserCmdParser::TargetOf(record);
    parser_ = std::make_unique<CExerciserCmdParser>(t.busType, t.hostMode, t.variant, &d->Core(),
                                                    &d->Core().ParserFileSystem());
}

// The parser has to exist before UpdateCommandList, which returns without it. The disabled buttons
// and the 8-digit limits are only starting values: OnCommandDone at the end sets them again from
// the real prompt state.
void CExerciserCommandInputFormView::OnInitialUpdate() {
    MakeParser();
    const QFontMetrics m(list_->font());
    const int ten = m.horizontalAdvance(QStringLiteral("xxxxxxxxxx"));
    list_->setColumnWidth(0, ten + 32);
    list_->setColumnWidth(1, 2 * m.horizontalAdvance(QStringLiteral("xxxxxxxxxxxx")));
    // If ten is 70 pixels, this gives 12 * 70 / 4 = 210 pixels, the width of 30 characters.
    list_->setColumnWidth(2, 12 * ten / 4);   // the syntax is long; the rest scrolls
    list_->setColumnWidth(3, 12 * ten / 4);
    edit_->SetOwnerPane(this);
    for (QPushButton* b : {prev_, same_, next_, quit_, execute_}) b->setEnabled(false);
    valueEdit_->setMaxLength(8);
    addressEdit_->setMaxLength(8);
    // Kept before an error can turn the label red, so that CheckCommandLine can restore the normal
    // colour.
    syntaxColor_ = syntax_->palette().color(QPalette::WindowText);
    UpdateCommandList(true);
    OnCommandDone();
}

// Parses the text and returns whether the parser accepts it, whether or not the exerciser is
// ready. Readiness affects only the message and the Execute button, so ExecuteLine and OnEnter can
// rely on valid_ for the line itself. Without a parser valid_ is left unchanged.
bool CExerciserCommandInputFormView::CheckCommandLine(const QString& text) {
    if (!parser_) return false;
    valid_ = parser_->ParseCommand(text.toStdString()) == 1;
    ExerciserStatus_T status;
    GetExerciserStatus(status);
    QPalette pal = syntax_->palette();
    // The parser's message is held back while the exerciser is not ready, even for a line it
    // rejects. The colour is reset together with the text, or the next use of the label would
    // still be red.
    if (valid_ || !status.ready) {
        syntax_->clear();
        pal.setColor(QPalette::WindowText, syntaxColor_);
    } else {
        syntax_->setText(QString::fromStdString(parser_->GetErrorText()));
        pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
    }
    syntax_->setPalette(pal);
    execute_->setEnabled(valid_ && status.ready);
    UpdateCommandList(false);
    return valid_;
}

void CExerciserCommandInputFormView::UpdateCommandList(bool force) {
    if (!parser_) return;
    const std::vector<std::uint32_t>& now = parser_->GetCommandList();
    // Skips the rebuild when the same commands match as before, which keeps the scroll position
    // while typing. listShown_ is needed because an empty shown_ could mean either no matches or
    // nothing shown yet. Callers force a rebuild when the parser's target changes, since equal
    // indices may then stand for other texts.
    if (!force && listShown_ && now == shown_) return;
    shown_ = now;
    listShown_ = true;
    list_->clear();
    QList<QTreeWidgetItem*> rows;
    for (std::uint32_t i : shown_) {
        const int index = static_cast<int>(i);
        rows.push_back(new QTreeWidgetItem(
            {QString::fromStdString(parser_->GetCommandKeyword(index)),
             QString::fromStdString(parser_->GetCommandDisplayName(index)),
             QString::fromStdString(parser_->GetCommandSyntax(index)),
             QString::fromStdString(parser_->GetCommandDescription(index))}));
    }
    list_->addTopLevelItems(rows);
    list_->scrollToTop();
}

// Runs the line the parser holds at this moment. True means that the command was accepted or the
// help was printed, and that the line went into the history; a refused or failed line returns
// false and is not recorded.
bool CExerciserCommandInputFormView::Execute(bool fromQueue) {
    CExerciserDocument* d = Doc();
    // valid_ starts out true, so it alone does not prove that a line was parsed; a command code of
    // 0 is refused as well.
    if (!d || !parser_ || !valid_ || parser_->GetCommandCode() == 0) return false;
    const std::string line = parser_->GetCurrentLine();
    const std::uint32_t code = parser_->GetCommandCode();
    // Abort goes straight to the core and not through ExecuteParsedLine. It returns false, so it
    // leaves no history entry.
    if (code == 523) {
        d->Core().SendAbort(true);
        return false;
    }
    bool ok = false;
    // Help is answered from the parser's own text, between two lines holding a single space,
    // without a call to ExecuteParsedLine.
    if (CExerciserDoc::IsHelpCode(code)) {
        IExerciserOutput& out = d->Writers();
        out.WriteCommand(line);
        std::vector<std::string> lines;
        parser_->GetHelpLines(lines);
        out.WriteText(" ");
        for (const std::string& l : lines) out.WriteText(l);
        out.WriteText(" ");
        ok = true;
    } else {
        // Script control, memory file and command list commands leave the data width of the
        // previous command in place. The width is set before the core is called, so an
        // OnCommandDone that runs during the call already uses it for the Value field's limit.
        if (!CExerciserDoc::IsScriptControlCode(code) && !CExerciserDoc::IsMemoryFileCode(code) &&
            !CExerciserDoc::IsCommandListCode(code))
            valueWidth_ = parser_->GetDataSize();
        ok = d->Core().ExecuteParsedLine(*parser_, line);
    }
    if (!ok) return false;
    // A line that came through ExecuteLine need not be what the edit shows, so its text is passed
    // to the history explicitly.
    if (fromQueue) edit_->AddLineToHistory(QString::fromStdString(line));
    else edit_->AddCurrentLineToHistory();
    return true;
}

// True means that the line ran or was put in the queue, so a caller cannot conclude from it that
// the command has started. With fromQueue set, text is ignored and the front of the queue is used.
bool CExerciserCommandInputFormView::ExecuteLine(const std::string& text, bool fromQueue) {
    CExerciserDocument* d = Doc();
    if (!d) return false;
    ExerciserStatus_T status;
    GetExerciserStatus(status);
    if (status.ready) {
        std::string line;
        if (fromQueue) {
            if (queue_.empty()) return false;
            line = queue_.front();
            queue_.pop_front();
        } else if (!queue_.empty()) {
            // Waiting lines keep their order. With A and B in the queue and C as the new text, A
            // runs now and B and C remain.
            queue_.push_back(text);
            line = queue_.front();
            queue_.pop_front();
        } else {
            line = text;
        }
        if (CheckCommandLine(QString::fromStdString(line))) return Execute(true);
        // The rejected line is already off the queue, so it is reported once and not tried again.
        d->Writers().WriteError("Invalid Command: " + line);
        return false;
    }
    if (d->Core().IsInitialised()) {
        queue_.push_back(text);
        return true;
    }
    // An exerciser that is not initialised takes no lines, and those already waiting are dropped
    // with the new one.
    queue_.clear();
    return false;
}

// Without a document the caller gets a default status, so it need not test Doc() first.
void CExerciserCommandInputFormView::GetExerciserStatus(ExerciserStatus_T& status) const {
    if (CExerciserDocument* d = Doc()) d->Core().GetStatus(status);
    else status = ExerciserStatus_T{};
}

void CExerciserCommandInputFormView::SendAnswer(std::uint32_t code, const std::string& text) {
    if (CExerciserDocument* d = Doc()) d->Core().SendStepCommand(code, text);
}

bool CExerciserCommandInputFormView::HandleAnswerKeyEvent(const QKeyEvent& event) {
    char32_t key = 0;
    // Escape is recognised by its key code, other keys by the one character they produce. A key
    // with no text leaves key at 0 and is not taken, and neither is a combination with Ctrl or
    // Alt.
    if (event.key() == Qt::Key_Escape) key = 27;
    else if (event.text().size() == 1) key = event.text().at(0).unicode();
    return key && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && HandleAnswerKey(key);
}

// The result tells whether the key was consumed, not whether an answer was sent. A key that stands
// for an answer the command does not offer is swallowed; a key that stands for no answer returns
// false and is left to the pane.
bool CExerciserCommandInputFormView::HandleAnswerKey(char32_t key) {
    const std::uint32_t answer = exer::AnswerOfKey(key);
    if (!answer) return false;
    const bool allowed = (answer == 527 && prompts_[5]) || (answer == 525 && prompts_[4]) ||
                         (answer == 526 && prompts_[2]) || (answer == 524 && prompts_[3]);
    if (allowed) SendAnswer(answer, " ");
    return true;
}

void CExerciserCommandInputFormView::SendQuit() {
    if (prompts_[5]) SendAnswer(527, " ");
}

void CExerciserCommandInputFormView::OnEnter() {
    QWidget* f = window()->focusWidget();   // the window's, not the pane's last one
    if (f == edit_) {
        // The parser's verdict and the edit's own check must both hold before the line runs.
        if (!valid_ || !edit_->IsValidText()) return grid::ErrorBeep(1);
        Execute(false);
    } else if (f == addressEdit_) {
        OnNewAddress();
    } else if (f == valueEdit_) {
        OnNewValue();
    } else {
        grid::ErrorBeep(1);
    }
}

void CExerciserCommandInputFormView::OnNewAddress() {
    CExerciserDocument* d = Doc();
    if (!d) return;
    newAddressText_ = addressEdit_->text().toStdString();
    // The typed text is judged against the current address and the address space of the running
    // command. With no result the answer is Next. Otherwise the members take the returned texts,
    // so the field and answer 528 carry the same address.
    const auto r = exer::NewAddressAnswer(newAddressText_, addressText_, d->Core().IsConfigSpaceCommandCurrent(),
                                          d->Core().IsLocalMemoryCommandCurrent());
    if (!r) return SendAnswer(525, " ");
    newAddressText_ = r->newAddress;
    addressText_ = r->address;
    RefreshFields();
    SendAnswer(528, newAddressText_);
}

void CExerciserCommandInputFormView::OnNewValue() {
    // Lower-case digits are raised, so "1f" is shown and sent as "1F" with answer 529. An empty
    // field means Next, and no value is sent.
    valueText_ = valueEdit_->text().toUpper().toStdString();
    if (valueText_.empty()) return SendAnswer(525, " ");
    RefreshFields();
    SendAnswer(529, valueText_);
}

// The three strings are the state and the widgets only display it. Set the strings before calling
// this, because text typed into the fields but not yet sent is overwritten.
void CExerciserCommandInputFormView::RefreshFields() {
    addressEdit_->setText(QString::fromStdString(newAddressText_));
    valueEdit_->setText(QString::fromStdString(valueText_));
    addressEdit_->setToolTip(QString::fromStdString(addressText_));
}

void CExerciserCommandInputFormView::SetConfigAddress(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                                                      std::uint32_t reg) {
    // The field shows the register alone, while the tooltip carries the full address with bus,
    // device and function.
    newAddressText_ = exer::RegisterText(reg);
    addressText_ = exer::ConfigAddressText(bus, device, function, reg);
    RefreshFields();
}

void CExerciserCommandInputFormView::SetAddress(std::uint64_t address) {
    // The format depends on the command that is current, so that command has to be current in the
    // core before the address is set.
    const bool local = Doc() && Doc()->Core().IsLocalMemoryCommandCurrent();
    newAddressText_ = addressText_ = exer::AddressText(address, local);
    RefreshFields();
}

void CExerciserCommandInputFormView::SetValue(std::uint64_t value) {
    valueText_ = exer::ValueText(value);
    RefreshFields();
}

// Brings the pane in line with the core. The prompts and the focus come first, then the parser's
// target, the owner's status and the length limits. The queue comes last, because ExecuteLine may
// start a command and make the state read above out of date.
void CExerciserCommandInputFormView::OnCommandDone() {
    CExerciserDocument* d = Doc();
    if (!d) return;
    CExerciserDoc& core = d->Core();
    const ExerciserPromptState p = core.GetPromptState();
    ExerciserStatus_T status;
    core.GetStatus(status);
    const bool ready = status.ready != 0;
    prompts_[0] = p.newAddress;
    prompts_[1] = p.newValue;
    prompts_[2] = p.previous;
    prompts_[3] = p.same;
    prompts_[4] = p.next;
    prompts_[5] = p.quit;
    // The widgets are enabled before the focus moves below, since Qt gives no focus to a disabled
    // widget.
    same_->setEnabled(p.same);
    quit_->setEnabled(p.quit);
    prev_->setEnabled(p.previous);
    next_->setEnabled(p.next);
    execute_->setEnabled(valid_ && ready);
    addressEdit_->setEnabled(p.newAddress);
    valueEdit_->setEnabled(p.newValue);
    edit_->EnableInput(ready);
    // The focus is moved here only while a command waits for an answer or runs. The value field
    // takes precedence over the address field, and its text is selected so that typing replaces
    // it.
    if (!ready) {
        if (p.newValue) {
            valueEdit_->setFocus();
            valueEdit_->selectAll();
        } else if (p.newAddress && p.quit) {
            // A paging command (a dump): Enter ends it; another page is one
            // click on Next or an address typed into New Address away.
            quit_->setFocus();
        } else if (p.newAddress) {
            addressEdit_->setFocus();
            addressEdit_->selectAll();
        } else {
            // Next is tried first, so that repeated Enter steps forward where the command allows
            // it.
            for (QPushButton* b : {next_, prev_, same_, quit_})
                if (b->isEnabled()) {
                    b->setFocus();
                    break;
                }
        }
    }

    const CExerciserStateBlock& state = core.StateBlock();
    const HwInfo_T record = appbase::FrameServices().GetHwInfo();
    bool refresh = false;
    const int stateBus = static_cast<int>(state.U32(kExerStateBusType));
    // Acts only on a state whose initialisation succeeded. busType_ starts at 5 and variant_ at 0,
    // so a first state that reports just these values changes nothing, while any other pair gives
    // the parser a new target.
    if (state.U32(kExerStateInitResult) == 1 && (stateBus != busType_ || record.carrierImageIdentity != variant_)) {
        busType_ = stateBus;
        variant_ = record.carrierImageIdentity;
        if (parser_) parser_->SetTarget(busType_, variant_);
        else MakeParser();
        // The list is forced because the same indices may have other texts for the new target, and
        // the command line is refreshed after the parser has changed.
        UpdateCommandList(true);
        edit_->Refresh();
        refresh = true;
    } else if (parser_ && (record.capabilityFlags & kHwCapHostExerciser)) {
        parser_->SetLocalMemorySize(state.U32(kExerStateMemoryTargetSize));
    }
    if (busType_ != 2) {
        const std::uint32_t width = state.U32(kExerStateBusWidth);
        // slotBusWidth_ starts at 0, so the first width other than 0 also makes the owner refresh.
        if (width != slotBusWidth_) refresh = true;
        slotBusWidth_ = width;
    }

    if (owner_) {
        ExerciserPaneStatus s;
        s.currentCommand = exer::Le32At(status.state, kExerStateRunningCommand);
        s.previous = p.previous;
        s.same = p.same;
        s.next = p.next;
        s.quit = p.quit;
        s.ready = ready;
        s.dma1 = exer::Le32At(status.state, kExerStateDma1);
        s.dma2 = exer::Le32At(status.state, kExerStateDma2);
        s.newAddress = p.newAddress;
        s.newValue = p.newValue;
        s.addressText = addressText_;
        s.valueText = valueText_;
        s.refresh = refresh;
        owner_->SetExerciserStatus(s);
    }

    // Two hex digits for each byte: a width of 4 allows 8 digits, a width of 8 allows 16. Qt cuts
    // text that is longer than a new limit.
    valueEdit_->setMaxLength(2 * valueWidth_);
    addressEdit_->setMaxLength(exer::NewAddressLimit(core.IsConfigSpaceCommandCurrent(),
                                                     core.IsLocalMemoryCommandCurrent(), busType_));
    if (owner_) {
        // The owner gets 2 while the exerciser is not initialised, 1 when it is ready or not busy,
        // and 0 while it is working.
        owner_->SetActivityIndicator(!core.IsInitialised() ? 2 : (ready || status.busy == 0) ? 1 : 0);
        owner_->UpdateIndicators(status);
    }
    if (!queue_.empty()) {
        // One line is started for each call; the rest wait for the next OnCommandDone. The empty
        // text is not used, because ExecuteLine takes the front of the queue.
        if (ready) ExecuteLine({}, true);
        else if (!core.IsInitialised()) queue_.clear();
    }
}
