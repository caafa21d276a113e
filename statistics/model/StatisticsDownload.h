#pragma once
// The statistics download of a run: the 76-byte header (19 little-endian
// words, sent as device command 602) and the event block (command 604):
// the counter page's 256-byte truth table, the counter mask, the cycle
// mask, the event count n and n encoded events.

#include <array>
#include <cstdint>
#include <vector>

class CStatisticsSetup;

namespace stats {

using DownloadHeader = std::array<std::uint32_t, 19>;

// The header for sub-setup sub; clockWord is the board's clock word (0
// when it gives none). Word 0 saturates at 0xFFFFFFFF.
DownloadHeader BuildDownloadHeader(const CStatisticsSetup& setup, int sub, std::uint32_t clockWord);
std::vector<std::uint8_t> HeaderBytes(const DownloadHeader& header);

// The event block of counter page page of sub-setup sub; empty when either
// does not exist.
std::vector<std::uint8_t> BuildEventBlock(CStatisticsSetup& setup, int sub, int page);

} // namespace stats
