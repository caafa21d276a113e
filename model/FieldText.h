#pragma once
// Text building blocks shared by the display kinds: binary and hexadecimal
// value and pattern texts, the hexadecimal pattern reader, decimal digit
// counts, and the digit writers that the hot text paths use instead of
// printf.

#include <charconv>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace fieldtext {

// Appends the upper-case hexadecimal digits of value, at least `digits` of
// them (zeros in front), all that the value has when it has more: what
// "%0*llX" writes (digits 0 or less: no padding).
void AppendHex(std::string& text, std::uint64_t value, int digits);

// Appends the decimal digits of a number: what "%d", "%lld", "%llu" and
// std::to_string write.
template <std::integral Number>
void AppendDecimal(std::string& text, Number value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// `width` characters "1"/"0", most significant first (at most 64).
std::string BinaryValue(std::uint64_t value, int width);
// "1"/"0" where the mask bit is 1, "x" where it is 0, most significant first.
std::string BinaryPattern(std::uint64_t value, std::uint64_t mask, int width);
// Upper-case hexadecimal, zero-padded to `digits`: a 32-bit value up to 8
// digits, else the upper 32 bits with digits - 8 and the lower with 8.
std::string HexDigits(std::uint64_t value, int digits);
// The hexadecimal display of a value of `width` bits.
std::string HexValue(std::uint64_t value, int width);
// Value/mask pattern of `width` bits in hexadecimal: a fully compared digit
// stays, an uncompared one is "x", a partly compared one "$" or, with
// groups, "(" four "1"/"0"/"x" ")". The top digit is compared against the
// bits the width leaves it.
std::string HexPattern(std::uint64_t value, std::uint64_t mask, int width, bool groups);

// What the hexadecimal pattern reader understood.
struct HexReading {
    std::uint64_t value = 0;
    std::uint64_t maskOrHigh = 0;   // the high bound when range is set
    int negate = 0;
    int range = 0;
    int digits = 0;                 // digit count of one side (decides 32/64-bit address patterns)
};
// Reads hexadecimal pattern text from its last character towards its first:
// hex digits, "x" and other characters as don't-care digits, "(bbbb)"
// groups, "-" for a range and a leading "!" for negation.
HexReading ReadHexPattern(std::string_view text);

// Decimal digits of 2^width - 1 (20 for 64 bits).
int DecimalDigits(int width);
// Column width the decimal kind reserves for `width` bits.
int DecimalDisplayDigits(int width);

std::string_view TrimRight(std::string_view text);

} // namespace fieldtext
