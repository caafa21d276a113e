/*
 * Offers the host exerciser's memory window as a check box and a size list filled from the target
 * rules, with OnEnableClicked tying the list to the box.
 */
#include "exerciser/commandlist/ui/CTargetHostExerDlg.h"

#include "exerciser/commandlist/TargetRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

CTargetHostExerDlg::CTargetHostExerDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TargetHostExerDialog"));
    setWindowTitle(QStringLiteral("Exerciser Target"));
    enable_ = new QCheckBox(QStringLiteral("Enable &Memory Window"), this);
    enable_->setObjectName(QStringLiteral("c2173"));
    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("c1831"));
    for (const std::string& s : cmdlist::HostSizeChoices()) size_->addItem(QString::fromStdString(s));
    auto* form = new QFormLayout;
    form->addRow(enable_);
    form->addRow(QStringLiteral("Size of memory"), size_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(enable_, &QCheckBox::clicked, this, &CTargetHostExerDlg::OnEnableClicked);
    // Brings the list in line with the unticked box before any data is set.
    OnEnableClicked();
}

void CTargetHostExerDlg::SetData(bool enabled, int sizeIndex) {
    enable_->setChecked(enabled);
    // The index comes from outside, so anything not in 0 to 7 selects the first size: -1 and 8
    // both give 0.
    size_->setCurrentIndex(sizeIndex < 0 || sizeIndex > 7 ? 0 : sizeIndex);
    // setChecked does not emit clicked, so the rule has to be called here or the list would keep
    // its former state.
    OnEnableClicked();
}

void CTargetHostExerDlg::OnEnableClicked() { size_->setEnabled(enable_->isChecked()); }
