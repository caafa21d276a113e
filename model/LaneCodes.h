#pragma once
// Tables of the PCI Express lane view: the 8b/10b decode table (10-bit code
// group to character), the code-group table (character and running
// disparity to code group) and the two descrambling sequences. Built once,
// thread-safely, on first use; read-only afterwards.

#include <array>
#include <cstdint>
#include <span>

namespace lanecodes {

inline constexpr int kCodeCount = 268;          // 256 data and 12 control characters
inline constexpr int kScramblerLength = 5662;   // bytes per sequence
inline constexpr int kScramblerSequences = 2;

// Source form, one text per character: name, byte value in hexadecimal,
// code group for negative and for positive running disparity (first
// character is bit 9), e.g. "D0.0 00 1001110100 0110001011".
extern const char* const kCodeSource[kCodeCount];

inline constexpr std::uint16_t kControlFlag = 0x0001;
inline constexpr std::uint16_t kPositiveFlag = 0x0100;

struct DecodeRecord {
    std::uint8_t value = 0;     // decoded byte
    std::uint16_t flags = 0;    // kControlFlag, kPositiveFlag
    char name[6] = {};          // "K28.5"; empty for a code group no character uses
};

struct Tables {
    std::array<DecodeRecord, 1024> decode{};
    // Index: byte value + 256 for a control character + 512 for positive disparity.
    std::array<std::uint16_t, 1024> codeGroup{};
    // Sequence s at s * kScramblerLength; byte 0 of each is 0.
    std::array<std::uint8_t, kScramblerSequences * kScramblerLength> scrambling{};
};

// Builds all three tables from the source texts and the scrambler masks.
void BuildLaneCodeTables(Tables& tables);
const Tables& GetLaneCodeTables();

// The character table: entry (data byte | control << 8 | disparity << 9).
std::span<const std::uint16_t, 1024> CodeGroupTable();
const DecodeRecord& DecodeCodeGroup(std::uint16_t codeGroup);
// Both sequences, kScramblerLength bytes each.
std::span<const std::uint8_t> ScramblingTable();
// Scrambling byte of a sequence at an index since the last reset; 0 for a
// sequence above 1 or an index past the table.
std::uint8_t ScramblingByte(unsigned sequence, unsigned index);

} // namespace lanecodes
