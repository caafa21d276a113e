#pragma once
// The firmware watchdog: listens on UDP port 980 for the boot requests of
// instruments that stay in their bootloader and for the release datagrams
// of other program instances. An accepted boot request (only while the
// watchdog is enabled) closes the socket and is posted as 0x8009 (wParam
// the instrument's address, lParam its serial number); on the user's
// request the rescue image then goes to the instrument by TFTP, and the end
// of that transfer is posted as WM_COMMAND 32778 (failed) or 32779 (done).
// Release datagrams are posted as 0x8016.
//
// Only the watchdog's own thread opens, reads and closes its socket: the
// GUI thread's requests to listen again reach it by event and wait for the
// answer for a bounded time.

#include "comm/BasicThread.h"
#include "comm/TftpSender.h"

#include "platform/Socket.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace plat {
class MessageBus;
}

inline constexpr std::uint32_t kMsgFirmwareUploadRequest = 0x8009;   // wParam address, lParam serial number
inline constexpr std::uint32_t kMsgReleaseDatagram = 0x8016;         // text: the datagram bytes; lParam sender
inline constexpr std::uintptr_t kCmdEmergencyUploadFailed = 32778;
inline constexpr std::uintptr_t kCmdEmergencyUploadDone = 32779;

struct TftpDownloadConfig {
    std::string firmwareFolder;            // holds PXA25X/Halvarex25x.nb0 and PXA27X/Halvarex27x.nb0
    std::uint16_t watchdogPort = 980;      // 0: any (tests)
    std::uint32_t bindAddress = 0;         // host order: 0 all interfaces, or 127.0.0.1
    TftpSenderConfig sender;
    int requestWaitMs = 2000;              // a GUI request waits this long for the watchdog thread
    plat::MessageBus* bus = nullptr;       // null: plat::MessageBus::Main()
    std::function<void(const std::string&)> showError;   // caption "Firmware Watchdog Error"
};

class CTftpDownload : public ITftpCallback, public CBasicThread {
public:
    static constexpr const char* kCaption = "Firmware Watchdog Error";
    static constexpr const char* kNoThreadText = "Unable to create Firmware Watchdog!";
    static constexpr const char* kNoListenText = "Unable to start Firmware Watchdog!";

    explicit CTftpDownload(TftpDownloadConfig config);
    ~CTftpDownload() override;

    int EnableWatchdog();
    int DisableWatchdog();
    bool IsEnabled() const { return enabled_.load() != 0; }
    bool StartUpload();
    int AbortUpload();
    bool IsUploadRunning() const;
    bool IsListening() const { return listening_.load(); }
    TftpStatus_T GetStatus() const;
    // The port the watchdog listens on (the configured one, or the one the
    // system chose for port 0); 0 while closed.
    std::uint16_t ListeningPort() const { return boundPort_.load(); }
    std::uint16_t SenderPort() const { return sender_ ? sender_->LocalPort() : 0; }

    void OnTftpStatus(const TftpStatus_T& status) override;

protected:
    bool Init() override;
    int Run() override;

private:
    bool Listen();             // watchdog thread only
    void CloseSocket();        // watchdog thread only
    void ReceiveDatagram();
    void HandleStatus();
    int RequestListen();       // any other thread: bounded
    plat::MessageBus& Bus() const;

    TftpDownloadConfig config_;
    std::atomic<int> enabled_{0};
    plat::Socket socket_;
    std::atomic<bool> listening_{false};
    std::atomic<std::uint16_t> boundPort_{0};
    std::atomic<std::uint32_t> senderAddress_{0};
    int generation_ = 0;
    std::uint32_t serial_ = 0;
    bool running_ = false;
    TftpStatus_T status_;
    std::unique_ptr<CTftpSender> sender_;
    mutable std::mutex uploadLock_;
    mutable std::mutex statusLock_;
    std::shared_ptr<plat::Event> statusEvent_;
    std::shared_ptr<plat::Event> requestEvent_;
    std::mutex requestLock_;
    std::condition_variable requestDone_;
    std::uint64_t requested_ = 0, answered_ = 0;
    int requestResult_ = 0;
    bool privilegeLogged_ = false;
};
