/*
 * Converts release datagrams between their 16 wire bytes and a struct, and sends the encoded form
 * over UDP. Parsing rejects a wrong size, mark or kind, while encoding writes the kind as given,
 * so the caller has to supply a valid one.
 */
#include "comm/ReleaseDatagram.h"

#include "comm/DeviceCommands.h"

#include "platform/Socket.h"

#include <cstring>
#include <mutex>

namespace qb::comm {
namespace {
constexpr char kMagic[4] = {'T', 'R', 'E', 'L'};
std::mutex g_sendLock;   // one sender at a time
}  // namespace

std::optional<ReleaseDatagram_T> ParseReleaseDatagram(const void* data, std::size_t size)
{
    // The exact size also guarantees that the word at offset 12 ends inside the data.
    if (!data || size != kReleaseDatagramSize)
        return std::nullopt;
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (std::memcmp(p, kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    ReleaseDatagram_T d;
    d.kind = ReadLe32(p + 4);
    d.deviceAddress = ReadLe32(p + 8);
    d.serialNumber = ReadLe32(p + 12);
    if (d.kind > kReleaseDenied)
        return std::nullopt;
    return d;
}

void EncodeReleaseDatagram(const ReleaseDatagram_T& datagram, std::uint8_t (&out)[kReleaseDatagramSize])
{
    std::memcpy(out, kMagic, sizeof kMagic);
    WriteLe32(out + 4, datagram.kind);
    WriteLe32(out + 8, datagram.deviceAddress);
    WriteLe32(out + 12, datagram.serialNumber);
}

bool SendReleaseDatagram(const std::uint8_t (&datagram)[kReleaseDatagramSize], std::uint32_t hostAddress,
                         std::uint16_t port)
{
    // Held until the socket is done with, so a second sender waits for the first.
    std::lock_guard lock(g_sendLock);
    plat::Socket socket = plat::Socket::BindUdp(0, 0, false, true);
    if (!socket.IsValid())
        return false;
    const bool sent = socket.SendTo(datagram, sizeof datagram, hostAddress, port);
    socket.ShutdownBoth();
    return sent;
}

}  // namespace qb::comm
