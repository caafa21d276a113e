/*
 * Shows the performance values of the Ex exerciser and reads them back into the option values.
 * Load and Store mirror each other field by field, with list positions serving directly as the
 * stored numbers. Retries and retry delay are declared as ranged fields for the base page to
 * check, while the wait states are corrected in place instead. One value has no widget and is
 * carried through the page unchanged.
 */
#include "exerciser/frame/ui/CExerciserPerformanceExPropPg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

CExerciserPerformanceExPropPg::CExerciserPerformanceExPropPg(QWidget* parent)
    : CExerciserOptionsPage(QStringLiteral("Performance"), parent) {
    latency_ = NumberEdit(this, "LatencyTimer");
    retryEnable_ = Check(QStringLiteral("R&etry Enable"), this, "RetryEnable");
    retries_ = NumberEdit(this, "MasterRetries");
    delay_ = NumberEdit(this, "RetryDelay");
    ignoreLatency_ = Check(QStringLiteral("&Ignore Initial Latency of 16 clocks"), this, "IgnoreInitialLatency");
    parity_ = Check(QStringLiteral("Enable &Parity Checking"), this, "Parity");
    serr_ = Check(QStringLiteral("Enable &SERR# Generation"), this, "Serr");
    // The order of the entries is the stored value: "Force 64 Bit" is 2. Inserting or moving an
    // entry here or in the decode list changes what Load and Store mean.
    width_ = Combo({QStringLiteral("Default Width (power-up)"), QStringLiteral("Force 32 Bit"), QStringLiteral("Force 64 Bit")},
                   this, "BusWidth");
    decode_ = Combo({QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("5 Clocks (Violation)"),
                     QStringLiteral("Subtractive"), QStringLiteral("7 Clocks (Violation)")},
                    this, "DecodeSpeed");
    wait_ = NumberEdit(this, "WaitStates");
    wait_->setToolTip(QStringLiteral("Force number of initial wait states, 4 (default)-15."));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Latency Timer: "), latency_);
    form->addRow(retryEnable_);
    form->addRow(QStringLiteral("&Master Retries:"), retries_);
    form->addRow(QStringLiteral("Retry &Delay"), delay_);
    layout->addLayout(form);
    layout->addWidget(ignoreLatency_);
    layout->addWidget(parity_);
    layout->addWidget(serr_);
    layout->addWidget(width_);
    auto* decode = new QGroupBox(QStringLiteral("De&code Speed"), this);
    (new QVBoxLayout(decode))->addWidget(decode_);
    layout->addWidget(decode);
    auto* wait = new QGroupBox(QStringLiteral("Initial &Wait States"), this);
    (new QVBoxLayout(wait))->addWidget(wait_);
    layout->addWidget(wait);
    layout->addStretch(1);
    // Acts when the field is left or Enter is pressed, not per keystroke; otherwise the 1 of a
    // typed 12 would be raised to 4 at once. Setting the text from code does not emit
    // editingFinished, so the slot does not trigger itself.
    connect(wait_, &QLineEdit::editingFinished, this, [this] { ClampWait(); });
}

void CExerciserPerformanceExPropPg::ClampWait() { SetNumber(wait_, exer::ClampWaitStates(Number(wait_))); }

// The wait states are left out because ClampWait brings them into range without a message.
std::vector<CExerciserOptionsPage::Ranged> CExerciserPerformanceExPropPg::RangedFields() const {
    return {{retries_, 0, 255}, {delay_, 0, 65535}};
}

void CExerciserPerformanceExPropPg::Load(const exer::ExerciserOptionValues& v) {
    SetNumber(latency_, v.latencyTimer);
    retryEnable_->setChecked(v.retryEnable);
    SetNumber(retries_, v.masterRetries);
    SetNumber(delay_, v.retryDelay);
    ignoreLatency_->setChecked(v.ignoreInitialLatency);
    parity_->setChecked(v.parity);
    serr_->setChecked(v.serr);
    // A width above 2 has no entry and is shown as the default; Store then writes 0 for it.
    width_->setCurrentIndex(v.busWidth <= 2 ? static_cast<int>(v.busWidth) : 0);
    decode_->setCurrentIndex(static_cast<int>(v.decodeSpeedIndex));
    SetNumber(wait_, v.waitStates);
    // Remembered from Load so that Store can hand it back; before a Load it is 0.
    mapping_ = v.localMemoryMapping;
}

void CExerciserPerformanceExPropPg::Store(exer::ExerciserOptionValues& v) const {
    v.latencyTimer = Number(latency_);
    v.retryEnable = retryEnable_->isChecked();
    v.masterRetries = Number(retries_);
    v.retryDelay = Number(delay_);
    v.ignoreInitialLatency = ignoreLatency_->isChecked();
    v.parity = parity_->isChecked();
    v.serr = serr_->isChecked();
    v.busWidth = static_cast<std::uint32_t>(width_->currentIndex());
    v.decodeSpeedIndex = static_cast<std::uint32_t>(decode_->currentIndex());
    // Clamped again, since text set from code reaches this point without editingFinished.
    v.waitStates = exer::ClampWaitStates(Number(wait_));
    v.localMemoryMapping = mapping_;   // its controls are hidden
}
