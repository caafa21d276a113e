#pragma once
// Waiting in GUI tests: run the Qt loop until a condition holds. When no
// event is pending, the waiting thread sleeps until the next one comes (or
// a millisecond passes) instead of asking the loop again at once, so a test
// that waits for a worker, a timer or a peer leaves the processor to the
// work it waits for and to the tests beside it, and still sees each event's
// effect as soon as it is handled.

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace qbtest {

// Sleeps until an event comes and handles it; at most about a millisecond
// when none comes (a worker's state that no event announces is seen then).
inline void WaitForNextEvent()
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    wake.start(1);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Handles the events that are pending (for at most maxMs), then waits for
// the next one.
inline void PumpEvents(int maxMs = 20)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
    WaitForNextEvent();
}

// Pumps the loop until condition() holds; false when timeout passed first.
template <class Condition>
bool PumpUntil(Condition&& condition, std::chrono::milliseconds timeout, int maxMs = 20)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
        if (condition())
            return true;
        WaitForNextEvent();
    }
    return true;
}

} // namespace qbtest
