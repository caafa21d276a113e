#pragma once
// Module 5, the board's housekeeper: board information, identity, network
// settings, sensor sampling, debug flags, device name and serial record,
// the display, and the link's connect and disconnect notices. A board's own
// control module adds its modules and commands.

#include "plugins/framework/BoardObjects.h"
#include "plugins/framework/MsgThread.h"
#include "plugins/framework/SensorRecord.h"
#include "plugins/framework/StatusScroller.h"
#include "plugins/framework/StatusWords.h"

#include <cstdint>
#include <memory>

namespace sim {

class CDownloadControl;
class CSelfTestThread;

class CBaseControl : public CMsgThread {
public:
    static constexpr std::uintptr_t kDisplayTimer = 1;
    static constexpr std::uintptr_t kSensorTimer = 2;
    static constexpr std::uint32_t kIdentityWord = 0x69052D06;

    CBaseControl(IMsgDispatcher* dispatcher, const BoardObjects& board);
    ~CBaseControl() override;

    const char* GetName() const override { return "BaseControlThread"; }
    bool Create() override;
    bool OnInit() override;
    bool OnExit() override;
    bool OnWindowsMessage(const ThreadMsg& m) override;
    bool OnMessage(HostMessage* m) override;

    virtual bool InitializeModules() = 0;
    virtual void ShutdownModules() = 0;
    virtual void OnSensorSample(bool ok, const SensorRecord* r) {}

    // IByteStatus: firmware and self-test progress as HOST_CMD_PROGRESS kind 1.
    bool Progress(std::uint32_t value, std::uint32_t total);

    static int VariantFromIdentity(std::uint32_t identity);

    // State for tests and diagnostics (read on other threads only when idle).
    bool HostIdentified() const { return identified_; }
    const CStatusWords* StatusWords() const { return words_.get(); }
    const CStatusScroller* Scroller() const { return scroller_.get(); }

protected:
    // Hooks of the board's own modules.
    virtual std::int32_t CarrierKind() const { return 0; }
    virtual std::int32_t AnalyzerVariant() const { return 0; }
    // Firmware upload (commands 1 to 3) into the simulated flash or logic.
    virtual void OnFirmwareUpload(HostMessage* m);
    // A disconnect: the upload is dropped without an answer.
    virtual void AbandonFirmwareUpload();
    // Memory self test: creates and starts the module; false when none runs.
    virtual bool StartSelfTest(const HostMessage* m);
    virtual bool SelfTestRunning() const;
    // Stops and deletes the self-test module; false when none exists.
    virtual bool StopSelfTest();

    // The reboot of the FPGA modules: down, the FPGAs reloaded, the host
    // link told to disconnect, up again (an error reply when that fails),
    // the texts refreshed. The board information follows from the caller.
    void RebootModules();
    virtual void ReloadFpgas() {}

    bool Answer(std::uint16_t command, const void* data, std::uint32_t length);
    bool AnswerWords(std::uint16_t command, const std::uint32_t* words, std::uint32_t count);
    void SendBoardInfo();
    void RefreshTexts();   // bus, clock and link width words
    void RebuildScroll() { scroller_->RestartAtSegment(); }
    void SetSensorTimer(int periodMs);
    void KillSensorTimer();
    void SetDisplayTimer(int periodMs);
    void KillDisplayTimer();
    bool PayloadAtLeast(const HostMessage* m, std::uint32_t bytes) const;

    BoardObjects board_;
    std::unique_ptr<CStatusScroller> scroller_;
    std::unique_ptr<CStatusWords> words_;
    int boardVariant_ = 0;

private:
    void OnDisplayTick();
    void SampleSensors();
    void HandleIdentify();
    void HandleSelfTest(HostMessage* m);
    void HandleDebugAccess(HostMessage* m);
    void HandleDebugFlags(HostMessage* m);
    void HandleNetworkSettingsRead();
    void HandleCreateChecksums(HostMessage* m);
    void UploadStart(const HostMessage* m);
    void UploadBlock(const HostMessage* m);
    void UploadEnd(const HostMessage* m);
    bool WriteFirmwareToFlash();
    bool WriteFirmwareToPld();
    void UploadError(std::uint32_t a, std::uint32_t b);
    void FinishUpload(std::uint32_t result);

    // Upload state: idle, started (no block yet), receiving blocks.
    enum class UploadState { Started = 0, Idle = 1, Receiving = 2 };
    UploadState uploadState_ = UploadState::Idle;
    std::unique_ptr<CDownloadControl> download_;
    std::uint32_t shownPercent_ = 0;
    std::uint64_t shownPercentMs_ = 0;
    bool percentShown_ = false;
    std::unique_ptr<CSelfTestThread> selfTest_;

    bool sensorTimerRunning_ = false;
    bool displayTimerRunning_ = false;
    bool samplingEnabled_ = true;
    bool identified_ = false;
    bool selfTestPending_ = false;
    // A start failed at initialisation: the host's answer to that failure
    // (continue or skip) ends it with the final record.
    bool selfTestStartFailed_ = false;
    bool sensorsValid_ = true;
    std::string lastClockPeriodText_;
    std::uint32_t lastClockPeriod_ = 0xFFFFFFFF;
};

} // namespace sim
