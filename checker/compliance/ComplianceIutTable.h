#pragma once
// The IUT transaction prompt's table: the IUT_DATA lines of a test read by
// their grammar (bus command, address, data size, burst length, 64-bit
// window, data tokens) into the rows and columns the prompt shows, and its
// instruction text.

#include <cstdint>
#include <string>
#include <vector>

namespace compliance {

struct IutWindows {
    std::uint32_t configAddress = 0;
    std::uint64_t memoryBase = 0;     // the instrument's 32-bit memory window
    std::uint64_t memoryBase64 = 0;   // its 64-bit memory window
    std::uint32_t ioBase = 0;
    std::uint64_t addrOffset = 0;     // the value of ADDR_OFFSET
};

struct IutTable {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;   // one cell per column
    bool hasReads = false;
    std::string instruction;
};

// The lines of one IUT_SHOW with the IUT_INIT text (may be empty).
IutTable BuildIutTable(const std::vector<std::string>& lines, bool pcixMode, const IutWindows& windows,
                       const std::string& initText);

} // namespace compliance
