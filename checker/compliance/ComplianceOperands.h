#pragma once
// The operand readers of the compliance statements: tokens split at
// blanks, tabs and line feeds, and the numbers the scripts write.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace compliance {

// The tokens of text, split at spaces, tabs and line feeds (runs count once).
std::vector<std::string> SplitOperand(std::string_view text);
// A number as IF and the assignments read it: upper-cased, hexadecimal after
// a leading "0X", decimal otherwise; "0X" elsewhere, or no digits, fail.
// Values past 64 bits saturate.
bool ReadScriptNumber(std::string_view text, std::uint64_t& value);
// "%u"-style unsigned decimal at the start (after white space).
bool ReadDecimalUnsigned(std::string_view text, std::uint64_t& value);
// "%d"-style signed decimal at the start; the value wraps to 32 bits.
bool ReadDecimalInt(std::string_view text, int& value);
// "%X"-style hexadecimal at the start (an optional "0x" prefix).
bool ReadHexUnsigned(std::string_view text, std::uint32_t& value);
// Every "#NAME#" of text replaced by replacement.
void ReplacePlaceholder(std::string& text, std::string_view name, const std::string& replacement);
std::string TrimText(std::string_view text);
// Longest command word a statement reads.
inline constexpr std::size_t kMaxCommandWord = 1024;
// The first word of a command text (blanks before it skipped; at most 1024
// characters kept) and the rest with its leading blanks removed. False when
// the word is longer than 1024 characters.
bool SplitCommandWord(std::string_view text, std::string& word, std::string& rest);

} // namespace compliance
