#pragma once
// Numbers in the command pages' edits: hexadecimal text read the way the
// pages always have (leading blanks skipped, an optional 0x, digits up to
// the first character that is not one) and written in upper case without
// leading zeros. A text without a digit reads as none, so each caller
// chooses between keeping its stored number and taking 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace exer::pages {

// 0-15 for a hexadecimal digit, else -1.
int HexDigit(char c);

std::optional<std::uint64_t> ReadHex64(std::string_view text);
std::optional<std::uint32_t> ReadHex32(std::string_view text);
inline std::uint64_t Hex64Or0(std::string_view text) { return ReadHex64(text).value_or(0); }
inline std::uint32_t Hex32Or0(std::string_view text) { return ReadHex32(text).value_or(0); }
std::string WriteHex(std::uint64_t value);
// Unsigned decimal digits only (the pages' decimal edits); none for an
// empty or foreign text or a value past 32 bits.
std::optional<std::uint32_t> ReadDecimal(std::string_view text);
// The last count characters of text (a shrinking limit keeps the least
// significant digits).
std::string KeepLast(const std::string& text, std::size_t count);
std::string Upper(std::string text);

} // namespace exer::pages
