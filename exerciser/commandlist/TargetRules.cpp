/*
 * Turns target dialog input into aligned address windows, consistent check boxes and the text of
 * the target and bar lines. The functions share no changing state and work on what the caller
 * passes, so they can run again after each change. A BAR list ends at its first entry of kind 0,
 * and what follows is ignored. BarLines prints entries as they stand, so they have to be
 * normalised before.
 */
#include "exerciser/commandlist/TargetRules.h"

#include "platform/Text.h"

#include <cinttypes>

namespace cmdlist {

// The index counts only for variant 6: index 2 gives 0x100000 << 2, 4 MiB. An index outside 0 to 3
// falls through to 8 MiB.
std::uint64_t MemoryWindowSize(int variant, int sizeIndex) {
    if (variant == 5) return 0x2000;
    if (variant == 6 && sizeIndex >= 0 && sizeIndex <= 3) return std::uint64_t{0x100000} << sizeIndex;
    return 0x800000;
}

// Size must be a power of two, since size - 1 serves as the mask: start 0x12345678 with size
// 0x800000 gives 0x12000000 to 0x127FFFFF.
WindowRange RoundWindow(std::uint64_t start, std::uint64_t size) {
    WindowRange w;
    w.start = start & ~(size - 1);
    w.end = w.start + size - 1;
    return w;
}

// With variant 5 and memory at 0x10000000, shadow 0x10000410 is cut to 0x10000400, lies inside the
// 0x2000 bytes and moves to 0x10002000 to 0x100020FF.
WindowRange ShadowWindow(std::uint64_t shadow, std::uint64_t memoryStart, int variant) {
    const std::uint64_t w = variant == 5 ? 0x2000 : 0x800000;
    shadow &= ~std::uint64_t{0xFF};
    if (shadow >= memoryStart && shadow - memoryStart < w) shadow = (memoryStart + w) & ~std::uint64_t{0xFF};
    return {shadow, shadow + 255};
}

WindowRange IoWindow(std::uint64_t start) {
    start &= ~std::uint64_t{0xFF};
    return {start, start + 255};
}

// Clears the boxes the address is too large for, then makes sure that one is checked; given counts
// only when none is left.
AddressSpaces ApplyAddressSpaceRule(std::uint64_t a, AddressSpaces s, int given) {
    s.enabled = {true, a < (std::uint64_t{1} << 32), a <= 0xFFFFFF, a <= 0xFFFF};
    for (int i = 0; i < 4; ++i)
        if (!s.enabled[static_cast<std::size_t>(i)]) s.checked[static_cast<std::size_t>(i)] = false;
    if (!s.checked[0] && !s.checked[1] && !s.checked[2] && !s.checked[3]) {
        int box = given < 0 || given > 3 ? kA64 : given;
        // The order of these tests lets one pass climb several steps: 0x1000000 with A16 given
        // goes to A24, then to A32, and stays there.
        if (box == kA16 && a > 0xFFFF) box = kA24;
        if (box == kA24 && a > 0xFFFFFF) box = kA32;
        if (box == kA32 && a >= (std::uint64_t{1} << 32)) box = kA64;
        s.checked[static_cast<std::size_t>(box)] = true;
    }
    return s;
}

int FirstCheckedSpace(const AddressSpaces& s) {
    for (int i : {kA16, kA24, kA32, kA64})
        if (s.checked[static_cast<std::size_t>(i)]) return i;
    return kA64;
}

// Doubles 64 KiB until the size fits: 0x30000 exceeds 0x10000 and 0x20000 and gives 2 (256K). The
// cap of 7 keeps the index inside the eight-entry lists.
int HostSizeIndex(std::uint64_t size) {
    int index = 0;
    for (std::uint64_t limit = 0x10000; index < 7 && size > limit; limit <<= 1) ++index;
    return index;
}

std::string HostTargetLine(bool enabled, int sizeIndex) {
    // The line carries no unit: the first four are KiB and the last four MiB, in the order of
    // HostSizeChoices.
    static constexpr int kSizes[] = {64, 128, 256, 512, 1, 2, 4, 8};
    if (!enabled) return "target 0";
    if (sizeIndex < 0 || sizeIndex > 7) sizeIndex = 0;
    return plat::Format("target 1 %d", kSizes[sizeIndex]);
}

const std::vector<std::string>& HostSizeChoices() {
    static const std::vector<std::string> v = {"64K", "128K", "256K", "512K", "1M", "2M", "4M", "8M"};
    return v;
}

std::vector<std::string> PciTargetLines(int busType, bool memory, const std::string& memoryStart,
                                        const std::string& shadowStart, bool io, const std::string& ioStart) {
    std::vector<std::string> lines;
    if (!memory) lines.emplace_back("target 0");
    else if (busType == 0) lines.push_back(plat::Format("target 1 %s m", memoryStart.c_str()));
    else lines.push_back(plat::Format("target 1 %s m %s", memoryStart.c_str(), shadowStart.c_str()));
    lines.push_back(plat::Format("target %d %s i", io ? 1 : 0, ioStart.c_str()));
    return lines;
}

namespace {
// Stops at the first character that is not a hex digit, so a "0x" prefix would give 0.
std::uint64_t ReadHex64(const std::string& text) {
    std::uint64_t v = 0;
    for (char ch : text) {
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else break;
        v = (v << 4) | static_cast<std::uint64_t>(d);
    }
    return v;
}
} // namespace

std::string VmeTargetLine(bool enabled, const std::string& startText, const std::string& endText,
                          const std::array<bool, 4>& sp) {
    if (!enabled) return "target 0";
    // The end is inclusive, hence the + 1: 10000000 to 107FFFFF is 0x800000 bytes, 8 MiB. The
    // count is printed in hex, so 16 MiB reads 10.
    const std::uint64_t mib = (ReadHex64(endText) - ReadHex64(startText) + 1) >> 20;
    return plat::Format("target 1 %s %" PRIx64 "%s%s%s%s", startText.c_str(), mib, sp[kA64] ? " A64" : "",
                        sp[kA32] ? " A32" : "", sp[kA24] ? " A24" : "", sp[kA16] ? " A16" : "");
}

// Sizes of 1, 2 and 4 MiB shift to 0, 1 and 2; 8 MiB shifts to 4 and becomes 3, the index
// MemoryWindowSize takes for it.
int VmeSizeIndex(std::uint32_t size) {
    const std::uint32_t i = size >> 21;
    return i == 4 ? 3 : i > 3 ? 3 : static_cast<int>(i);
}

int UsedBarNumbers(const std::vector<BarEntry>& bars) {
    int n = 0;
    for (const BarEntry& b : bars) {
        if (b.kind == 0) break;
        n += Is64BitBar(b.kind) ? 2 : 1;
    }
    return n;
}

// Size-1 0x1234 has top bit 12 and becomes 0x1FFF; base 0x12345 then drops to 0x12000. Normalising
// the result again changes nothing, so callers may repeat it.
BarEntry NormalizeBar(BarEntry bar) {
    const bool wide = Is64BitBar(bar.kind);
    std::uint64_t m = bar.sizeMinus1 & (wide ? ~(std::uint64_t{1} << 63) : 0x7FFFFFFFu);
    if (m < 15) m = 15;
    int top = 63;
    while (top > 0 && !(m >> top)) --top;
    // A 64-bit shift by 64 would be undefined, so top 63 has its own branch.
    m = top >= 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (top + 1)) - 1;
    bar.sizeMinus1 = m;
    bar.base = (wide ? bar.base : (bar.base & 0xFFFFFFFFu)) & ~m;
    return bar;
}

