/*
 * Lets the user edit a device name in a modal dialog. The public deviceName carries the value both
 * ways: showEvent copies it into the field, and accept writes the trimmed text back. Cancel leaves
 * it as it was.
 */
#include "comm/ui/ChangeDeviceNameDialog.h"

#include "uikit/ModalDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

CChangeDeviceNameDialog::CChangeDeviceNameDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ChangeDeviceNameDialog"));
    setWindowTitle(QStringLiteral("Change Device Name"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("DeviceName"));
    edit_->setMaxLength(kMaxName);
    form->addRow(QStringLiteral("Device Name:"), edit_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CChangeDeviceNameDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

int CChangeDeviceNameDialog::DoModal() { return uikit::RunModal(*this); }

void CChangeDeviceNameDialog::showEvent(QShowEvent* event) {
    // Filled on showing, not in the constructor, because the caller sets deviceName after
    // construction.
    edit_->setText(QString::fromStdString(deviceName));
    QDialog::showEvent(event);
}

void CChangeDeviceNameDialog::accept() {
    const QString trimmed = edit_->text().trimmed();
    edit_->setText(trimmed);
    // Stored before the base accept ends the dialog, so that it is ready when DoModal returns. A
    // field of blanks gives an empty name.
    deviceName = trimmed.toStdString();
    QDialog::accept();
}
