/*
 * Lets the user change one stored permission, whether the host exerciser may write to the bus. The
 * constructor reads the stored value into the check box, so the dialog shows the state at the time
 * it was built. Nothing is stored while the box is being clicked; only accept writes it back, and
 * it closes the dialog only when that worked.
 */
#include "comm/ui/HostExerciserSettingsDialog.h"

#include "comm/HostExerciserPort.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CHostExerciserSettingsDialog::CHostExerciserSettingsDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HostExerciserSettingsDialog"));
    setWindowTitle(QString::fromUtf8(kCaption));
    auto* layout = new QVBoxLayout(this);
    writes_ = new QCheckBox(QStringLiteral("&Allow bus writes (memory, I/O and configuration writes, link retrain)"), this);
    writes_->setObjectName(QStringLiteral("AllowBusWrites"));
    writes_->setChecked(qb::comm::HostExerciserBusWritesAllowed());
    layout->addWidget(writes_);
    warning_ = new QLabel(
        QStringLiteral("Warning: the host exerciser works on the real devices of this computer. With bus writes "
                       "allowed, a write to the wrong address can stop the computer, lose data on its disks or leave "
                       "a device unusable until the next restart. Leave this off unless you know what each of your "
                       "commands writes. Reads always reach the devices and can clear a device register too."),
        this);
    warning_->setObjectName(QStringLiteral("BusWritesWarning"));
    warning_->setWordWrap(true);
    layout->addWidget(warning_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CHostExerciserSettingsDialog::accept);
    // Cancel goes straight to the base class, so the stored setting stays untouched.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The warning label wraps its words, so the width needs a lower limit to keep the text from
    // becoming a tall, narrow column.
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

int CHostExerciserSettingsDialog::DoModal() { return uikit::RunModal(*this); }

void CHostExerciserSettingsDialog::accept() {
    // When storing fails, the dialog stays open with the user's tick in place, so OK can be tried
    // again or the change cancelled.
    if (!qb::comm::SetHostExerciserBusWrites(writes_->isChecked())) {
        uikit::MessageBox("The host exerciser settings could not be saved: the settings file cannot be written.",
                          kCaption, uikit::MB_ICONERROR, this);
        return;
    }
    QDialog::accept();
}
