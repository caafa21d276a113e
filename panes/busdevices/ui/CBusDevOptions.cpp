/*
 * Lets the user choose when the first scan runs and how far scans reach. The public integers are
 * the exchange with the caller, who sets them before the dialog is shown; showing copies them into
 * the widgets, and only OK copies the widgets back. After Cancel the members therefore still hold
 * what the caller put in.
 */
#include "panes/busdevices/ui/CBusDevOptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace busdev {

CBusDevOptions::CBusDevOptions(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Bus Devices Options"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Scan First Time"), this);
    auto* groupLayout = new QVBoxLayout(group);
    choices_ = new QButtonGroup(this);
    const char* texts[] = {"&Manual", "With the Exerciser when the Bus Device &Window is opened first time",
                           "With the &Host when the Bus Device Window is opened first time",
                           "With the Exerciser when Quorbit is &Connected to the Halvarex",
                           "With the H&ost when Quorbit is Connected to the Halvarex"};
    // These numbers only become object names. The button group is keyed by the loop index, so
    // firstScan is a position in texts, and both arrays must keep the same order.
    const int ids[] = {1691, 1692, 1695, 1693, 1697};
    for (int i = 0; i < 5; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(texts[i]), group);
        radio->setObjectName(QString::number(ids[i]));
        choices_->addButton(radio, i);
        groupLayout->addWidget(radio);
    }
    layout->addWidget(group);
    independent_ = new QCheckBox(QStringLiteral("&Scan only device independent part of configuration space"), this);
    bridges_ = new QCheckBox(QStringLiteral("Scan behind uninitialized &bridges"), this);
    layout->addWidget(independent_);
    layout->addWidget(bridges_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // Goes to the override below, so the members are stored before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &CBusDevOptions::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CBusDevOptions::LoadMembers() {
    // A firstScan outside 0 to 4 has no button, and then no choice is shown.
    if (QAbstractButton* b = choices_->button(firstScan)) b->setChecked(true);
    else {
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // while clearing.
        choices_->setExclusive(false);
        for (QAbstractButton* button : choices_->buttons()) button->setChecked(false);
        choices_->setExclusive(true);
    }
    independent_->setChecked(deviceIndependent != 0);
    bridges_->setChecked(uninitializedBridges != 0);
}

void CBusDevOptions::StoreMembers() {
    // checkedId() gives -1 when no radio button is checked.
    firstScan = choices_->checkedId();
    deviceIndependent = independent_->isChecked() ? 1 : 0;
    uninitializedBridges = bridges_->isChecked() ? 1 : 0;
}

// Loading on each show discards widget changes left over from an earlier cancelled showing.
void CBusDevOptions::showEvent(QShowEvent* event) {
    LoadMembers();
    QDialog::showEvent(event);
}

void CBusDevOptions::accept() {
    StoreMembers();
    QDialog::accept();
}

} // namespace busdev
