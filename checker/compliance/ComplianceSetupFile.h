#pragma once
// The compliance checker setup file (".ccs"): the whole set-up of the sheet's
// setup and settings pages in one archive. Reading goes into a copy that the
// caller applies only when the whole file was read; a file cut anywhere, of
// another kind, bus mode or newer version, or with counts beyond the items,
// gives a message and nothing to apply.

#include <cstdint>
#include <string>
#include <vector>

namespace compliance {

inline constexpr const char* kSetupFileMagic = "Quorbit Compliance Checker Setup File";
// The longest report folder text a file may carry.
inline constexpr std::size_t kMaxSetupFileFolder = 4096;
// Files above this size are not read.
inline constexpr std::uint64_t kMaxSetupFileSize = 1u << 20;

// The setup page's block.
struct SetupPageBlock {
    std::uint32_t deviceIndex = 0;
    std::uint32_t repeat = 0;
    std::vector<std::uint32_t> selected;   // item indices of the selected tests
    std::vector<std::uint32_t> expanded;   // item indices of the expanded tree nodes
    std::uint32_t specRevision = 0;
    bool operator==(const SetupPageBlock&) const = default;
};

// The settings page's block.
struct SettingsPageBlock {
    std::string reportFolder;
    std::uint32_t removeOldLogs = 0;
    std::uint32_t iut64Bit = 0;
    std::uint32_t iutMaster = 0;
    std::uint32_t iutIoBase = 0x80000000u;
    std::uint32_t iutMem32Base = 0xA0000000u;
    std::uint64_t iutMem64Base = 0x100000000ull;
    std::uint32_t iutMasterCycles = 31;
    std::uint32_t showHtmlReport = 1;
    bool operator==(const SettingsPageBlock&) const = default;
};

struct SetupFileContent {
    SetupPageBlock setup;
    SettingsPageBlock settings;
    bool operator==(const SetupFileContent&) const = default;
};

// The file written on a board of this bus mode (version 2.0).
std::vector<std::uint8_t> WriteSetupFile(const SetupFileContent& content, bool pcixBoard);

enum class SetupFileRead { Read, Empty, Refused };
// Reads a whole file's bytes on a board of this bus mode, with itemCount
// items loaded: a selected or expanded count above it refuses the file, an
// index outside it is dropped, a revision outside 0 to 2 becomes 0. Empty:
// nothing was read (an empty file). Refused: error holds the message.
SetupFileRead ReadSetupFile(const std::vector<std::uint8_t>& bytes, bool pcixBoard, std::size_t itemCount,
                            SetupFileContent& content, std::string& error);

} // namespace compliance
