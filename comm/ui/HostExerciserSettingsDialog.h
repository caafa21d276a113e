#pragma once
// Tools > Host PC > Host Exerciser Settings: the switch that lets the host
// exerciser write to this computer's PCI bus, with a plain warning. Off by
// default; OK stores it where the plug-in reads it before each command, so
// it counts from the next command on.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class CHostExerciserSettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Host Exerciser Settings";

    explicit CHostExerciserSettingsDialog(QWidget* parent = nullptr);

    int DoModal();
    QCheckBox* BusWritesBox() const { return writes_; }
    QLabel* Warning() const { return warning_; }
    QPushButton* OkButton() const { return ok_; }
    void accept() override;

private:
    QCheckBox* writes_;
    QLabel* warning_;
    QPushButton* ok_;
};
