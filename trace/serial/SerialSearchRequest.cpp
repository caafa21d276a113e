/*
 * Decodes a search request from its bytes and tests single packets against it. ParseRequest checks
 * the sizes before it fills a Request, which the other functions then only read. The kind search
 * needs the ranges from MakeKindRanges before KindSelected can run. A pattern is tested in two
 * separate parts: its type word against the packet's kind, and its mask and value planes against
 * the record. Payload modes that look at the payload also need the packet's shape; for the others
 * MakeHeaderCompare reduces the planes to the words that matter.
 */
#include "trace/serial/SerialSearchRequest.h"

#include "trace/TraceFileFormat.h"
#include "trace/serial/SerialPacketKind.h"

#include <algorithm>
#include <bit>

namespace serialsearch {

namespace {

// Bytes of one DWORD position and of two (40 and 80 bits from bit 6 of the first).
constexpr std::uint32_t kDwordBytes = 5;
// Starting at bit 6, 40 bits take 2 + 4 * 8 + 6 bits and so touch six bytes; 80 bits take 2 + 9 *
// 8 + 6 and touch eleven.
constexpr std::uint32_t kOneDwordSpan = 6;
constexpr std::uint32_t kTwoDwordSpan = 11;
constexpr std::uint8_t kFirstByteBits = 0xC0;   // bits 6-7
constexpr std::uint8_t kLastByteBits = 0x3F;    // bits 0-5

std::uint8_t PlaneByte(const std::uint32_t* plane, std::uint32_t words, std::uint32_t b)
{
    // Byte 5 is bits 8-15 of word 1. Past the plane both mask and value read as 0, which asks
    // nothing of the packet.
    return b / 4 < words ? static_cast<std::uint8_t>(plane[b / 4] >> (8 * (b % 4))) : 0;
}

// (packet & mask) == value over n bytes, the first byte limited to
// `first` and the last to `last`.
bool BytesMatch(const std::uint8_t* packet, const std::uint8_t* mask, const std::uint8_t* value, std::uint32_t n,
                std::uint8_t first, std::uint8_t last)
{
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t m = mask[i];
        std::uint8_t v = value[i];
        if (i == 0) {
            m &= first;
            v &= first;
        }
        if (i + 1 == n) {
            m &= last;
            v &= last;
        }
        // The value is not reduced by the mask, so a value bit set where the mask bit is clear
        // makes the compare fail for every packet.
        if ((packet[i] & m) != v)
            return false;
    }
    return true;
}

// The header compare over W words; bits from `cut` on take no part.
bool HeaderMatches(const Request& request, std::uint32_t j, const std::uint8_t* record, std::uint64_t cut)
{
    const std::uint32_t* mask = request.Mask(j);
    const std::uint32_t* value = request.Value(j);
    for (std::uint32_t k = 0; k < request.words; ++k) {
        // With cut = 70, words 0 and 1 count in full, word 2 keeps its low six bits (0x3F) and
        // later words keep none. A cut of ~0 keeps everything. The shift stays below 32 because
        // the middle case is reached only for cut < low + 32.
        const std::uint64_t low = 32ull * k;
        std::uint32_t keep = ~0u;
        if (cut <= low)
            keep = 0;
        else if (cut < low + 32)
            keep = (1u << (cut - low)) - 1;
        const std::uint32_t m = mask[k] & keep;
        const std::uint32_t v = value[k] & keep;
        if ((tracefile::LoadU32(record + 4 * k) & m) != v)
            return false;
    }
    return true;
}

} // namespace

std::size_t RequestSize(std::uint32_t patterns, std::uint32_t words, std::uint32_t planeCount)
{
    return kHeadSize + std::size_t(patterns) * words * planeCount * 4;
}

bool ParseRequest(const std::uint8_t* bytes, std::size_t size, std::uint32_t words, std::uint32_t planeCount,
                  Request& out, std::string& error)
{
    // This check must come first: it also keeps the divisor of the pattern size test below from
    // being zero.
    if (words == 0 || planeCount < 2) {
        error = kNoLayoutText;
        return false;
    }
    if (!bytes || size < kHeadSize) {
        error = kShortRequestText;
        return false;
    }
    const std::uint32_t count = tracefile::LoadU32(bytes + kOffPatternCount);
    if (count > kMaxPatterns) {
        error = kTooManyPatternsText;
        return false;
    }
    // Dividing the bytes at hand avoids a product with the untrusted count. With 4 words and 2
    // planes a pattern takes 32 bytes, so a 140-byte request has room for (140 - 68) / 32 = 2
    // patterns and a count of 3 is refused. Surplus bytes are accepted.
    if ((size - kHeadSize) / (std::size_t(words) * planeCount * 4) < count) {
        error = kShortRequestText;
        return false;
    }
    Request r;
    r.start = tracefile::LoadU32(bytes + kOffStart);
    r.wrap = tracefile::LoadU32(bytes + kOffWrap) != 0;
    r.backward = tracefile::LoadU32(bytes + kOffBackward) != 0;
    r.direction = tracefile::LoadU32(bytes + kOffDirection);
    for (std::uint32_t c = 0; c < kClassCount; ++c)
        r.codeMasks[c] = tracefile::LoadU32(bytes + kOffCodeMasks + 4 * c);
    r.patternCount = count;
    // All eight type words are read whatever the count; they end at byte 68, so the head size
    // check covers them.
    for (std::uint32_t j = 0; j < kMaxPatterns; ++j)
        r.typeWords[j] = tracefile::LoadU32(bytes + kOffTypeWords + 4 * j);
    r.words = words;
    r.planes.resize(std::size_t(count) * 2 * words);
    for (std::uint32_t j = 0; j < count; ++j) {
        // The stride covers all planes but only two are copied: with 4 words and 3 planes,
        // patterns lie 48 bytes apart and the first 32 bytes of each are kept.
        const std::uint8_t* pattern = bytes + kHeadSize + std::size_t(j) * words * planeCount * 4;
        for (std::uint32_t k = 0; k < 2 * words; ++k)
            r.planes[std::size_t(j) * 2 * words + k] = tracefile::LoadU32(pattern + 4 * k);
    }
    out = std::move(r);
    return true;
}

