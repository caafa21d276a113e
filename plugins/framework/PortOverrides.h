#pragma once
// The simulator's fixed ports (host link 24001, discovery 8000 and 9000)
// can be moved by tests and test tools through the environment variables
// QB_SIM_TCP_PORT, QB_SIM_DISCOVERY_PORT and QB_SIM_DISCOVERY_ANSWER_PORT,
// so that parallel test runs never collide. Read at start.
// QB_SIM_WAIT_PERCENT (tests only) shortens the simulated flash erase and
// write, logic programming and self-test step waits to that percentage
// (1 to 100) of their length.

#include <cstdint>

namespace sim {

// The value of the variable when it holds a port 1 to 65535, else fallback.
std::uint16_t PortFromEnvironment(const char* variable, std::uint16_t fallback);

constexpr const char* kTcpPortVariable = "QB_SIM_TCP_PORT";
constexpr const char* kDiscoveryPortVariable = "QB_SIM_DISCOVERY_PORT";
constexpr const char* kDiscoveryAnswerPortVariable = "QB_SIM_DISCOVERY_ANSWER_PORT";
constexpr const char* kWaitPercentVariable = "QB_SIM_WAIT_PERCENT";

// Reads kWaitPercentVariable (100 when unset or not 1 to 100).
void LoadWaitPercent();
// ms scaled by the percentage last loaded (at least 1 ms for ms > 0).
int ScaledWaitMs(int ms);
// Sleeps for ScaledWaitMs(ms).
void SimulatedWait(int ms);

} // namespace sim
