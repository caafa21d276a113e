/*
 * Handles one request for firmware, from naming the instrument to applying the watchdog choice.
 * OnUpload hides this dialog, runs the progress dialog modally and comes back with its status
 * text. While that inner dialog is open, upload results given to this class are passed on to it;
 * at other times they are dropped. The watchdog box takes effect only on closing, when OnClose
 * tells the dispatcher.
 */
#include "comm/ui/TftpDownloadReqDialog.h"

#include "comm/CommDispatcher.h"
#include "comm/ui/TftpDownloadProgress.h"

#include "platform/Socket.h"
#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CTftpDownloadReqDialog::CTftpDownloadReqDialog(QWidget* parent, int blinkMs) : QDialog(parent), blinkMs_(blinkMs)
{
    setObjectName(QStringLiteral("TftpDownloadReqDialog"));
    setWindowTitle(QStringLiteral("Firmware Emergency Upload Request"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    address_ = new QLabel(this);
    address_->setObjectName(QStringLiteral("Text23009"));
    serial_ = new QLabel(this);
    serial_->setObjectName(QStringLiteral("Text23007"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Text23032"));
    form->addRow(QStringLiteral("Address:"), address_);
    form->addRow(QStringLiteral("Serial Number:"), serial_);
    form->addRow(QStringLiteral("Upload Status:"), status_);
    layout->addLayout(form);
    auto* group = new QGroupBox(QStringLiteral("Firmware Watchdog Setting"), this);
    auto* groupLayout = new QVBoxLayout(group);
    watchdog_ = new QCheckBox(QStringLiteral("Watchdog Enabled"), group);
    watchdog_->setObjectName(QStringLiteral("Box23001"));
    watchdog_->setToolTip(QStringLiteral("Keep listening for instruments that ask for firmware"));
    groupLayout->addWidget(watchdog_);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    upload_ = new QPushButton(QStringLiteral("&Upload"), this);
    upload_->setObjectName(QStringLiteral("Button23003"));
    upload_->setToolTip(QStringLiteral("Send the rescue firmware image to the instrument"));
    close_ = new QPushButton(QStringLiteral("&Close"), this);
    close_->setObjectName(QStringLiteral("ButtonClose"));
    buttons->addWidget(upload_);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    connect(upload_, &QPushButton::clicked, this, &CTftpDownloadReqDialog::OnUpload);
    connect(close_, &QPushButton::clicked, this, &CTftpDownloadReqDialog::OnClose);
    status_->setText(QStringLiteral("Upload Requested"));
}

// Defined here, where CTftpDownloadProgress is a complete type, because the unique_ptr member
// needs that to delete it.
CTftpDownloadReqDialog::~CTftpDownloadReqDialog() = default;

void CTftpDownloadReqDialog::SetInstrument(std::uint32_t address, std::uint32_t serialNumber)
{
    address_->setText(QString::fromStdString(plat::FormatIPv4(address)));
    serial_->setText(QString::number(serialNumber));
}

// Changes only the box; the dispatcher hears of it in OnClose.
void CTftpDownloadReqDialog::SetWatchdogEnabled(bool on) { watchdog_->setChecked(on); }

int CTftpDownloadReqDialog::DoModal() { return uikit::RunModal(*this); }

void CTftpDownloadReqDialog::OnUpload()
{
    // Each upload gets a fresh progress dialog, replacing one left from an earlier run. Its parent
    // is this dialog's parent, since this dialog is hidden meanwhile.
    progress_ = std::make_unique<CTftpDownloadProgress>(parentWidget(), blinkMs_);
    // Must precede DoModal, because showing the progress dialog starts the upload and without a
    // dispatcher it fails at once.
    progress_->SetDispatcher(dispatcher_);
    hide();
    // Set before the modal loop, since results arrive while DoModal is still running.
    progressOpen_ = true;
    // The progress dialog accepts on closing after any result, so a failed or aborted upload also
    // uses up the request.
    if (progress_->DoModal() == QDialog::Accepted)
        upload_->setEnabled(false);   // one upload per request
    progressOpen_ = false;
    // The progress object outlives its modal loop, so its final text can still be read here.
    status_->setText(QString::fromStdString(progress_->GetStatusText()));
    show();
}

void CTftpDownloadReqDialog::OnUploadFailed()
{
    // The pointer stays set after the progress dialog has closed, so the flag is what tells
    // whether a result still has a receiver.
    if (progressOpen_ && progress_)
        progress_->OnUploadFailed();
}

void CTftpDownloadReqDialog::OnUploadDone()
{
    if (progressOpen_ && progress_)
        progress_->OnUploadDone();
}

void CTftpDownloadReqDialog::OnClose()
{
    // Without a dispatcher the choice has nowhere to go and the dialog just closes.
    if (dispatcher_) {
        if (watchdog_->isChecked())
            dispatcher_->EnableWatchdog();
        else
            dispatcher_->DisableWatchdog();
    }
    accept();
}

// Escape and the window's close button apply the watchdog choice too; there is no way to leave
// that discards it.
void CTftpDownloadReqDialog::reject() { OnClose(); }
