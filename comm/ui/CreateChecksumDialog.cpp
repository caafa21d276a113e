/*
 * Lets the user confirm the flash checksum command and carries one choice through the dialog.
 * DoModal loads the public resetSettings field into the check box, and accept writes the box back
 * before the base class closes the dialog, so the caller reads the field once the run has ended
 * with OK.
 */
#include "comm/ui/CreateChecksumDialog.h"

#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

CCreateChecksumDialog::CCreateChecksumDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CreateChecksumDialog"));
    setWindowTitle(QStringLiteral("Create Checksums"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("This command will create a 32-bit checksum for each Flash device on the "
                                           "Halvarex. Please note that this operation will take several seconds."),
                            this);
    text->setWordWrap(true);
    layout->addWidget(text);
    reset_ = new QCheckBox(QStringLiteral("&Reset configurable settings before creating checksums"), this);
    reset_->setObjectName(QStringLiteral("ResetSettings"));
    layout->addWidget(reset_);
    auto* note = new QLabel(QStringLiteral("(These settings include the IP and network settings and the device name.)"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &CCreateChecksumDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

int CCreateChecksumDialog::DoModal() {
    // Any nonzero value ticks the box, so a caller can preset it, and a second run starts from the
    // last accepted choice.
    reset_->setChecked(resetSettings != 0);
    return uikit::RunModal(*this);
}

void CCreateChecksumDialog::accept() {
    // Stored before the base class ends the run. Cancel goes to reject instead, which leaves the
    // field at its earlier value.
    resetSettings = reset_->isChecked() ? 1 : 0;
    QDialog::accept();
}
