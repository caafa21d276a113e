// printf-style formatting, ASCII case helpers and the Windows-1252 code page.
#include "platform/Text.h"

#include <cstdint>
#include <cstdio>

namespace plat {
namespace {

// Unicode code points of the bytes 0x80..0x9F. The five bytes the code page
// leaves undefined map to the C1 control of the same value, so every byte
// survives a round trip.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Only 'A' to 'Z' change. Bytes from 0x80 up pass through untouched, so UTF-8 sequences stay
// intact and the result does not depend on the locale.
char TextAsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char TextAsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Decodes one UTF-8 sequence at text[pos]; advances pos. Malformed input
// (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short)
// yields nothing and skips one byte.
bool TextDecodeUtf8(std::string_view text, std::size_t& pos, std::uint32_t& cp)
{
    // The caller must ensure pos < text.size(), as this read is unchecked. The cast matters where
    // char is signed: a byte from 0x80 up would be negative and pass the ASCII test below.
    const auto b0 = static_cast<unsigned char>(text[pos]);
    if (b0 < 0x80) {
        cp = b0;
        ++pos;
        return true;
    }
    int extra = 0;
    // Smallest code point that needs this sequence length. It exposes overlong forms: C0 80
    // decodes to 0, which is below 0x80 and so rejected.
    std::uint32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1; cp = b0 & 0x1F; minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2; cp = b0 & 0x0F; minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3; cp = b0 & 0x07; minimum = 0x10000;
    } else {
        ++pos;
        return false;
    }
    // The remaining size counts the lead byte too, so a three-byte sequence (extra = 2) needs at
    // least 3 bytes left; with 2 it is cut short.
    if (text.size() - pos <= static_cast<std::size_t>(extra)) {
        ++pos;
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80) {
            // Skipping just the lead byte lets the byte that broke the sequence be decoded afresh:
            // E2 41 gives one failure, then 'A'.
            ++pos;
            return false;
        }
        // Each continuation byte adds six low bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return false;
    }
    pos += extra + 1;
    return true;
}

bool TextIsTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// Formats into a stack buffer first and allocates only when the text does not fit. A null format
// or a formatting error gives an empty string.
std::string FormatV(const char* format, va_list args)
{
    if (!format)
        return {};
    char buffer[256];
    va_list copy;
    // A va_list cannot be reused after vsnprintf has read it, so the measuring pass consumes a
    // copy and args stays fresh for the second pass.
    va_copy(copy, args);
    const int needed = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (needed < 0)
        return {};
    // The count excludes the terminating null: 255 characters still fit, 256 take the second pass.
    if (static_cast<std::size_t>(needed) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(needed));
    std::string result(static_cast<std::size_t>(needed), '\0');
    // The extra byte of size is for the terminator, which lands on the string's own closing null.
    std::vsnprintf(result.data(), result.size() + 1, format, args);
    return result;
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatV(format, args);
    va_end(args);
    return result;
}

std::string ToLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = TextAsciiLower(c);
    return result;
}

std::string ToUpper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = TextAsciiUpper(c);
    return result;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Equal lengths also keep b[i] in range in the loop below.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (TextAsciiLower(a[i]) != TextAsciiLower(b[i]))
            return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    // An empty prefix matches any text.
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The result is a view into the caller's characters, so it must not outlive them. Text made up
// only of blanks gives an empty view.
std::string_view Trim(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && TextIsTrimmed(text[begin]))
        ++begin;
    while (end > begin && TextIsTrimmed(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        // After a trailing separator start equals text.size(), which substr accepts, so "a," gives
        // "a" and an empty part.
        start = at + 1;
    }
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Only 0x80 to 0x9F need the table; other bytes equal their code points. Byte 0x80 becomes
        // U+20AC, written as three bytes, so the reserve above is just a minimum.
        if (b >= 0x80 && b < 0xA0)
            AppendUtf8(result, kCp1252High[b - 0x80]);
        else
            AppendUtf8(result, b);
    }
    return result;
}

std::string Utf8ToCp1252(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::uint32_t cp = 0;
        if (!TextDecodeUtf8(text, pos, cp)) {
            // One '?' stands for each skipped byte, not each broken sequence: a text ending in E2
            // 82 gives two.
            result += '?';
            continue;
        }
        // U+0080 to U+009F must go through the table: U+0081 is found there, while U+0080 is not
        // and becomes '?'.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            result += static_cast<char>(cp);
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i) {
            if (kCp1252High[i] == cp) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        result += mapped;
    }
    return result;
}

// Each input character is looked at once, so the ampersands added here are not escaped again. Text
// that is already escaped is, though: "&lt;" becomes "&amp;lt;".
std::string EscapeMarkup(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

void AppendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // The lead byte carries the top bits and each following byte six more: U+00E9 becomes C3
        // A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace plat
