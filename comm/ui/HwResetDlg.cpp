/*
 * Offers four kinds of reset and returns the chosen index in resetChoice. The constructor builds
 * the buttons and enables them by the board's bus type, product type and flags. showEvent checks
 * the button for a preset choice, and accept reads the checked one back; Cancel leaves resetChoice
 * as it was.
 */
#include "comm/ui/HwResetDlg.h"

#include "uikit/ModalDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

CHwResetDlg::CHwResetDlg(const HwInfo_T& board, QWidget* parent) : QDialog(parent), board_(board) {
    setObjectName(QStringLiteral("HwResetDlg"));
    setWindowTitle(QStringLiteral("Hardware Reset"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QButtonGroup(this);
    const char* texts[] = {"Reset &All", "Reset &Exerciser", "Reset Exerciser leaving &Configuration Space intact",
                           "Assert PCI &Reset"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(texts[i]), this);
        b->setObjectName(QStringLiteral("Reset%1").arg(i));
        group->addButton(b, i);
        layout->addWidget(b);
        buttons_[static_cast<std::size_t>(i)] = b;
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &CHwResetDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);

    QRadioButton* keep = buttons_[kResetKeepConfigSpace];
    QRadioButton* busReset = buttons_[kAssertBusReset];
    // The first match decides: bus type goes before product type, so a board with bus type 2 and
    // product type 5 follows the VME rule and its thirdNvRegister is not looked at.
    if (board_.busType == 2) {
        keep->setEnabled(false);
        busReset->setText(QStringLiteral("Assert VME System &Reset"));
        busReset->setEnabled((board_.capabilityFlags & kHwCapNoExerciser) == 0);
    } else if (board_.busType == 4) {
        // On bus type 4 only "Reset All" stays enabled.
        buttons_[kResetExerciser]->setEnabled(false);
        keep->setEnabled(false);
        busReset->setEnabled(false);
    } else if (board_.productType == 5) {
        busReset->setEnabled((board_.thirdNvRegister & 1) != 0);
    } else {
        busReset->setEnabled((board_.capabilityFlags & kHwCapSystemController) != 0);
    }
}

int CHwResetDlg::DoModal() { return uikit::RunModal(*this); }

void CHwResetDlg::showEvent(QShowEvent* event) {
    // With -1 no button is checked, and the range check keeps it from being used as an array
    // index.
    if (resetChoice >= 0 && resetChoice < 4) buttons_[static_cast<std::size_t>(resetChoice)]->setChecked(true);
    QDialog::showEvent(event);
}

void CHwResetDlg::accept() {
    for (int i = 0; i < 4; ++i)
        if (buttons_[static_cast<std::size_t>(i)]->isChecked()) resetChoice = i;
    QDialog::accept();
}
