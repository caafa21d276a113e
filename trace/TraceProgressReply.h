#pragma once
// The trace processing progress reply (105) both trace documents show.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

inline constexpr std::uint16_t kTraceProgressReply = 105;
inline constexpr std::uint32_t kTraceProgressKind = 4;

// The percentage of a 105 reply of exactly 12 bytes {kind, done, total} of
// kind 4: done x 100 / total in single precision, truncated. A total of 0
// counts as done (100), as the main frame counts it. nullopt otherwise.
std::optional<std::uint32_t> ReadTraceProgressPercent(const std::uint8_t* payload, std::size_t length);
// "Processing Trace: %d%%".
std::string TraceProgressText(std::uint32_t percent);
