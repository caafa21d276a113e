/*
 * Turns the character texts of kCodeSource into lookup tables for both directions of the 8b/10b
 * code, and generates two scrambling sequences with a shift register. BuildLaneCodeTables does the
 * work by way of ParseSource, FillDecode and BuildScrambler. The lookup functions at the end all
 * reach the result through GetLaneCodeTables, so none of them needs a prior set-up call.
 */
#include "model/LaneCodes.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace lanecodes {

namespace {

// Reads "0"/"1" characters as a base-2 number, first character most
// significant; stops at any other character.
std::uint16_t ReadCodeGroup(std::string_view text)
{
    std::uint16_t v = 0;
    for (char c : text) {
        if (c != '0' && c != '1')
            break;
        v = static_cast<std::uint16_t>((v << 1) | (c - '0'));
    }
    // Ten bits keep the result a valid index into the 1024 decode records; "0110001011" reads as
    // 0x18B.
    return v & 0x3FF;
}

struct SourceEntry {
    // A view into the source text, not a copy, so the entry must not outlive that text.
    std::string_view name;
    unsigned value = 0;
    std::uint16_t negative = 0;
    std::uint16_t positive = 0;
};

// Splits one source text at blanks and tabs into its four items.
SourceEntry ParseSource(std::string_view text)
{
    std::string_view items[4];
    int n = 0;
    std::size_t i = 0;
    while (n < 4 && i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        if (i > start)
            items[n++] = text.substr(start, i - start);
    }
    SourceEntry e;
    e.name = items[0];
    for (char c : items[1]) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0)
            break;
        // Keeping the low byte bounds the codeGroup index: 255 + 256 + 512 = 1023, the last
        // element.
        e.value = (e.value << 4 | static_cast<unsigned>(d)) & 0xFF;
    }
    e.negative = ReadCodeGroup(items[2]);
    e.positive = ReadCodeGroup(items[3]);
    return e;
}

void FillDecode(DecodeRecord& r, const SourceEntry& e, std::uint16_t flags)
{
    r.value = static_cast<std::uint8_t>(e.value);
    r.flags = flags;
    std::memset(r.name, 0, sizeof r.name);
    // At most five characters are copied, so the zeroed sixth byte always ends the name.
    std::memcpy(r.name, e.name.data(), std::min(e.name.size(), sizeof r.name - 1));
}

void BuildScrambler(std::uint8_t* out, std::uint16_t mask)
{
    std::uint16_t reg = 0xFFFF;
    std::uint8_t byte = 0;
    for (int i = 0; i < kScramblerLength; ++i) {
        // The byte is stored before the register moves, which is why each sequence starts with 0.
        out[i] = byte;
        for (int step = 0; step < 8; ++step) {
            // The register's top bit enters at bit 7 and moves down, so the first of eight bits
            // ends in bit 0. With mask 0x0039 the first eight are all 1 and out[1] is 0xFF.
            byte >>= 1;
            if (reg & 0x8000) {
                reg = static_cast<std::uint16_t>((reg << 1) ^ mask);
                byte |= 0x80;
            } else {
                reg = static_cast<std::uint16_t>(reg << 1);
            }
        }
    }
}

} // namespace

void BuildLaneCodeTables(Tables& t)
{
    t = Tables{};
    // Data characters first, then control characters; a later write wins,
    // so a code group that both columns share keeps the positive flag.
    for (const bool control : {false, true}) {
        for (const char* text : kCodeSource) {
            const SourceEntry e = ParseSource(text);
            if ((e.name.substr(0, 1) == "K") != control)
                continue;
            const std::uint16_t k = control ? kControlFlag : 0;
            FillDecode(t.decode[e.negative], e, k);
            FillDecode(t.decode[e.positive], e, k | kPositiveFlag);
            // A control character of value 0xBC has its negative group at 188 + 256 = 444 and its
            // positive one at 956.
            const unsigned base = e.value + (control ? 256u : 0u);
            t.codeGroup[base] = e.negative;
            t.codeGroup[base + 512] = e.positive;
        }
    }
    BuildScrambler(t.scrambling.data(), 0xA011);
    BuildScrambler(t.scrambling.data() + kScramblerLength, 0x0039);
}

const Tables& GetLaneCodeTables()
{
    // Initialisation of a local static makes concurrent first callers wait until the tables are
    // complete.
    static const Tables* tables = [] {
        static Tables t;
        BuildLaneCodeTables(t);
        return &t;
    }();
    return *tables;
}

std::span<const std::uint16_t, 1024> CodeGroupTable() { return GetLaneCodeTables().codeGroup; }

// Bits above the tenth are ignored, so any argument stays inside the table.
const DecodeRecord& DecodeCodeGroup(std::uint16_t codeGroup) { return GetLaneCodeTables().decode[codeGroup & 0x3FF]; }

std::span<const std::uint8_t> ScramblingTable() { return GetLaneCodeTables().scrambling; }

std::uint8_t ScramblingByte(unsigned sequence, unsigned index)
{
    // Without the index check, an index past sequence 0 would read bytes of sequence 1, which
    // starts at 5662.
    if (sequence >= kScramblerSequences || index >= static_cast<unsigned>(kScramblerLength))
        return 0;
    return GetLaneCodeTables().scrambling[sequence * kScramblerLength + index];
}

} // namespace lanecodes
