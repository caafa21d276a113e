#pragma once
// "Progress": collects the problem report files into the log folder step by
// step (system information, device information, the settings export), lists
// them, packs the ticked ones into Quorbit5_ProblemDump.zip on a worker and
// hands the archive to the mail program; then deletes the files it made
// (never DEVICEMESSAGES.LOG).

#include "crashreport/ReportFiles.h"
#include "platform/WorkerThread.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

class CCollectDebugDataProgress : public QDialog {
    Q_OBJECT
public:
    struct Context {
        std::string logFolder;        // ends in '/'
        std::string body;             // the mail body
        bool connected = false;
        std::string hardwareText;     // the hardware report (kind 2) while connected
        std::optional<bool> hiddenMode;
        std::optional<std::string> statusText;
        std::string supportAddress;
        std::string version;
    };

    explicit CCollectDebugDataProgress(Context context, QWidget* parent = nullptr);
    ~CCollectDebugDataProgress() override;

    bool IsReady() const { return ready_; }
    bool IsBusy() const { return busy_; }
    crash::ReportFileList& Files() { return files_; }
    std::string ArchivePath() const { return context_.logFolder + "Quorbit5_ProblemDump.zip"; }
    QPushButton* SendButton() const { return send_; }
    QPushButton* CloseButton() const { return close_; }
    QLabel* MainText() const { return mainText_; }

    void OnSend();
    void OnClose();
    void reject() override;   // Escape: cancel while busy, else Close

private:
    void Step(int step);
    bool WriteSystemInfo();
    bool WriteDeviceInfo();
    void ExportRegistry();
    void OnReady();
    void OnPacked(int count);
    void SendMail(bool withArchive);
    void OnMailed(bool sent, bool withArchive);
    void Finish(bool deleteArchive, int which, int result = QDialog::Accepted);
    void SetTexts(const char* title, const char* main, const std::string& current);

    Context context_;
    crash::ReportFileList files_;
    std::atomic<bool> cancel_{false};
    bool busy_ = false;
    bool ready_ = false;
    QLabel* mainText_ = nullptr;
    QLabel* currentText_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* detailsLink_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* close_ = nullptr;
    std::unique_ptr<plat::WorkerThread> packer_;   // one thread for each run
    std::unique_ptr<plat::WorkerThread> mailer_;
};
