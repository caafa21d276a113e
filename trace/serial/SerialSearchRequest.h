#pragma once
// The search request of a serial-link trace as its makers lay it out (the
// search commands, the search pages, the serial trace view's compare), and
// the matching of one packet against it. Little-endian:
//
//   0 u32 start packet number       4 u32 wrap     8 u32 backward (0 towards the last packet)
//  12 u32 direction filter of the kind search: 0 only "Up" packets (direction bit set),
//         1 only the others, 2 both, anything else none
//  16 4 x u32 code masks of the kind search (TLP, DLLP, ordered set, link event; bit n = code n)
//  32 u32 pattern count (0: a kind search; at most 8)
//  36 8 x u32 type words: bits 0-15 the model's packet type, 25-29 the payload mode,
//         30-31 the direction (01 with the direction bit, 10 without, 00 and 11 both)
//  68 the patterns: per pattern W mask words, then W value words (further planes skipped)
//
// Nothing here reads beyond the bytes it is given: a request shorter than
// its head or its patterns, or with more than 8 patterns, is refused with
// a text.

#include "trace/TraceFileFormat.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace serialsearch {

inline constexpr std::uint32_t kHeadSize = 68;
inline constexpr std::uint32_t kOffStart = 0;
inline constexpr std::uint32_t kOffWrap = 4;
inline constexpr std::uint32_t kOffBackward = 8;
inline constexpr std::uint32_t kOffDirection = 12;
inline constexpr std::uint32_t kOffCodeMasks = 16;
inline constexpr std::uint32_t kOffPatternCount = 32;
inline constexpr std::uint32_t kOffTypeWords = 36;
inline constexpr std::uint32_t kMaxPatterns = 8;
inline constexpr std::uint32_t kClassCount = 4;   // TLP, DLLP, ordered set, link event

inline constexpr const char* kShortRequestText = "The search request is incomplete";
inline constexpr const char* kTooManyPatternsText = "A search holds at most 8 patterns";
inline constexpr const char* kNoLayoutText = "The trace's bus model has no search pattern layout";

struct Request {
    std::uint32_t start = 0;
    bool wrap = false;
    bool backward = false;
    std::uint32_t direction = 2;
    std::array<std::uint32_t, kClassCount> codeMasks{};
    std::uint32_t patternCount = 0;
    std::array<std::uint32_t, kMaxPatterns> typeWords{};
    std::uint32_t words = 0;   // W: u32 words of one plane
    // Per pattern W mask words, then W value words.
    std::vector<std::uint32_t> planes;

    const std::uint32_t* Mask(std::uint32_t j) const { return planes.data() + std::size_t(j) * 2 * words; }
    const std::uint32_t* Value(std::uint32_t j) const { return Mask(j) + words; }
};

// Takes a request of `size` bytes for a model of `words` words by `planeCount`
// planes per pattern (mask and value are the first two). False with the
// text, out unchanged, for a layout without two planes, a request shorter
// than its head or its patterns, or more than 8 patterns.
bool ParseRequest(const std::uint8_t* bytes, std::size_t size, std::uint32_t words, std::uint32_t planeCount,
                  Request& out, std::string& error);
// The bytes a request of `patterns` patterns takes.
std::size_t RequestSize(std::uint32_t patterns, std::uint32_t words, std::uint32_t planeCount);

// The kind search's code range of each class: lowest selected code and one
// past the highest (0 and 0 for an empty mask).
struct KindRanges {
    std::array<std::uint32_t, kClassCount> lowest{};
    std::array<std::uint32_t, kClassCount> end{};
};
KindRanges MakeKindRanges(const std::array<std::uint32_t, kClassCount>& masks);

// The direction filter (0, 1, 2) accepts the Kind word's direction bit.
bool FilterAccepts(std::uint32_t filter, std::uint16_t kind);
// The kind search: the filter accepts the packet, its class is one of the
// four and its code lies in the class's range with its mask bit set.
bool KindSelected(const Request& request, const KindRanges& ranges, std::uint16_t kind);
// A pattern's type word names the packet's class and code (and accepts its direction).
bool PatternKindMatches(std::uint32_t typeWord, std::uint16_t kind);
inline std::uint32_t PayloadMode(std::uint32_t typeWord) { return (typeWord >> 25) & 0x1F; }

// The decoded sizes a pattern compare needs of one packet.
struct PacketShape {
    std::uint32_t payloadStartBit = 0;   // S: the record bit of the first payload symbol (0: none)
    std::uint32_t payloadBits = 0;       // 40 per payload DWORD
};

// Pattern j against one packet record. `record` holds `size` bytes, zeros
// after the packet's own; size is at least 4 x W and at least
// S / 8 + payload bytes + 11 (MatchBytesNeeded).
bool PatternMatches(const Request& request, std::uint32_t j, const std::uint8_t* record, std::size_t size,
                    const PacketShape& shape);
// Whether a pattern's compare reads the packet's shape (its payload mode
// asks about the payload); a compare of header bits alone takes any shape.
bool PatternUsesShape(std::uint32_t typeWord);
std::size_t MatchBytesNeeded(const Request& request, const PacketShape& shape);

// A pattern whose compare takes no shape, made ready to be matched over a
// record where it lies (the next record after it, not zeros): the words
// its mask or value asks about. A record of `length` bytes matches as
// PatternMatches of those bytes followed by zeros; nothing from `length`
// on is read.
struct HeaderCompare {
    struct Word {
        std::uint32_t at = 0;   // byte offset in the record
        std::uint32_t mask = 0;
        std::uint32_t value = 0;
    };
    std::vector<Word> words;
};
// Pattern j's compare; only for a pattern that takes no shape (PatternUsesShape false).
HeaderCompare MakeHeaderCompare(const Request& request, std::uint32_t j);
// (inline: the pattern search's walk calls it for every packet)
inline bool HeaderCompareMatches(const HeaderCompare& compare, const std::uint8_t* record, std::uint32_t length)
{
    for (const HeaderCompare::Word& w : compare.words) {
        std::uint32_t word = 0;
        if (length >= 4 && w.at <= length - 4) {
            word = tracefile::LoadU32(record + w.at);
        } else {
            // The record ends inside or before this word: zeros after its end.
            for (std::uint32_t b = w.at; b < length && b < w.at + 4; ++b)
                word |= std::uint32_t(record[b]) << (8 * (b - w.at));
        }
        if ((word & w.mask) != w.value)
            return false;
    }
    return true;
}

} // namespace serialsearch
