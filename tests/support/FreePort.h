#pragma once
// Ports on the loopback interface that nothing uses at the moment of the
// call, for tests that start servers and responders on private ports.

#include "platform/Socket.h"

#include <cstdint>

namespace qbtest {

inline std::uint16_t FreeUdpPort()
{
    plat::Socket s = plat::Socket::BindUdp(plat::kLoopback, 0);
    return s.LocalPort();
}

inline std::uint16_t FreeTcpPort()
{
    plat::Socket s = plat::Socket::ListenTcp(plat::kLoopback, 0, 1);
    return s.LocalPort();
}

} // namespace qbtest
