/*
 * Shows the arbitration type and its time-out on one options page and copies them to and from
 * ExerciserOptionValues, with the list index serving as the stored arbitration number.
 */
#include "exerciser/frame/ui/CExerciserSystemControllerVmePropPg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

CExerciserSystemControllerVmePropPg::CExerciserSystemControllerVmePropPg(QWidget* parent)
    : CExerciserOptionsPage(QStringLiteral("System Controller"), parent) {
    arbitration_ = Combo({QStringLiteral("Round Robin"), QStringLiteral("Priority")}, this, "Arbitration");
    timeout_ = NumberEdit(this, "Timeout");
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Arbitration"), arbitration_);
    form->addRow(QStringLiteral("&Timeout"), timeout_);
    form->addRow(new QLabel(QStringLiteral("(us, 1-256)"), this));
}

void CExerciserSystemControllerVmePropPg::Load(const exer::ExerciserOptionValues& v) {
    // A stored value other than 1 shows as Round Robin: 7 selects index 0, and the next Store then
    // writes 0.
    arbitration_->setCurrentIndex(v.arbitration == 1 ? 1 : 0);
    SetNumber(timeout_, v.arbitrationTimeout);
}

void CExerciserSystemControllerVmePropPg::Store(exer::ExerciserOptionValues& v) const {
    v.arbitration = static_cast<std::uint32_t>(arbitration_->currentIndex());
    v.arbitrationTimeout = Number(timeout_);
}
