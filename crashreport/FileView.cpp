/*
 * Judges a file's leading bytes and returns either its characters or a hex dump of all bytes
 * given. FormatFileView makes the choice through IsTextBuffer; the two results share no state and
 * the input is left unchanged.
 */
#include "crashreport/FileView.h"

#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace crash {

bool IsTextBuffer(const std::uint8_t* data, std::size_t length, int tolerance, int low, int high)
{
    const std::size_t n = std::min<std::size_t>(length, 10000);
    int bad = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The signed reading makes bytes from 0x80 up negative, so with a low of 32 each byte of a
        // UTF-8 sequence counts as bad.
        const int c = static_cast<signed char>(data[i]);
        if ((c >= low && c <= high) || (c >= 9 && c <= 13)) continue;
        if (++bad >= tolerance) return false;
    }
    return true;
}

std::string FormatHexDump(const std::uint8_t* data, std::size_t length)
{
    std::string out;
    if (length < 0xFFFFFFF0u) {
        // 20 bytes give 20 / 16 + 1 = 2 lines, the second ending in 12 zero bytes.
        const std::size_t lines = length / 16 + 1;
        std::vector<std::uint8_t> padded(lines * 16, 0);
        if (length) std::memcpy(padded.data(), data, length);
        for (std::size_t line = 0; line < lines; ++line) {
            const std::uint8_t* p = padded.data() + line * 16;
            out += plat::Format("0x%08x: ", static_cast<unsigned>(line * 16));
            for (int w = 0; w < 4; ++w) {
                // The bytes 01 02 03 04 print as 04030201. The last byte is widened first so that
                // its shift cannot reach an int's sign bit.
                const std::uint32_t word = p[w * 4] | (p[w * 4 + 1] << 8) | (p[w * 4 + 2] << 16)
                                           | (static_cast<std::uint32_t>(p[w * 4 + 3]) << 24);
                out += plat::Format("%08x ", word);
            }
            for (int i = 0; i < 16; ++i) {
                const int c = static_cast<signed char>(p[i]);
                out += (c < 32 || c == 127) ? '.' : static_cast<char>(c);
            }
            out += "\r\n";
        }
    }
    out += "\r\n";
    return out;
}

std::string FormatFileView(const std::uint8_t* data, std::size_t length)
{
    if (length == 0) return {};
    if (IsTextBuffer(data, std::min<std::size_t>(length, 100), 5, 32, 126)) {
        // Up to four zeros can pass the test above, so the text ends at the first one.
        const std::uint8_t* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, length));
        return std::string(reinterpret_cast<const char*>(data), zero ? static_cast<std::size_t>(zero - data) : length);
    }
    return FormatHexDump(data, length);
}

} // namespace crash
