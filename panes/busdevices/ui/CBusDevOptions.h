#pragma once
// "Bus Devices Options": how the bus devices pane scans (the first-scan
// choice, device-independent part only, behind uninitialized bridges).

#include <QDialog>

class QButtonGroup;
class QCheckBox;

namespace busdev {

class CBusDevOptions : public QDialog {
    Q_OBJECT
public:
    explicit CBusDevOptions(QWidget* parent = nullptr);

    int firstScan = -1;            // index of the radio button (tab order)
    int deviceIndependent = 0;
    int uninitializedBridges = 0;

    // Shows the members (the dialog's start) and reads them back (OK).
    void LoadMembers();
    void StoreMembers();
    QButtonGroup* Choices() const { return choices_; }
    QCheckBox* DeviceIndependentBox() const { return independent_; }
    QCheckBox* BridgesBox() const { return bridges_; }

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QButtonGroup* choices_;
    QCheckBox* independent_;
    QCheckBox* bridges_;
};

} // namespace busdev
