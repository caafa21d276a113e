#pragma once
// The device name: at most 15 characters, so that the name and its
// terminating zero fit the 16-byte payload of HOST_CMD_SET_DEVICE_NAME.

#include <QDialog>

#include <string>

class QLineEdit;

class CChangeDeviceNameDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxName = 15;

    explicit CChangeDeviceNameDialog(QWidget* parent = nullptr);

    int DoModal();
    QLineEdit* NameEdit() const { return edit_; }
    void accept() override;

    std::string deviceName;   // set before DoModal, read after OK

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* edit_;
};
