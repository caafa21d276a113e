#pragma once
// The instrument's utilization reply (device reply 107): five little-endian
// 32-bit counts per direction, 20 bytes for one direction, 40 for two.

#include <array>
#include <cstdint>
#include <optional>

namespace busutil {

struct DirectionCounts {
    std::uint32_t total = 0;   // T: the measuring interval
    std::uint32_t busy = 0;    // B
    std::uint32_t data = 0;    // D
    std::uint32_t burst = 0;   // U: data in bursts
    std::uint32_t retry = 0;   // R
};

struct UtilizationReply {
    int directions = 1;   // 1 or 2
    std::array<DirectionCounts, 2> counts{};
};

// nullopt for any length other than 20 or 40 bytes (or no payload).
std::optional<UtilizationReply> ReadUtilizationReply(const std::uint8_t* payload, std::uint32_t length);

} // namespace busutil
