#pragma once
// The ports of the simulator plug-ins (host link 24001, discovery requests
// 8000, discovery answers 9000) and the environment variables that move
// them for tests and test tools, so that a test never meets a program the
// user runs at the same time. The plug-ins and the program's side of the
// link read the same variables, so the two always agree; unset (the
// program's normal case), the fixed ports hold.

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace qb::comm {

inline constexpr const char* kSimTcpPortVariable = "QB_SIM_TCP_PORT";
inline constexpr const char* kSimDiscoveryPortVariable = "QB_SIM_DISCOVERY_PORT";
inline constexpr const char* kSimDiscoveryAnswerPortVariable = "QB_SIM_DISCOVERY_ANSWER_PORT";

// The value of the variable when it holds a number 1 to 65535, else fallback.
inline std::uint16_t PortFromEnvironment(const char* variable, std::uint16_t fallback)
{
    const char* text = std::getenv(variable);
    if (!text || !*text)
        return fallback;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < 1 || value > 65535)
        return fallback;
    return static_cast<std::uint16_t>(value);
}

} // namespace qb::comm
