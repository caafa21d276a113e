/*
 * Lays out one PCI function's configuration bytes as a scan entry. The header type byte at 0Eh
 * picks the layout, which fixes both the entry's length and how far registers move.
 * BuildPciScanEntry relies on the other helpers for this, so sizes and offsets must be changed
 * together.
 */
#include "plugins/pontalis/ScanEntry.h"

#include "plugins/pontalis/Bytes.h"

#include <cstring>

namespace pontalis {

unsigned HeaderLayout(std::uint8_t headerType)
{
    // Bit 7 flags a multi-function device and is no part of the layout: 81h is still a bridge.
    const unsigned t = headerType & 0x7F;
    return t == 1 || t == 2 ? t : 0;
}

std::size_t PciEntrySize(std::uint8_t headerType)
{
    switch (HeaderLayout(headerType)) {
    case 1: return kType1EntrySize;
    case 2: return kType2EntrySize;
    default: return kType0EntrySize;
    }
}

// Each BAR grows from 4 to 8 bytes, so later registers shift by 16 plus 4 per BAR: 40 for six, 24
// for two.
std::size_t RegisterEntryOffset(unsigned layout, unsigned reg) { return reg + (layout == 1 ? 24 : layout == 2 ? 16 : 40); }

std::size_t ReadableCountEntryOffset(unsigned layout) { return layout == 0 ? 296 : layout == 1 ? 280 : 0; }

std::vector<std::uint8_t> BuildPciScanEntry(const std::uint8_t* config, std::uint32_t bus, std::uint32_t device,
                                            std::uint32_t function, const std::uint32_t* barSizes,
                                            std::uint32_t marker, unsigned readable)
{
    const unsigned layout = HeaderLayout(config[0x0E]);
    std::vector<std::uint8_t> entry(PciEntrySize(config[0x0E]), 0);
    PutLe32(entry.data(), marker);
    PutLe32(entry.data() + 4, bus);
    PutLe32(entry.data() + 8, device);
    PutLe32(entry.data() + 12, function);
    std::memcpy(entry.data() + 16, config, 16);
    if (layout == 2) {
        std::memcpy(entry.data() + 32, config + 0x10, 240);
        return entry;
    }
    const unsigned bars = layout == 0 ? 6 : 2;
    for (unsigned i = 0; i < bars; ++i) {
        std::memcpy(entry.data() + 32 + 8 * i, config + 0x10 + 4 * i, 4);
        PutLe32(entry.data() + 36 + 8 * i, barSizes ? barSizes[i] : 0);
    }
    const unsigned first = 0x10 + 4 * bars;
    std::memcpy(entry.data() + RegisterEntryOffset(layout, first), config + first, 0x100 - first);
    // A full read leaves the field 0; a short one, say 64 bytes, stores 40h, 00h.
    if (const std::size_t at = ReadableCountEntryOffset(layout); at != 0 && readable < kConfigHeaderSize) {
        entry[at] = static_cast<std::uint8_t>(readable);
        entry[at + 1] = static_cast<std::uint8_t>(readable >> 8);
    }
    return entry;
}

} // namespace pontalis
