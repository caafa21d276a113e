#pragma once
// The device records of a configuration scan: one PCI function's scan
// entry (a 32-byte head, then a body laid out by its header type), as the
// host exerciser answers a scan and the bus devices pane reads one.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pontalis {

inline constexpr std::size_t kEntryPrefixSize = 32;
inline constexpr std::size_t kType0EntrySize = 304;
inline constexpr std::size_t kType1EntrySize = 288;
inline constexpr std::size_t kType2EntrySize = 272;
inline constexpr std::size_t kExtSpaceSize = 3840;       // configuration space 100h-FFFh
inline constexpr std::size_t kExtRecordSize = 4864;      // plus 256 power budgeting values
inline constexpr unsigned kConfigHeaderSize = 256;   // configuration space 00h-FFh

// Header layout of a header type byte: 1 bridge, 2 CardBus, 0 every other value.
unsigned HeaderLayout(std::uint8_t headerType);
// Length of a scan entry of this header type (304, 288 or 272).
std::size_t PciEntrySize(std::uint8_t headerType);
// Entry offset of configuration register R (R >= 10h, outside the BAR slots).
std::size_t RegisterEntryOffset(unsigned layout, unsigned reg);
// Entry offset of the readable byte count (16 bits, in the reserved bytes of
// the type 0 and type 1 parts): the number of configuration bytes 00h-FFh
// that could be read when fewer than all; 0 when all were. 0 for a CardBus
// entry, which has no reserved bytes.
std::size_t ReadableCountEntryOffset(unsigned layout);

// The scan entry of one function from its configuration bytes 00h-FFh
// and the sizes of its base address registers (header types 0 and 1);
// readable below 256 (at least 16) gives the readable byte count.
std::vector<std::uint8_t> BuildPciScanEntry(const std::uint8_t* config /* 256 bytes */, std::uint32_t bus,
                                            std::uint32_t device, std::uint32_t function,
                                            const std::uint32_t* barSizes /* 6 */, std::uint32_t marker = 0,
                                            unsigned readable = kConfigHeaderSize);

} // namespace pontalis
