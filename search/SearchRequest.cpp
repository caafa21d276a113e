/*
 * Holds the arithmetic for filling a search block and choosing where a search starts. The block is
 * a byte vector whose head words lie at fixed offsets, and its head is written through WriteWord.
 * BuildSelectionBlock leaves start, wrap and direction at zero, so WriteHead has to follow for a
 * search that needs them. The remaining functions are pure mappings that keep no state.
 */
#include "search/SearchRequest.h"

#include "search/CSearchSetup.h"

namespace searchrequest {

int PacketClass(int t)
{
    if (t == 0)
        return 7;
    if (t >= 1 && t <= 15)
        return 1;
    if (t >= 16 && t <= 20)
        return 2;
    if (t >= 21 && t <= 23)
        return 3;
    if (t == 25)
        return 4;
    if (t == 26)
        return 5;
    return 0;
}

// Bit 0 of a non-zero word never affects the result. For c = 6 the host code is 6 << 2 = 24, while
// the instrument code is table entry 3, which is 184; words of 14 and up give 0 there.
std::uint32_t CompareCode(std::uint32_t c, bool hostSearch)
{
    if (c == 0)
        return hostSearch ? 56 : 0;
    if (hostSearch)
        return (c & 0x3E) << 2;
    static constexpr std::uint32_t kTable[] = {56, 88, 24, 184, 216, 152, 136};
    const std::uint32_t i = c >> 1;
    return i < 7 ? kTable[i] : 0;
}

std::uint32_t ReadWord(const std::vector<std::uint8_t>& block, std::size_t offset)
{
    // A word that doesn't fit completely reads as 0, so a short block is never overrun.
    if (offset + 4 > block.size())
        return 0;
    return block[offset] | (std::uint32_t(block[offset + 1]) << 8) | (std::uint32_t(block[offset + 2]) << 16) |
           (std::uint32_t(block[offset + 3]) << 24);
}

void WriteWord(std::vector<std::uint8_t>& block, std::size_t offset, std::uint32_t value)
{
    if (offset + 4 > block.size())
        return;
    // Low byte first whatever the machine's byte order: 0x01020304 is stored as 04 03 02 01,
    // matching ReadWord.
    for (int i = 0; i < 4; ++i)
        block[offset + std::size_t(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

void WriteHead(std::vector<std::uint8_t>& block, std::uint32_t start, bool wrap, bool backward)
{
    WriteWord(block, kOffStart, start);
    WriteWord(block, kOffWrap, wrap ? 1 : 0);
    WriteWord(block, kOffDirection, backward ? 1 : 0);
}

std::vector<std::uint8_t> BuildSelectionBlock(const CSearchSetup& setup)
{
    std::vector<std::uint8_t> block(CSearchSetup::kHeadSize, 0);
    WriteWord(block, kOffStreamDirection, static_cast<std::uint32_t>(setup.GetStreamDirection()));
    const auto& sets = setup.GetSelectionSets();
    // A setup with fewer than four sets leaves the other words at the zero the block was created
    // with.
    for (std::size_t s = 0; s < 4 && s < sets.size(); ++s)
        WriteWord(block, kOffSelection + 4 * s, sets[s]);
    return block;
}

int StepStartRow(int row, int lastRow, bool backward, bool wrap)
{
    if (backward) {
        if (row > 0)
            return row - 1;
        return wrap ? lastRow : row;
    }
    if (row < lastRow)
        return row + 1;
    return wrap ? 0 : row;
}

StartMarker ChooseStartMarker(std::uint32_t mask)
{
    // Scans upwards, so mask 6 stops at bit 1 and gives slot 3 with selector 1.
    for (int bit = 0; bit < 3; ++bit)
        if (mask & (1u << bit))
            return {4 - bit, bit};
    return {};
}

std::uint32_t StartPosition(int row, std::uint64_t firstLine)
{
    // A negative row counts as row 0, and the sum is cut to the 32 bits of the head word.
    return static_cast<std::uint32_t>(firstLine + static_cast<std::uint64_t>(row < 0 ? 0 : row));
}

bool SearchInInstrument(const InstrumentState& s)
{
    return s.productType < 6 && s.clockPeriodPs <= 1000000u && s.cacheState != 0 && !(s.capabilities & 0x80000000u);
}

} // namespace searchrequest
