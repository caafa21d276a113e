/*
 * Maps four VME bus settings to drop-down lists, where the position in a list is the stored
 * number. Load selects the entries and Store writes the positions back, passing over a list with
 * no selection.
 */
#include "exerciser/frame/ui/CExerciserPerformanceVmePropPg.h"

#include <QComboBox>
#include <QFormLayout>

CExerciserPerformanceVmePropPg::CExerciserPerformanceVmePropPg(QWidget* parent)
    : CExerciserOptionsPage(QStringLiteral("VME Performance"), parent) {
    // Entries must keep their order, as the position is the value: "ROC" is stored as 2, "FAST" as
    // 3.
    level_ = Combo({"0", "1", "2", "3"}, this, "BusLevel");
    release_ = Combo({"ROR", "RWD", "ROC", "RNE"}, this, "BbsyRelease");
    speed_ = Combo({"VERYSLOW", "SLOW", "MEDIUM", "FAST", "ULTRAFAST"}, this, "Speed2eSST");
    fairness_ = Combo({"None", "20us", "Infinite"}, this, "Fairness");
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Bus &Level"), level_);
    form->addRow(QStringLiteral("BBSY* &Release"), release_);
    form->addRow(QStringLiteral("&2eSST Speed"), speed_);
    form->addRow(QStringLiteral("&Fairness Timer"), fairness_);
}

void CExerciserPerformanceVmePropPg::Load(const exer::ExerciserOptionValues& v) {
    // Qt clears the selection for a position outside the list. A fairness of 3 in the three-entry
    // list gives index -1, which Store recognises, so the 3 survives the sheet.
    level_->setCurrentIndex(static_cast<int>(v.busLevel));
    release_->setCurrentIndex(static_cast<int>(v.bbsyRelease));
    speed_->setCurrentIndex(static_cast<int>(v.speed2esst));
    fairness_->setCurrentIndex(static_cast<int>(v.fairness));
}

void CExerciserPerformanceVmePropPg::Store(exer::ExerciserOptionValues& v) const {
    // A value the lists do not hold stays as it was.
    if (level_->currentIndex() >= 0) v.busLevel = static_cast<std::uint32_t>(level_->currentIndex());
    if (release_->currentIndex() >= 0) v.bbsyRelease = static_cast<std::uint32_t>(release_->currentIndex());
    if (speed_->currentIndex() >= 0) v.speed2esst = static_cast<std::uint32_t>(speed_->currentIndex());
    if (fairness_->currentIndex() >= 0) v.fairness = static_cast<std::uint32_t>(fairness_->currentIndex());
}
