#pragma once
// "System Controller" (VME boards that can be system controller):
// arbitration type and time-out (1-256 us).

#include "exerciser/frame/ui/CExerciserOptionsPage.h"

class CExerciserSystemControllerVmePropPg : public CExerciserOptionsPage {
    Q_OBJECT
public:
    explicit CExerciserSystemControllerVmePropPg(QWidget* parent = nullptr);
    void Load(const exer::ExerciserOptionValues& v) override;
    void Store(exer::ExerciserOptionValues& v) const override;

protected:
    std::vector<Ranged> RangedFields() const override { return {{timeout_, 1, 256}}; }

private:
    QComboBox* arbitration_;
    QLineEdit* timeout_;
};
