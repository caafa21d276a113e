#pragma once
// Module 3 of the 25x board: the simulated protocol checker. It enables
// rules, polls one recorded row of violations per second while checking,
// and sends the checker status (401) and violation reports (406).

#include "plugins/framework/InterruptServiceThread.h"
#include "plugins/framework/MsgThread.h"

#include "platform/Event.h"

#include <cstdint>

namespace sim {

class CBatHW;

class CBat : public CMsgThread, public IInterruptHandler {
public:
    static constexpr std::uintptr_t kPollTimer = 1;

    CBat(IMsgDispatcher* dispatcher, CBatHW* hardware, plat::Semaphore* handshake);

    const char* GetName() const override { return "BatThread"; }
    bool Create() override;
    bool OnInit() override;
    bool OnWindowsMessage(const ThreadMsg& m) override;
    bool OnMessage(HostMessage* m) override;
    void OnInterrupt(int) override {}

private:
    void Poll();
    void Halt();
    void Setup(const HostMessage* m);
    void Select(const HostMessage* m);
    void Clear();
    void Report();
    void SendState(std::uint32_t state);
    void SendByteStatus(std::uint32_t value);
    void StartTimer(int ms);
    void StopTimer();
    void ClearSticky();
    void ReleaseHandshake();

    CBatHW* hardware_;
    plat::Semaphore* handshake_;
    bool clearOnRun_ = false;
};

} // namespace sim
