/*
 * Checks a range of packets on a worker thread and shows the findings in a report. StartCheck
 * copies the range and mode under lock_ and wakes WorkerLoop, which runs one check at a time
 * through SerialPacketChecker. The worker touches no widget: report lines, progress and the end of
 * a check go to the GUI thread as queued calls. stop_ ends both a running check and the thread,
 * and StopWorker has to join that thread before the trace or the dialog goes.
 */
#include "trace/serial/ui/CTraceCheckDlg.h"

#include "grid/ui/CHistoryCtrl.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTraceCheckSource.h"

#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <memory>

CTraceCheckDlg::CTraceCheckDlg(CSerialTrace& trace, QWidget* parent, ISerialCheckSource* source)
    : QDialog(parent), trace_(trace), source_(source)
{
    setWindowTitle(QStringLiteral("Trace Verifcation"));
    const SerialTraceInfo_T info = trace_.GetTraceInfo();
    // Trigger and count are taken once, so the limits used for clamping and checking do not follow
    // a trace that grows while the dialog is open.
    trigger_ = info.triggerIndex;
    count_ = info.packetCount;
    auto* top = new QVBoxLayout(this);
    auto* rangeRow = new QHBoxLayout;
    fromEdit_ = new QLineEdit(this);
    toEdit_ = new QLineEdit(this);
    // These validators admit any int; the trace's own limits are applied when the edit is left.
    fromEdit_->setValidator(new QIntValidator(fromEdit_));
    toEdit_->setValidator(new QIntValidator(toEdit_));
    rangeRow->addWidget(new QLabel(QStringLiteral("From:"), this));
    rangeRow->addWidget(fromEdit_);
    rangeRow->addWidget(new QLabel(QStringLiteral("To:"), this));
    rangeRow->addWidget(toEdit_);
    top->addLayout(rangeRow);
    // A single ampersand marks the access key, a double one shows as an ampersand.
    const char* modes[3] = {"Check &CRCs", "Check &Sequence Numbers", "C&heck CRCs && Sequence Numbers"};
    for (int m = 0; m < 3; ++m) {
        modeButtons_[m] = new QRadioButton(QString::fromLatin1(modes[m]), this);
        top->addWidget(modeButtons_[m]);
    }
    auto* group = new QGroupBox(QStringLiteral("Verification Result"), this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(5, 5, 5, 5);
    report_ = new grid::CHistoryCtrl(group, 1024);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPixelSize(13);
    report_->setFont(courier);
    groupLayout->addWidget(report_);
    top->addWidget(group, 1);
    auto* bottom = new QHBoxLayout;
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->hide();
    percent_ = new QLabel(this);
    percent_->hide();
    verifyButton_ = new QPushButton(QStringLiteral("&Verify"), this);
    verifyButton_->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    bottom->addWidget(progress_, 1);
    bottom->addWidget(percent_);
    bottom->addWidget(verifyButton_);
    bottom->addWidget(cancel);
    top->addLayout(bottom);
    connect(verifyButton_, &QPushButton::clicked, this, &CTraceCheckDlg::StartCheck);
    connect(cancel, &QPushButton::clicked, this, &CTraceCheckDlg::reject);
    connect(fromEdit_, &QLineEdit::editingFinished, this, &CTraceCheckDlg::OnFromLeft);
    connect(toEdit_, &QLineEdit::editingFinished, this, &CTraceCheckDlg::OnToLeft);
    connect(report_, &grid::CHistoryCtrl::contextMenuWanted, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* copy = menu.addAction(QStringLiteral("&Copy\tCtrl+C"));
        copy->setEnabled(report_->HasSelection());
        QAction* clear = menu.addAction(QStringLiteral("C&lear Report Buffer"));
        // A menu closed without a choice gives null, which matches neither action.
        QAction* chosen = menu.exec(at);
        if (chosen == copy)
            CopyReport();
        else if (chosen == clear)
            report_->ClearHistory();
    });
    // Started last, since the calls the worker posts use the widgets built above.
    worker_ = std::thread([this] { WorkerLoop(); });
}

CTraceCheckDlg::~CTraceCheckDlg()
{
    // The edits lose their focus while the widgets go: no leave handlers then.
    fromEdit_->disconnect(this);
    toEdit_->disconnect(this);
    // The thread uses members of this object, and destroying a std::thread that is still joinable
    // ends the program.
    StopWorker();
}

void CTraceCheckDlg::StopWorker()
{
    {
        // Set under the lock so that the worker cannot miss the wake-up between testing its
        // condition and going to sleep.
        std::lock_guard<std::mutex> guard(lock_);
        stop_.store(true);
    }
    wake_.notify_all();
    // Makes a second call harmless: the destructor calls this again after a caller has already
    // joined the worker.
    if (worker_.joinable())
        worker_.join();
}

void CTraceCheckDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; they must not overwrite what the user has typed.
    if (event->spontaneous())
        return;
    fromEdit_->setText(QString::number(from_));
    toEdit_->setText(QString::number(to_));
    if (crcOnly_)
        mode_ = 0;
    // A mode of -1 leaves all three buttons unchecked; StartCheck then runs mode 0.
    if (mode_ >= 0 && mode_ < 3)
        modeButtons_[mode_]->setChecked(true);
    for (QRadioButton* b : modeButtons_)
        b->setEnabled(!crcOnly_);
}

