#pragma once
// Text helpers: printf-style formatting and the case-insensitive compares of
// settings keys, .ini files and device names.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args);

std::string ToLower(std::string_view text);   // ASCII
std::string ToUpper(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string_view Trim(std::string_view text);   // spaces, tabs, CR, LF
// n separators give n + 1 parts (empty ones kept); an empty text gives none.
std::vector<std::string> Split(std::string_view text, char separator);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// The text for HTML or XML markup (element text and quoted attribute
// values): &, <, >, " and ' written as character references.
std::string EscapeMarkup(std::string_view text);

// Windows-1252 (the instruments' 8-bit text) to UTF-8 and back; characters
// that the code page cannot hold become '?'.
std::string Cp1252ToUtf8(std::string_view text);
// Appends one code point (up to U+10FFFF) as UTF-8.
void AppendUtf8(std::string& out, std::uint32_t cp);
std::string Utf8ToCp1252(std::string_view text);

} // namespace plat
