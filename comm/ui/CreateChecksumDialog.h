#pragma once
// Confirms the flash checksum command; its one choice becomes the u32
// payload of HOST_CMD_CREATE_CHECKSUMS.

#include <QDialog>

#include <cstdint>

class QCheckBox;

class CCreateChecksumDialog : public QDialog {
    Q_OBJECT
public:
    explicit CCreateChecksumDialog(QWidget* parent = nullptr);

    int DoModal();
    QCheckBox* ResetBox() const { return reset_; }
    void accept() override;

    std::uint32_t resetSettings = 0;   // 1: reset the configurable settings first

private:
    QCheckBox* reset_;
};
