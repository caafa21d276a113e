/*
 * Paces a script run one statement at a time and shows where it stands. OnStatement stores the
 * index of the statement about to run and marks its row; Step, Run and Hide post that index back
 * to the sheet, or post the end of the test once ShowTestStatus has seen a verdict. The buttons'
 * enabled state is the gate for commands, since the keys, a double click and closing the window
 * consult it too. UpdateVariables has to come before LoadTestSource, which reads the bus mode and
 * specification revision from the last snapshot. Breakpoints are row numbers in the code list and
 * outlive a change of test.
 */
#include "checker/compliance/ui/CComplianceCheckerDebugger.h"

#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceScript.h"
#include "checker/compliance/IComplianceHost.h"
#include "checker/compliance/ui/CComplianceTestPropSheet.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cinttypes>

namespace compliance {

namespace {

// Item data slot that holds a row's marker bits, so Marker() can answer without inspecting the
// icon.
constexpr int kMarkerRole = Qt::UserRole + 1;
const QColor kComment(0, 168, 0);
const QColor kReached(128, 128, 128);

// The code list's marker pictures: none, the current statement (an arrow),
// a breakpoint (a red dot), a breakpoint on the current statement.
QIcon MarkerIcon(int marker)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The marker is a bit set: 1 is the current statement, 2 a breakpoint. The dot is drawn first
    // so that for 3 the arrow lies on top and both stay visible.
    if (marker & 2) {
        p.setBrush(QColor(200, 0, 0));
        p.setPen(QColor(120, 0, 0));
        p.drawEllipse(QRectF(2, 2, 12, 12));
    }
    if (marker & 1) {
        QPainterPath arrow;
        arrow.moveTo(3, 5);
        arrow.lineTo(8, 5);
        arrow.lineTo(8, 2);
        arrow.lineTo(14, 8);
        arrow.lineTo(8, 14);
        arrow.lineTo(8, 11);
        arrow.lineTo(3, 11);
        arrow.closeSubpath();
        p.setBrush(QColor(255, 220, 0));
        p.setPen(Qt::black);
        p.drawPath(arrow);
    }
    return QIcon(pixmap);
}

// The six buttons' glyphs.
QIcon ButtonGlyph(int which)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    switch (which) {
    case 0:   // step: an arrow over a line
        // Qt counts arc angles in sixteenths of a degree, from three o'clock, with negative spans
        // clockwise. This runs from nine o'clock over the top and ends at (16, 8), where the two
        // strokes of the arrow head meet.
        p.drawArc(QRectF(3, 3, 13, 10), 180 * 16, -180 * 16);
        p.drawLine(QPointF(16, 8), QPointF(13, 5));
        p.drawLine(QPointF(16, 8), QPointF(18, 5));
        p.fillRect(QRectF(6, 14, 4, 4), Qt::blue);
        break;
    case 1: {   // run: a green triangle
        QPolygonF t({QPointF(5, 3), QPointF(17, 10), QPointF(5, 17)});
        p.setBrush(QColor(0, 160, 0));
        p.drawPolygon(t);
        break;
    }
    case 2:   // hide: a window with a minus
        p.drawRect(QRectF(3, 4, 14, 12));
        p.drawLine(QPointF(6, 10), QPointF(14, 10));
        break;
    case 3:   // halt: two bars
        p.fillRect(QRectF(5, 4, 3, 12), QColor(0, 0, 160));
        p.fillRect(QRectF(12, 4, 3, 12), QColor(0, 0, 160));
        break;
    case 4:   // toggle breakpoint: a red dot
        p.setBrush(QColor(200, 0, 0));
        p.drawEllipse(QRectF(4, 4, 12, 12));
        break;
    default:   // clear breakpoints: a red dot crossed
        p.setBrush(QColor(200, 0, 0));
        p.drawEllipse(QRectF(4, 4, 12, 12));
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(3, 3), QPointF(17, 17));
        break;
    }
    return QIcon(pixmap);
}

