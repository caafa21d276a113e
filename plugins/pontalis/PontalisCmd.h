#pragma once
// The host exerciser module (module 1): the exerciser module of the
// boards with the host exerciser's command thread, its status record, the
// load's staging and the save reply.

#include "plugins/framework/Exerciser.h"

#include <atomic>
#include <cstdint>

namespace pontalis {

class CPontalisCmdThread;

class CPontalisCmd : public sim::CExerciser {
public:
    explicit CPontalisCmd(sim::IMsgDispatcher* dispatcher);
    ~CPontalisCmd() override;

    const char* GetName() const override { return "Host ExerciserThread"; }
    bool Create() override;
    void SendExerciserInfo(std::uint16_t code) override;
    void OnInterrupt(int bits) override;

    CPontalisCmdThread* HostCommandThread() const;
    bool Initialised() const { return initialised_.load(); }
    // The status record as the host reads it (511, 538).
    sim::ExerciserInfo_T Info() const;

protected:
    bool OnDone(const sim::CExerciserCmdThread::Done& done) override;

private:
    void SendSaveReply(const sim::CExerciserCmdThread::Done& done);

    std::atomic<bool> initialised_{false};
};

} // namespace pontalis
