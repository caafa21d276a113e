#pragma once
// One transfer of a command list: one row of the command list executer.
// In the record the command is the position in the bus's command choices;
// in a CommandListBlock it is the command code.

#include <cstdint>

struct VmeExerciserDmaCommand_T {
    std::uint64_t startAddress = 0;
    std::uint64_t endAddress = 0;
    std::uint32_t dataSize = 4;       // bytes per data phase: 1, 2, 4 or 8
    std::uint32_t burstLength = 4;
    std::uint32_t command = 0;        // position (record) or code (block)
    std::uint32_t dataType = 4;       // position in the data type choices
    std::uint64_t value = 0;
    std::uint32_t readToLocal = 0;    // 1: read data go to local memory
    std::uint32_t localAddress = 0;   // 23 bits
    std::uint32_t slaveSelect = 0x3FFFFE;
    bool operator==(const VmeExerciserDmaCommand_T&) const = default;
};

namespace cmdlist {

// A new row: burst 1 and "A32sD" (position 6) on VME, else burst 4 and position 0.
inline VmeExerciserDmaCommand_T DefaultCommand(bool vme) {
    VmeExerciserDmaCommand_T r;
    r.burstLength = vme ? 1 : 4;
    r.command = vme ? 6 : 0;
    return r;
}

} // namespace cmdlist
