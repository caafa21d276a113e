#pragma once
// How the report contents dialog shows a file: as text when it looks like
// text, else as a hex dump.

#include <cstddef>
#include <cstdint>
#include <string>

namespace crash {

// The first min(length, 10000) bytes, taken as signed characters: bytes in
// [low, high] and 9 to 13 are fine; the text is refused at the tolerance-th
// other byte.
bool IsTextBuffer(const std::uint8_t* data, std::size_t length, int tolerance, int low, int high);

// Lines of 16 bytes: "0x%08x: ", four little-endian words "%08x ", the 16
// bytes as characters ('.' for bytes below 32 taken as signed, and 127),
// CR LF; the last line padded with zero bytes; then a final CR LF. A length
// of a multiple of 16 gives one more line of zeros, as the original view did.
std::string FormatHexDump(const std::uint8_t* data, std::size_t length);

// What the view shows for a file's first bytes (at most 65536 read); nothing for none.
std::string FormatFileView(const std::uint8_t* data, std::size_t length);

inline constexpr std::size_t kViewReadLimit = 65536;

} // namespace crash