KindRanges MakeKindRanges(const std::array<std::uint32_t, kClassCount>& masks)
{
    KindRanges r;
    for (std::uint32_t c = 0; c < kClassCount; ++c) {
        if (masks[c] == 0)
            continue;
        // Mask 0x14 (codes 2 and 4) gives lowest 2 and end 32 - 27 = 5. A zero mask is skipped,
        // and its range 0 to 0 admits no code.
        r.lowest[c] = static_cast<std::uint32_t>(std::countr_zero(masks[c]));
        r.end[c] = 32u - static_cast<std::uint32_t>(std::countl_zero(masks[c]));
    }
    return r;
}

bool FilterAccepts(std::uint32_t filter, std::uint16_t kind)
{
    const bool up = (kind & serialkind::kDirectionBit) != 0;
    switch (filter) {
    case 0: return up;
    case 1: return !up;
    case 2: return true;
    default: return false;
    }
}

bool KindSelected(const Request& request, const KindRanges& ranges, std::uint16_t kind)
{
    if (!FilterAccepts(request.direction, kind))
        return false;
    const int cls = serialkind::KindClass(kind);
    if (cls < serialkind::kClassTlp || cls > serialkind::kClassLinkEvent)
        return false;
    // The shift relies on the class values lying 0x100 apart in the order of the code masks, which
    // turns the difference into an index from 0 to 3.
    const std::uint32_t c = static_cast<std::uint32_t>(cls - serialkind::kClassTlp) >> 8;
    const std::uint32_t code = static_cast<std::uint32_t>(serialkind::KindCode(kind));
    // The range test has to precede the shift: end is at most 32, so a code that passes it is a
    // valid shift count for the 32-bit mask.
    return code >= ranges.lowest[c] && code < ranges.end[c] && (request.codeMasks[c] >> code & 1u) != 0;
}

bool PatternKindMatches(std::uint32_t typeWord, std::uint16_t kind)
{
    const std::uint32_t direction = typeWord >> 30;
    const bool up = (kind & serialkind::kDirectionBit) != 0;
    if ((direction == 1 && !up) || (direction == 2 && up))
        return false;
    const std::uint32_t t = typeWord & 0xFFFF;
    const int c = serialkind::KindCode(kind);
    auto in = [c](int lo, int hi) { return c >= lo && c <= hi; };
    // A type number belongs to one class: 17 accepts DLLP codes 1 and 2 but falls to the default
    // for a TLP. Types 1, 16 and 21 accept every code of their class. Some numbers share a test,
    // as 6, 8 and 10 do for code 13, so this function alone does not tell them apart.
    switch (serialkind::KindClass(kind)) {
    case serialkind::kClassTlp:
        switch (t) {
        case 1: return true;
        case 2: return in(1, 4) || c == 7;
        case 3: return c == 5 || c == 6 || c == 8;
        case 4: return c == 9 || c == 11;
        case 5: return c == 10 || c == 12;
        case 6: case 8: case 10: return c == 13;
        case 7: case 9: case 11: return c == 14;
        case 12: return c == 15 || c == 17;
        case 13: return c == 16 || c == 18;
        case 14: case 15: return c == 0;
        default: return false;
        }
    case serialkind::kClassDllp:
        switch (t) {
        case 16: return true;
        case 17: return in(1, 2);
        case 18: return in(3, 6);
        case 19: return in(8, 16);
        case 20: return c == 0 || c == 7;
        default: return false;
        }
    case serialkind::kClassOrderedSet:
        return t == 21 || (t == 22 && in(4, 5));
    case serialkind::kClassLinkEvent:
        return t == 24 && in(1, 2);
    default:
        return false;
    }
}

bool PatternUsesShape(std::uint32_t typeWord)
{
    // Modes 1 to 6 depend on the payload; 0, 7 and everything from 8 up compare header bits alone.
    const std::uint32_t mode = PayloadMode(typeWord);
    return !(mode == 0 || mode == 7 || mode >= 8);
}