// Any nonzero value reads as TRUE, so 2 is shown as "1 (TRUE)".
std::string Bool(std::uint64_t v) { return v ? "1 (TRUE)" : "0 (FALSE)"; }

// Picks the display format from the variable's name, testing from the top and returning at the
// first match; a name without a rule ends up as plain hexadecimal. For example 255 gives "255" for
// COUNT, "0xFF" for VALUE3 and "0x00FF" for IUT_REQUESTER_ID.
std::string ValueText(const std::string& name, std::uint64_t v)
{
    if (name == "COUNT")
        return plat::Format("%" PRIu64, v);
    if (name.rfind("VALUE", 0) == 0 || name == "ADDR_OFFSET" || name == "MASK")
        return plat::Format("0x%" PRIX64, v);
    if (name == "EXER_RESULT")
        return plat::Format("0x%X", static_cast<unsigned>(v));
    if (name == "EXER_CMD_STATUS")
        return v == 0 ? "EXERCISER_STATUS_OK" : plat::Format("0x%X", static_cast<unsigned>(v));
    if (name == "WAIT_EVENT_RESULT")
        return v == 0 ? "0 (Requested event has not occured)" : plat::Format("%" PRIu64 " (Requested event has occured)", v);
    if (name == "TRACE_EMPTY")
        return v ? "1 (Current trace is empty)" : "0 (Current trace is full)";
    if (name == "IUT_REQUESTER_ID" || name == "HALVAREX_REQUESTER_ID")
        return plat::Format("0x%04X", static_cast<unsigned>(v));
    if (name == "IUT_BUS_NO" || name == "IUT_DEVICE_NO" || name == "HALVAREX_BUS_NO" || name == "HALVAREX_DEVICE_NO")
        return plat::Format("0x%02X", static_cast<unsigned>(v));
    if (name == "IUT_DEVICE_AND_FUNC_NO")
        return plat::Format("0x%01X", static_cast<unsigned>(v));
    if (name == "IUT_HEADER_TYPE" || name == "IUT_MASTER_CYCLE_CAP" || name == "IUT_CONFIG_SPACE_BASE_ADDR" ||
        name == "IUT_CONFIG_SPACE_SIZE" || name == "HALVAREX_DEVICE_AND_FUNC_NO")
        return plat::Format("0x%X", static_cast<unsigned>(v));
    // The search for "_DEFINED" catches IUT_64_BIT_MEM_BAR_DEFINED, which lacks the IS_ prefix.
    if (name.rfind("IS_", 0) == 0 || name.find("_DEFINED") != std::string::npos ||
        name == "LAST_EXER_CMD_GENERATED_SPLIT_COMP")
        return Bool(v);
    // The value is a clock period in picoseconds, so 1e6 divided by it is the frequency in MHz:
    // 15000 gives "15000 ps (66.67 MHz)". Zero takes the other branch to avoid the division.
    if (name == "BUS_SPEED")
        return v ? plat::Format("%d ps (%.2f MHz)", static_cast<int>(v), 1e6 / static_cast<double>(v))
                 : plat::Format("%d ps", static_cast<int>(v));
    if (name == "PCI_SPEC_REV") {
        static const char* revs[] = {"2.2", "2.3", "3.0"};
        // The value indexes revs, so the bound must follow the array's size; 2 gives "3.0", while
        // 3 is reported as unknown.
        return v <= 2 ? plat::Format("%d (PCI Spec. rev. %s)", static_cast<int>(v), revs[v])
                      : plat::Format("%d (Unknown PCI Spec. rev.)", static_cast<int>(v));
    }
    return plat::Format("0x%" PRIX64, v);
}

// Linear search by name in which the first match wins. A missing name yields 0, which callers
// can't tell from a stored zero.
std::uint64_t SnapshotValue(const DebuggerSnapshot& s, const char* name)
{
    for (const auto& [n, v] : s.values)
        if (n == name)
            return v;
    return 0;
}

} // namespace

