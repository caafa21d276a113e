/*
 * Serves both the PCI and the PCI-X exerciser with one set of widgets, told apart by the flag
 * given at construction. All widgets are created and loaded in both cases, but for PCI the master
 * retries and the split response are hidden and Store skips them. The sheet therefore gets those
 * two back as they were when it opened.
 */
#include "exerciser/frame/ui/CExerciserPerformancePropPg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CExerciserPerformancePropPg::CExerciserPerformancePropPg(bool pcix, QWidget* parent)
    : CExerciserOptionsPage(QStringLiteral("Performance"), parent), pcix_(pcix) {
    latency_ = NumberEdit(this, "LatencyTimer");
    latency_->setToolTip(QStringLiteral("PCI latency timer 0(default)- 255"));
    retries_ = NumberEdit(this, "MasterRetries");
    ignoreLatency_ = Check(QStringLiteral("&Ignore Initial Latency of 16 clocks"), this, "IgnoreInitialLatency");
    parity_ = Check(QStringLiteral("Enable &Parity Checking"), this, "Parity");
    serr_ = Check(QStringLiteral("Enable &SERR# Generation"), this, "Serr");
    split_ = Check(QStringLiteral("&Enable Split Response"), this, "SplitResponse");
    width_ = Combo({QStringLiteral("Default Width (power-up)"), QStringLiteral("Force 32 Bit"), QStringLiteral("Force 64 Bit")},
                   this, "BusWidth");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Latency Timer: "), latency_);
    // The label is made by hand so that it can be hidden along with its field. A row added with a
    // label widget gets no buddy by itself, so setBuddy is what makes the &M shortcut reach the
    // field.
    auto* retriesLabel = new QLabel(QStringLiteral("&Master Retries:"), this);
    retriesLabel->setBuddy(retries_);
    form->addRow(retriesLabel, retries_);
    layout->addLayout(form);
    // The casts give the braced list a single element type, which the loop needs to deduce it; its
    // order is the order on the page.
    for (QWidget* w : {static_cast<QWidget*>(ignoreLatency_), static_cast<QWidget*>(parity_),
                       static_cast<QWidget*>(serr_), static_cast<QWidget*>(split_), static_cast<QWidget*>(width_)})
        layout->addWidget(w);
    layout->addStretch(1);
    if (!pcix_) {
        retries_->hide();
        retriesLabel->hide();
        split_->hide();
    }
}

void CExerciserPerformancePropPg::Load(const exer::ExerciserOptionValues& v) {
    SetNumber(latency_, v.latencyTimer);
    SetNumber(retries_, v.masterRetries);
    ignoreLatency_->setChecked(v.ignoreInitialLatency);
    parity_->setChecked(v.parity);
    serr_->setChecked(v.serr);
    split_->setChecked(v.splitResponse);
    // Values 0, 1 and 2 are list positions; a 3 or more selects the default entry, which Store
    // writes as 0.
    width_->setCurrentIndex(v.busWidth <= 2 ? static_cast<int>(v.busWidth) : 0);
}

void CExerciserPerformancePropPg::Store(exer::ExerciserOptionValues& v) const {
    v.latencyTimer = Number(latency_);
    v.ignoreInitialLatency = ignoreLatency_->isChecked();
    v.parity = parity_->isChecked();
    v.serr = serr_->isChecked();
    v.busWidth = static_cast<std::uint32_t>(width_->currentIndex());
    if (pcix_) {
        v.masterRetries = Number(retries_);
        v.splitResponse = split_->isChecked();
    }
}
