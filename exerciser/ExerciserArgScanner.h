#pragma once
// Strict scanners of exerciser command arguments: hexadecimal (64 and 32
// bit, no prefix, no sign), unsigned decimal, one character and words of at
// most 300 characters. Each conversion skips the blanks before it and
// continues right after the characters it took; the first one that does not
// convert ends the scan. The count check (tokens at blanks, commas, tabs and
// line feeds) and the re-print check then refuse anything the conversions
// did not read exactly.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace exer {

enum class Conv : std::uint8_t { X64, X, D, C, W };

inline constexpr std::size_t kMaxWordLength = 300;

// The low 32 bits of a converted value (payload fields are u32).
inline std::uint32_t U32(std::uint64_t v) { return static_cast<std::uint32_t>(v); }

struct ArgValue {
    std::uint64_t num = 0;      // X64, X, D
    char ch = 0;                // C
    std::string_view word;      // W (a view into the scanned text)
};

// Blank as the line's tokeniser sees it: space, tab, line feed, vertical
// tab, form feed, carriage return.
bool IsBlank(char c);
bool IsHexDigit(char c);
bool IsDecDigit(char c);

// The text converted in the order of convs; returns the number converted.
std::size_t ScanArguments(std::string_view text, std::span<const Conv> convs, ArgValue* out);

// Tokens of the text split at blanks, commas, tabs and line feeds.
std::size_t CountTokens(std::string_view text);

// The values printed again (hexadecimal in lower case, or upper case with
// upperHex, decimal, characters and words as they are) separated by single
// spaces.
std::string ReprintArguments(std::span<const Conv> convs, const ArgValue* values, std::size_t count,
                             bool upperHex = false);

// A whole text as a hexadecimal number of at most maxDigits digits (leading
// zeros count); false when it is empty, has another character or is longer.
bool ParseHexText(std::string_view text, std::size_t maxDigits, std::uint64_t& value);
bool IsHexText(std::string_view text);
// A whole text of decimal digits that fits 32 bits.
bool ParseDecText(std::string_view text, std::uint32_t& value);

// Trailing blanks removed, then every "0" after a space and before a
// character other than a space deleted (so leading zeros of arguments go
// and an argument of zeros becomes "0"), then leading blanks removed.
std::string NormalizeArguments(std::string_view text);

std::string_view TrimBlanks(std::string_view text);

} // namespace exer
