/*
 * Asks how to go on when the board's firmware is newer than the program supports. Each of the
 * three buttons ends the dialog with its own result code, and DoModal runs it modally. The dialog
 * carries out none of the choices; acting on the result is up to the caller.
 */
#include "comm/ui/FirmwareDowngradeDlg.h"

#include "uikit/ModalDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CFirmwareDowngradeDlg::CFirmwareDowngradeDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FirmwareDowngradeDlg"));
    setWindowTitle(QStringLiteral("Firmware Downgrade"));
    auto* layout = new QVBoxLayout(this);
    for (const char* line : {"You are trying to downgrade your Halvarex firmware.",
                             "Your Quorbit is older than the one compatible with the firmware on the board.",
                             "Do you want to continue, disconnect or upgrade your Quorbit ?"})
        layout->addWidget(new QLabel(QString::fromUtf8(line), this));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* proceed = new QPushButton(QStringLiteral("Continue"), this);
    proceed->setObjectName(QStringLiteral("Continue"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    auto* upgrade = new QPushButton(QStringLiteral("Upgrade Quorbit"), this);
    upgrade->setObjectName(QStringLiteral("Upgrade"));
    for (QPushButton* b : {proceed, cancel, upgrade}) row->addWidget(b);
    layout->addLayout(row);
    connect(proceed, &QPushButton::clicked, this, &QDialog::accept);
    // Escape and the window's close box also lead to reject, so they count as Cancel.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Needs a code apart from Accepted (1) and Rejected (0), so that upgrading is not taken for
    // either of them.
    connect(upgrade, &QPushButton::clicked, this, [this] { done(kUpgrade); });
}

int CFirmwareDowngradeDlg::DoModal() { return uikit::RunModal(*this); }
