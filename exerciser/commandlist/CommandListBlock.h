#pragma once
// The binary command list, little-endian and packed: the payload of command
// 551 and the form in which the exerciser document reads and writes ".rcl"
// files. PCI, PCI-X and host lists: a 12-byte header (row count, repeat
// count, list word 1) and 48-byte rows (fields 1 to 9); VME lists: an
// 8-byte header (row count, repeat count) and 52-byte rows (fields 1 to 10).
// Rows carry the command code; the records hold the position.

#include "exerciser/commandlist/CommandListTables.h"
#include "exerciser/commandlist/VmeExerciserDmaCommand.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace cmdlist {

class CommandListBlock {
public:
    static std::size_t HeaderSize(bool vme) { return vme ? 8 : 12; }
    static std::size_t RowSize(bool vme) { return vme ? 52 : 48; }

    // The block of the records (command positions of the bus's table).
    static std::vector<std::uint8_t> Build(const CmdListBus& bus, std::uint32_t repeat,
                                           std::span<const VmeExerciserDmaCommand_T> records);
    // The records of a block (codes turned into positions; a code the bus
    // does not know becomes the row default's command) and its repeat
    // count. False with an error text when the block is shorter than its
    // header or its row count says.
    static bool Parse(const CmdListBus& bus, std::span<const std::uint8_t> block, std::uint32_t& repeat,
                      std::vector<VmeExerciserDmaCommand_T>& records, std::string& error);
};

} // namespace cmdlist
