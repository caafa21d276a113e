#pragma once
// The boot request with which an instrument whose firmware does not start
// announces itself from its bootloader (an Ethernet debug datagram of
// exactly 64 bytes to UDP port 980), and the packets of the emergency
// upload that answers it: TFTP (big-endian opcodes and block numbers), the
// 283-byte header in front of a raw PXA27x image and the start command of
// the PXA25x generation.
//
//   offset 0   "EDBG"          offset 4  0xFF        offset 7  0 (boot request)
//   offset 37  "SAM_" (generation 0, PXA25x) or "XMC_" (generation 1, PXA27x)
//   offset 41  upper 16 bits of the serial number, four letters 'A'-'P', least significant first
//   offset 45  lower bits as decimal digits, up to the first non-digit (at most up to offset 54)
//   offset 54  flag byte, bit 0x40 set

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qb::comm {

inline constexpr std::size_t kBootRequestSize = 64;
inline constexpr int kGenerationPxa25x = 0;
inline constexpr int kGenerationPxa27x = 1;

struct BootRequest_T {
    int generation = kGenerationPxa25x;
    std::uint32_t serialNumber = 0;
};

std::optional<BootRequest_T> ParseBootRequest(const void* data, std::size_t size);
// The 64 bytes of a boot request (for tests and the fuzz seeds): the name
// prefix, the four letters and the digits as given, the flag byte.
std::vector<std::uint8_t> EncodeBootRequest(const std::string& prefix, const std::string& letters,
                                            const std::string& digits, std::uint8_t flags = 0x40);

// TFTP.
inline constexpr std::size_t kTftpBlockSize = 512;
inline constexpr std::size_t kTftpPacketSize = 516;
inline constexpr std::uint16_t kTftpWriteRequest = 2;
inline constexpr std::uint16_t kTftpData = 3;
inline constexpr std::uint16_t kTftpAck = 4;
inline constexpr std::uint16_t kTftpError = 5;
inline constexpr std::uint32_t kTftpMaxBlocks = 65535;   // block numbers are 16 bits

std::vector<std::uint8_t> TftpWriteRequest();   // "boot.bin", "octet": 17 bytes
std::vector<std::uint8_t> TftpErrorPacket();    // code 5 "Illegal TFTP operation": 27 bytes
// The block number of a 4-byte acknowledgement; nullopt for anything else.
std::optional<std::uint16_t> ParseTftpAck(const void* data, std::size_t size);

// The header of a raw PXA27x image: "N000FF\n", the checksum of bytes
// 15-282, 1, the start address 0x80100000, the image size, "TRELAX_NB0_FILE".
inline constexpr std::size_t kNb0HeaderSize = 283;
inline constexpr char kNb0BinSignature[] = "B000FF\n";   // a Windows CE BIN image needs no header
std::vector<std::uint8_t> BuildNb0Header(std::uint32_t imageSize);

// The start command of the PXA25x generation (28 bytes) and its answer (8
// bytes, "EDBG", byte 7 = 2).
std::vector<std::uint8_t> EdbgStartCommand();
bool IsEdbgStartAnswer(const void* data, std::size_t size);

}  // namespace qb::comm
