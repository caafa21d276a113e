#pragma once
// The exerciser module of the simulated PCI and PCI-X board: the hardware
// model for the bus mode, DMA channels 1 and 2 started and stopped by the
// host, the interrupt exercise (lines A to D toggled on a timer), the user
// I/O port and the status record.

#include "plugins/framework/Dma.h"
#include "plugins/framework/Exerciser.h"

#include "plugins/simulator/PciExerciserCmdThread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace sim {

class CPciExerciser : public CExerciser {
public:
    static constexpr std::uintptr_t kStartTimer = 1;
    static constexpr std::uintptr_t kToggleTimer = 2;
    static constexpr int kStartTimerMs = 5000;

    CPciExerciser(IMsgDispatcher* dispatcher, std::uint32_t busMode, int variant, bool noDevice = false);
    ~CPciExerciser() override;

    const char* GetName() const override { return "PCI ExerciserThread"; }
    bool Create() override;
    bool OnWindowsMessage(const ThreadMsg& m) override;
    void SendExerciserInfo(std::uint16_t code) override;
    void OnInterrupt(int bits) override;

    CPciExerciserCmdThread* PciCommandThread() const;
    CDma* Channel(int n) const { return n == 1 ? dma1_.get() : n == 2 ? dma2_.get() : nullptr; }
    // Times the interrupt exercise asserted its line.
    unsigned AssertCount() const { return asserts_.load(); }

protected:
    bool OnBoardCommand(HostMessage* m) override;
    bool StartCommandThread() override;
    bool KeyWaitsForReady() const override { return true; }
    void OnQuitWithoutKey(HostMessage* m) override;
    bool OnDone(const CExerciserCmdThread::Done& done) override;

private:
    void StartDma(const HostMessage* m);
    void StopDma(const HostMessage* m);
    void SendDmaReply(std::uint16_t code, int channel, std::uint32_t result, const char* text);
    void ChannelInterrupt(int channel, bool completion);
    void InterruptExercise(const HostMessage* m);
    void ToggleStep();
    void SendInterruptState();
    bool GuardInterruptLines(const HostMessage* m);
    void TellExercisedLines();

    bool noDevice_;
    std::unique_ptr<CDma> dma1_;
    std::unique_ptr<CDma> dma2_;
    std::array<std::array<std::uint32_t, 15>, 2> requests_{};
    bool startTimer_ = false;
    // The interrupt exercise.
    std::uint32_t onMs_ = 0, offMs_ = 0, togglesLeft_ = 0, lineMask_ = 0;
    bool toggleTimer_ = false, endless_ = false, asserted_ = false;
    std::uint32_t phaseStart_ = 0;
    std::atomic<unsigned> asserts_{0};
};

} // namespace sim
