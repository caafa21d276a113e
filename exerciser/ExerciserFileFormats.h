#pragma once
// The exerciser's files: script text lines, command lists (".rcl") and the
// text image of exerciser memory (".drd"). Text files are written with line
// feeds and read with line feeds or carriage return and line feed.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>
#include <string>
#include <vector>

namespace exer {

// The text of the last file error (errno) for a path.
std::string FileErrorText(const std::string& path);

// The lines of a text file without their line ends; false and the error text
// when it cannot be read.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, std::string& error);
std::vector<std::string> SplitTextLines(std::string_view text);

// ---- Command lists
// In memory: u32 rows, u32 repeat count, for PCI and PCI-X a u32 third
// header value, then the rows (48 bytes; 52 on VME).
inline constexpr std::size_t kCmdListRowPci = 48, kCmdListRowVme = 52;
std::size_t CommandListHeaderSize(int busType);
std::size_t CommandListRowSize(int busType);

// Reads the text of a command list file into the buffer; false with the
// error text. Rows whose later values do not convert keep zeros. A row
// count whose buffer would pass limit bytes is refused before anything is
// allocated.
bool ParseCommandList(std::string_view text, int busType, const std::string& path, std::uint32_t limit,
                      std::vector<std::uint8_t>& buffer, std::string& error);
// The file text of a command list buffer; false with the error text.
bool FormatCommandList(std::span<const std::uint8_t> buffer, int busType, std::string& text, std::string& error);

// ---- Memory text images
// "LOCAL MEMORY VERSION", "VME MEMORY VERSION" or "PCI MEMORY VERSION".
const char* MemoryImageKind(bool local, int busType);
std::string MemoryImageHeader(const char* kind, std::uint64_t start, std::uint64_t end);
// Reads the three header lines; false when they are not a header of one
// of the accepted kinds (local, or the bus's own). held: the bytes the
// image covers.
bool ReadMemoryImageHeader(std::FILE* file, int busType, std::uint64_t& held);
// Appends bytes as hexadecimal, 32 bytes a line.
void AppendHexLines(std::span<const std::uint8_t> bytes, std::string& out);
// Reads up to out.size() bytes of hexadecimal pairs; line ends between the
// pairs are skipped. Returns the bytes read (fewer at the end of the file);
// bad is set on a pair that is not hexadecimal or a read error.
std::size_t ReadHexBytes(std::FILE* file, std::span<std::uint8_t> out, bool& bad);

} // namespace exer