// Builds the window, fills the fixed name column and wires the commands. The widget pointers have
// no initialisers in the class, so the buttons must exist before anything connects to them or
// EnableButtons runs.
CComplianceCheckerDebugger::CComplianceCheckerDebugger(CComplianceTestPropSheet& sheet)
    : CResizableDialog("ComplianceCheckerDebugger", &sheet), sheet_(sheet)
{
    setObjectName(QStringLiteral("ComplianceCheckerDebugger"));
    setWindowTitle(QStringLiteral("Compliance Checker Debug"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    // The glyph number selects a case in ButtonGlyph and is independent of the button's position:
    // Hide uses glyph 2 but stands last.
    auto makeButton = [&](int glyph, const char* name, const char* tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(ButtonGlyph(glyph));
        b->setIconSize(QSize(20, 20));
        b->setAutoRaise(false);
        AddToolTip(b, QString::fromLatin1(tip));
        buttons->addWidget(b);
        return b;
    };
    step_ = makeButton(0, "Step", "Run next script line. (F10)");
    run_ = makeButton(1, "Run", "Run to breakpoint or next test. (F5)");
    halt_ = makeButton(3, "Halt", "Halt the running script. (Pause)");
    toggle_ = makeButton(4, "ToggleBreakpoint", "Toggle breakpoint.(F9)");
    clear_ = makeButton(5, "ClearBreakpoints", "Clear all breakpoints.(Ctrl+Shift+F9))");
    hide_ = makeButton(2, "Hide", "Hide debugger. Debugger is shown again when a new run is initiated.");
    buttons->addStretch(1);
    auto* statusCaption = new QLabel(QStringLiteral("Test Status:"), this);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("TestStatus"));
    AddToolTip(status_, QStringLiteral("Status of last completed test."));
    buttons->addWidget(statusCaption);
    buttons->addWidget(status_, 2);
    layout->addLayout(buttons);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* codeGroup = new QGroupBox(QStringLiteral("Code"), split);
    auto* codeLayout = new QVBoxLayout(codeGroup);
    code_ = new QListWidget(codeGroup);
    code_->setObjectName(QStringLiteral("Code"));
    code_->setIconSize(QSize(16, 16));
    code_->setFont(QFont(QStringLiteral("Monospace")));
    codeLayout->addWidget(code_);
    variables_ = new QTableWidget(55, 2, split);
    variables_->setObjectName(QStringLiteral("Variables"));
    variables_->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    variables_->verticalHeader()->hide();
    variables_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int x = fontMetrics().horizontalAdvance(QLatin1Char('X'));
    variables_->setColumnWidth(0, 40 * x);
    variables_->setColumnWidth(1, 120 * x);
    variables_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    AddToolTip(variables_, QStringLiteral("Scrit parameters and constants"));
    // These names are also the lookup keys that UpdateVariables reads back from column 0, so their
    // spelling must match the snapshot's. An entry ending in a colon is a heading and the empty
    // one a spacer. The count, 55, is repeated in the table's size and in the loop below, and the
    // three have to change together.
    static const char* const kNames[] = {
        "ATTRIBUTES:", "COUNT", "VALUE1", "VALUE2", "VALUE3", "VALUE4", "VALUE5", "ADDR_OFFSET", "MASK", "EXER_RESULT",
        "EXER_CMD_STATUS", "WAIT_EVENT_RESULT", "IS_PCHK_TRIGGERED", "IS_ANA_TRIGGERED", "TRACE_EMPTY",
        "IS_IUT_CMD_DIALOG_OK_SELECTED", "LAST_EXER_CMD_GENERATED_SPLIT_COMP", "TEXT_OUT_PASSED", "TEXT_OUT_FAILED", "",
        "CONSTANTS:", "IUT_REQUESTER_ID", "IUT_BUS_NO", "IUT_DEVICE_NO", "IUT_DEVICE_AND_FUNC_NO", "IUT_HEADER_TYPE",
        "IS_IUT_IO_ENABLED", "IS_IUT_MEM_ENABLED", "IS_IUT_MASTER", "IUT_MASTER_CYCLE_CAP", "IS_IUT_TARGET",
        "IS_IUT_EXPANSION_ROM_DEFINED", "IS_IUT_EXPANSION_ROM_ENABLED", "IUT_MEMORY_SPACE_BASE_ADDR",
        "IUT_MEMORY_SPACE_SIZE", "IUT_MEMORY_SPACE_BASE_ADDR_64", "IUT_CONFIG_SPACE_BASE_ADDR",
        "IUT_MEMORY_SPACE_SIZE_64", "IUT_IO_SPACE_BASE_ADDR", "IUT_IO_SPACE_SIZE", "IUT_EXPANSION_ROM_BASE_ADDR",
        "IUT_CONFIG_SPACE_SIZE", "IUT_EXPANSION_ROM_SIZE", "IUT_64_BIT_MEM_BAR_DEFINED",
        "HALVAREX_IO_SPACE_BASE_ADDR", "HALVAREX_MEMORY_SPACE_BASE_ADDR", "HALVAREX_MEMORY_SPACE_BASE_ADDR_64",
        "HALVAREX_REQUESTER_ID", "HALVAREX_BUS_NO", "HALVAREX_DEVICE_NO", "HALVAREX_DEVICE_AND_FUNC_NO", "IS_PCI_BUS",
        "IS_PCIX_BUS", "BUS_SPEED", "PCI_SPEC_REV"};
    for (int r = 0; r < 55; ++r) {
        variables_->setItem(r, 0, new QTableWidgetItem(QString::fromLatin1(kNames[r])));
        variables_->setItem(r, 1, new QTableWidgetItem);
    }
    split->addWidget(codeGroup);
    split->addWidget(variables_);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({420, 480});
    layout->addWidget(split, 1);

    connect(step_, &QToolButton::clicked, this, &CComplianceCheckerDebugger::OnStep);
    connect(run_, &QToolButton::clicked, this, &CComplianceCheckerDebugger::OnRun);
    connect(halt_, &QToolButton::clicked, this, &CComplianceCheckerDebugger::OnHalt);
    connect(toggle_, &QToolButton::clicked, this, &CComplianceCheckerDebugger::OnToggleBreakpoint);
    connect(clear_, &QToolButton::clicked, this, &CComplianceCheckerDebugger::OnClearBreakpoints);
    connect(hide_, &QToolButton::clicked, this, &CComplianceCheckerDebugger::OnHide);
    // The first click of the pair selects the row, which OnToggleBreakpoint requires.
    connect(code_, &QListWidget::itemDoubleClicked, this, [this] {
        if (toggle_->isEnabled())
            OnToggleBreakpoint();
    });
    // The accelerators do nothing while their button is disabled.
    auto accelerator = [this](const QKeySequence& key, QToolButton* button) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled())
                button->click();
        });
    };
    accelerator(QKeySequence(Qt::Key_F10), step_);
    accelerator(QKeySequence(Qt::Key_F5), run_);
    accelerator(QKeySequence(Qt::Key_Pause), halt_);
    accelerator(QKeySequence(Qt::Key_F9), toggle_);
    accelerator(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9), clear_);
    // There is no source to step through yet, so hiding the window is the one command on offer.
    EnableButtons(false, false, true, false, false);
    setMinimumSize(900, 480);
}

