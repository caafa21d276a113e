#pragma once
// The progress of an emergency upload: starts it through the dispatcher on
// opening, blinks "Uploading Firmware ..." while it runs, and shows its
// result; the button aborts a running upload and closes a finished one.

#include <QDialog>

#include <string>

class CCommDispatcher;
class CTransparentBitmap;
class QLabel;
class QPushButton;
class QTimer;

class CTftpDownloadProgress : public QDialog {
    Q_OBJECT
public:
    explicit CTftpDownloadProgress(QWidget* parent = nullptr, int blinkMs = 300);
    void SetDispatcher(CCommDispatcher* dispatcher) { dispatcher_ = dispatcher; }
    int DoModal();

    void OnUploadDone();
    void OnUploadFailed();
    const std::string& GetStatusText() const { return statusText_; }
    bool IsRunning() const { return running_; }
    QPushButton* Button() const { return button_; }
    QLabel* ResultText() const { return result_; }
    QLabel* UploadingText() const { return uploading_; }
    CTransparentBitmap* Mark(int which) const { return which == 0 ? firstMark_ : resultMark_; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void Finish(bool done, const char* text);
    void OnButton();
    void OnBlink();

    CCommDispatcher* dispatcher_ = nullptr;
    QLabel* uploading_ = nullptr;
    QLabel* result_ = nullptr;
    CTransparentBitmap* firstMark_ = nullptr;
    CTransparentBitmap* resultMark_ = nullptr;
    QPushButton* button_ = nullptr;
    QTimer* blink_ = nullptr;
    int blinkTicks_ = 0;
    bool running_ = false;
    std::string statusText_;
};