void CTraceCheckDlg::CopyReport()
{
    if (report_->HasSelection())
        report_->CopySelection();
}

int CTraceCheckDlg::ClampLine(int line) const
{
    return int(SerialPacketChecker::ClampLine(line, trigger_, count_));
}

void CTraceCheckDlg::OnFromLeft()
{
    // Text that is no number counts as 0 before clamping. The other edit is pushed along to keep
    // the range in order: From 50 with To 20 makes To 50.
    const int from = ClampLine(fromEdit_->text().toInt());
    fromEdit_->setText(QString::number(from));
    if (toEdit_->text().toInt() < from)
        toEdit_->setText(QString::number(from));
}

void CTraceCheckDlg::OnToLeft()
{
    // The mirror of OnFromLeft: To 20 with From 50 pulls From down to 20.
    const int to = ClampLine(toEdit_->text().toInt());
    toEdit_->setText(QString::number(to));
    if (fromEdit_->text().toInt() > to)
        fromEdit_->setText(QString::number(to));
}

void CTraceCheckDlg::StartCheck()
{
    from_ = fromEdit_->text().toInt();
    to_ = toEdit_->text().toInt();
    for (int m = 0; m < 3; ++m)
        if (modeButtons_[m]->isChecked())
            mode_ = m;
    if (crcOnly_)
        mode_ = 0;
    {
        // One check at a time. checking_ is set here and not by the worker, so IsChecking is true
        // as soon as the request is accepted.
        std::lock_guard<std::mutex> guard(lock_);
        if (checking_.load() || startPending_)
            return;
        startPending_ = true;
        checking_.store(true);
        // The worker reads these copies, so later changes to from_, to_ and mode_ do not reach a
        // check under way.
        runFrom_ = from_;
        runTo_ = to_;
        runMode_ = mode_ < 0 ? 0 : mode_;
    }
    verifyButton_->setEnabled(false);
    progress_->setValue(0);
    percent_->setText(QStringLiteral("0%"));
    progress_->show();
    percent_->show();
    wake_.notify_all();
}

void CTraceCheckDlg::reject()
{
    // A running check polls this flag. The thread is not joined here, so closing does not wait for
    // it; StopWorker does that.
    stop_.store(true);
    QDialog::reject();
}

void CTraceCheckDlg::WorkerLoop()
{
    for (;;) {
        int from = 0, to = 0, mode = 0;
        {
            std::unique_lock<std::mutex> guard(lock_);
            wake_.wait(guard, [this] { return stop_.load() || startPending_; });
            if (stop_.load())
                return;
            // The request is taken and copied under the lock, and the check then runs without it,
            // so the GUI thread never waits for a whole check.
            startPending_ = false;
            from = runFrom_;
            to = runTo_;
            mode = runMode_;
        }
        RunCheck(from, to, mode);
        // Cleared before the button is enabled again, or a quick click could be refused by
        // StartCheck.
        checking_.store(false);
        if (stop_.load())
            return;
        // Widgets belong to the GUI thread, hence the queued call. It arrives after the lines
        // posted by the check, as they went into the same queue before it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                progress_->hide();
                percent_->hide();
                verifyButton_->setEnabled(true);
            },
            Qt::QueuedConnection);
    }
}

void CTraceCheckDlg::RunCheck(int from, int to, int mode)
{
    // Declared outside the if so that the worker's own source lives until Run returns.
    std::unique_ptr<CSerialTraceCheckSource> own;
    ISerialCheckSource* source = source_;
    if (!source) {
        own = std::make_unique<CSerialTraceCheckSource>(trace_);
        source = own.get();
    }
    SerialPacketChecker::Range range;
    range.first = from;
    range.last = to;
    range.trigger = trigger_;
    range.count = count_;
    // Mode 0 checks CRCs, 1 sequence numbers, 2 both: mode 2 passes both tests, mode 1 fails this
    // one.
    range.checkCrc = mode != 1;
    range.checkSequence = mode > 0;
    range.storeQualified = crcOnly_;
    SerialPacketChecker(SerialPacketChecker::Style::Dialog)
        .Run(
            *source, range,
            [this](int colour, const std::string& text) {
                // Converted and captured by value, because the queued call runs after this
                // callback has returned.
                const QString line = QString::fromStdString(text);
                QMetaObject::invokeMethod(
                    this,
                    [this, colour, line] {
                        if (colour == 2)
                            report_->AddLine(line, QColor(0xFF, 0, 0), report_->palette().base().color());
                        else
                            report_->AddLine(line);
                    },
                    Qt::QueuedConnection);
            },
            [this](int percent) {
                QMetaObject::invokeMethod(
                    this,
                    [this, percent] {
                        progress_->setValue(percent);
                        percent_->setText(QStringLiteral("%1%").arg(percent));
                    },
                    Qt::QueuedConnection);
            },
            &stop_);
}
