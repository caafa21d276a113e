/*
 * Converts between edit text and numbers. The hexadecimal readers stop at the first foreign
 * character and keep what came before, while the decimal reader rejects the whole text.
 */
#include "exerciser/pages/PageNumbers.h"

#include <cctype>
#include <cstdio>

namespace exer::pages {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::uint64_t> ReadHex64(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // Without a digit after the x, the prefix isn't skipped and the text reads as 0.
    if (i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        HexDigit(text[i + 2]) >= 0)
        i += 2;
    std::uint64_t v = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const int d = HexDigit(text[i]);
        if (d < 0) break;
        v = (v << 4) | static_cast<std::uint64_t>(d);   // more than 16 digits keep the last 16
        any = true;
    }
    if (!any) return std::nullopt;
    return v;
}

std::optional<std::uint32_t> ReadHex32(std::string_view text) {
    const std::optional<std::uint64_t> v = ReadHex64(text);
    if (!v) return std::nullopt;
    // Keeps the low 32 bits: "123456789" gives 0x23456789.
    return static_cast<std::uint32_t>(*v);
}

std::string WriteHex(std::uint64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(value));
    return buffer;
}

std::optional<std::uint32_t> ReadDecimal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so v never grows far enough to overflow 64 bits. 4294967295
        // passes, 4294967296 gives none.
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

// With count 8, "12345678AB" becomes "345678AB".
std::string KeepLast(const std::string& text, std::size_t count) {
    return text.size() <= count ? text : text.substr(text.size() - count);
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace exer::pages
