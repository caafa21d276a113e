#pragma once
// The ".amn" form of an address mnemonics list (also the settings value
// "Mnemonics" of a bus mode's default list): the header text "Quorbit
// Address Mnemonics File", version 1.0, the bus mode's text, a 32-bit count
// and the mnemonics. Reading is all or nothing: a refused file leaves the
// list as it was, and every count and length is checked against the bytes
// left before anything is allocated.

#include "model/CAddrMnemonic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plat { class Archive; }

namespace amn {

inline constexpr const char* kFileHeader = "Quorbit Address Mnemonics File";
inline constexpr std::uint32_t kMajorVersion = 1;
inline constexpr std::uint32_t kMinorVersion = 0;
// Fewest bytes a stored mnemonic takes (an empty name, two spaces, two addresses).
inline constexpr std::size_t kMinStoredMnemonic = 1 + 4 + 4 + 8 + 8;

// "PCI", "PCI-X", "VME", "PCIe", or "UNDEF" for any other mode.
const char* BusModeText(int busMode);

inline constexpr const char* kNotAmnFile = "This is not a Quorbit Address Mnemonics file!";
inline constexpr const char* kUnsupportedVersion = "Unsupported version of the Quorbit Address Mnemonics file!";
inline constexpr const char* kDamagedFile = "The Quorbit Address Mnemonics file is damaged or incomplete!";

// The refusal text for a file of another bus mode; empty when the mode accepts it.
std::string BusModeRefusal(int busMode, const std::string& fileMode);

void WriteMnemonics(plat::Archive& archive, const std::vector<CAddrMnemonic>& list, int busMode);
std::vector<std::uint8_t> StoredMnemonics(const std::vector<CAddrMnemonic>& list, int busMode);

struct ReadOutcome {
    bool ok = false;
    std::string message;   // the refusal's text
};
// Reads a loading archive into list (replaced only when the file is taken).
ReadOutcome ReadMnemonics(plat::Archive& archive, int busMode, std::vector<CAddrMnemonic>& list);

} // namespace amn
