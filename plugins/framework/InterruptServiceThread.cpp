#include "plugins/framework/InterruptServiceThread.h"

#include "platform/Waitable.h"

#include <exception>

namespace sim {

CInterruptServiceThread::CInterruptServiceThread(int kind)
    : interruptNumber_(kind == 1 ? 26 : kind == 2 ? 19 : kind == 3 ? 20 : 0)
{
}

bool CInterruptServiceThread::Create()
{
    if (interruptNumber_ == 0)
        return false;
    try {
        event_ = std::make_unique<plat::Event>(false, false);
    } catch (const std::exception&) {
        return false;
    }
    return CAbstractThread::Create();
}

int CInterruptServiceThread::Run()
{
    for (;;) {
        if (!event_->Wait(plat::kInfinite))
            return 0;
        if (stop_.load())
            return 0;
        Service();
    }
}

bool CInterruptServiceThread::Signal() { return event_ && event_->Set(); }

bool CInterruptServiceThread::Stop(int ms)
{
    stop_.store(true);
    Signal();
    return CAbstractThread::Stop(ms);
}

} // namespace sim
