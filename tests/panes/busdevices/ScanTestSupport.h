/*
 * Builds PCI configuration bytes in memory and packs them the way a scan delivers them. A Config
 * is filled through chained setters and Entry() turns it into one scan entry; ScanData() then
 * joins entries behind their count. ExtSpace holds an extended record apart from that, addressed
 * by configuration offsets.
 */
#pragma once
// Hand-made configuration spaces and scan data for the bus devices tests.

#include "panes/busdevices/ByteReader.h"
#include "panes/busdevices/ScanRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace busdev::test {

struct Config {
    std::array<std::uint8_t, 256> b{};
    std::array<std::uint32_t, 6> sizes{};
    std::uint32_t bus = 0, device = 0, function = 0;

    Config(std::uint16_t vendor, std::uint16_t deviceId, std::uint8_t headerType = 0) {
        Set16(0, vendor);
        Set16(2, deviceId);
        b[0x0E] = headerType;
    }
    Config& Set8(unsigned at, std::uint8_t v) {
        b[at] = v;
        return *this;
    }
    // Stores the low byte first: Set16(0, 0x1234) leaves 34h, 12h. The second byte goes to at + 1,
    // so at must not exceed 254.
    Config& Set16(unsigned at, std::uint16_t v) {
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
        return *this;
    }
    Config& Set32(unsigned at, std::uint32_t v) {
        Set16(at, static_cast<std::uint16_t>(v));
        return Set16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    Config& At(std::uint32_t busNo, std::uint32_t dev, std::uint32_t fn) {
        bus = busNo;
        device = dev;
        function = fn;
        return *this;
    }
    // Puts a capability at offset with the ID and next pointer; links the chain
    // from the capabilities pointer when first.
    Config& Cap(unsigned at, std::uint8_t id, std::uint8_t next) {
        b[at] = id;
        b[at + 1] = next;
        return *this;
    }
    Config& CapPointer(std::uint8_t p) {
        // Bit 7 of the header type only flags a multifunction device, so it is masked off before
        // testing for the CardBus layout.
        b[(b[0x0E] & 0x7F) == 2 ? 0x14 : 0x34] = p;
        // Sets the Capabilities List bit of the status register and keeps its other bits.
        Set16(6, static_cast<std::uint16_t>(b[6] | b[7] << 8 | 0x10));
        return *this;
    }
    std::vector<std::uint8_t> Entry() const { return BuildPciScanEntry(b.data(), bus, device, function, sizes.data()); }
};

inline std::vector<std::uint8_t> ScanData(const std::vector<std::vector<std::uint8_t>>& entries) {
    std::vector<std::uint8_t> out;
    AppendLe32(out, static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

// An extended configuration record with the given dwords in 100h-FFFh.
struct ExtSpace {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kExtRecordSize, 0);
    ExtSpace& Set32(unsigned at, std::uint32_t v) {
        // Offsets count from 100h, so at must not be lower.
        PutLe32(bytes.data() + (at - 0x100), v);
        return *this;
    }
    ExtSpace& Header(unsigned at, std::uint16_t id, unsigned version, unsigned next) {
        // Header(0x100, 3, 1, 0) stores 00010003h.
        return Set32(at, id | version << 16 | next << 20);
    }
    ExtSpace& Budget(unsigned index, std::uint32_t v) {
        PutLe32(bytes.data() + kExtSpaceSize + 4 * index, v);
        return *this;
    }
};

} // namespace busdev::test
