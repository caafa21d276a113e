#pragma once
// Module 2 of the 25x board: the simulated analyzer. It takes the setup
// image, runs and halts (a run reports sampling, triggered and completed at
// once and loads a recorded sample trace), serves the trace upload, and
// leads the run handshake with the protocol checker (module 3) and the
// statistics module (module 4). It also answers the debug monitor's
// memory accesses and raw trace reads from the board's memories.

#include "plugins/framework/InterruptServiceThread.h"
#include "plugins/framework/MsgThread.h"

#include "platform/Event.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace sim {

class CAnalyzerDebugMemory;
class CAnalyzerHW;
class CSetup;
class CTraceMemory;

class CAnalyzer : public CMsgThread, public IInterruptHandler {
public:
    static constexpr std::uintptr_t kTriggerPollTimer = 1;
    static constexpr int kTriggerPollMs = 500;
    static constexpr std::uint32_t kInterruptMessage = WM_APP + 5;   // 0x8005
    static constexpr int kHandshakeTimeoutMs = 5000;
    static constexpr int kReleaseTimeoutMs = 10000;

    CAnalyzer(IMsgDispatcher* dispatcher, CAnalyzerHW* hardware, plat::Semaphore* handshake);
    ~CAnalyzer() override;

    const char* GetName() const override { return "AnalyzerThread"; }
    bool Create() override;
    bool OnInit() override;
    bool OnWindowsMessage(const ThreadMsg& m) override;
    bool OnMessage(HostMessage* m) override;
    // The thread's body stays the base's; Run(mask) below is the run command.
    using CMsgThread::Run;

    // IInterruptHandler: the notification word goes to the module's thread.
    void OnInterrupt(int source) override;

    // Replies that point into the trace memory and are still with the host link.
    int BorrowedReplies() const;

protected:
    void DisposeMessage(HostMessage* m) override;

private:
    void Run(std::uint32_t mask);
    void Halt(std::uint32_t mask);
    void SetupDownload(const HostMessage* m);
    void Search(const HostMessage* m);
    void Completion(std::uint32_t byteStatus, bool changeState);
    void OnNotification(std::uint32_t word);
    void OnTriggerPoll();

    // Posts a message without payload to a sibling module and, only when
    // it was posted, waits until the sibling releases the handshake.
    void SendAndWait(int target, std::uint16_t command);
    void SendByteStatus(std::uint32_t value);
    void SendRunState();
    void ReplyWords(std::uint16_t command, std::initializer_list<std::uint32_t> words);
    void ReplyBytes(std::uint16_t command, const std::vector<std::uint8_t>& payload);
    void ReplyList(std::uint16_t command, int list);
    // Rebuilding the trace memory first waits until the host link has
    // handed back every reply that points into it.
    void WaitForBorrowedReplies();
    void RebuildIndex(bool perSample);

    CAnalyzerHW* hardware_;
    plat::Semaphore* handshake_;
    std::unique_ptr<CTraceMemory> traceMemory_;
    std::unique_ptr<CSetup> setup_;
    std::unique_ptr<CAnalyzerDebugMemory> debugMemory_;   // the monitor's view of the board's memories
    std::vector<std::uint32_t> searchHits_;
    std::int32_t searchWrapCount_ = -1;
    bool timerRunning_ = false;
    bool deferredSetup_ = false;
    std::vector<std::uint8_t> storedImage_;
    bool haveStoredImage_ = false;

    mutable std::mutex borrowLock_;
    std::condition_variable borrowDone_;
    int borrowed_ = 0;
};

} // namespace sim
