#pragma once
// The plain steps around a search block that the frame's next/previous
// match commands and the search sheet share: the PCI Express code words,
// the head words the caller fills, the start row, and whether the
// instrument or the host searches.

#include <cstdint>
#include <vector>

class CSearchSetup;

namespace searchrequest {

// Head word offsets (bytes).
inline constexpr std::size_t kOffStart = 0;
inline constexpr std::size_t kOffWrap = 4;
inline constexpr std::size_t kOffDirection = 8;
inline constexpr std::size_t kOffStreamDirection = 12;
inline constexpr std::size_t kOffSelection = 16;
inline constexpr std::size_t kOffPatternCount = 32;
inline constexpr std::size_t kOffHeaderWords = 36;

// Packet class of a PCI Express packet type: 7 for 0, 1 for 1-15, 2 for
// 16-20, 3 for 21-23, 4 for 25, 5 for 26, 0 otherwise.
int PacketClass(int packetType);
// The compare code of a pattern's compare word.
std::uint32_t CompareCode(std::uint32_t compare, bool hostSearch);

std::uint32_t ReadWord(const std::vector<std::uint8_t>& block, std::size_t offset);
void WriteWord(std::vector<std::uint8_t>& block, std::size_t offset, std::uint32_t value);

// Start, wrap and direction (1 backward). The pattern count at 32 stays
// the block's own (never the caller's count of patterns).
void WriteHead(std::vector<std::uint8_t>& block, std::uint32_t start, bool wrap, bool backward);
// The bare 68-byte head of a selection-set search: stream direction at 12,
// the setup's four selection words at 16, no patterns.
std::vector<std::uint8_t> BuildSelectionBlock(const CSearchSetup& setup);

// One step from the start row: backward to the row before (at 0: the last
// row with wrap), forward to the row after (at the last row: 0 with wrap);
// without wrap the row stays at either end.
int StepStartRow(int row, int lastRow, bool backward, bool wrap);

// The start marker: the lowest active bit of the marker mask wins; bit 0
// takes marker slot 4 (selector 0), bit 1 slot 3 (selector 1), bit 2 slot 2
// (selector 2); no active marker slot 4 and selector 0.
struct StartMarker {
    int slot = 4;
    int selector = 0;
};
StartMarker ChooseStartMarker(std::uint32_t markerMask);

// The start position of the block: the row plus the trace's first line.
std::uint32_t StartPosition(int row, std::uint64_t firstLine);

// What decides whether the instrument searches its own trace memory.
struct InstrumentState {
    int productType = 0;               // the board record's product type
    std::uint32_t clockPeriodPs = 0;   // bus clock period in picoseconds
    std::uint32_t cacheState = 0;      // the trace's cache status word; 0 while not valid
    std::uint32_t capabilities = 0;    // the board record's capability word
};
// Bus-cycle boards (product type below 6) with a clock period of at most
// 1,000,000 ps, a valid trace and no firmware simulator (capability bit 31).
bool SearchInInstrument(const InstrumentState& state);

} // namespace searchrequest
