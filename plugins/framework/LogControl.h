#pragma once
// The log control thread: it keeps the control module's thread id for a
// log consumer and otherwise only waits until it is stopped.

#include "plugins/framework/AbstractThread.h"

#include "platform/Event.h"

#include <atomic>
#include <cstdint>

namespace sim {

class CLogControl : public CAbstractThread {
public:
    const char* GetName() const override { return "LogControl"; }
    int Run() override;
    bool Stop(int ms) override;

    void SetControlThreadId(std::uint32_t id) { controlThreadId_.exchange(id); }
    std::uint32_t ControlThreadId() const { return controlThreadId_.load(); }

private:
    plat::Event stop_{true, false};
    std::atomic<std::uint32_t> controlThreadId_{0};
};

} // namespace sim
