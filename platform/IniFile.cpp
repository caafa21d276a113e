/*
 * Reads and edits ini text held whole in memory. Public calls load the file, split it into IniLine
 * records and work on those; nothing is cached between calls. The records hold views and offsets
 * into the loaded text, so that text must stay alive and unchanged while they are in use. Lookups
 * scan from the first matching section header to the next header, while a write uses the offsets
 * to splice one line into the text and leaves the rest as it was.
 */
#include "platform/IniFile.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <cstdint>
#include <optional>

namespace plat {

namespace {

// Files over 256 MiB count as unreadable: lookups then find nothing and writes fail.
constexpr std::uint64_t kMaxIniSize = 256ull << 20;

// One line of the file as the reader sees it.
struct IniLine {
    // Other covers blank lines and lines starting with ';'. A remaining line that does not start
    // with '[' is an Entry, even without '='.
    enum Kind { Other, Section, Entry } kind = Other;
    std::string_view name;    // section or key, trimmed
    std::string_view value;   // entry value, trimmed (quotes kept)
    std::size_t begin = 0;    // offsets of the line in the text, end without the line break
    std::size_t end = 0;
};

IniLine IniParseLine(std::string_view text, std::size_t begin, std::size_t end) {
    IniLine line;
    line.begin = begin;
    line.end = end;
    std::string_view s = Trim(text.substr(begin, end - begin));
    if (s.empty() || s.front() == ';') return line;
    if (s.front() == '[') {
        std::size_t close = s.find(']');
        line.kind = IniLine::Section;
        // A header with no ']' takes the rest of the line as its name, and text after ']' is
        // ignored: "[ a ] x" names section a.
        line.name = Trim(s.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return line;
    }
    line.kind = IniLine::Entry;
    std::size_t eq = s.find('=');
    if (eq == std::string_view::npos) {
        // A bare word is a key with an empty value, so a lookup finds it and gives "".
        line.name = s;
    } else {
        line.name = Trim(s.substr(0, eq));
        line.value = Trim(s.substr(eq + 1));
    }
    return line;
}

std::vector<IniLine> IniParseLines(std::string_view text) {
    std::vector<IniLine> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::size_t lineEnd = end;
        // The '\r' is left out of the line as the '\n' is, so text spliced in at end goes before
        // the whole original break.
        if (lineEnd > pos && text[lineEnd - 1] == '\r') --lineEnd;
        lines.push_back(IniParseLine(text, pos, lineEnd));
        pos = end + 1;
    }
    return lines;
}

// Index of the first line of the first section named so, or lines.size().
std::size_t IniFindSection(const std::vector<IniLine>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == IniLine::Section && EqualsNoCase(lines[i].name, section)) return i;
    return lines.size();
}

std::optional<std::string> IniLookup(std::string_view section, std::string_view key, const std::string& path) {
    auto text = ReadFileText(path, kMaxIniSize);
    if (!text) return std::nullopt;
    std::vector<IniLine> lines = IniParseLines(*text);
    const std::string_view wantedSection = Trim(section);
    const std::string_view wantedKey = Trim(key);
    // With no such section the index starts at lines.size() + 1, so the loop does not run. A
    // second section of the same name is not searched.
    for (std::size_t i = IniFindSection(lines, wantedSection) + 1; i < lines.size(); ++i) {
        if (lines[i].kind == IniLine::Section) break;
        if (lines[i].kind != IniLine::Entry || !EqualsNoCase(lines[i].name, wantedKey)) continue;
        std::string_view v = lines[i].value;
        // A value in matching quotes loses them.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return std::string(v);
    }
    return std::nullopt;
}

bool IniHasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

} // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, const std::string& path) {
    // A key that is present with an empty value gives "", not the fallback.
    auto value = IniLookup(section, key, path);
    return value ? *value : std::string(fallback);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int fallback,
                         const std::string& path) {
    auto value = IniLookup(section, key, path);
    // Here an empty value does give the fallback, while text without a leading number, such as
    // "abc", gives 0.
    if (!value || value->empty()) return fallback;
    std::string_view s = *value;
    bool negative = false;
    if (s.front() == '-' || s.front() == '+') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Numbers wrap at 32 bits as the classic reader does ("0xFFFFFFFF" is -1).
    std::uint32_t number = 0;
    // "0x" with nothing after it goes to the decimal branch, which stops at the x and gives 0.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        for (char c : s.substr(2)) {
            int digit = c >= '0' && c <= '9' ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) break;
            number = number * 16 + static_cast<std::uint32_t>(digit);
        }
    } else {
        for (char c : s) {
            if (c < '0' || c > '9') break;
            number = number * 10 + static_cast<std::uint32_t>(c - '0');
        }
    }
    // Negated as unsigned, where wrapping is defined: "-5" becomes 4294967291, which the cast
    // turns into -5.
    if (negative) number = 0u - number;
    return static_cast<int>(number);
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::string& path) {
    std::vector<std::string> names;
    auto text = ReadFileText(path, kMaxIniSize);
    if (!text) return names;
    for (const IniLine& line : IniParseLines(*text)) {
        if (line.kind != IniLine::Section) continue;
        bool seen = false;
        // Names that differ only in case are listed once, in the spelling and place of the first.
        for (const auto& n : names) seen = seen || EqualsNoCase(n, line.name);
        if (!seen) names.emplace_back(line.name);
    }
    return names;
}