// One flag drives both breakpoint buttons. Disabling a button here also silences its shortcut, and
// disabling Hide makes reject() ignore requests to close.
void CComplianceCheckerDebugger::EnableButtons(bool step, bool run, bool hide, bool halt, bool breakpoints)
{
    step_->setEnabled(step);
    run_->setEnabled(run);
    hide_->setEnabled(hide);
    halt_->setEnabled(halt);
    toggle_->setEnabled(breakpoints);
    clear_->setEnabled(breakpoints);
}

void CComplianceCheckerDebugger::Show()
{
    // With a source loaded the buttons keep the state the run gave them; resetting them here could
    // take Step and Run away from a run that is waiting for them.
    if (!sourceLoaded_)
        EnableButtons(false, false, true, false, false);
    show();
    raise();
}

bool CComplianceCheckerDebugger::HasBreakpoint(int line) const
{
    return std::find(breakpoints_.begin(), breakpoints_.end(), line) != breakpoints_.end();
}

// Returns the bits stored by SetMarker, or 0 when the row doesn't exist.
int CComplianceCheckerDebugger::Marker(int line) const
{
    QListWidgetItem* item = code_->item(line);
    return item ? item->data(kMarkerRole).toInt() : 0;
}

// Recomputes a row's marker from currentLine_ and breakpoints_, so callers change those first and
// call this afterwards. A breakpoint on the current row gives 1 | 2 = 3. A row outside the list,
// such as the -1 used for no current line, is ignored.
void CComplianceCheckerDebugger::SetMarker(int line)
{
    QListWidgetItem* item = code_->item(line);
    if (!item)
        return;
    const int marker = (line == currentLine_ ? 1 : 0) | (HasBreakpoint(line) ? 2 : 0);
    item->setData(kMarkerRole, marker);
    item->setIcon(MarkerIcon(marker));
}

