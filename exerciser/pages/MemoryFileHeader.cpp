/*
 * Reads the address range from the start of a memory file. ReadFileHead fetches the leading bytes,
 * and ProbeMemoryFileHeader checks the first line and then matches the START and END lines in
 * turn. Both matches share one position, so each continues where the last one stopped.
 */
#include "exerciser/pages/MemoryFileHeader.h"
#include "platform/Files.h"

#include "exerciser/pages/PageNumbers.h"

#include <cctype>
#include <cstdio>

namespace exer::pages {

namespace {

// The cast matters: isspace is undefined for a negative char.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// A scanf-style match of a format with one hexadecimal number: blanks in
// the format match any run of white space, other characters themselves.
bool MatchHexLine(std::string_view text, std::size_t& at, std::string_view format, std::uint64_t& value) {
    bool converted = false;
    for (std::size_t f = 0; f < format.size(); ++f) {
        const char c = format[f];
        if (IsSpace(c)) {
            while (at < text.size() && IsSpace(text[at])) ++at;
        } else if (c == '%') {
            while (at < text.size() && IsSpace(text[at])) ++at;
            // Skips 0x only when a digit follows; otherwise the 0 itself is the number and
            // matching goes on at the x.
            if (at + 2 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
                HexDigit(text[at + 2]) >= 0)
                at += 2;
            std::uint64_t v = 0;
            std::size_t digits = 0;
            while (at < text.size() && HexDigit(text[at]) >= 0) {
                v = (v << 4) | static_cast<std::uint64_t>(HexDigit(text[at]));
                ++at;
                ++digits;
            }
            // More than 16 digits fail here, while ReadHex64 would keep the last 16.
            if (digits == 0 || digits > 16) return false;
            value = v;
            converted = true;
        } else {
            if (at >= text.size() || text[at] != c) return false;
            ++at;
        }
    }
    return converted;
}

} // namespace

std::optional<MemoryFileRange> ProbeMemoryFileHeader(std::string_view head, bool acceptVme) {
    // The first line: at most 24 characters, its newline removed.
    std::size_t at = 0;
    // The longest header has 22 characters, so it fits with a carriage return. A longer line is
    // cut at 24 and can't equal any header.
    std::string first;
    while (at < head.size() && first.size() < 24 && head[at] != '\n') first += head[at++];
    if (at < head.size() && head[at] == '\n') ++at;
    if (!first.empty() && first.back() == '\r') first.pop_back();
    const bool known = first == kLocalMemoryHeader || first == kPciMemoryHeader || (acceptVme && first == kVmeMemoryHeader);
    if (!known) return std::nullopt;
    MemoryFileRange r;
    if (!MatchHexLine(head, at, "START: %\n", r.start)) return std::nullopt;
    if (!MatchHexLine(head, at, "END  : %\n", r.end)) return std::nullopt;
    return r;
}

std::optional<std::string> ReadFileHead(const std::string& path) {
    std::FILE* in = plat::OpenRegularFileStream(path);
    if (!in) return std::nullopt;
    std::string head(kMemoryFileHeadBytes, '\0');
    // Shrinks to the bytes read: a short file gives a short head, an empty one an empty string
    // rather than none.
    head.resize(std::fread(head.data(), 1, head.size(), in));
    std::fclose(in);
    return head;
}

} // namespace exer::pages
