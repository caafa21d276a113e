#pragma once
// Base of the FPGA interrupt service threads: waits for its interrupt event
// and serves it. The simulated boards raise no interrupts; Service is there
// for the modules' owners to register their handlers.

#include "plugins/framework/AbstractThread.h"

#include "platform/Event.h"

#include <atomic>
#include <memory>

namespace sim {

class IInterruptHandler {
public:
    virtual void OnInterrupt(int source) = 0;

protected:
    ~IInterruptHandler() = default;
};

class CInterruptServiceThread : public CAbstractThread {
public:
    // kind 1 gives interrupt 26, 2 gives 19, 3 gives 20, any other 0.
    explicit CInterruptServiceThread(int kind);

    bool Create() override;   // fails when the interrupt number is 0
    int Run() override;
    bool Stop(int ms) override;
    virtual void Service() = 0;

    int InterruptNumber() const { return interruptNumber_; }
    bool Signal();

protected:
    // A board whose interrupts are numbered otherwise passes the number itself.
    struct Numbered {
        int number;
    };
    explicit CInterruptServiceThread(Numbered n) : interruptNumber_(n.number) {}

private:
    int interruptNumber_;
    std::unique_ptr<plat::Event> event_;
    std::atomic<bool> stop_{false};
};

} // namespace sim
