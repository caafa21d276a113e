#pragma once
// "User Input": whether test and compare wait for the user.

#include "exerciser/frame/ui/CExerciserOptionsPage.h"

class CExerciserUserInterfacePropPg : public CExerciserOptionsPage {
    Q_OBJECT
public:
    explicit CExerciserUserInterfacePropPg(QWidget* parent = nullptr);
    void Load(const exer::ExerciserOptionValues& v) override;
    void Store(exer::ExerciserOptionValues& v) const override;

private:
    QCheckBox* require_;
};