// Replaces the listing with the named test's source and resets the run state, keeping the
// breakpoints. The buttons stay disabled until the list is complete, and sourceLoaded_ is set
// last. On failure a warning is shown, just Hide is enabled and sourceLoaded_ remains false.
void CComplianceCheckerDebugger::LoadTestSource(const std::string& testName)
{
    EnableButtons(false, false, false, false, false);
    sourceLoaded_ = false;
    status_->clear();
    code_->clear();
    source_ = DebugSource{};
    currentLine_ = -1;
    currentStatement_ = 0;
    runToBreakpoint_ = false;
    testFinished_ = false;
    // Stored before the load is tried, so that after a failure OnStatement doesn't repeat the
    // attempt, and its message box, for the same test.
    testName_ = testName;
    // Before the first UpdateVariables both lookups give 0, meaning not PCI-X and revision index
    // 0.
    const bool pcix = SnapshotValue(variablesSnapshot_, "IS_PCIX_BUS") != 0;
    const int revision = static_cast<int>(SnapshotValue(variablesSnapshot_, "PCI_SPEC_REV"));
    const std::string program = plat::ProgramFolder();
    std::string error;
    if (!LoadDebugSource(ScriptFolder(program, pcix), MainScriptPath(program, pcix, revision), testName, source_,
                         error)) {
        sheet_.MessageBox(error, "Compliance Checker Debug", kBoxOk, kIconWarning);
        EnableButtons(false, false, true, false, false);
        return;
    }
    // Rows are added in source order with none skipped, so a row number equals an index into
    // source_.lines. Breakpoints, currentLine_ and the tooltips rely on this numbering, which
    // starts at 0.
    for (std::size_t i = 0; i < source_.lines.size(); ++i) {
        QString text = QString::fromLatin1(source_.lines[i].c_str());
        auto* item = new QListWidgetItem(code_);
        if (IsDebugCommentLine(source_.lines[i])) {
            item->setForeground(kComment);
        } else {
            text.replace(QLatin1Char('\t'), QLatin1Char(' '));
            item->setForeground(palette().color(QPalette::WindowText));
        }
        item->setText(text);
        item->setToolTip(QString::fromStdString(plat::Format("Line: %d", static_cast<int>(i))));
        item->setData(kMarkerRole, 0);
        item->setIcon(MarkerIcon(0));
    }
    // Breakpoints are positions in the test's listing; those past it go.
    breakpoints_.erase(std::remove_if(breakpoints_.begin(), breakpoints_.end(),
                                      [this](int l) { return l >= code_->count(); }),
                       breakpoints_.end());
    for (int l : breakpoints_)
        SetMarker(l);
    EnableButtons(true, true, true, false, true);
    setWindowTitle(QStringLiteral("Compliance Checker Debug: ") + QString::fromStdString(testName));
    sourceLoaded_ = true;
}

