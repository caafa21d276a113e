#pragma once
// The chart element's clipboard block "QUORBIT_CHART_ELEMENT": byte-packed,
// integers little-endian, texts 8-bit and ending in a zero byte:
//   name, description, i32 token count, per token (i32 position, i32 kind
//   word, f64 value, text, i32 token type, i32 value type), u32 flags.
// The element's counter slot is not in the block; it travels beside it as
// "QUORBIT_CHART_ELEMENT_SLOT" (one u32), which older peers do not write.
// The block comes from outside: it is read only within its bounds.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CStatisticsChartElementDefinition;

namespace stats {

inline constexpr const char* kChartElementFormat = "QUORBIT_CHART_ELEMENT";
inline constexpr const char* kChartElementSlotFormat = "QUORBIT_CHART_ELEMENT_SLOT";

std::vector<std::uint8_t> WriteChartElementBlock(const CStatisticsChartElementDefinition& element);

// Fills element from a block: its name is the block's name followed by the
// row count ("%s%d"), then description, tokens and flags. False, the
// element untouched, when a text does not end inside the block, the token
// count is outside 0 to 4096, a record runs past the block or a token type
// is outside 0 to 9. Bytes after the flags are ignored.
bool ReadChartElementBlock(const std::uint8_t* data, std::size_t size, int rowCount,
                           CStatisticsChartElementDefinition* element);

std::vector<std::uint8_t> WriteChartElementSlot(std::uint32_t slot);
// The slot of a block of exactly four bytes; none otherwise.
std::optional<std::uint32_t> ReadChartElementSlot(const std::uint8_t* data, std::size_t size);

} // namespace stats
