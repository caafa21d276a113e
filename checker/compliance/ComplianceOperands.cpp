/*
 * Takes words and numbers from the start of a statement's text. The number readers remove the
 * blanks, sign or prefix they accept and leave the digits to ReadDigits, which stops at the first
 * character that doesn't fit the base, so trailing text is ignored. They differ in how they narrow
 * its 64-bit result: one wraps, one clamps, the others pass it on.
 */
#include "checker/compliance/ComplianceOperands.h"

#include "platform/Text.h"

namespace compliance {

namespace {

bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n'; }
// Wider than IsDelimiter: a carriage return is skipped as a blank but stays part of a token in
// SplitOperand.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Digits of a base; saturates past 64 bits. False without a digit.
bool ReadDigits(std::string_view text, unsigned base, std::uint64_t& value)
{
    std::size_t i = 0;
    // Set before a digit is seen, so a failed read through ReadDecimalUnsigned leaves 0 in the
    // caller's variable.
    value = 0;
    bool saturated = false;
    for (; i < text.size(); ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0 || static_cast<unsigned>(d) >= base)
            break;
        if (value > (UINT64_MAX - static_cast<unsigned>(d)) / base)
            saturated = true;
        else
            value = value * base + static_cast<unsigned>(d);
    }
    // The loop runs on after an overflow, and smaller digits may still have been added, so the
    // flag decides the result.
    if (saturated)
        value = UINT64_MAX;
    return i > 0;
}

} // namespace

std::vector<std::string> SplitOperand(std::string_view text)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsDelimiter(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsDelimiter(text[i]))
            ++i;
        if (i > start)
            tokens.emplace_back(text.substr(start, i - start));
    }
    return tokens;
}

bool ReadScriptNumber(std::string_view text, std::uint64_t& value)
{
    const std::string upper = plat::ToUpper(text);
    // The position of "0X" separates the cases: "0x1F" reads as 31, "10x5" fails because the mark
    // sits at 1, and a blank before the prefix fails for the same reason.
    const std::size_t hex = upper.find("0X");
    if (hex == 0)
        return ReadDigits(std::string_view(upper).substr(2), 16, value);
    if (hex != std::string::npos)
        return false;
    return ReadDecimalUnsigned(upper, value);
}

bool ReadDecimalUnsigned(std::string_view text, std::uint64_t& value)
{
    text = SkipBlanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return ReadDigits(text, 10, value);
}

bool ReadDecimalInt(std::string_view text, int& value)
{
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    if (!ReadDigits(text, 10, magnitude))
        return false;
    // Negating in unsigned arithmetic is well defined: "-5" gives 0xFFFFFFFB and so -5, while
    // "4294967295" wraps to -1.
    const std::uint32_t low = static_cast<std::uint32_t>(negative ? (0 - magnitude) : magnitude);
    value = static_cast<int>(low);
    return true;
}

bool ReadHexUnsigned(std::string_view text, std::uint32_t& value)
{
    text = SkipBlanks(text);
    // The prefix goes only if a hexadecimal digit follows; "0xZ" keeps it and reads as 0, stopping
    // at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && HexDigit(text[2]) >= 0)
        text.remove_prefix(2);
    std::uint64_t v = 0;
    if (!ReadDigits(text, 16, v))
        return false;
    // Clamped, not cut: 0x100000000 gives 0xFFFFFFFF where a plain cast would give 0.
    value = static_cast<std::uint32_t>(v > UINT32_MAX ? UINT32_MAX : v);
    return true;
}

void ReplacePlaceholder(std::string& text, std::string_view name, const std::string& replacement)
{
    const std::string mark = "#" + std::string(name) + "#";
    std::size_t at = 0;
    while ((at = text.find(mark, at)) != std::string::npos) {
        text.replace(at, mark.size(), replacement);
        // Moves past the inserted text, so a replacement that contains the mark isn't expanded
        // again and the loop ends.
        at += replacement.size();
    }
}

bool SplitCommandWord(std::string_view text, std::string& word, std::string& rest)
{
    text = SkipBlanks(text);
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end]))
        ++end;
    word = std::string(text.substr(0, std::min(end, kMaxCommandWord)));
    // Taken from the real end of the word, so the cut-off tail of an overlong word doesn't turn up
    // in rest.
    rest = std::string(SkipBlanks(text.substr(end)));
    return end <= kMaxCommandWord;
}

std::string TrimText(std::string_view text)
{
    text = SkipBlanks(text);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

} // namespace compliance
