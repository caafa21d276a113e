#pragma once
// The TFTP sender of an emergency upload: one transfer of a rescue image
// to an instrument's bootloader over UDP, on a plain thread of its own.
// A write request for "boot.bin" goes to the instrument's port; the port
// that acknowledges it carries the data blocks of 512 bytes, each sent and
// acknowledged in turn with waits of 1, 2, 4 and 8 times the first wait. A
// raw PXA27x image gets the 283-byte header in front; the PXA25x generation
// is started with the EDBG start command afterwards. Every step is reported
// to the callback (on the sender's thread); a failure also sends one TFTP
// error packet to the instrument.

#include "platform/Event.h"
#include "platform/Socket.h"
#include "platform/WorkerThread.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The status record of a transfer.
struct TftpStatus_T {
    std::int32_t code = 1;
    std::int32_t systemError = 0;   // errno for -20 and -17
    std::uint32_t totalBlocks = 0;
    std::uint32_t ackedBlocks = 0;
    std::uint32_t resends = 0;
};

inline constexpr std::int32_t kTftpPrepared = 1;
inline constexpr std::int32_t kTftpStarted = 2;
inline constexpr std::int32_t kTftpAllAcked = 3;
inline constexpr std::int32_t kTftpProgress = 4;
inline constexpr std::int32_t kTftpStarting = 5;
inline constexpr std::int32_t kTftpDone = 6;
inline constexpr std::int32_t kTftpNoReply = -15;
inline constexpr std::int32_t kTftpUnexpected = -16;
inline constexpr std::int32_t kTftpFileError = -17;
inline constexpr std::int32_t kTftpNoMemory = -18;
inline constexpr std::int32_t kTftpNoCallback = -19;
inline constexpr std::int32_t kTftpSocketError = -20;

class ITftpCallback {
public:
    virtual ~ITftpCallback() = default;
    virtual void OnTftpStatus(const TftpStatus_T& status) = 0;
};

struct TftpSenderConfig {
    std::uint16_t instrumentPort = 980;   // the write request goes here
    std::uint16_t localPort = 4660;       // 0: any
    std::uint32_t bindAddress = 0;        // host order; 0 all interfaces
    int firstWaitMs = 1000;               // then twice as long, up to eight times
};

class CTftpSender {
public:
    CTftpSender(ITftpCallback* callback, TftpSenderConfig config = {});
    ~CTftpSender();
    CTftpSender(const CTftpSender&) = delete;
    CTftpSender& operator=(const CTftpSender&) = delete;

    // Prepares a transfer (nothing is sent yet): 1, or -19, -18, -20, -17.
    int Start(const std::string& path, int generation, std::uint32_t instrumentAddress);
    // Lets the prepared transfer run; false when none is prepared.
    bool Resume();
    // Ends a transfer: no report follows; waits up to waitMs for the thread.
    void Stop(int waitMs);
    std::uint16_t LocalPort() const { return socket_.LocalPort(); }

private:
    enum class Wait { WriteAck, DataAck, StartAnswer };
    int Run();
    int Transfer();
    int SendAndWait(const std::vector<std::uint8_t>& packet, Wait kind);
    int WaitReply(Wait kind, int waitMs);
    void Report(std::int32_t code, int systemError = 0);
    void Release();

    ITftpCallback* callback_;
    TftpSenderConfig config_;
    int generation_ = 0;
    std::uint32_t instrument_ = 0;
    std::uint16_t transferPort_ = 0;
    std::FILE* file_ = nullptr;
    std::vector<std::uint8_t> header_;   // empty: no header
    std::uint32_t fileSize_ = 0;
    std::unique_ptr<TftpStatus_T> status_;
    std::vector<std::uint8_t> packet_;
    plat::Socket socket_;
    std::shared_ptr<plat::Event> stop_ = plat::Event::Create(true, false);
    std::atomic<bool> stopRequested_{false};
    bool prepared_ = false;
    plat::WorkerThread thread_;
};
