#pragma once
// The register tables of the register list: configuration header rows per
// header type, rows of each standard and extended capability, and the
// Virtual Channel resource and arbitration table rows.

#include <cstddef>
#include <cstdint>

namespace busdev {

struct RegisterDesc {
    std::uint16_t offset;   // within the header or capability
    const char* name;
    std::uint8_t size;      // bytes
};

struct RegisterTable {
    const RegisterDesc* rows = nullptr;
    std::size_t count = 0;
};

// Pseudo extended capability IDs of the Virtual Channel parts.
inline constexpr unsigned kVcResourceId = 0xF00;
inline constexpr unsigned kVcArbitrationId = 0xF01;
inline constexpr unsigned kPortArbitrationId = 0xF02;

// The header rows; the last row names the device-specific filler rows.
RegisterTable HeaderTable(unsigned layout);
RegisterTable CapabilityTable(unsigned id, unsigned layout, bool wideMsi);
RegisterTable ExtCapabilityTable(unsigned id);

} // namespace busdev
