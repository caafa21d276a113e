#pragma once
// The identifying data of the three kinds of firmware image file, read in
// place from a read-only mapping of the file: the version of a Windows CE
// image (main firmware and bootloader, ".nb0"), the version word of a PLD
// image (".vvf") and the header fields of an FPGA bitstream (".bin"). Every
// reader stays inside the file, whatever it holds; none shows a message.

#include "comm/HwInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Image kinds of a Windows CE image.
inline constexpr int kCeImageMain = 0;
inline constexpr int kCeImageBootloader = 1;
// The PLD image header: its text with the terminating zero, then the version word.
inline constexpr char kPldHeaderText[] = "Halvarex TRELAX PLD";
inline constexpr std::size_t kPldHeaderSize = 24;
// PLD and bitstream headers are looked for in this many first bytes.
inline constexpr std::size_t kImageHeaderLimit = 1000;

// The address at which a Windows CE image of that kind and generation is loaded.
std::uint32_t CeImageLoadAddress(int imageKind, bool pxa25x);

// 1 when the image's "version.h" gave both numbers (major, then minor); else 0.
int ReadCeImageVersion(const std::string& path, int imageKind, bool pxa25x, std::uint16_t (&version)[2]);
// Sets the version to 0, then 1 with the version word when the header matched; else 0.
int ReadPldImageVersion(const std::string& path, std::uint32_t& version);
// Sets the entry's present word to 1, then fills design file, device type,
// date and time; 1 when all four were read and key 'e' follows; else 0.
int ReadBitstreamInfo(const std::string& path, HwImageEntry_T& entry);

// The parsers behind the readers, on bytes in memory.
bool FindCeVersionFile(const std::uint8_t* image, std::size_t size, std::uint32_t loadAddress,
                       std::size_t& dataOffset);
bool ParseVersionDefines(const std::uint8_t* text, std::size_t size, std::uint16_t (&version)[2]);
bool ParsePldHeader(const std::uint8_t* data, std::size_t size, std::uint32_t& version);
bool ParseBitstreamHeader(const std::uint8_t* data, std::size_t size, HwImageEntry_T& entry);
