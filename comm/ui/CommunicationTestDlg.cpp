/*
 * Sends a block of echo messages to the device and counts what goes out and what comes back.
 * accept checks the connection and the fields, builds the payload and starts a single-shot timer;
 * SendBlock then sends the whole block in one go. Echoes arrive separately through
 * OnDeviceMessage, so the received count can still grow after the test is idle. A failed send sets
 * failed_, after which the dialog can only be closed.
 */
#include "comm/ui/CommunicationTestDlg.h"

#include "comm/CommDispatcher.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "platform/Text.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {
// A decimal field within [low, high]; the range message otherwise.
std::optional<int> Field(QLineEdit* edit, int low, int high, QWidget* parent) {
    bool ok = false;
    const long long v = edit->text().trimmed().toLongLong(&ok);
    // The text is parsed as a 64-bit number, so a value too large for int is still compared
    // correctly with the range; text that is no number, or overflows even 64 bits, clears ok. The
    // cast below is therefore exact.
    if (!ok || v < low || v > high) {
        uikit::MessageBox(plat::Format("Enter an integer between %d and %d.", low, high), {}, uikit::MB_ICONWARNING,
                          parent);
        edit->setFocus();
        return std::nullopt;
    }
    return static_cast<int>(v);
}
}  // namespace

CCommunicationTestDlg::CCommunicationTestDlg(DeviceDialogContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setObjectName(QStringLiteral("CommunicationTestDlg"));
    setWindowTitle(QStringLiteral("Communication Test Dialog"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    count_ = new QLineEdit(QStringLiteral("1"), this);
    size_ = new QLineEdit(QStringLiteral("0"), this);
    interval_ = new QLineEdit(QStringLiteral("1"), this);
    form->addRow(QStringLiteral("Number of messages to send:"), count_);
    form->addRow(QStringLiteral("Message size (Bytes):"), size_);
    form->addRow(QStringLiteral("Message block interval (ms):"), interval_);
    rxText_ = new QLabel(QStringLiteral("0"), this);
    txText_ = new QLabel(QStringLiteral("0"), this);
    form->addRow(QStringLiteral("Rx Messages:"), rxText_);
    form->addRow(QStringLiteral("Tx Messages:"), txText_);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(ok_, &QPushButton::clicked, this, &CCommunicationTestDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CCommunicationTestDlg::reject);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);   // the dialog keeps its size
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &CCommunicationTestDlg::SendBlock);
    if (context_.dispatcher) context_.dispatcher->SetConsumer(kConsumerSlot, this);
}

CCommunicationTestDlg::~CCommunicationTestDlg() {
    timer_->stop();
    // The slot is cleared only while it still holds this dialog, so that a consumer registered
    // later keeps its place.
    if (context_.dispatcher && context_.dispatcher->GetConsumer(kConsumerSlot) == this)
        context_.dispatcher->SetConsumer(kConsumerSlot, nullptr);
}

int CCommunicationTestDlg::DoModal() { return uikit::RunModal(*this); }

// Running means that the block is still waiting for the timer; SendBlock stops the timer before it
// sends.
bool CCommunicationTestDlg::IsRunning() const { return timer_->isActive(); }

void CCommunicationTestDlg::EnableStart(bool on) {
    ok_->setEnabled(on);
    count_->setEnabled(on);
    size_->setEnabled(on);
    interval_->setEnabled(on);
}

void CCommunicationTestDlg::Refresh() {
    rxText_->setText(QString::number(received_));
    txText_->setText(QString::number(sent_));
}

void CCommunicationTestDlg::accept() {
    // failed_ is not reset, so a new test after a failure needs a new dialog.
    if (IsRunning() || failed_) return;
    if (!context_.connectionState || context_.connectionState() != 1) {
        uikit::MessageBox("Not connected to a device.\nCannot start\n", {}, uikit::MB_ICONWARNING, this);
        return;
    }
    // The fields are checked in turn, and the first bad one ends the start before any state has
    // changed.
    const auto count = Field(count_, 1, 1000, this);
    if (!count) return;
    const auto size = Field(size_, 0, 65536, this);
    if (!size) return;
    const auto interval = Field(interval_, 1, 10000, this);
    if (!interval) return;
    blockCount_ = *count;
    payload_.resize(static_cast<std::size_t>(*size));
    // The bytes count up and wrap at 256: in a payload of 300 bytes, byte 255 is 255, byte 256 is
    // 0 and byte 299 is 43.
    for (std::size_t i = 0; i < payload_.size(); ++i) payload_[i] = static_cast<std::uint8_t>(i % 256);
    sent_ = received_ = 0;
    Refresh();
    EnableStart(false);
    timer_->start(*interval);
}

// The block of the number of messages asked for, once: then the test is
// idle again (echoes still on their way keep counting).
void CCommunicationTestDlg::SendBlock() {
    timer_->stop();
    for (int i = 0; i < blockCount_; ++i) {
        CMessage* message = new CMessage(HOST_CMD_ECHO, 0, static_cast<std::uint32_t>(payload_.size()),
                                         payload_.empty() ? nullptr : payload_.data());
        const bool ok = context_.send ? context_.send(&message)
                                      : (context_.dispatcher && context_.dispatcher->SendMessage(&message));
        // A message that the dispatcher path did not take is still owned here. After a failed
        // context_.send it is not deleted by the dialog.
        if (!context_.send && !ok) delete message;
        if (!ok) {
            // Set before the message box, whose event loop can run other handlers of this dialog.
            // The start controls stay disabled, as the return skips EnableStart.
            failed_ = true;
            uikit::MessageBox("Sending failed.\nConnection lost?", {}, uikit::MB_ICONERROR, this);
            return;
        }
        ++sent_;
        Refresh();
    }
    EnableStart(true);
}

bool CCommunicationTestDlg::OnDeviceMessage(CMessage* message) {
    // False leaves the message with the caller; an echo is deleted here and reported as handled.
    if (!message || message->GetCommand() != HOST_CMD_ECHO) return false;
    delete message;
    ++received_;
    Refresh();
    return true;
}

void CCommunicationTestDlg::reject() {
    // Stopping the timer cancels the whole block, since none of it has been sent yet. The dialog
    // stays open, and a second Cancel closes it.
    if (IsRunning()) {
        timer_->stop();
        EnableStart(true);
        return;
    }
    QDialog::reject();
}