std::size_t MatchBytesNeeded(const Request& request, const PacketShape& shape)
{
    // The eleven extra bytes leave room for a two-DWORD compare begun anywhere inside the payload.
    // For 4 words, start bit 134 and 80 payload bits this is max(16, 16 + 10 + 11) = 37.
    return std::max<std::size_t>(4ull * request.words,
                                 shape.payloadStartBit / 8 + shape.payloadBits / 8 + kTwoDwordSpan);
}

HeaderCompare MakeHeaderCompare(const Request& request, std::uint32_t j)
{
    HeaderCompare compare;
    if (j >= request.patternCount)
        return compare;
    const std::uint32_t* mask = request.Mask(j);
    const std::uint32_t* value = request.Value(j);
    // A word with a zero mask but a nonzero value must be kept, since it can never match and
    // dropping it would let records through. A pattern of zeros leaves no words and matches every
    // record.
    for (std::uint32_t k = 0; k < request.words; ++k)
        if (mask[k] != 0 || value[k] != 0)
            compare.words.push_back({4 * k, mask[k], value[k]});
    return compare;
}

bool PatternMatches(const Request& request, std::uint32_t j, const std::uint8_t* record, std::size_t size,
                    const PacketShape& shape)
{
    if (j >= request.patternCount || size < 4ull * request.words)
        return false;
    const std::uint32_t mode = PayloadMode(request.typeWords[j]);
    if (!PatternUsesShape(request.typeWords[j]))
        return HeaderMatches(request, j, record, ~0ull);
    // Mode 3 asks only for more than one payload DWORD and compares the planes in place over their
    // full length.
    if (mode == 3)
        return shape.payloadBits > 40 && HeaderMatches(request, j, record, ~0ull);
    // Plane bits from S on are the data pattern, which may match at other payload positions, so
    // the header compare stops at S.
    const std::uint32_t s = shape.payloadStartBit;
    if (!HeaderMatches(request, j, record, s))
        return false;
    // The data pattern: 80 bits from bit S of the mask and value planes.
    std::uint8_t mask[kTwoDwordSpan];
    std::uint8_t value[kTwoDwordSpan];
    // Whole bytes are taken from S / 8 without shifting, so the edge masks fit only when S falls
    // on bit 6 of its byte, as S = 134 does in byte 16.
    for (std::uint32_t i = 0; i < kTwoDwordSpan; ++i) {
        mask[i] = PlaneByte(request.Mask(j), request.words, s / 8 + i);
        value[i] = PlaneByte(request.Value(j), request.words, s / 8 + i);
    }
    const std::uint64_t n = shape.payloadBits / 8;   // payload bytes
    const std::uint8_t* payload = record + s / 8;
    auto fits = [&](std::uint64_t at, std::uint32_t span) { return s / 8 + at + span <= size; };
    auto first40 = [&](std::uint64_t at) {
        return fits(at, kOneDwordSpan) &&
               BytesMatch(payload + at, mask, value, kOneDwordSpan, kFirstByteBits, kLastByteBits);
    };
    // The second DWORD begins in byte 5 of the pattern, which it shares with the first: first40
    // tests that byte's low six bits, second40 its top two.
    auto second40 = [&](std::uint64_t at) {
        return fits(at, kOneDwordSpan) &&
               BytesMatch(payload + at, mask + 5, value + 5, kOneDwordSpan, kFirstByteBits, kLastByteBits);
    };
    auto all80 = [&](std::uint64_t at) {
        return fits(at, kTwoDwordSpan) &&
               BytesMatch(payload + at, mask, value, kTwoDwordSpan, kFirstByteBits, kLastByteBits);
    };
    switch (mode) {
    case 1:   // the last DWORD
        return n >= kDwordBytes && first40(n - kDwordBytes);
    case 2:   // any DWORD
        for (std::uint64_t at = 0; at < n; at += kDwordBytes)
            if (first40(at))
                return true;
        return false;
    case 4:   // the last two DWORDs
        return n >= 2 * kDwordBytes && all80(n - 2 * kDwordBytes);
    case 5:   // any two DWORDs in a row, both inside the payload
        if (n <= kDwordBytes)
            return false;
        // The bound keeps the second DWORD inside the payload: 15 payload bytes allow starts 0 and
        // 5, but not 10.
        for (std::uint64_t at = 0; at + 2 * kDwordBytes <= n; at += kDwordBytes)
            if (all80(at))
                return true;
        return false;
    case 6: {   // the first DWORD, then the second at the same position or after it
        if (n <= kDwordBytes)
            return false;
        // Stopping at the earliest first match is enough, as a later one would leave fewer places
        // for the second. The second loop starts at the same position, so one DWORD may satisfy
        // both halves. Without a first match, at has reached n and the result is false.
        std::uint64_t at = 0;
        while (at < n && !first40(at))
            at += kDwordBytes;
        for (; at < n; at += kDwordBytes)
            if (second40(at))
                return true;
        return false;
    }
    default:
        return false;
    }
}

} // namespace serialsearch
