#pragma once
// The release datagram: a host asks the program on another host to give up
// an instrument, and gets its answer back, as 16 bytes over UDP port 980.
//
//   offset 0   "TREL"
//   offset 4   u32 kind: 0 request, 1 accepted, 2 denied
//   offset 8   u32 IPv4 address of the device (host order value)
//   offset 12  u32 serial number of the device
//
// All words little-endian. The answer is a copy of the request with only
// the kind changed, sent to the host the request came from.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qb::comm {

inline constexpr std::size_t kReleaseDatagramSize = 16;
inline constexpr std::uint16_t kReleasePort = 980;
inline constexpr std::uint32_t kReleaseRequest = 0;
inline constexpr std::uint32_t kReleaseAccepted = 1;
inline constexpr std::uint32_t kReleaseDenied = 2;

struct ReleaseDatagram_T {
    std::uint32_t kind = kReleaseRequest;
    std::uint32_t deviceAddress = 0;
    std::uint32_t serialNumber = 0;
};

// Accepts exactly 16 bytes that begin with the magic and carry kind 0, 1 or 2.
std::optional<ReleaseDatagram_T> ParseReleaseDatagram(const void* data, std::size_t size);
void EncodeReleaseDatagram(const ReleaseDatagram_T& datagram, std::uint8_t (&out)[kReleaseDatagramSize]);

// Sends the 16 bytes to UDP port `port` of the host (host-order address)
// from a new socket with address reuse on, waiting at most 5 s for room to send.
bool SendReleaseDatagram(const std::uint8_t (&datagram)[kReleaseDatagramSize], std::uint32_t hostAddress,
                         std::uint16_t port = kReleasePort);

}  // namespace qb::comm
