#pragma once
// While it lives, the simulator plug-ins this process loads and the
// program's link to them use free loopback ports of their own (host link,
// discovery requests and answers), never those of a program the user runs.

#include "comm/SimulatorPorts.h"
#include "support/FreePort.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace qbtest {

class PrivateSimulatorPorts {
public:
    PrivateSimulatorPorts() {
        ::setenv(qb::comm::kSimTcpPortVariable, std::to_string(hostLink).c_str(), 1);
        ::setenv(qb::comm::kSimDiscoveryPortVariable, std::to_string(FreeUdpPort()).c_str(), 1);
        ::setenv(qb::comm::kSimDiscoveryAnswerPortVariable, std::to_string(FreeUdpPort()).c_str(), 1);
    }
    ~PrivateSimulatorPorts() {
        for (const char* name : {qb::comm::kSimTcpPortVariable, qb::comm::kSimDiscoveryPortVariable,
                                 qb::comm::kSimDiscoveryAnswerPortVariable})
            ::unsetenv(name);
    }
    PrivateSimulatorPorts(const PrivateSimulatorPorts&) = delete;
    PrivateSimulatorPorts& operator=(const PrivateSimulatorPorts&) = delete;

    const std::uint16_t hostLink = FreeTcpPort();
};

} // namespace qbtest
