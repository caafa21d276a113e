/*
 * Runs a firmware upgrade on two threads. StartRun signals the worker, which uploads one image and
 * then waits; the device's status message moves current_ on and signals the next image, until
 * Done, Fail or the button ends the run. The dialog's own thread does all widget work, and the
 * worker reaches it through queued calls. lock_ guards the run flags and current_, which both
 * threads use. Setup must run before the dialog is shown. Once stop_ is set it stays set, so that
 * dialog can upload nothing more.
 */
#include "comm/ui/UploadFirmwareProgressDialog.h"
#include "platform/Files.h"

#include "comm/CommDispatcher.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "comm/ui/TransparentBitmap.h"

#include "platform/MessageBus.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QSpacerItem>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSizeGrip>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {
constexpr const char* kFailedText = "Firmware Upgrade Failed";
constexpr const char* kDoneText = "Firmware Upgrade Done";
constexpr const char* kAbortedText = "Firmware Upgrade Aborted";
constexpr const char* kInfoCaption = "Firmware Upgrade Information";
// These board types get the shorter switch hint, the one that does not mention the SAM module.
bool SmallBoard(std::int32_t type) { return type == 2 || type == 6 || type == 7; }
}  // namespace

CUploadFirmwareProgressDialog::CUploadFirmwareProgressDialog(FirmwareUpgradeContext context, QWidget* parent)
    : QDialog(parent), context_(std::move(context))
{
    setObjectName(QStringLiteral("UploadFirmwareProgressDialog"));
    setWindowTitle(QStringLiteral("Firmware Upgrade Progress"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < kLines; ++i) {
        marks_[static_cast<std::size_t>(i)] = new CTransparentBitmap(this);
        marks_[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("Mark%1").arg(i));
        texts_[static_cast<std::size_t>(i)] = new QLabel(this);
        texts_[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("Line%1").arg(i));
        grid->addWidget(marks_[static_cast<std::size_t>(i)], i, 0);
        grid->addWidget(texts_[static_cast<std::size_t>(i)], i, 1);
    }
    layout->addLayout(grid);
    button_ = new QPushButton(QStringLiteral("Close"), this);
    button_->setObjectName(QStringLiteral("Button"));
    connect(button_, &QPushButton::clicked, this, &CUploadFirmwareProgressDialog::OnButton);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(button_);
    bottom->addWidget(new QSizeGrip(this), 0, Qt::AlignBottom | Qt::AlignRight);
    layout->addLayout(bottom);
    // Wide enough for the title and the title bar's buttons; the lines'
    // texts widen it further as they change (the layout's minimum).
    const int titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(windowTitle());
    layout->addItem(new QSpacerItem(titleWidth + 8 * fontMetrics().height(), 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    blink_ = new QTimer(this);
    blink_->setInterval(context_.blinkMs);
    connect(blink_, &QTimer::timeout, this, &CUploadFirmwareProgressDialog::OnBlink);

    // From here on device messages can arrive, so the widgets and the timer they touch are created
    // first.
    if (context_.dispatcher)
        context_.dispatcher->SetConsumer(kConsumerSlot, this);
    // Set before the thread starts: a Signal that comes before the worker is scheduled must
    // already count it as running, and the worker's own final reset must come later than this.
    workerRunning_ = true;
    worker_ = std::thread([this] { WorkerLoop(); });
}

CUploadFirmwareProgressDialog::~CUploadFirmwareProgressDialog()
{
    // The worker uses this object's members, so it has to be stopped and joined before they are
    // destroyed. Destroying a joinable std::thread would also terminate the program.
    StopWorker();
    if (worker_.joinable())
        worker_.join();
    // The slot is cleared only if it still holds this dialog, so that a consumer registered since
    // then is kept.
    if (context_.dispatcher && context_.dispatcher->GetConsumer(kConsumerSlot) == this)
        context_.dispatcher->SetConsumer(kConsumerSlot, nullptr);
}

bool CUploadFirmwareProgressDialog::Setup(const std::set<int>& selection, int exerciserVariant)
{
    variant_ = exerciserVariant;
    // Cleared first, so that each early return leaves the dialog unable to start; StartRun then
    // shows the failed state at once. A missing dispatcher fails without a message box, a bad plan
    // shows its error.
    setupOk_ = false;
    if (!context_.dispatcher)
        return false;
    plan_ = PlanFirmwareUpgrade(selection, context_.record, exerciserVariant, context_.firmwareFolder);
    if (!plan_.ok) {
        uikit::MessageBox(plan_.error, kFirmwareUpgradeErrorCaption, uikit::MB_ICONWARNING, this);
        return false;
    }
    setupOk_ = true;
    return true;
}

int CUploadFirmwareProgressDialog::DoModal() { return uikit::RunModal(*this); }

bool CUploadFirmwareProgressDialog::IsRunning() const
{
    std::lock_guard lock(lock_);
    return running_;
}

int CUploadFirmwareProgressDialog::CurrentDestination() const
{
    // Takes no lock itself: callers already hold lock_, and locking a std::mutex twice on one
    // thread is not allowed. Returns -1 once current_ has passed the last image.
    return current_ < plan_.destinations.size() ? plan_.destinations[current_] : -1;
}

void CUploadFirmwareProgressDialog::Post(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam)
{
    (context_.bus ? *context_.bus : plat::MessageBus::Main()).Post(id, wParam, lParam);
}

void CUploadFirmwareProgressDialog::Beep() { QApplication::beep(); }

void CUploadFirmwareProgressDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    StartRun();
}

// The status lines, and the run's start (or its failure at once).
void CUploadFirmwareProgressDialog::StartRun()
{
    {
        // A bootloader retry comes through here as well, so the plan starts again from its first
        // image and the flags of the failed run are dropped.
        std::lock_guard lock(lock_);
        current_ = 0;
        running_ = waiting_ = signalled_ = false;
    }
    const std::vector<std::string> lines = FirmwareGroupLines(plan_, context_.record.productType);
    finalLine_ = static_cast<int>(lines.size());
    for (int i = 0; i < kLines; ++i) {
        QLabel* text = texts_[static_cast<std::size_t>(i)];
        marks_[static_cast<std::size_t>(i)]->hide();
        if (i < finalLine_) {
            text->setText(QString::fromStdString(lines[static_cast<std::size_t>(i)]));
            text->setEnabled(false);
            text->show();
        } else {
            text->setText(i == finalLine_ ? QString::fromUtf8(kDoneText) : QString());
            text->hide();
        }
    }
    bool started = false;
    if (setupOk_) {
        {
            // running_ must be true before Signal, because Fail and OnDeviceMessage ignore
            // everything while it is false.
            std::lock_guard lock(lock_);
            running_ = true;
        }
        button_->setText(QStringLiteral("Abort"));
        busy_ = true;
        blinkTicks_ = 0;
        blink_->start();
        started = Signal();
        if (!started) {
            Fail(1, 0);
            return;
        }
    }
    // Reached only when Setup did not succeed. Fail would return at once here, as running_ was
    // never set, so the result line is filled in directly. busy_ stays false and the button closes
    // the dialog.
    if (!started) {
        marks_[static_cast<std::size_t>(finalLine_)]->SetMark(CTransparentBitmap::kFailureMark);
        marks_[static_cast<std::size_t>(finalLine_)]->show();
        texts_[static_cast<std::size_t>(finalLine_)]->setText(QString::fromUtf8(kFailedText));
        texts_[static_cast<std::size_t>(finalLine_)]->setEnabled(true);
        texts_[static_cast<std::size_t>(finalLine_)]->show();
        Post(kMsgFirmwareFailed, 1, 0);
        Beep();
    }
}

bool CUploadFirmwareProgressDialog::Signal()
{
    {
        std::lock_guard lock(lock_);
        // A false result means the worker has ended or was told to, and the caller must fail the
        // run, since nobody would pick up the signal.
        if (!workerRunning_ || stop_)
            return false;
        // The flag, not the notification, carries the request: if the worker is still finishing
        // the last image, it finds signalled_ set when it comes back to wait.
        signalled_ = true;
        waiting_ = false;
    }
    wake_.notify_all();
    return true;
}

void CUploadFirmwareProgressDialog::StopWorker()
{
    {
        std::lock_guard lock(lock_);
        stop_ = true;
    }
    wake_.notify_all();
}

void CUploadFirmwareProgressDialog::ShowImageLine(int destination)
{
    // Runs on the dialog's thread, queued by the worker when an image starts. A negative line
    // means that the destination has no status line, and an empty text keeps the group's current
    // one.
    const int line = FirmwareGroupLineOf(plan_, destination);
    if (line < 0)
        return;
    QLabel* text = texts_[static_cast<std::size_t>(line)];
    const std::string position = FirmwareImageLineText(destination, plan_.counts, context_.record.productType);
    if (!position.empty())
        text->setText(QString::fromStdString(position));
    text->setEnabled(true);
}

void CUploadFirmwareProgressDialog::OnBlink()
{
    int destination = -1;
    bool waiting = false;
    {
        std::lock_guard lock(lock_);
        destination = CurrentDestination();
        waiting = waiting_ && running_;
    }
    // The connection is checked only while a result is awaited. The worker is then asleep and
    // sends nothing, so this check is what ends the run if the link drops. The lock is released
    // before this point because Fail takes it again.
    if (waiting && context_.connectionState && context_.connectionState() != 1) {
        Fail(1, 0);
        return;
    }
    const int line = FirmwareGroupLineOf(plan_, destination);
    if (line < 0)
        return;
    // Toggles on each second tick, so with the default 300 ms the line changes every 600 ms.
    if (++blinkTicks_ % 2 == 0)
        texts_[static_cast<std::size_t>(line)]->setEnabled(!texts_[static_cast<std::size_t>(line)]->isEnabled());
}

// Returning false leaves the message with the caller; returning true means it was deleted here. It
// changes widgets directly, so it must be called on the dialog's thread.
bool CUploadFirmwareProgressDialog::OnDeviceMessage(CMessage* message)
{
    if (!message)
        return false;
    const std::uint16_t command = message->GetCommand();
    if (command != HOST_CMD_FIRMWARE_UPLOAD_STATUS && command != HOST_CMD_ANALYZER_104)
        return false;
    std::uint32_t words[2] = {0, 0};
    const std::uint32_t length = message->GetPayloadLength();
    // Reads only words that lie fully inside the payload. With 6 bytes the first word is read, the
    // second stays 0, and the length test below marks the message as incomplete.
    for (std::uint32_t i = 0; i < 2 && (i + 1) * 4 <= length; ++i)
        words[i] = qb::comm::ReadLe32(message->GetPayload() + i * 4);
    const bool complete = length >= 8;
    delete message;

    std::unique_lock lock(lock_);
    // A result that arrives after an abort or a failure is consumed without effect.
    if (!running_)
        return true;
    if (command == HOST_CMD_ANALYZER_104) {
        // With waiting_ false the worker may still be sending blocks of this image, so it is told
        // to stop. For other codes, or when the image is already sent, it stays alive, which a
        // bootloader retry needs.
        if (words[0] == 1 && !waiting_) {
            stop_ = true;   // the worker ends before its next block
            lock.unlock();
            wake_.notify_all();
        } else {
            // Fail, Done and Signal all take lock_, so each path from here on unlocks before
            // calling them.
            lock.unlock();
        }
        Fail(words[0], words[1]);
        return true;
    }
    const int destination = CurrentDestination();
    // The status must name the image now in progress and carry 1 as its result. While destination
    // 2 is being uploaded, the words {2, 1} advance the run; {3, 1} or {2, 0} fail it.
    if (!complete || static_cast<int>(words[0]) != destination || words[1] != 1) {
        lock.unlock();
        Fail(1, 0);
        return true;
    }
    // Moves on before Signal, because the worker reads the current destination when it wakes.
    ++current_;
    const bool last = current_ >= plan_.destinations.size();
    lock.unlock();
    // A group line can cover several images, so it gets its mark only with the image that
    // completes it. Its text is enabled again because blinking may have left it greyed.
    if (CompletesFirmwareLine(plan_, destination)) {
        const int line = FirmwareGroupLineOf(plan_, destination);
        marks_[static_cast<std::size_t>(line)]->SetMark(CTransparentBitmap::kSuccessMark);
        marks_[static_cast<std::size_t>(line)]->show();
        texts_[static_cast<std::size_t>(line)]->setEnabled(true);
        blink_->stop();
    }
    if (last) {
        Done();
        return true;
    }
    blinkTicks_ = 0;
    blink_->start();
    if (!Signal())
        Fail(1, 0);
    return true;
}

void CUploadFirmwareProgressDialog::Fail(std::uint32_t code, std::uint32_t flags)
{
    int destination = -1;
    {
        std::lock_guard lock(lock_);
        // Several sources can report the same breakdown: the worker, the blink timer and the
        // device. The first one clears running_ and the rest return here, so the failure is shown
        // and posted once.
        if (!running_)
            return;
        running_ = waiting_ = false;
        destination = CurrentDestination();
    }
    blink_->stop();
    const int line = FirmwareGroupLineOf(plan_, destination);
    if (line >= 0) {
        marks_[static_cast<std::size_t>(line)]->SetMark(CTransparentBitmap::kFailureMark);
        marks_[static_cast<std::size_t>(line)]->show();
        texts_[static_cast<std::size_t>(line)]->setEnabled(true);
    }
    marks_[static_cast<std::size_t>(finalLine_)]->SetMark(CTransparentBitmap::kFailureMark);
    marks_[static_cast<std::size_t>(finalLine_)]->show();
    texts_[static_cast<std::size_t>(finalLine_)]->setText(QString::fromUtf8(kFailedText));
    texts_[static_cast<std::size_t>(finalLine_)]->setEnabled(true);
    texts_[static_cast<std::size_t>(finalLine_)]->show();
    if (code == 2 && (flags & kFirmwareBootloaderFlag)) {
        // Queued, so that the message handler that led here returns before the modal question
        // opens. The failed message is held back until the user has answered.
        QMetaObject::invokeMethod(this, [this] { BootloaderRetry(); }, Qt::QueuedConnection);   // stays busy
        return;
    }
    Post(kMsgFirmwareFailed, code, static_cast<std::intptr_t>(flags));
    Beep();
    button_->setText(QStringLiteral("Close"));
    busy_ = false;
}

void CUploadFirmwareProgressDialog::BootloaderRetry()
{
    const std::string text =
        SmallBoard(context_.record.productType)
            ? "Failed to upgrade the bootloader.\nSet SW3 switch 1 to ON before upgrading the bootloader!\nSelect OK to restart the upgrade."
            : "Failed to upgrade the bootloader.\nSet SW3 switch 1 on the the SAM module to ON before upgrading the bootloader!\nSelect OK to restart the upgrade.";
    if (uikit::MessageBox(text, kFirmwareUpgradeErrorCaption, uikit::MB_ICONWARNING | uikit::MB_OKCANCEL, this) ==
        uikit::IDOK) {
        // OK runs the whole plan again, not just the bootloader. This works only while the worker
        // is alive; otherwise Signal refuses and the run fails.
        StartRun();
        return;
    }
    // The user declined, so the message that Fail held back is posted now with the same code and
    // the bootloader flag.
    Post(kMsgFirmwareFailed, 2, kFirmwareBootloaderFlag);
    Beep();
    button_->setText(QStringLiteral("Close"));
    busy_ = false;
}

void CUploadFirmwareProgressDialog::Done()
{
    {
        std::lock_guard lock(lock_);
        if (!running_)
            return;
        // With running_ cleared under the lock, a late status or a queued Fail can no longer
        // change the finished display.
        running_ = waiting_ = false;
    }
    blink_->stop();
    marks_[static_cast<std::size_t>(finalLine_)]->SetMark(CTransparentBitmap::kSuccessMark);
    marks_[static_cast<std::size_t>(finalLine_)]->show();
    texts_[static_cast<std::size_t>(finalLine_)]->setText(QString::fromUtf8(kDoneText));
    texts_[static_cast<std::size_t>(finalLine_)]->setEnabled(true);
    texts_[static_cast<std::size_t>(finalLine_)]->show();
    Post(kMsgFirmwareDone, 0, 0);
    button_->setText(QStringLiteral("Close"));
    busy_ = false;
}

void CUploadFirmwareProgressDialog::OnButton()
{
    // The button has two roles. While busy it aborts and leaves the dialog open, so that the marks
    // can be read; the next press goes on to the part below and closes it.
    if (busy_) {
        StopWorker();   // under the lock: no device message leaves after this
        bool wasRunning = false;
        int destination = -1;
        {
            std::lock_guard lock(lock_);
            wasRunning = running_;
            running_ = waiting_ = false;
            destination = CurrentDestination();
        }
        // Busy without running means that a bootloader failure is already on display and its retry
        // is pending. Then there is nothing to mark or post, and only the button is released.
        if (wasRunning) {
            blink_->stop();
            const int line = FirmwareGroupLineOf(plan_, destination);
            if (line >= 0) {
                marks_[static_cast<std::size_t>(line)]->SetMark(CTransparentBitmap::kFailureMark);
                marks_[static_cast<std::size_t>(line)]->show();
            }
            marks_[static_cast<std::size_t>(finalLine_)]->SetMark(CTransparentBitmap::kFailureMark);
            marks_[static_cast<std::size_t>(finalLine_)]->show();
            texts_[static_cast<std::size_t>(finalLine_)]->setText(QString::fromUtf8(kAbortedText));
            texts_[static_cast<std::size_t>(finalLine_)]->setEnabled(true);
            texts_[static_cast<std::size_t>(finalLine_)]->show();
            Post(kMsgFirmwareAborted, 0, 0);
            Beep();
        }
        button_->setText(QStringLiteral("Close"));
        busy_ = false;
        return;
    }
    const std::int32_t type = context_.record.productType;
    if (plan_.Has(FIRMWARE_DEST_BOOTLOADER))
        uikit::MessageBox(SmallBoard(type) ? "Bootloader has been upgraded.\nSet SW3 switch 1 to OFF (default)!"
                                           : "Bootloader has been upgraded.\nSet SW3 switch 1 on the the SAM module to OFF (default)!",
                          kInfoCaption, uikit::MB_ICONINFORMATION, this);
    if ((type == 6 || type == 7) && plan_.Has(FIRMWARE_DEST_CHECKER_FIRST))
        uikit::MessageBox("The Spartan configuration image has been upgraded.\nThe Halvarex device must be power cycled "
                          "for the upgrade to take effect.",
                          kInfoCaption, uikit::MB_ICONINFORMATION, this);
    accept();
}

void CUploadFirmwareProgressDialog::reject()
{
    // Escape and the window's close box act as the button.
    OnButton();
}

// ---- The worker ------------------------------------------------------------

void CUploadFirmwareProgressDialog::WorkerLoop()
{
    for (;;) {
        int destination = -1;
        {
            std::unique_lock lock(lock_);
            // The predicate covers a signal or stop given before the worker got here, as well as
            // spurious wakeups. stop_ is tested first below, so a stop wins over a pending signal.
            wake_.wait(lock, [&] { return signalled_ || stop_; });
            if (stop_)
                break;
            signalled_ = false;
            // Copied under the lock, because the dialog's thread moves current_ on when a result
            // arrives.
            destination = CurrentDestination();
        }
        QMetaObject::invokeMethod(this, [this, destination] { ShowImageLine(destination); }, Qt::QueuedConnection);
        Post(kMsgFirmwareProgress, static_cast<std::uintptr_t>(destination), 0);
        if (!UploadImage(destination)) {
            // Queued because Fail changes widgets. After a stop requested by the button or the
            // device, running_ is normally false already and the call does nothing.
            QMetaObject::invokeMethod(this, [this] { Fail(1, 0); }, Qt::QueuedConnection);
            break;
        }
        std::lock_guard lock(lock_);
        if (!signalled_)   // the result may already have started the next image
            waiting_ = true;
    }
    std::lock_guard lock(lock_);
    // Both ways out of the loop come here, and from now on Signal returns false instead of waking
    // a thread that has gone.
    workerRunning_ = false;
}

bool CUploadFirmwareProgressDialog::Send(std::uint16_t command, const std::vector<std::uint8_t>& payload)
{
    // The lock is held during the send, so StopWorker waits for a message under way and none
    // follows it. The send function must therefore not call back into this dialog on the same
    // thread, as that would deadlock on lock_.
    std::lock_guard lock(lock_);
    if (stop_)
        return false;
    CMessage* message = new CMessage(command, 0, static_cast<std::uint32_t>(payload.size()),
                                     payload.empty() ? nullptr : payload.data());
    if (context_.send)
        return context_.send(&message);
    return context_.dispatcher && context_.dispatcher->SendMessage(&message);
}

// Sends START, the blocks in order and END for one image, on the worker thread. On false
// WorkerLoop fails the run and ends the thread; only an unopened file also gets its own message
// box.
bool CUploadFirmwareProgressDialog::UploadImage(int destination)
{
    const std::string path = plan_.PathOf(destination);
    std::FILE* file = plat::OpenRegularFileStream(path);
    if (!file) {
        const std::string text = "Cannot open " + path + ".\nUnable to continue upload";
        QMetaObject::invokeMethod(
            this, [this, text] { uikit::MessageBox(text, kFirmwareUpgradeErrorCaption, uikit::MB_ICONWARNING, this); },
            Qt::QueuedConnection);
        return false;
    }
    // Closes the file on each of the many returns below.
    struct Closer {
        std::FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{file};
    long fileSize = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        fileSize = std::ftell(file);
    // long may have 64 bits, so the size is limited before it is narrowed to 32. A failed seek or
    // ftell leaves it negative and is caught here too.
    if (fileSize < 0 || fileSize > 0x7FFFFFFFL || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    std::uint32_t size = static_cast<std::uint32_t>(fileSize);
    // These images start with a 24-byte header that is not sent. Reading it leaves the file
    // positioned at the first data byte, and the size shrinks to match: a file of 20504 bytes is
    // announced as 20480.
    if (destination >= FIRMWARE_DEST_CHECKER_FIRST) {
        std::uint8_t header[24];
        if (size < sizeof header || std::fread(header, 1, sizeof header, file) != sizeof header)
            return false;
        size -= sizeof header;
    }
    const std::uint32_t blocks = FirmwareBlockCount(size);
    if (!Send(HOST_CMD_FIRMWARE_UPLOAD_START, FirmwareStartPayload(static_cast<std::uint32_t>(destination), size)))
        return false;
    std::vector<std::uint8_t> data(kFirmwareBlockBytes);
    std::uint32_t remaining = size, index = 0;
    int lastPercent = 0;
    while (remaining > 0) {
        {
            std::lock_guard lock(lock_);
            if (stop_)
                return false;
        }
        // Never sends more blocks than the count worked out from the size, and also keeps a count
        // of 0 from reaching the division below.
        if (index >= blocks)
            return false;
        // The last block may be short: 25000 bytes go out as 10240, 10240 and 4520.
        const std::uint32_t n = std::min(remaining, kFirmwareBlockBytes);
        if (std::fread(data.data(), 1, n, file) != n)
            return false;
        if (!Send(HOST_CMD_FIRMWARE_UPLOAD_BLOCK,
                  FirmwareBlockPayload(static_cast<std::uint32_t>(destination), index, data.data(), n)))
            return false;
        ++index;
        remaining -= n;
        // Posted only when the whole number changes. With 200 blocks the first gives 0 and is
        // skipped, the second gives 1 and is posted.
        const int percent = static_cast<int>(std::uint64_t{index} * 100 / blocks);
        if (percent != lastPercent && percent <= 100) {
            lastPercent = percent;
            Post(kMsgFirmwareProgress, static_cast<std::uintptr_t>(destination), percent);
        }
    }
    return Send(HOST_CMD_FIRMWARE_UPLOAD_END, {});
}