void NormalizeBars(std::vector<BarEntry>& bars) {
    for (BarEntry& b : bars) {
        if (b.kind == 0) break;
        b = NormalizeBar(b);
    }
}

bool CanInsertBar(const std::vector<BarEntry>& bars, std::size_t i) {
    std::size_t used = 0;
    while (used < bars.size() && bars[used].kind != 0) ++used;
    // The last test keeps the used entries together: an entry placed further on would sit behind
    // one of kind 0 and be ignored.
    return UsedBarNumbers(bars) < kBarNumbers && i < 6 && i <= used;
}

std::vector<std::string> BarNumberTexts(const std::vector<BarEntry>& bars) {
    std::vector<std::string> out;
    int n = 0;
    for (const BarEntry& b : bars) {
        if (b.kind == 0) break;
        if (Is64BitBar(b.kind)) {
            out.push_back(plat::Format("%d-%d", n + 1, n));
            n += 2;
        } else {
            out.push_back(plat::Format("%d", n++));
        }
    }
    return out;
}

const std::vector<std::string>& BarKindChoices(bool three) {
    static const std::vector<std::string> five = {"Memory, Prefetchable, 32Bit", "Memory, Non-prefetchable, 32Bit",
                                                  "Memory, Prefetchable, 64Bit", "Memory, Non-prefetchable, 64Bit",
                                                  "I/O"};
    static const std::vector<std::string> threeList = {"Memory, Prefetchable, 32Bit",
                                                       "Memory, Non-prefetchable, 32Bit", "I/O"};
    return three ? threeList : five;
}

// Position 2 is I/O (kind 5) in the short list but kind 3 in the long one, so three must match the
// list the position came from.
std::uint32_t BarKindOfChoice(int position, bool three) {
    if (position < 0) return 0;
    if (three && position == 2) return 5;
    return static_cast<std::uint32_t>(position + 1);
}

int BarChoiceOfKind(std::uint32_t kind, bool three) {
    if (kind == 0 || kind > 5) return -1;
    if (!three) return static_cast<int>(kind) - 1;
    if (kind == 5) return 2;
    return kind <= 2 ? static_cast<int>(kind) - 1 : -1;
}

std::vector<std::string> BarLines(const std::array<BarEntry, 6>& bars, bool memory, bool io) {
    static const char* const kMnemonics[] = {"", "m", "mn", "m64", "mn64", "i"};
    std::string line = "bar";
    std::size_t used = 0;
    for (const BarEntry& b : bars) {
        // This test must come before the lookup, as kMnemonics ends at kind 5.
        if (b.kind == 0 || b.kind > 5) break;
        line += plat::Format(" %s %" PRIX64 " %" PRIX64, kMnemonics[b.kind], b.base, b.sizeMinus1);
        ++used;
    }
    if (used < 6) line += ' ';
    return {line, plat::Format("target %d m", memory ? 1 : 0), plat::Format("target %d i", io ? 1 : 0)};
}

std::string BarHex(std::uint64_t v) { return plat::Format("%" PRIX64, v); }

} // namespace cmdlist
