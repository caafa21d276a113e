#pragma once
// "Performance" (PCI and PCI-X): latency timer, master retries and split
// response (PCI-X only), initial latency, parity, SERR# and the bus width.

#include "exerciser/frame/ui/CExerciserOptionsPage.h"

class CExerciserPerformancePropPg : public CExerciserOptionsPage {
    Q_OBJECT
public:
    explicit CExerciserPerformancePropPg(bool pcix, QWidget* parent = nullptr);
    void Load(const exer::ExerciserOptionValues& v) override;
    void Store(exer::ExerciserOptionValues& v) const override;

private:
    bool pcix_;
    QLineEdit* latency_;
    QLineEdit* retries_;
    QCheckBox* ignoreLatency_;
    QCheckBox* parity_;
    QCheckBox* serr_;
    QCheckBox* split_;
    QComboBox* width_;
};
