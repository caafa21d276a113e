#pragma once
// "Progress": collects the problem report files into the log folder step by
// step (system information, device information, the settings export, the
// last run's analyzer setup, the raw trace memory of a PCI Express board), lists
// them, packs the ticked ones into Quorbit5_ProblemDump.zip on a worker and
// hands the archive to the mail program; then deletes the files it made
// (never DEVICEMESSAGES.LOG).

#include "comm/RawTraceDump.h"
#include "app/ui/DeviceMessageConsumer.h"
#include "crashreport/ReportFiles.h"
#include "platform/WorkerThread.h"

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class CCollectDebugDataProgress : public QDialog, public IDeviceMessageConsumer {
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
        // The link status is asked for (reply 312) when the device is a
        // PCI Express board and no plug-in; sendRequest sends a request
        // without payload (false: not sent). setConsumer takes the dialogs'
        // consumer slot (hold) or frees it when it still holds the dialog.
        bool linkStatusWanted = false;
        unsigned linkWidth = 0;
        std::function<bool(std::uint16_t command)> sendRequest;
        std::function<void(IDeviceMessageConsumer* consumer, bool hold)> setConsumer;
        // The raw trace memory is read (replies 41) on the same boards;
        // sendTraceRequest sends a request 41 with its 4-byte word (false:
        // not sent, or the board is gone).
        bool traceWanted = false;
        std::function<bool(std::uint32_t word)> sendTraceRequest;
        // Saves the last analyzer run's setup as an analyzer setup document
        // at the path (false: no run setup, or it could not be saved, and no
        // file is left). Empty: no setup file.
        std::function<bool(const std::string& path)> saveRunSetup;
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
    QProgressBar* Bar() const { return bar_; }
    QLabel* DetailsLink() const { return detailsLink_; }
    QLabel* CurrentText() const { return currentText_; }
    QLabel* TimeLeftText() const { return timeLeft_; }

    // Reply 312 while the link status is awaited, reply 41 while the raw
    // trace is read; anything else is not taken.
    bool OnDeviceMessage(CMessage* message) override;
    bool IsWaitingForLinkStatus() const { return waitingForLink_; }
    bool IsReadingTrace() const { return readingTrace_; }

    void OnSend();
    void OnClose();
    void reject() override;   // Escape: cancel while busy, else Close

private:
    void Step(int step);
    bool WriteSystemInfo();
    bool WriteDeviceInfo(const std::string& linkSection = {});
    void ExportRegistry();
    void SaveRunSetup();
    bool StartTrace();
    void OnRawTraceReply(const std::uint8_t* payload, std::uint32_t length);
    void EndTrace(bool keepFile);
    void OnReady();
    void OnPacked(int count);
    void StartTimeLeft(int seconds);
    void StopTimeLeft();
    void OnTimeLeftTick();
    void SendMail(bool withArchive);
    void OnMailed(bool sent, bool withArchive);
    void Finish(bool deleteArchive, int which, int result = QDialog::Accepted);
    void SetTexts(const char* title, const char* main, const std::string& current);

    Context context_;
    crash::ReportFileList files_;
    std::atomic<bool> cancel_{false};
    bool busy_ = false;
    bool ready_ = false;
    bool waitingForLink_ = false;
    bool readingTrace_ = false;
    bool askingAboutTrace_ = false;   // replies that come while the size question is up are dropped
    qb::comm::CRawTraceDump trace_;
    QLabel* mainText_ = nullptr;
    QLabel* currentText_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* timeLeft_ = nullptr;
    QTimer* ticker_ = nullptr;
    int secondsLeft_ = 0;
    QLabel* detailsLink_ = nullptr;
    QPushButton* send_ = nullptr;
    QPushButton* close_ = nullptr;
    std::unique_ptr<plat::WorkerThread> packer_;   // one thread for each run
    std::unique_ptr<plat::WorkerThread> mailer_;
};
