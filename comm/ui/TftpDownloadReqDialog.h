#pragma once
// The emergency upload request: names the instrument whose bootloader
// asked for firmware, starts the upload of its rescue image (once per
// request) in the progress dialog, and switches the watchdog on closing.

#include <QDialog>

#include <cstdint>
#include <memory>

class CCommDispatcher;
class CTftpDownloadProgress;
class QCheckBox;
class QLabel;
class QPushButton;

class CTftpDownloadReqDialog : public QDialog {
    Q_OBJECT
public:
    explicit CTftpDownloadReqDialog(QWidget* parent = nullptr, int blinkMs = 300);
    ~CTftpDownloadReqDialog() override;

    void SetInstrument(std::uint32_t address, std::uint32_t serialNumber);
    void SetWatchdogEnabled(bool on);
    void SetDispatcher(CCommDispatcher* dispatcher) { dispatcher_ = dispatcher; }
    int DoModal();

    void OnUploadFailed();
    void OnUploadDone();

    QLabel* AddressText() const { return address_; }
    QLabel* SerialText() const { return serial_; }
    QLabel* StatusText() const { return status_; }
    QCheckBox* WatchdogBox() const { return watchdog_; }
    QPushButton* UploadButton() const { return upload_; }
    QPushButton* CloseButton() const { return close_; }
    CTftpDownloadProgress* Progress() const { return progressOpen_ ? progress_.get() : nullptr; }

protected:
    void reject() override;

private:
    void OnUpload();
    void OnClose();

    CCommDispatcher* dispatcher_ = nullptr;
    QLabel* address_ = nullptr;
    QLabel* serial_ = nullptr;
    QLabel* status_ = nullptr;
    QCheckBox* watchdog_ = nullptr;
    QPushButton* upload_ = nullptr;
    QPushButton* close_ = nullptr;
    std::unique_ptr<CTftpDownloadProgress> progress_;
    bool progressOpen_ = false;
    int blinkMs_;
};
