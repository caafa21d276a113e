/*
 * Declares the options page for the VME bus settings, filled by Load and read by Store, with two
 * of its lists open to callers.
 */
#pragma once
// "VME Performance": bus level, BBSY* release, 2eSST speed and fairness timer.

#include "exerciser/frame/ui/CExerciserOptionsPage.h"

class CExerciserPerformanceVmePropPg : public CExerciserOptionsPage {
    Q_OBJECT
public:
    // The parent given here owns the page and, through it, the lists.
    explicit CExerciserPerformanceVmePropPg(QWidget* parent = nullptr);
    void Load(const exer::ExerciserOptionValues& v) override;
    void Store(exer::ExerciserOptionValues& v) const override;
    QComboBox* Release() const { return release_; }
    QComboBox* Speed() const { return speed_; }

private:
    QComboBox* level_;
    QComboBox* release_;
    QComboBox* speed_;
    QComboBox* fairness_;
};
