/*
 * Expands a comma-separated text of positions and runs into single numbers, one item per pass, and
 * throws on the first item it cannot read; an empty text gives an empty list.
 */
#include "model/parallel/BitList.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace parallel {

namespace {

// from_chars skips no leading spaces, and the end check rejects trailing characters, so "12a"
// throws instead of giving 12.
std::uint16_t Number(std::string_view text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value > 0xFFFF)
        throw std::invalid_argument("bad bit position '" + std::string(text) + "'");
    return static_cast<std::uint16_t>(value);
}

} // namespace

std::vector<std::uint16_t> ParseBitList(std::string_view text)
{
    std::vector<std::uint16_t> bits;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::size_t dash = item.find('-');
        if (dash == std::string_view::npos) {
            bits.push_back(Number(item));
        } else {
            const std::uint16_t first = Number(item.substr(0, dash));
            const std::uint16_t last = Number(item.substr(dash + 1));
            if (last < first)
                throw std::invalid_argument("bad bit run '" + std::string(item) + "'");
            // The counter is wider than 16 bits so that a run ending at 65535 stops instead of
            // wrapping to 0.
            for (unsigned b = first; b <= last; ++b)
                bits.push_back(static_cast<std::uint16_t>(b));
        }
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
        // Without this check "3," would leave the loop quietly as a plain 3.
        if (text.empty())
            throw std::invalid_argument("bit list ends with a comma");
    }
    return bits;
}

} // namespace parallel
