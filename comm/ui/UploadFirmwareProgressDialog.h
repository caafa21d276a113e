#pragma once
// The firmware upgrade's progress dialog: sends the planned images one
// after the other to the instrument (START, the 10240-byte blocks, END) on
// its worker thread, waits for each image's result, and shows one status
// line per image group with its success or failure mark. It holds the
// modal-dialog consumer slot of the dispatcher while it exists and posts
// the upgrade's progress, done, failed and aborted messages to the main
// window's bus.

#include "comm/DeviceMessageConsumer.h"
#include "comm/FirmwareUpgradePlan.h"
#include "comm/HwInfo.h"

#include <QDialog>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

class CCommDispatcher;
class CMessage;
class CTransparentBitmap;
class QLabel;
class QPushButton;
class QTimer;
namespace plat {
class MessageBus;
}

// Messages posted to the main window.
inline constexpr std::uint32_t kMsgFirmwareProgress = 0x800F;   // destination, percent
inline constexpr std::uint32_t kMsgFirmwareDone = 0x8010;
inline constexpr std::uint32_t kMsgFirmwareFailed = 0x8011;     // code, flag word
inline constexpr std::uint32_t kMsgFirmwareAborted = 0x8012;
inline constexpr std::uint32_t kFirmwareBootloaderFlag = 0x4000;

struct FirmwareUpgradeContext {
    CCommDispatcher* dispatcher = nullptr;
    HwInfo_T record{};                          // the connected board
    std::string firmwareFolder;
    std::function<int()> connectionState;       // 1 while connected
    std::function<bool(CMessage**)> send;       // empty: the dispatcher's SendMessage
    plat::MessageBus* bus = nullptr;            // null: plat::MessageBus::Main()
    int blinkMs = 300;
};

class CUploadFirmwareProgressDialog : public QDialog, public IDeviceMessageConsumer {
    Q_OBJECT
public:
    static constexpr int kConsumerSlot = 6;
    static constexpr int kLines = 7;

    explicit CUploadFirmwareProgressDialog(FirmwareUpgradeContext context, QWidget* parent = nullptr);
    ~CUploadFirmwareProgressDialog() override;

    // Builds the list of the selection and checks its files; a failure was
    // shown and the dialog opens in the failed state.
    bool Setup(const std::set<int>& selection, int exerciserVariant);
    int DoModal();

    bool OnDeviceMessage(CMessage* message) override;

    const FirmwareUpgradePlan& Plan() const { return plan_; }
    bool IsRunning() const;
    bool IsBusy() const { return busy_; }
    QLabel* LineText(int line) const { return texts_[static_cast<std::size_t>(line)]; }
    CTransparentBitmap* LineMark(int line) const { return marks_[static_cast<std::size_t>(line)]; }
    int FinalLine() const { return finalLine_; }
    QPushButton* Button() const { return button_; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void StartRun();
    void OnButton();
    void OnBlink();
    void Fail(std::uint32_t code, std::uint32_t flags);
    void Done();
    void BootloaderRetry();
    void ShowImageLine(int destination);
    void Post(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam);
    void Beep();
    bool Signal();
    void StopWorker();
    void WorkerLoop();
    bool UploadImage(int destination);
    bool Send(std::uint16_t command, const std::vector<std::uint8_t>& payload);
    int CurrentDestination() const;

    FirmwareUpgradeContext context_;
    FirmwareUpgradePlan plan_;
    bool setupOk_ = false;
    int variant_ = 0;
    std::array<CTransparentBitmap*, kLines> marks_{};
    std::array<QLabel*, kLines> texts_{};
    int finalLine_ = 0;
    QPushButton* button_ = nullptr;
    QTimer* blink_ = nullptr;
    int blinkTicks_ = 0;
    bool busy_ = false;

    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool running_ = false, waiting_ = false, signalled_ = false, stop_ = false;
    bool workerRunning_ = false;
    std::size_t current_ = 0;   // index into the list
    std::thread worker_;
};