// Called with the statement that is about to run. It moves the arrow there, then either posts the
// statement at once, when running to a breakpoint, or stops and hands control to the buttons.
void CComplianceCheckerDebugger::OnStatement(const std::string& testName, int index)
{
    // A source that is already loaded is kept whatever the name, so changing tests while one is
    // loaded takes a call to LoadTestSource.
    if (!sourceLoaded_ && testName != testName_)
        LoadTestSource(testName);
    currentStatement_ = index;
    const int previous = currentLine_;
    // Cleared before the old row is redrawn; otherwise SetMarker would still see that row as
    // current and leave its arrow in place.
    currentLine_ = -1;
    SetMarker(previous);
    currentLine_ = StatementLine(source_, index);
    if (QListWidgetItem* item = code_->item(currentLine_)) {
        // The grey stays after the arrow moves on, leaving a trail of reached lines until the list
        // is filled again.
        item->setForeground(kReached);
        code_->clearSelection();
        // NoUpdate makes the row current without selecting it, so the toggle command doesn't act
        // on it until the user selects a row.
        code_->setCurrentItem(item, QItemSelectionModel::NoUpdate);
        code_->scrollToItem(item);
    }
    SetMarker(currentLine_);
    // Without a breakpoint here the run goes on and the buttons keep the state OnRun gave them,
    // with Halt available.
    if (runToBreakpoint_ && !HasBreakpoint(currentLine_)) {
        sheet_.PostMessage(kMsgExecuteStatement, currentStatement_);
        return;
    }
    runToBreakpoint_ = false;
    testFinished_ = false;
    EnableButtons(true, true, true, false, true);
    status_->clear();
}

// Runs one statement, or ends a test that already has its verdict. Everything is disabled first so
// that a second press can't post the same statement twice; OnStatement or a verdict in
// ShowTestStatus enables the buttons again.
void CComplianceCheckerDebugger::OnStep()
{
    runToBreakpoint_ = false;
    EnableButtons(false, false, false, false, false);
    if (testFinished_) {
        testFinished_ = false;
        hide_->setEnabled(true);
        sheet_.PostMessage(kMsgEndOfTest, 0);
    } else {
        sheet_.PostMessage(kMsgExecuteStatement, currentStatement_);
    }
}

// Posts the current statement without checking for a breakpoint, which lets Run leave the line it
// stopped on. The check happens in OnStatement when the next statement arrives. For a finished
// test it posts the end of the test instead.
void CComplianceCheckerDebugger::OnRun()
{
    step_->setEnabled(false);
    run_->setEnabled(false);
    toggle_->setEnabled(false);
    clear_->setEnabled(false);
    if (testFinished_) {
        testFinished_ = false;
        hide_->setEnabled(true);
        halt_->setEnabled(false);
        sheet_.PostMessage(kMsgEndOfTest, 0);
    } else {
        // Hide stays off during a free run, so the window can't be closed until the run stops or
        // is halted.
        hide_->setEnabled(false);
        runToBreakpoint_ = true;
        halt_->setEnabled(true);
        sheet_.PostMessage(kMsgExecuteStatement, currentStatement_);
    }
}

// Posts nothing. With the flag cleared, the next OnStatement stops instead of posting its
// statement.
void CComplianceCheckerDebugger::OnHalt()
{
    runToBreakpoint_ = false;
    EnableButtons(true, true, true, false, true);
}

// Adds or removes a breakpoint on the selected row, which keeps breakpoints_ free of duplicates. A
// row that is merely current, as OnStatement leaves it, doesn't count.
void CComplianceCheckerDebugger::OnToggleBreakpoint()
{
    const int line = code_->currentRow();
    QListWidgetItem* item = code_->currentItem();
    if (line < 0 || !item || !item->isSelected())
        return;
    if (HasBreakpoint(line))
        breakpoints_.erase(std::find(breakpoints_.begin(), breakpoints_.end(), line));
    else
        breakpoints_.push_back(line);
    SetMarker(line);
    // A further toggle therefore needs a row to be selected again.
    code_->clearSelection();
}

