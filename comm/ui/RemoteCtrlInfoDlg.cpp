/*
 * Shows a warning with Yes and No and counts down once a second until one is chosen. The timer is
 * created stopped and starts when the box is first shown. Each Tick updates the remaining time and
 * beeps, and the last one accepts the dialog exactly as Yes does, so DoModal cannot tell the two
 * apart.
 */
#include "comm/ui/RemoteCtrlInfoDlg.h"

#include "uikit/ModalDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

CRemoteCtrlInfoDlg::CRemoteCtrlInfoDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RemoteCtrlInfoDlg"));
    setWindowTitle(QStringLiteral("Remote Control Request"));
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("Message"));
    message_->setWordWrap(true);
    grid->addWidget(message_, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Remaining time before forced disconnect:"), this), 1, 1);
    remainingLabel_ = new QLabel(this);
    remainingLabel_->setObjectName(QStringLiteral("Remaining"));
    grid->addWidget(remainingLabel_, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* yes = new QPushButton(QStringLiteral("Yes"), this);
    yes->setObjectName(QStringLiteral("Yes"));
    auto* no = new QPushButton(QStringLiteral("No"), this);
    no->setObjectName(QStringLiteral("No"));
    buttons->addWidget(yes);
    buttons->addWidget(no);
    grid->addLayout(buttons, 2, 0, 1, 3);
    connect(yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
    remainingLabel_->setText(RemainingText());
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &CRemoteCtrlInfoDlg::Tick);
}

void CRemoteCtrlInfoDlg::SetMessageText(const std::string& text) { message_->setText(QString::fromStdString(text)); }

QString CRemoteCtrlInfoDlg::MessageText() const { return message_->text(); }

QString CRemoteCtrlInfoDlg::RemainingText() const { return QStringLiteral("%1 sec").arg(remaining_); }

// Everything but acceptance gives 2, so dismissing the box with Escape keeps the device just as No
// does.
int CRemoteCtrlInfoDlg::DoModal() { return uikit::RunModal(*this) == QDialog::Accepted ? 1 : 2; }

void CRemoteCtrlInfoDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The box can be shown again while counting; restarting a running timer would begin the
    // current second anew.
    if (!timer_->isActive()) timer_->start();
    // Caption and task bar button flash until the box closes or is answered.
    QApplication::alert(this, 0);
}

// From 120, the first 119 ticks each update the label and beep, and the 120th stops the timer and
// accepts without a beep. The guard ignores calls after zero, so the dialog is not accepted twice.
void CRemoteCtrlInfoDlg::Tick() {
    if (remaining_ <= 0) return;
    if (--remaining_ == 0) {
        timer_->stop();
        accept();
        return;
    }
    remainingLabel_->setText(RemainingText());
    QApplication::beep();
    ++beeps_;
}
