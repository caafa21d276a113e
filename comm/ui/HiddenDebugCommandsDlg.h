#pragma once
// The hidden debug settings (Ctrl+Shift+H): debug commands and the three
// hardware debug options, which count only while debug commands are on.

#include <QDialog>

class QCheckBox;

class CHiddenDebugCommandsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CHiddenDebugCommandsDlg(QWidget* parent = nullptr);

    int DoModal();
    QCheckBox* DebugCommandsBox() const { return debug_; }
    QCheckBox* ResetIrqBox() const { return resetIrq_; }
    QCheckBox* BusUtilizationBox() const { return busUtil_; }
    QCheckBox* AutoSamplingBox() const { return autoSampling_; }

    int debugCommandsEnabled = 0;
    int resetIrqHandlingDisabled = 0;
    int busUtilizationMeterDisabled = 0;
    int autoSamplingCrcCheck = 0;

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TakeValues();
    void ShowValues();
    void OnDebugCommandsClicked();

    QCheckBox* debug_;
    QCheckBox* resetIrq_;
    QCheckBox* busUtil_;
    QCheckBox* autoSampling_;
};
