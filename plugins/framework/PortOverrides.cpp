/*
 * Keeps one atomic wait percentage, 100 until LoadWaitPercent has run, and scales the simulated
 * waits by it.
 */
#include "plugins/framework/PortOverrides.h"

#include "platform/Clock.h"

#include "comm/SimulatorPorts.h"

#include <atomic>

namespace sim {

std::uint16_t PortFromEnvironment(const char* variable, std::uint16_t fallback)
{
    return qb::comm::PortFromEnvironment(variable, fallback);
}

namespace {
std::atomic<int> g_waitPercent{100};
} // namespace

void LoadWaitPercent()
{
    // The port lookup does the parsing, so values above 100 can come back and are capped below.
    const std::uint16_t percent = PortFromEnvironment(kWaitPercentVariable, 100);
    g_waitPercent.store(percent <= 100 ? percent : 100);
}

int ScaledWaitMs(int ms)
{
    if (ms <= 0)
        return 0;
    // With 25 percent loaded, 200 ms becomes 50; 1 ms becomes 0 and is raised to 1.
    const long long scaled = static_cast<long long>(ms) * g_waitPercent.load() / 100;
    return scaled > 0 ? static_cast<int>(scaled) : 1;
}

void SimulatedWait(int ms)
{
    plat::SleepMs(ScaledWaitMs(ms));
}

} // namespace sim
