#pragma once
// "Protocol Violations/Overrides" of the PCI-X E2 exerciser: target
// termination, the ADB disconnect delay, a forced split completion error,
// PAR and PAR64 forcing, PERR# and SERR# assertion.

#include "exerciser/frame/ui/CExerciserOptionsPage.h"

class QButtonGroup;
class CExerciserHexEdit;

class CExerciserViolationsOverridesPropPg : public CExerciserOptionsPage {
    Q_OBJECT
public:
    explicit CExerciserViolationsOverridesPropPg(QWidget* parent = nullptr);
    void Load(const exer::ExerciserOptionValues& v) override;
    void Store(exer::ExerciserOptionValues& v) const override;
    CExerciserHexEdit* ErrorIndex() const { return errorIndex_; }
    QLineEdit* Delay() const { return delay_; }
    QButtonGroup* Termination() const { return termination_; }
    QButtonGroup* SplitError() const { return splitError_; }

protected:
    std::vector<Ranged> RangedFields() const override;

private:
    QButtonGroup* termination_;
    QLineEdit* delay_;
    QButtonGroup* splitError_;
    CExerciserHexEdit* errorIndex_;
    QButtonGroup* par_;
    QButtonGroup* par64_;
    QCheckBox* perr_;
    QCheckBox* serr_;
};
