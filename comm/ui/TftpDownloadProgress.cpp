/*
 * Runs one emergency upload from start to result, with running_ deciding what each event may do.
 * Showing the dialog starts the upload through the dispatcher, so SetDispatcher must come before
 * DoModal. OnUploadDone and OnUploadFailed report the end from outside, and both lead to Finish,
 * which stops the blinking and turns the button into Close. The status text stays readable after
 * the dialog has closed.
 */
#include "comm/ui/TftpDownloadProgress.h"

#include "comm/CommDispatcher.h"
#include "comm/ui/TransparentBitmap.h"

#include "uikit/ModalDialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

CTftpDownloadProgress::CTftpDownloadProgress(QWidget* parent, int blinkMs) : QDialog(parent)
{
    setObjectName(QStringLiteral("TftpDownloadProgress"));
    setWindowTitle(QStringLiteral("Firmware Upload Progress"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Upload Status"), this);
    auto* grid = new QGridLayout(group);
    firstMark_ = new CTransparentBitmap(group);
    firstMark_->setObjectName(QStringLiteral("Mark23047"));
    uploading_ = new QLabel(QStringLiteral("Uploading Firmware ..."), group);
    uploading_->setObjectName(QStringLiteral("Text23040"));
    resultMark_ = new CTransparentBitmap(group);
    resultMark_->setObjectName(QStringLiteral("Mark23046"));
    result_ = new QLabel(QStringLiteral("Upload Done"), group);
    result_->setObjectName(QStringLiteral("Text23044"));
    grid->addWidget(firstMark_, 0, 0);
    grid->addWidget(uploading_, 0, 1);
    grid->addWidget(resultMark_, 1, 0);
    grid->addWidget(result_, 1, 1);
    layout->addWidget(group);
    button_ = new QPushButton(QStringLiteral("&Abort"), this);
    button_->setObjectName(QStringLiteral("Button23037"));
    connect(button_, &QPushButton::clicked, this, &CTftpDownloadProgress::OnButton);
    layout->addWidget(button_);
    blink_ = new QTimer(this);
    // The timer is only set up here; showEvent starts it once the upload has been accepted.
    blink_->setInterval(blinkMs);
    connect(blink_, &QTimer::timeout, this, &CTftpDownloadProgress::OnBlink);
}

int CTftpDownloadProgress::DoModal() { return uikit::RunModal(*this); }

void CTftpDownloadProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    firstMark_->hide();
    resultMark_->hide();
    result_->hide();
    uploading_->setEnabled(true);
    // A missing dispatcher is treated like a refused start.
    if (dispatcher_ && dispatcher_->StartEmergencyUpload()) {
        running_ = true;
        button_->setText(QStringLiteral("Abort"));
        blinkTicks_ = 0;
        blink_->start();
    } else {
        // OnUploadFailed does nothing unless running_ is set, so it is raised for a moment even
        // though no upload started.
        running_ = true;   // the failed state is shown at once
        OnUploadFailed();
    }
}

void CTftpDownloadProgress::OnBlink()
{
    // Toggles on every second tick, so with the default interval of 300 ms the text changes every
    // 600 ms.
    if (++blinkTicks_ % 2 == 0)
        uploading_->setEnabled(!uploading_->isEnabled());
}

void CTftpDownloadProgress::Finish(bool done, const char* text)
{
    // Clearing this first makes the result final: a later done or failed report finds running_
    // false and is ignored.
    running_ = false;
    blink_->stop();
    // The blinking may have stopped in its greyed phase, so the text is put back to normal.
    uploading_->setEnabled(true);
    const int mark = done ? CTransparentBitmap::kSuccessMark : CTransparentBitmap::kFailureMark;
    firstMark_->SetMark(mark);
    resultMark_->SetMark(mark);
    firstMark_->show();
    resultMark_->show();
    statusText_ = text;
    result_->setText(QString::fromUtf8(text));
    result_->show();
    button_->setText(QStringLiteral("&Close"));
}

void CTftpDownloadProgress::OnUploadDone()
{
    if (running_)
        Finish(true, "Upload Done");
}

void CTftpDownloadProgress::OnUploadFailed()
{
    if (running_)
        Finish(false, "Upload Failed");
}

void CTftpDownloadProgress::OnButton()
{
    // A finished upload closes with Accepted whether it succeeded, failed or was aborted.
    if (!running_) {
        accept();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool aborted = dispatcher_ && dispatcher_->AbortEmergencyUpload();
    QApplication::restoreOverrideCursor();
    if (aborted) {
        // Finish writes "Upload Failed", so the abort text has to be set after this call.
        OnUploadFailed();
        statusText_ = "Upload Aborted";
        result_->setText(QString::fromUtf8("Upload Aborted"));
    } else {
        // running_ and the timer are left as they are, so the button can try the abort again and a
        // later result still replaces this text.
        statusText_ = "Abort Failed, upload continues";
        result_->setText(QString::fromUtf8("Abort Failed, upload continues"));
        result_->show();
    }
}

// Escape and the window's close button act like the button, so they ask for an abort during an
// upload and do not close the dialog.
void CTftpDownloadProgress::reject()
{
    OnButton();
}
