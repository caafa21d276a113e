#pragma once
// The header of an exerciser memory file (".drd") as the command pages read
// it to preset their address range: a first line of at most 24 characters
// naming the format, then "START: <hex>" and "END  : <hex>". The pages only
// take the two addresses; the exerciser document reads and writes the data.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace exer::pages {

struct MemoryFileRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// The first lines the probe accepts.
inline constexpr const char* kLocalMemoryHeader = "LOCAL MEMORY VERSION 1";
inline constexpr const char* kPciMemoryHeader = "PCI MEMORY VERSION 1";
inline constexpr const char* kVmeMemoryHeader = "VME MEMORY VERSION 1";

// The range of a file that starts with head (the file's first bytes), or
// none when the first line is not one of the accepted headers (the VME one
// only with acceptVme) or the START and END lines do not read.
std::optional<MemoryFileRange> ProbeMemoryFileHeader(std::string_view head, bool acceptVme);

// How many leading bytes of a file the probe needs at most.
inline constexpr std::size_t kMemoryFileHeadBytes = 256;

// Reads the first bytes of a file; none when it does not open. Tests
// replace it.
using FileHeadReader = std::function<std::optional<std::string>(const std::string& path)>;
std::optional<std::string> ReadFileHead(const std::string& path);

} // namespace exer::pages
