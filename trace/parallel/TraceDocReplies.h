#pragma once
// The trace device replies that the analyzer trace document handles itself:
// the processing progress (105) and the instrument's search results (306
// find, 307 search completed, 308 edge search). Each reader checks the
// payload's length; a reply it refuses is dropped.

#include "trace/TraceProgressReply.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr std::uint16_t kTraceFindReply = 306;
inline constexpr std::uint16_t kTraceSearchCompletedReply = 307;
inline constexpr std::uint16_t kTraceEdgeSearchReply = 308;

struct CTraceSearchReply {
    bool found = false;
    std::int32_t matchIndex = 0;         // results before the search wrapped; -1 when it did not wrap
    std::vector<std::uint32_t> lines;    // in the order found
};

// 306 and 308: at least 8 bytes {found, sample}; the one sample when found.
std::optional<CTraceSearchReply> ReadTraceFindReply(const std::uint8_t* payload, std::size_t length);
// 307: at least 12 bytes {found, match index, count} and the samples. A
// count beyond the payload reads only the samples the payload holds.
std::optional<CTraceSearchReply> ReadTraceSearchCompletedReply(const std::uint8_t* payload, std::size_t length);
// "Search completed with %d match%s": no suffix for exactly 1, else "es".
std::string TraceSearchCompletedText(std::size_t count);
