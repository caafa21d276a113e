#pragma once
// "Performance" of the PCI-X E2 exerciser: latency, retries and their
// delay, initial latency, parity, SERR#, bus width, decode speed and the
// initial wait states (kept in 4..15).

#include "exerciser/frame/ui/CExerciserOptionsPage.h"

class CExerciserPerformanceExPropPg : public CExerciserOptionsPage {
    Q_OBJECT
public:
    explicit CExerciserPerformanceExPropPg(QWidget* parent = nullptr);
    void Load(const exer::ExerciserOptionValues& v) override;
    void Store(exer::ExerciserOptionValues& v) const override;
    QLineEdit* WaitStates() const { return wait_; }

protected:
    std::vector<Ranged> RangedFields() const override;

private:
    void ClampWait();
    QLineEdit* latency_;
    QCheckBox* retryEnable_;
    QLineEdit* retries_;
    QLineEdit* delay_;
    QCheckBox* ignoreLatency_;
    QCheckBox* parity_;
    QCheckBox* serr_;
    QComboBox* width_;
    QComboBox* decode_;
    QLineEdit* wait_;
    std::uint32_t mapping_ = 0;
};
