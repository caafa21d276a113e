#pragma once
// The exerciser module (module 1): receives the host commands 108, 109,
// 112 and 501-600, answers the quick ones itself and hands every long one
// to its command thread, then sends the command thread's reports to the
// host. The base follows the host exerciser; a board's exerciser overrides
// the hooks where its firmware differs (OnBoardCommand, KeyWaitsForReady,
// OnQuitWithoutKey, OnDone).

#include "plugins/framework/ExerciserCmdThread.h"
#include "plugins/framework/ExerciserHW.h"
#include "plugins/framework/ExerciserTypes.h"
#include "plugins/framework/InterruptHandlerSlots.h"
#include "plugins/framework/MsgThread.h"

#include "platform/Event.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sim {

// The exerciser's interrupt service thread: interrupt kind 3, six handler
// slots. The simulated boards raise no interrupt, so Service does nothing.
class CExrFpgaIst : public CInterruptServiceThread, public CInterruptHandlerSlots<6> {
public:
    CExrFpgaIst() : CInterruptServiceThread(3) {}
    const char* GetName() const override { return "ExrFpgaIst"; }
    void Service() override {}
};

class CExerciser : public CMsgThread, public IInterruptHandler {
public:
    CExerciser(IMsgDispatcher* dispatcher, std::uint32_t busMode, int variant);
    ~CExerciser() override;

    const char* GetName() const override { return "ExerciserThread"; }
    bool OnMessage(HostMessage* m) override;
    bool OnWindowsMessage(const ThreadMsg& m) override;

    virtual void RegisterInterruptHandlers(CExrFpgaIst* ist);
    virtual void UnregisterInterruptHandlers(CExrFpgaIst* ist);
    virtual void WriteLocalMemory(const HostMessage* m);
    virtual void ReadLocalMemory(const HostMessage* m);
    virtual void FillLocalMemory(const HostMessage* m);
    virtual void ReadHardwareWord(const HostMessage* m);
    // The user I/O port (565) of the simulated boards: ports 0 to 3, reads give 0.
    void UserPort(const HostMessage* m);
    virtual void SendExerciserInfo(std::uint16_t code);

    void OnInterrupt(int) override {}

    // Replies to the host (module 0).
    bool SendReplyBuffer(std::uint16_t code, const std::vector<std::uint8_t>& reply);
    bool SendValue(std::uint16_t code, std::uint32_t value);
    bool SendText(std::uint16_t code, std::uint32_t value, const char* text);
    bool SendResult(std::uint16_t code, std::uint32_t result, const std::vector<std::uint8_t>& reply);
    bool SendPayload(std::uint16_t code, const void* data, std::uint32_t length);
    void PostKey(std::uint16_t key);

    std::uint32_t BusMode() const { return busMode_; }
    int Variant() const { return variant_; }
    CExerciserHW* Hardware() const { return hardware_.get(); }
    CExerciserCmdThread* CommandThread() const { return cmdThread_.get(); }
    bool Started() const { return started_; }

protected:
    // Stops and deletes the command thread, then the hardware model.
    void DestroyParts();
    // Board-specific routing; true when the command was taken.
    virtual bool OnBoardCommand(HostMessage* m);
    // The first host command of the module's life starts the command thread.
    virtual bool StartCommandThread();
    // The simulator waits for Ready before a key (as in a hand-over).
    virtual bool KeyWaitsForReady() const { return false; }
    // Quit while no command waits for a key.
    virtual void OnQuitWithoutKey(HostMessage* m);
    // A done report with a code the base does not serve; true when served.
    virtual bool OnDone(const CExerciserCmdThread::Done& done) { (void)done; return false; }

    bool HandOver(const HostMessage* m);
    // A local-memory request of the module: header bytes and data bytes
    // there, the range inside the memory; else {10, text} under its code.
    bool AcceptRange(const HostMessage* m, std::uint32_t header, std::uint32_t data, std::uint32_t address,
                     std::uint32_t length);
    // Up to 200 ms for the command thread to be Ready (or, for a key,
    // waiting for one).
    bool WaitReady(bool keyWaitWillDo = false);
    // Results that reach the host through a done report.
    static bool ForwardsResult(std::uint32_t result);
    // Status record without the board's parts.
    ExerciserInfo_T BaseInfo() const;

    std::unique_ptr<CExerciserHW> hardware_;
    std::unique_ptr<CExerciserCmdThread> cmdThread_;
    plat::Event taken_{true, false};
    HostMessage slot_{};
    std::vector<std::uint8_t> slotPayload_;

private:
    void HandleKey(HostMessage* m);

    std::uint32_t busMode_;
    int variant_;
    bool started_ = false;
};

} // namespace sim