std::vector<std::string> GetPrivateProfileKeys(std::string_view section, const std::string& path) {
    std::vector<std::string> keys;
    auto text = ReadFileText(path, kMaxIniSize);
    if (!text) return keys;
    std::vector<IniLine> lines = IniParseLines(*text);
    for (std::size_t i = IniFindSection(lines, Trim(section)) + 1; i < lines.size(); ++i) {
        if (lines[i].kind == IniLine::Section) break;
        // A line such as "=x" has an empty key and is left out.
        if (lines[i].kind != IniLine::Entry || lines[i].name.empty()) continue;
        bool seen = false;
        for (const auto& k : keys) seen = seen || EqualsNoCase(k, lines[i].name);
        if (!seen) keys.emplace_back(lines[i].name);
    }
    return keys;
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path) {
    // Texts that the reader could not find again are refused.
    if (IniHasLineBreak(section) || IniHasLineBreak(key) || IniHasLineBreak(value)) return false;
    section = Trim(section);
    key = Trim(key);
    if (section.empty() || key.empty() || section.find(']') != std::string_view::npos ||
        key.find('=') != std::string_view::npos || key.front() == '[' || key.front() == ';')
        return false;

    std::string text;
    // An existing file that cannot be read ends the write, since going on with empty text would
    // replace all its contents with one entry. A missing file starts from empty text, but its
    // folder must already exist.
    if (FileExists(path)) {
        auto existing = ReadFileText(path, kMaxIniSize);
        if (!existing) return false;
        text = std::move(*existing);
    } else if (!FolderOf(path).empty() && !FolderExists(FolderOf(path))) {
        return false;
    }
    // One CRLF anywhere in the file makes the added breaks CRLF; a new file gets plain "\n".
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    const std::string entry = std::string(key) + "=" + std::string(value);

    std::vector<IniLine> lines = IniParseLines(text);
    std::size_t s = IniFindSection(lines, section);
    std::string result;
    if (s == lines.size()) {
        result = text;
        // Ends an unfinished last line, then puts a blank line before the new section: "a=1"
        // becomes "a=1\n\n[S]\nk=v\n".
        if (!result.empty() && result.back() != '\n') result += eol;
        if (!result.empty()) result += eol;
        result += "[" + std::string(section) + "]" + eol + entry + eol;
    } else {
        // Replace the first entry of the key, or add one after the section's last entry.
        std::size_t insertAt = lines[s].end;
        bool replace = false;
        for (std::size_t i = s + 1; i < lines.size() && lines[i].kind != IniLine::Section; ++i) {
            if (lines[i].kind != IniLine::Entry) continue;
            // The line is rebuilt from its start, so indentation and spaces around '=' go, while
            // the old break is kept in the tail: "  Key = 1\r\n" set to 2 becomes "Key=2\r\n".
            if (EqualsNoCase(lines[i].name, key)) {
                // The key keeps the spelling it has in the file.
                result = text.substr(0, lines[i].begin) + std::string(lines[i].name) + "=" +
                         std::string(value) + text.substr(lines[i].end);
                replace = true;
                break;
            }
            insertAt = lines[i].end;
        }
        if (!replace) {
            std::string before = text.substr(0, insertAt);
            std::string after = text.substr(insertAt);
            // insertAt is the end of a line, before its line break (if any).
            result = before + eol + entry + after;
            // Nothing follows only when the text ended without a line break; the new last line
            // gets one.
            if (after.empty()) result += eol;
        }
    }
    return WriteFileAtomic(path, result);
}

} // namespace plat
