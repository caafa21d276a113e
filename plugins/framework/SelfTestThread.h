#pragma once
// Module 7: one memory self test. Runs the regions of the start payload one
// after another in steps (200 ms each in the simulator, every region
// passes), pass after pass, reports progress and results to the host and
// tells the control module (0x8003) when it has finished.

#include "plugins/framework/MsgThread.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace sim {

class CSelfTestThread : public CMsgThread {
public:
    static constexpr std::uint32_t kSetupSize = 16;
    static constexpr std::uint32_t kRegionSize = 12;
    static constexpr std::uint32_t kRecordSize = 32;
    static constexpr std::uint32_t WM_APP_SELF_TEST_STEP = WM_APP + 2;
    static constexpr int kStepMs = 200;

    // Status words of the result record.
    enum Status : std::uint32_t {
        kRunning = 1,
        kStatusAnswer = 2,
        kRegionStarted = 3,
        kFinished = 4,
        kErrorFound = 5,
        kNotSupported = 9,
        kCancelled = 10,
    };

    struct Region {
        std::uint32_t kind = 0;
        std::uint32_t word1 = 0;
        std::uint32_t word2 = 0;
    };

    // payload: the start command's payload (setup, then the regions).
    CSelfTestThread(IMsgDispatcher* dispatcher, CMsgThread* control, const std::uint8_t* payload,
                    std::uint32_t length);

    const char* GetName() const override { return "SelfTestThread"; }
    // Fails for a region count of 0 or one the payload does not hold.
    bool Create() override;
    bool OnInit() override;
    bool OnWindowsMessage(const ThreadMsg& m) override;
    bool OnMessage(HostMessage* m) override;

    // Waits until OnInit has ended; its result (false when the thread never ran).
    bool WaitInitialised();

    // Steps per pass of a region (0 for a kind that is not supported).
    static std::uint32_t StepsFor(const Region& r, std::uint32_t option);

private:
    bool StartNextRegion();
    bool RunStep();   // false: the test has finished
    void Finish();
    void SendRecord(std::uint32_t status);
    void ResetRegionState();

    CMsgThread* control_;
    bool payloadOk_ = false;
    std::uint32_t regionCount_ = 0;
    std::uint32_t passCount_ = 0;
    std::uint32_t errorMode_ = 0;
    std::uint32_t option_ = 0;
    std::vector<Region> regions_;
    std::uint32_t nextIndex_ = 0;
    std::uint32_t passesBegun_ = 0;

    bool haveRegion_ = false;
    Region current_;
    std::uint32_t total_ = 0;
    std::uint32_t done_ = 0;
    std::uint32_t lastPercent_ = 0;
    std::uint64_t lastReportMs_ = 0;
    bool reportedOnce_ = false;
    std::uint32_t status_ = 0;
    std::uint32_t pass_ = 0;
    bool report_ = true;
    bool waitingForHost_ = false;

    std::mutex initLock_;
    std::condition_variable initCv_;
    bool initDone_ = false;
    bool initOk_ = false;
};

} // namespace sim
