#pragma once
// Module 4 of both simulated boards: the statistics module. Each tick of
// its 1001 ms timer replays one sample of a recorded chart file into the
// counter words; while running it packs the samples into counter reports
// (701) of S samples, and sends utilization reports (107) when asked. What
// the boards differ in is their counter hardware (CStatisticsCounters).

#include "plugins/framework/InterruptServiceThread.h"
#include "plugins/framework/MsgThread.h"

#include "platform/Event.h"

#include <cstdint>
#include <vector>

namespace sim {

class CStatisticsCounters;

class CStatistics : public CMsgThread, public IInterruptHandler {
public:
    static constexpr std::uintptr_t kTickTimer = 1;
    static constexpr int kTickMs = 1001;
    static constexpr std::uint32_t kInterruptMessage = WM_APP + 5;
    static constexpr std::uint32_t kMaxPatterns = 8;
    static constexpr std::uint32_t kMaxUtilizationWords = 10;
    enum State : std::uint32_t { kRunning = 0, kHalted = 2, kPaused = 4 };

    CStatistics(IMsgDispatcher* dispatcher, CStatisticsCounters* hardware, plat::Semaphore* handshake);

    const char* GetName() const override { return "StatThread"; }
    bool Create() override;
    bool OnInit() override;
    bool OnWindowsMessage(const ThreadMsg& m) override;
    bool OnMessage(HostMessage* m) override;
    void OnInterrupt(int source) override;

private:
    void Setup(const HostMessage* m);
    void Patterns(const HostMessage* m);
    void StartTicking();
    void Tick(bool replay);
    void AppendSample();
    void ClearBatch();
    void SendUtilization(std::uint32_t time);
    void Halt();
    void SendState(std::uint32_t state);
    void SendByteStatus(std::uint32_t value);
    void SetCounterCount();
    void ReleaseHandshake();

    CStatisticsCounters* hardware_;
    plat::Semaphore* handshake_;
    std::uint32_t state_ = kHalted;
    std::uint32_t counterCount_ = 0;
    std::uint32_t samplePeriod_ = 0;
    std::uint32_t samplesPerReport_ = 0;
    std::uint32_t chartKind_ = 0;
    std::vector<std::uint32_t> batch_;
    std::uint32_t batchCount_ = 0;
    bool haveBatch_ = false;
    std::uint32_t utilizationOn_ = 0;
    std::uint32_t utilizationPeriod_ = 0;
    std::uint32_t totals_[kMaxUtilizationWords] = {};
    std::uint32_t patternCount_ = 0;
    std::vector<std::uint8_t> patterns_;
    std::uint32_t replayIndex_ = 0;
    bool startPending_ = false;
};

} // namespace sim
