#pragma once
// The exerciser module of the simulated VME board: the PCI hardware model
// with the PCI-to-VME bridge on its bus, DMA channels 1 and 2 with their
// transfer engines (engine 1 carries the host's DMA start and stop), the
// status record, and at start the bridge flag told to the analyzer and the
// protocol checker.

#include "plugins/framework/Dma.h"
#include "plugins/framework/Exerciser.h"

#include "plugins/simulator/VmeBridge.h"
#include "plugins/simulator/VmeExerciserCmdThread.h"
#include "plugins/simulator/VmeXferEngine.h"

#include <array>
#include <cstdint>
#include <memory>

namespace sim {

class CVmeExerciser : public CExerciser {
public:
    CVmeExerciser(IMsgDispatcher* dispatcher, std::uint32_t busMode, int variant);
    ~CVmeExerciser() override;

    const char* GetName() const override { return "VME ExerciserThread"; }
    bool Create() override;
    bool OnInit() override;
    bool OnWindowsMessage(const ThreadMsg& m) override;
    void SendExerciserInfo(std::uint16_t code) override;
    void OnInterrupt(int bits) override;

    CVmeExerciserCmdThread* VmeCommandThread() const;
    CDma* Channel(int n) const { return n == 1 ? dma1_.get() : n == 2 ? dma2_.get() : nullptr; }
    CVmeXferEngine* Engine(int n) const { return n == 1 ? engine1_.get() : n == 2 ? engine2_.get() : nullptr; }
    CVmeBridge* Bridge() const { return bridge_.get(); }

protected:
    bool OnBoardCommand(HostMessage* m) override;
    bool StartCommandThread() override;
    void OnQuitWithoutKey(HostMessage* m) override;
    bool OnDone(const CExerciserCmdThread::Done& done) override;

private:
    void StartDma(const HostMessage* m);
    void StopDma();
    void SendDmaReport(std::uint16_t code, std::uint32_t result, const char* text);
    void EngineInterrupt(std::uint32_t bits);
    void SendSaveReply(const CExerciserCmdThread::Done& done);

    std::unique_ptr<CVmeBridge> bridge_;
    std::unique_ptr<CDma> dma1_;
    std::unique_ptr<CDma> dma2_;
    std::unique_ptr<CVmeXferEngine> engine1_;
    std::unique_ptr<CVmeXferEngine> engine2_;
    std::array<std::uint32_t, 11> request_{};
};

} // namespace sim
