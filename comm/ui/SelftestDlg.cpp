/*
 * Lets the user start a self test on the board and follows it through the messages the board sends
 * back. Initialise fills the test tree and settings once, Run sends the checked tests, and
 * OnDeviceMessage passes results to OnResult, which marks failures, answers errors and finally
 * closes the dialog. The flags running_, stopAsked_ and aborted_ decide whether closing must wait
 * for the board. Error boxes run a nested event loop, so messages, Cancel or a disconnect can
 * arrive in the middle of handling a result.
 */
#include "comm/ui/SelftestDlg.h"

#include "comm/CommDispatcher.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "comm/ui/DialogSettings.h"
#include "comm/ui/SelftestMesageBox.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Item data that marks a failed test; OnResult sets it together with the red text and Run clears
// both.
constexpr int kFailureRole = Qt::UserRole + 1;
std::string Key() { return commui::DialogSettingsKey(CSelftestDlg::kSettingsSection); }
plat::SettingsStore& Store() { return plat::SettingsStore::User(); }
}  // namespace

// Only creates the widgets. The tree contents and stored settings wait for Initialise, although
// the consumer slot is taken here already.
CSelftestDlg::CSelftestDlg(DeviceDialogContext context, QWidget* parent, bool debug)
    : QDialog(parent), context_(std::move(context)), debug_(debug) {
    setObjectName(QStringLiteral("SelftestDlg"));
    setWindowTitle(QStringLiteral("Self Test"));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TestTree"));
    tree_->setHeaderHidden(true);
    layout->addWidget(tree_, 1);
    auto* form = new QFormLayout;
    repeat_ = new QLineEdit(this);
    repeat_->setObjectName(QStringLiteral("Repeat"));
    form->addRow(QStringLiteral("Number of &times to repeat"), repeat_);
    layout->addLayout(form);
    verify_ = new QCheckBox(QStringLiteral("&Verify Only"), this);
    layout->addWidget(verify_);
    auto* group = new QButtonGroup(this);
    const char* choices[] = {"&Stop on errors", "&Continue on errors", "S&kip to next test on errors"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(choices[i]), this);
        // The button id is also the stored handling value and the number given to AutomaticAnswer,
        // so the order of the choices matters.
        group->addButton(b, i);
        layout->addWidget(b);
        errorButtons_[static_cast<std::size_t>(i)] = b;
    }
    auto* buttons = new QHBoxLayout;
    run_ = new QPushButton(QStringLiteral("&Run"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(run_, &QPushButton::clicked, this, &CSelftestDlg::Run);
    connect(cancel, &QPushButton::clicked, this, &CSelftestDlg::reject);
    buttons->addStretch(1);
    buttons->addWidget(run_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    if (context_.dispatcher) context_.dispatcher->SetConsumer(kConsumerSlot, this);
}

// The slot is cleared only if this dialog still holds it, so a consumer that replaced it stays
// registered. Placement is saved only after Initialise; otherwise the default geometry would
// overwrite the stored one.
CSelftestDlg::~CSelftestDlg() {
    if (context_.dispatcher && context_.dispatcher->GetConsumer(kConsumerSlot) == this)
        context_.dispatcher->SetConsumer(kConsumerSlot, nullptr);
    if (initialised_) {
        const QByteArray g = saveGeometry();
        Store().SetBinary(Key(), "Placement", g.constData(), static_cast<std::size_t>(g.size()));
    }
}

// Filling the dialog before the modal loop means a pending message is handled before the dialog is
// shown.
int CSelftestDlg::DoModal() {
    Initialise();
    return uikit::RunModal(*this);
}

void CSelftestDlg::showEvent(QShowEvent* event) {
    Initialise();
    QDialog::showEvent(event);
}

// Positions outside the tree give null at each level, so callers can pass a place taken straight
// from a board result.
QTreeWidgetItem* CSelftestDlg::TestItem(int root, int area, int test) const {
    QTreeWidgetItem* r = tree_->topLevelItem(root);
    QTreeWidgetItem* a = r ? r->child(area) : nullptr;
    return a ? a->child(test) : nullptr;
}

// Reached from DoModal, showEvent and Run, whichever comes first. The flag is set at the top, so a
// call made while this one is still running returns at once.
void CSelftestDlg::Initialise() {
    if (initialised_) return;
    initialised_ = true;
    const HwInfo_T& r = context_.record;
    selftest::Board board;
    board.product = r.productType;
    board.flags = r.capabilityFlags;
    board.bus = r.busType;
    board.periodPs = r.clockPeriodPs;
    board.carrierId = r.carrierImageIdentity;
    board.exerciserEnabled = context_.exerciserEnabled;
    const std::string key = Key();
    for (int t = 0; t < selftest::kRoots; ++t) {
        auto* root = new QTreeWidgetItem(tree_, {QString::fromUtf8(selftest::RootLabel(t))});
        for (int c = 0; c < selftest::kAreasPerRoot[t]; ++c) {
            auto* area = new QTreeWidgetItem(root, {QString::fromUtf8(selftest::AreaOf(t, c)->label)});
            const bool greyed = debug_ && selftest::DebugAreaGreyed(board, t, c);
            for (int i = 0; i < selftest::kTests; ++i) {
                auto* test = new QTreeWidgetItem(area, {QString::fromUtf8(selftest::TestLabel(i))});
                // Debug mode restores the user's last choice, with nothing checked by default;
                // normal mode derives the set from the board's properties.
                bool checked = debug_ ? Store().GetDword(key, plat::Format("Test_%d_%d_%d", t, c, i), 0) != 0
                                      : selftest::NormalModeChecked(board, t, c, i);
                test->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
            }
            // Disabling the area after its tests were added disables them too, so CheckedEntries
            // skips them even if their stored check marks are set.
            if (greyed) area->setDisabled(true);
            // With nothing stored, debug mode starts with the roots open and the areas closed.
            area->setExpanded(debug_ ? Store().GetDword(key, plat::Format("Expand_%d_%d", t, c), 0) != 0 : t == 1);
        }
        root->setExpanded(debug_ ? Store().GetDword(key, plat::Format("Expand_%d", t), 1) != 0 : t == 1);
    }
    // The hidden tree still supplies the tests for a normal run. Disabling the widget leaves the
    // items' own flags alone, so CheckedEntries does not skip them.
    if (!debug_) {
        tree_->setEnabled(false);
        tree_->hide();
        verify_->hide();
        for (QRadioButton* b : errorButtons_) b->hide();
    }
    repeat_->setText(QString::number(Store().GetDword(key, "Repeat", 1)));
    verify_->setChecked(Store().GetDword(key, "VerifyOnly", 0) != 0);
    const std::uint32_t handling = Store().GetDword(key, "ErorHandling", 0);
    // A stored value outside 0 to 2 falls back to stopping on errors; 7, for example, selects
    // button 0.
    errorButtons_[handling < 3 ? handling : 0]->setChecked(true);
    if (const auto g = Store().GetBinary(key, "Placement"))
        restoreGeometry(QByteArray(reinterpret_cast<const char*>(g->data()), static_cast<qsizetype>(g->size())));
    // Must come last, since handling a result needs the finished tree and settings. release()
    // hands the message over, so pending_ is empty before the handler runs.
    if (pending_) OnDeviceMessage(pending_.release());
}

// Entries come out in tree order: root, then area, then test. An empty selection gives an empty
// list.
std::vector<selftest::Entry> CSelftestDlg::CheckedEntries() const {
    std::vector<selftest::Entry> entries;
    for (int t = 0; t < selftest::kRoots; ++t)
        for (int c = 0; c < selftest::kAreasPerRoot[t]; ++c)
            for (int i = 0; i < selftest::kTests; ++i) {
                QTreeWidgetItem* item = TestItem(t, c, i);
                if (!item || item->isDisabled() || item->checkState(0) == Qt::Unchecked) continue;
                const selftest::Area* a = selftest::AreaOf(t, c);
                entries.push_back({a->kind, a->subKind, selftest::TestCode(i)});
            }
    return entries;
}

// In normal mode the buttons are hidden, but the one checked from the stored value still counts.
int CSelftestDlg::ErrorHandling() const {
    for (int i = 0; i < 3; ++i)
        if (errorButtons_[static_cast<std::size_t>(i)]->isChecked()) return i;
    return 0;
}

// Cancel is left out so that a running test can be stopped. The tree is touched only in debug
// mode, because normal mode keeps it disabled.
void CSelftestDlg::EnableControls(bool on) {
    if (debug_) tree_->setEnabled(on);
    repeat_->setEnabled(on);
    run_->setEnabled(on);
    verify_->setEnabled(on);
    for (QRadioButton* b : errorButtons_) b->setEnabled(on);
}

void CSelftestDlg::Run() {
    Initialise();
    bool ok = false;
    // Empty text, letters and negative numbers fail the conversion and stop the run before
    // anything is changed or saved; 0 passes.
    const unsigned repeat = repeat_->text().trimmed().toUInt(&ok);
    if (!ok) {
        uikit::MessageBox("Please enter an integer.", {}, uikit::MB_ICONWARNING, this);
        return;
    }
    EnableControls(false);
    const std::string key = Key();
    // Clears the marks of the previous run and, in debug mode, stores the tree state. Changes to
    // the checks are therefore kept only if the user presses Run.
    for (int t = 0; t < selftest::kRoots; ++t) {
        QTreeWidgetItem* root = tree_->topLevelItem(t);
        if (debug_) Store().SetDword(key, plat::Format("Expand_%d", t), root->isExpanded() ? 1 : 0);
        for (int c = 0; c < selftest::kAreasPerRoot[t]; ++c) {
            QTreeWidgetItem* area = root->child(c);
            if (debug_) Store().SetDword(key, plat::Format("Expand_%d_%d", t, c), area->isExpanded() ? 1 : 0);
            for (int i = 0; i < selftest::kTests; ++i) {
                QTreeWidgetItem* test = area->child(i);
                test->setData(0, kFailureRole, false);
                test->setForeground(0, QBrush());
                if (debug_)
                    Store().SetDword(key, plat::Format("Test_%d_%d_%d", t, c, i),
                                     test->checkState(0) == Qt::Unchecked ? 0 : 1);
            }
        }
    }
    Store().SetDword(key, "Repeat", repeat);
    if (debug_) {
        Store().SetDword(key, "VerifyOnly", verify_->isChecked() ? 1 : 0);
        Store().SetDword(key, "ErorHandling", static_cast<std::uint32_t>(ErrorHandling()));
    }
    // From here on, reject() asks the board to stop instead of closing at once.
    running_ = true;
    // A remembered answer for all errors lasts for one run only, and so does an earlier request to
    // stop.
    allErrorsAnswer_ = testRan_ = errors_ = stopAsked_ = false;
    const auto payload = selftest::BuildStartPayload(CheckedEntries(), repeat, verify_->isChecked());
    Send(HOST_CMD_MEM_SELF_TEST_START, payload.data(), static_cast<std::uint32_t>(payload.size()));
}

// The send hook, when set, replaces the dispatcher and its result is returned as it is. On the
// dispatcher path a failed send leaves the message here to be deleted, while a successful one must
// not be touched again.
bool CSelftestDlg::Send(std::uint16_t command, const void* payload, std::uint32_t length) {
    CMessage* message = new CMessage(command, static_cast<std::uint8_t>(context_.record.busType), length, payload);
    if (context_.send) return context_.send(&message);
    const bool ok = context_.dispatcher && context_.dispatcher->SendMessage(&message);
    if (!ok) delete message;
    return ok;
}

// The command carries an instruction, so it also serves to continue or skip after an error, not
// just to stop.
void CSelftestDlg::SendStop(std::uint32_t instruction) { Send(HOST_CMD_MEM_SELF_TEST_STOP, &instruction, sizeof instruction); }

// Takes ownership and deletes a message set earlier. Initialise handles it, so it has to be set
// before that runs.
void CSelftestDlg::SetPendingMessage(CMessage* message) { pending_.reset(message); }

// Gives root, area and test joined by slashes, or an empty string until a result has started a
// test.
std::string CSelftestDlg::CurrentTestName() const {
    if (!current_) return {};
    QTreeWidgetItem* area = current_->parent();
    QTreeWidgetItem* root = area ? area->parent() : nullptr;
    if (!root) return {};
    return root->text(0).toStdString() + " / " + area->text(0).toStdString() + " / " + current_->text(0).toStdString();
}

// Returning true means the message was taken and deleted here; false leaves it untouched for the
// caller.
bool CSelftestDlg::OnDeviceMessage(CMessage* message) {
    if (!message) return false;
    const std::uint16_t command = message->GetCommand();
    if (command == HOST_CMD_MEM_SELF_TEST_RESULT) {
        std::unique_ptr<CMessage> owned(message);
        // Results that arrive after a disconnect are dropped, so they cannot mark the dialog as
        // running again.
        if (aborted_) return true;
        // A result is proof enough of a running test, which covers a run that was not started with
        // Run in this dialog.
        running_ = true;
        EnableControls(false);
        const auto r = selftest::ReadResult(message->GetPayload(), message->GetPayloadLength());
        if (!r) return true;
        // While the error box waits for an answer, its event loop can bring in further results.
        // They are queued in order and handled by the outer call once the box has closed.
        if (errorBox_) {
            waitingResults_.push_back(*r);
            return true;
        }
        OnResult(*r);
        // The conditions are checked again each round because OnResult can open another box or see
        // a disconnect. The result is copied and removed first, since handling it may add to the
        // queue or clear it.
        while (!waitingResults_.empty() && !errorBox_ && !aborted_) {
            const selftest::Result next = waitingResults_.front();
            waitingResults_.erase(waitingResults_.begin());
            OnResult(next);
        }
        return true;
    }
    if (command == HOST_CMD_PROGRESS) {
        const auto p = selftest::ReadProgress(message->GetPayload(), message->GetPayloadLength());
        // Progress of another kind must be turned down before ownership is taken, or the next
        // consumer would get a deleted message. A payload that cannot be read is consumed without
        // effect.
        if (p && p->kind != 2) return false;   // for the next consumer
        std::unique_ptr<CMessage> owned(message);
        if (p) {
            const int percent = selftest::ProgressPercent(*p);
            // 99 percent is still displayed; 100 removes the progress display.
            if (percent > 99) {
                if (context_.hideProgress) context_.hideProgress();
            } else if (context_.showProgress) {
                context_.showProgress(percent, plat::Format("%s : %d%%", CurrentTestName().c_str(), percent));
            }
        }
        return true;
    }
    return false;
}

void CSelftestDlg::OnResult(const selftest::Result& r) {
    const selftest::Place place = selftest::Locate(r);
    repeat_->setText(QString::number(r.count));
    // errors_ is updated only further down, so here it tells Describe about failures in earlier
    // results and not about this one.
    const selftest::Outcome o = selftest::Describe(r, errors_);
    if (o.startsTest) {
        if (QTreeWidgetItem* item = TestItem(place.root, place.area, place.test)) {
            current_ = item;
            // The board may report a test that is not checked here, so the tree is made to match
            // what actually runs.
            if (item->checkState(0) == Qt::Unchecked) item->setCheckState(0, Qt::Checked);
        }
    }
    if (o.failure) {
        errors_ = true;
        // The failure goes to the test started last. A result that both starts and fails a test
        // marks that same test, because current_ was set just above.
        if (current_) {
            current_->setData(0, kFailureRole, true);
            current_->setForeground(0, QBrush(Qt::red));
        }
    }
    if (!o.logText.empty() && context_.statusLog) context_.statusLog(o.logKind, o.logText);
    if (!o.boxText.empty()) {
        // The chosen error handling is tried first. Without an automatic answer the user is asked,
        // unless an answer for all errors was already given in this run; then nothing more is
        // sent.
        if (const auto answer = selftest::AutomaticAnswer(ErrorHandling())) {
            SendStop(*answer);
        } else if (!allErrorsAnswer_) {
            AskAboutError(o.boxText);
            // After a disconnect the dialog has already been rejected, and Finish would turn that
            // into an accepted result.
            if (aborted_) return;
        }
    }
    if (o.finish) Finish();
}

void CSelftestDlg::AskAboutError(const std::string& text) {
    CSelftestMesageBox box(text, "Error", CSelftestMesageBox::kIconError, this);
    // The pointer lets OnDeviceMessage queue results and AbortOnDisconnect close the box. The box
    // lives on the stack, so the pointer is cleared as soon as DoModal returns.
    errorBox_ = &box;
    const int answer = box.DoModal();
    errorBox_ = nullptr;
    if (aborted_) return;   // the board went: nobody to answer
    switch (answer) {
    case CSelftestMesageBox::kContinue: SendStop(selftest::kContinue); break;
    case CSelftestMesageBox::kContinueAll:
        // Set before sending, so later errors in this run no longer open a box.
        allErrorsAnswer_ = true;
        SendStop(selftest::kContinueAll);
        break;
    case CSelftestMesageBox::kSkip: SendStop(selftest::kSkip); break;
    case CSelftestMesageBox::kSkipAll:
        allErrorsAnswer_ = true;
        SendStop(selftest::kSkipAll);
        break;
    // Closing the box without one of the four answers counts as Cancel, which asks a running test
    // to stop.
    default: reject(); break;
    }
}

void CSelftestDlg::Finish() {
    if (context_.hideProgress) context_.hideProgress();
    // running_ has to be read before it is cleared, as it tells whether a test took place.
    testRan_ = running_;
    running_ = false;
    done(QDialog::Accepted);
}

// Escape comes here too, so it follows the same rules as the Cancel button. Without a
// connectionState hook the board is taken to be present.
void CSelftestDlg::reject() {
    testRan_ = running_;
    // A running test is asked to stop, and the dialog waits for the board
    // to say it stopped; it closes at once when there is no board to answer
    // (gone before or while the test ran), or when Cancel is pressed again
    // while the board has not answered.
    const bool boardGone = context_.connectionState && context_.connectionState() != 1;
    if (!running_ || boardGone || stopAsked_) {
        if (running_ && context_.hideProgress) context_.hideProgress();
        running_ = stopAsked_ = false;
        QDialog::reject();
        return;
    }
    SendStop(selftest::kStop);
    // The dialog stays open and running_ stays set, so the board's final result can still reach
    // Finish; a second Cancel finds this flag and closes.
    stopAsked_ = true;
    if (context_.hideProgress) context_.hideProgress();
}

// aborted_ is set before the error box is rejected, because AskAboutError tests it on return and
// must then send nothing. Unlike reject(), this records that no test ran.
void CSelftestDlg::AbortOnDisconnect() {
    aborted_ = true;
    waitingResults_.clear();
    if (errorBox_) errorBox_->reject();   // its question is about a board that went
    if (context_.hideProgress) context_.hideProgress();
    testRan_ = false;
    running_ = false;
    // Calls the base class directly, since the dialog's own reject() could send a stop and wait
    // for a board that cannot answer.
    QDialog::reject();
}
