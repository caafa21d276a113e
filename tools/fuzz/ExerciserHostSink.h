#pragma once
// Stands in for the host link of an exerciser module under a fuzzer: sends
// the fuzzed requests to module 1 and counts the answers to the abort
// request (523), which the harness alone sends, so that each answer counted
// belongs to one input.

#include "plugins/framework/HostMessage.h"
#include "plugins/framework/MsgThread.h"

#include "comm/DeviceCommands.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace qbfuzz {

class ExerciserHostSink : public sim::CMsgThread {
public:
    explicit ExerciserHostSink(sim::IMsgDispatcher* d) : CMsgThread(d, sim::kModuleHostLink) {}
    const char* GetName() const override { return "FuzzHost"; }
    bool Create() override { return CMsgThread::Create() && AttachToDispatcher(); }
    bool OnMessage(sim::HostMessage* m) override
    {
        if (m->command == HOST_CMD_EXER_ABORT) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++aborts_;
            cv_.notify_all();
        }
        return true;
    }
    void Send(std::uint16_t command, const std::vector<std::uint8_t>& payload)
    {
        Post(sim::kModuleExerciser, sim::NewHostMessage(command, static_cast<std::uint32_t>(payload.size()),
                                                        payload.empty() ? nullptr : payload.data()));
    }
    bool WaitAborts(unsigned n, int seconds)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(seconds), [&] { return aborts_ >= n; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    unsigned aborts_ = 0;
};

} // namespace qbfuzz
