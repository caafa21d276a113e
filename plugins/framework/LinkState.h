#pragma once
// The host link's state as other modules read it: whether a host is
// connected and its IPv4 address (host byte order; kNoPeer when none).

#include <cstdint>

namespace sim {

constexpr std::uint32_t kNoPeer = 0xFFFFFFFFu;

bool LinkConnected();
std::uint32_t LinkPeerAddress();
void SetLinkConnected(bool connected);
void SetLinkPeerAddress(std::uint32_t address);

} // namespace sim
