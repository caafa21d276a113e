#pragma once
// The carrier control module (module 8): the carrier kind from the bus-mode
// registers, the exerciser module (1) it creates, starts, replaces and
// stops, the bus clock measurement and the carrier's events. The simulated
// carrier's writes do nothing and its clock is always present and valid at
// 15000 ps.

#include "plugins/framework/Exerciser.h"
#include "plugins/framework/MsgThread.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace sim {

// The carrier's register access.
class CCarrierHW {
public:
    static constexpr std::uint32_t kClockPeriodPs = 15000;
    void ResetLines(bool /*holdReset*/) {}
    void ClearRegisters() {}
    void ResetRegisters() {}
    bool Present() const { return true; }
    // Present and valid, and the period in picoseconds.
    bool MeasureClock(std::uint32_t* periodPs) const
    {
        *periodPs = kClockPeriodPs;
        return true;
    }
};

class CCarrierControl : public CMsgThread, public IInterruptHandler {
public:
    static constexpr std::uintptr_t kClockTimer = 1;
    static constexpr std::uintptr_t kResetTimer = 2;

    explicit CCarrierControl(IMsgDispatcher* dispatcher);
    ~CCarrierControl() override;

    const char* GetName() const override { return "CarrierCtrlThread"; }
    bool Create() override;
    bool OnInit() override;
    bool OnMessage(HostMessage* m) override;
    bool OnWindowsMessage(const ThreadMsg& m) override;
    void OnInterrupt(int bits) override;

    // The carrier kind the board record reports (0 while no exerciser serves it).
    std::int32_t ReportedCarrierKind() const { return reported_.load(); }
    std::int32_t CarrierKind() const { return kind_.load(); }
    // The exerciser module (tests).
    CExerciser* Exerciser() const { return exerciser_.get(); }
    unsigned ClockReports() const { return clockReports_.load(); }
    unsigned ClockMeasurements() const { return clockMeasurements_.load(); }
    // Exerciser modules made so far.
    unsigned ExercisersMade() const { return exercisersMade_.load(); }

    // The carrier kind of a register value, bus type and FPGA 1 state.
    static std::int32_t KindFromRegister(std::uint8_t reg1copy0, int busType, bool fpgaPresent);

private:
    void TakeCarrierKind();
    bool AttachExerciser(bool initial);
    void DetachExerciser();
    void Reconfigure(std::uint32_t mode);
    void CarrierEvent(std::uint32_t bits);
    void MeasureClock();

    CCarrierHW hw_;
    std::unique_ptr<CExrFpgaIst> ist_;
    std::unique_ptr<CExerciser> exerciser_;
    std::uint32_t lastPeriod_ = 0;
    int family_ = 0;
    std::atomic<std::int32_t> kind_{0};
    std::atomic<std::int32_t> reported_{0};
    std::atomic<unsigned> clockReports_{0};
    std::atomic<unsigned> clockMeasurements_{0};
    std::atomic<unsigned> exercisersMade_{0};
};

} // namespace sim