void CComplianceCheckerDebugger::OnClearBreakpoints()
{
    std::vector<int> old;
    // The member must be empty before the rows are redrawn, since SetMarker consults it. A current
    // row with a breakpoint goes from marker 3 to 1 and keeps its arrow.
    old.swap(breakpoints_);
    for (int l : old)
        SetMarker(l);
}

// Hides the window and lets a running sheet continue. Without one of these messages the run would
// stay at the statement or verdict where it was waiting for a button.
void CComplianceCheckerDebugger::OnHide()
{
    hide();
    sourceLoaded_ = false;
    if (sheet_.IsRunning()) {
        // A finished test waits for its end; otherwise the statement runs.
        if (testFinished_) {
            testFinished_ = false;
            sheet_.PostMessage(kMsgEndOfTest, 0);
        } else {
            sheet_.PostMessage(kMsgExecuteStatement, currentStatement_);
        }
    }
}

// Qt routes Escape and the window's close button here. The base method is not called, so closing
// follows the same path as the Hide button and is ignored while that button is disabled.
void CComplianceCheckerDebugger::reject()
{
    if (hide_->isEnabled())
        OnHide();
}

// Shows a note or verdict in the status label. Kind 4 for a test named T1 with the comment "no
// reply" gives "T1 FAILED: no reply" in red; without a comment the text ends at FAILED.
void CComplianceCheckerDebugger::ShowTestStatus(int kind, const std::string& comment, const std::string& testName)
{
    const bool has = !comment.empty();
    std::string text;
    QColor colour(0, 0, 255);
    switch (kind) {
    case 1: text = comment; colour = QColor(255, 0, 0); break;
    case 2: text = testName + (has ? " PASSED: " + comment : std::string(" PASSED")); break;
    case 3: text = testName + (has ? " PASSED: N/A, " + comment : std::string(" PASSED: N/A")); break;
    case 4:
        text = testName + (has ? " FAILED: " + comment : std::string(" FAILED"));
        colour = QColor(255, 0, 0);
        break;
    default: text = comment; break;
    }
    status_->setText(QString::fromStdString(text));
    QPalette p = status_->palette();
    p.setColor(QPalette::WindowText, colour);
    status_->setPalette(p);
    // Kinds 2 to 4 are verdicts. From here on Step, Run and Hide post the end of the test in place
    // of a statement.
    if (kind >= 2 && kind <= 4)
        testFinished_ = true;
    if (kind == 4) {
        // The statement marked last is taken as the one that failed. There may be no such row, for
        // instance when the source didn't load.
        if (QListWidgetItem* item = code_->item(currentLine_)) {
            item->setBackground(QColor(255, 0, 0));
            if (has)
                item->setToolTip(QString::fromStdString(plat::Format("Line: %d, %s", currentLine_, comment.c_str())));
        }
    }
    if (testFinished_) {
        // Step and Run are offered only while the sheet is still running, as there is otherwise no
        // test to bring to its end.
        const bool running = sheet_.IsRunning();
        EnableButtons(running, running, true, false, false);
    }
}

// Keeps a copy of the snapshot for LoadTestSource and rewrites the value column. A name the
// snapshot lacks is shown as if it were 0.
void CComplianceCheckerDebugger::UpdateVariables(const DebuggerSnapshot& snapshot)
{
    variablesSnapshot_ = snapshot;
    for (int r = 0; r < variables_->rowCount(); ++r) {
        const std::string name = variables_->item(r, 0)->text().toStdString();
        // Skips the spacer and the headings. The test for empty comes first because back() needs
        // at least one character.
        if (name.empty() || name.back() == ':')
            continue;
        std::string value;
        if (name == "TEXT_OUT_PASSED")
            value = snapshot.passText;
        else if (name == "TEXT_OUT_FAILED")
            value = snapshot.failText;
        else
            value = ValueText(name, SnapshotValue(snapshot, name.c_str()));
        variables_->item(r, 1)->setText(QString::fromStdString(value));
    }
}

} // namespace compliance
