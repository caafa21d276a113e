/*
 * Edits four on/off settings held as public ints, with one check box for each. The caller sets the
 * ints before DoModal, and showEvent copies them into the boxes. Each click on the first box runs
 * a round trip: boxes to members, dependent rules applied, members back to boxes. OK takes the
 * boxes a last time.
 */
#include "comm/ui/HiddenDebugCommandsDlg.h"

#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

CHiddenDebugCommandsDlg::CHiddenDebugCommandsDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HiddenDebugCommandsDlg"));
    setWindowTitle(QStringLiteral("Hidden Debug Commands"));
    auto* layout = new QVBoxLayout(this);
    debug_ = new QCheckBox(QStringLiteral("Enable &Debug Commands"), this);
    layout->addWidget(debug_);
    layout->addWidget(new QLabel(QStringLiteral("When hidden debug commands are enabled:\nCtrl+Shift+D Debug Exerciser\n"
                                                "Ctrl+Shift+P Ping enable/disable\nCtrl+Shift+T Communication Test"),
                                 this));
    auto* group = new QGroupBox(QStringLiteral("Hardware Debug Options"), this);
    auto* inner = new QVBoxLayout(group);
    resetIrq_ = new QCheckBox(QStringLiteral("Disable &Reset Interrupt Handling"), group);
    busUtil_ = new QCheckBox(QStringLiteral("Disable Bus &Utilization Meter"), group);
    autoSampling_ = new QCheckBox(QStringLiteral("Enable automatic sampling with &CRC check"), group);
    for (QCheckBox* b : {resetIrq_, busUtil_, autoSampling_}) inner->addWidget(b);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CHiddenDebugCommandsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(debug_, &QCheckBox::clicked, this, &CHiddenDebugCommandsDlg::OnDebugCommandsClicked);
}

int CHiddenDebugCommandsDlg::DoModal() { return uikit::RunModal(*this); }

void CHiddenDebugCommandsDlg::showEvent(QShowEvent* event) {
    ShowValues();
    // Run once by hand, because setChecked does not emit clicked; without it the three option
    // boxes would not match the initial debug state.
    OnDebugCommandsClicked();
    QDialog::showEvent(event);
}

void CHiddenDebugCommandsDlg::TakeValues() {
    debugCommandsEnabled = debug_->isChecked();
    resetIrqHandlingDisabled = resetIrq_->isChecked();
    busUtilizationMeterDisabled = busUtil_->isChecked();
    autoSamplingCrcCheck = autoSampling_->isChecked();
}

void CHiddenDebugCommandsDlg::ShowValues() {
    debug_->setChecked(debugCommandsEnabled != 0);
    resetIrq_->setChecked(resetIrqHandlingDisabled != 0);
    busUtil_->setChecked(busUtilizationMeterDisabled != 0);
    autoSampling_->setChecked(autoSamplingCrcCheck != 0);
}

void CHiddenDebugCommandsDlg::OnDebugCommandsClicked() {
    // The members change here already, before OK, so a caller has to look at the result of DoModal
    // before using them.
    TakeValues();
    const bool on = debugCommandsEnabled != 0;
    for (QCheckBox* b : {resetIrq_, busUtil_, autoSampling_}) b->setEnabled(on);
    // Switching debug commands off clears this option. The other two are only greyed and keep
    // their ticks, so they come back as they were when debug commands are switched on again.
    if (!on) busUtilizationMeterDisabled = 0;
    ShowValues();
}

void CHiddenDebugCommandsDlg::accept() {
    TakeValues();
    QDialog::accept();
}
