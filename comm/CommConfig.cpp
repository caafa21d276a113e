/*
 * Resolves the optional bus and timer hooks, where null selects the program's shared instance.
 */
#include "comm/CommConfig.h"

#include "platform/MessageBus.h"
#include "platform/TimerQueue.h"

plat::MessageBus& CommConfig::Bus() const
{
    return bus ? *bus : plat::MessageBus::Main();
}

plat::TimerQueue& CommConfig::Timers() const
{
    return timers ? *timers : plat::TimerQueue::Default();
}
