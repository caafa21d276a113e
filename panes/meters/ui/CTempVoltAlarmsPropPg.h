#pragma once
// The limit pages of the temperature and voltage options: the meter scales
// (scale mode) or the alarm limits with their switch (alarm mode). Each
// temperature has a Celsius and a Fahrenheit pair; the bar keeps Celsius.

#include "panes/meters/TempVoltModel.h"
#include "uikit/PropertyPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CTempVoltAlarmsPropPg : public uikit::PropertyPage {
    Q_OBJECT
public:
    enum Mode { kScales = 0, kAlarms = 1 };
    CTempVoltAlarmsPropPg(Mode mode, bool no5Volt, QWidget* parent = nullptr);

    void Load(const meters::TempVoltSettings& s);
    void Save(meters::TempVoltSettings& s) const;

    // Rows 0..2 the voltages; 3 board C, 4 board F, 5 external C, 6 external F.
    QLineEdit* LowEdit(int row) const { return low_[row]; }
    QLineEdit* HighEdit(int row) const { return high_[row]; }
    QCheckBox* EnableAlarms() const { return enable_; }
    QPushButton* ResetButton() const { return reset_; }
    QLabel* Heading(int high) const { return headings_[high]; }
    QLabel* RowLabel(int row) const { return labels_[row]; }

    // The focus-loss check of one edit.
    void OnKillFocusLimit(int row, bool high);
    void OnEnableAlarms();
    void OnResetToDefault();

private:
    static constexpr int kRows = 7;
    double Value(const QLineEdit* edit) const;
    void Show(int row, double low, double high);

    Mode mode_;
    bool no5Volt_;
    QCheckBox* enable_;
    QLabel* labels_[kRows] = {};
    QLabel* headings_[2] = {};
    QLineEdit* low_[kRows] = {};
    QLineEdit* high_[kRows] = {};
    QPushButton* reset_;
};
