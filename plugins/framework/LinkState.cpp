#include "plugins/framework/LinkState.h"

#include <atomic>

namespace sim {
namespace {
std::atomic<bool> g_connected{false};
std::atomic<std::uint32_t> g_peer{kNoPeer};
} // namespace

bool LinkConnected() { return g_connected.load(); }
std::uint32_t LinkPeerAddress() { return g_peer.load(); }
void SetLinkConnected(bool connected) { g_connected.store(connected); }
void SetLinkPeerAddress(std::uint32_t address) { g_peer.exchange(address); }

} // namespace sim
