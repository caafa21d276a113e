#pragma once
// The simulator's fixed ports (host link 24001, discovery 8000 and 9000)
// can be moved by tests and test tools through the environment variables
// QB_SIM_TCP_PORT, QB_SIM_DISCOVERY_PORT and QB_SIM_DISCOVERY_ANSWER_PORT
// (comm/SimulatorPorts.h; the program's side follows the same ones), so
// that parallel test runs, and a program the user runs, never collide.
// Read at start.
// QB_SIM_WAIT_PERCENT (tests only) shortens the simulated flash erase and
// write, logic programming and self-test step waits to that percentage
// (1 to 100) of their length.

#include "comm/SimulatorPorts.h"

#include <cstdint>

namespace sim {

// The value of the variable when it holds a port 1 to 65535, else fallback.
std::uint16_t PortFromEnvironment(const char* variable, std::uint16_t fallback);

constexpr const char* kTcpPortVariable = qb::comm::kSimTcpPortVariable;
constexpr const char* kDiscoveryPortVariable = qb::comm::kSimDiscoveryPortVariable;
constexpr const char* kDiscoveryAnswerPortVariable = qb::comm::kSimDiscoveryAnswerPortVariable;
constexpr const char* kWaitPercentVariable = "QB_SIM_WAIT_PERCENT";

// Reads kWaitPercentVariable (100 when unset or not 1 to 100).
void LoadWaitPercent();
// ms scaled by the percentage last loaded (at least 1 ms for ms > 0).
int ScaledWaitMs(int ms);
// Sleeps for ScaledWaitMs(ms).
void SimulatedWait(int ms);

} // namespace sim
