#pragma once
// Writers of the three firmware image formats that the program's image
// readers parse: a Windows CE ROM image whose "version.h" carries the
// version, a PLD image with its 24-byte header, and an FPGA bitstream with
// its keyed header fields. Used by the build's image generator, the simulated
// boards' factory flash and tests.

#include <cstdint>
#include <string>
#include <vector>

namespace qbfw {

// A ROM image for the given load address: the "ECEC" signature, a ROM
// header with no modules and one file entry, the file "version.h" with
// "#define VERSION_MAJOR <major>" and "#define VERSION_MINOR <minor>".
std::vector<std::uint8_t> BuildCeImage(std::uint32_t loadAddress, std::uint16_t major, std::uint16_t minor);
// "Halvarex TRELAX PLD", its zero, the version word, then payloadBytes of image data.
std::vector<std::uint8_t> BuildPldImage(std::uint32_t version, std::size_t payloadBytes = 64);
// The bitstream preamble, fields 'a' design, 'b' device, 'c' date, 'd' time, then 'e' and payloadBytes of data.
std::vector<std::uint8_t> BuildBitstream(const std::string& design, const std::string& device, const std::string& date,
                                         const std::string& time, std::size_t payloadBytes = 64);

// Writes the bytes to path (its folder made first), through a temporary file.
bool WriteImage(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace qbfw
