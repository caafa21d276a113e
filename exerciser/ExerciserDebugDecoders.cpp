/*
 * Turns the raw bytes of instrument replies into the text columns the monitor prints. The trace
 * formatters share one path: ReadHalf unpacks 16 bytes into a TraceHalf, and FlagColumns and
 * SymbolColumns print it. The sequencer formatter takes its left columns from the address of each
 * entry and the right ones from the data. An incomplete element, half or line at the end is left
 * out, and callers advance by the same whole units.
 */
#include "exerciser/ExerciserDebugDecoders.h"

#include "platform/Text.h"

#include <cinttypes>

using plat::Format;

namespace exer {

namespace {

// Built byte by byte, so the result depends neither on the alignment of the pointer nor on the
// byte order of the host. The caller must have four readable bytes there.
std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::uint64_t Le40(const std::uint8_t* p)
{
    return std::uint64_t{Le32(p)} | std::uint64_t{p[4]} << 32;
}

// Both ends are inclusive: Bits(0xA5, 4, 7) is 0xA. The span must stay below 32 bits, because the
// mask is made by a 32-bit shift; the widest one used here is 11.
unsigned Bits(std::uint32_t value, int low, int high)
{
    return static_cast<unsigned>((value >> low) & ((1u << (high - low + 1)) - 1));
}

unsigned Bit(std::uint32_t value, int bit) { return (value >> bit) & 1u; }

// Maps 0 and other odd sizes to 4, which also keeps FormatMemoryLines from dividing by zero.
std::uint32_t WidthOf(std::uint32_t elementSize)
{
    return elementSize == 1 || elementSize == 2 ? elementSize : 4;
}

bool IsAlnum(std::uint8_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// One 16-byte half: its fields.
struct TraceHalf {
    unsigned timeTag, va, scr, pc, ext, cb, tg, rv;
    unsigned symbol[8];   // 8 data bits
    // Bit 7 belongs to symbol 0 and bit 0 to symbol 7, so the printed flag byte reads in the same
    // order as the symbols.
    unsigned kFlags = 0, dpFlags = 0;
    bool k[8];
};

// Bytes 0 to 2 hold the time tag, bytes 3 to 5 the control fields, and bytes 6 to 15 eight symbols
// of 10 bits each. The pointer needs 16 readable bytes.
TraceHalf ReadHalf(const std::uint8_t* p)
{
    TraceHalf h{};
    h.timeTag = p[0] | p[1] << 8 | p[2] << 16;
    // This also loads byte 6, which belongs to the first symbol. No control field reaches past bit
    // 23, so it does no harm.
    const std::uint32_t control = Le32(p + 3);
    h.va = Bits(control, 22, 23);
    h.scr = Bits(control, 11, 20);
    h.pc = Bit(control, 10);
    h.ext = Bits(control, 4, 9);
    h.cb = Bit(control, 3);
    h.tg = Bit(control, 2);
    h.rv = Bits(control, 0, 1);
    for (int group = 0; group < 2; ++group) {
        // Four 10-bit symbols fill 5 bytes exactly: the groups start at bytes 6 and 11.
        const std::uint64_t v = Le40(p + 6 + 5 * group);
        for (int i = 0; i < 4; ++i) {
            // The low 8 bits are data, bit 8 marks a K symbol and bit 9 goes to dpFlags. For
            // example, 0x1BC is data BC with the K mark set.
            const unsigned s = static_cast<unsigned>((v >> (10 * i)) & 0x3FF);
            const int n = group * 4 + i;
            h.symbol[n] = s & 0xFF;
            h.k[n] = (s >> 8) & 1;
            if (h.k[n]) h.kFlags |= 0x80u >> n;
            if ((s >> 9) & 1) h.dpFlags |= 0x80u >> n;
        }
    }
    return h;
}

std::string FlagColumns(const TraceHalf& h)
{
    return Format("%01X  %03X %01X  %02X  %01X  %01X  %01X  %06X %02X %02X : ", h.va, h.scr, h.pc, h.ext, h.cb, h.tg,
                  h.rv, h.timeTag, h.dpFlags, h.kFlags);
}

// Prints all eight symbols, then the valid ones again. Bit 0 of va admits symbols 0 to 3 and bit 1
// admits symbols 4 to 7.
std::string SymbolColumns(const TraceHalf& h)
{
    std::string text;
    for (unsigned s : h.symbol) text += Format("%02X ", s);
    text += " : ";
    if (h.va & 1) {
        for (int i = 0; i < 4; ++i) text += Format("%s%02X ", h.k[i] ? "*" : " ", h.symbol[i]);
    } else {
        // Four entries of four characters each: the blanks keep symbols 4 to 7 in their place when
        // the first group is not valid.
        text += std::string(16, ' ');
    }
    if (h.va & 2)
        for (int i = 4; i < 8; ++i) text += Format("%s%02X ", h.k[i] ? "*" : " ", h.symbol[i]);
    return text;
}

} // namespace

const char* DebugBusName(int busType)
{
    switch (busType) {
    case 0: return "PCI";
    case 1: return "PCI-X";
    case 2: return "VME";
    case 4: return "PCIe";
    default: return "UNDEF";
    }
}

std::string FormatElement(std::uint32_t elementSize, std::span<const std::uint8_t> data)
{
    const std::uint32_t width = WidthOf(elementSize);
    // Too few bytes give an empty string instead of a read past the end.
    if (data.size() < width) return {};
    if (width == 1) return Format(" %02X", data[0]);
    if (width == 2) return Format(" %04X", data[0] | data[1] << 8);
    return Format(" %08X", Le32(data.data()));
}

std::string FormatMemoryLines(std::uint32_t address, std::uint32_t elementSize, std::span<const std::uint8_t> data,
                              std::uint32_t* shown)
{
    const std::uint32_t width = WidthOf(elementSize);
    // Rounds down to whole elements: 10 bytes of width 4 show 8. The widths 1, 2 and 4 divide 16,
    // so no element is split between two lines.
    const std::size_t usable = data.size() / width * width;
    std::string text;
    for (std::size_t line = 0; line < usable; line += 16) {
        const std::size_t end = std::min(usable, line + 16);
        text += Format("%08X:", static_cast<unsigned>(address + line));
        for (std::size_t at = line; at < end; at += width) text += FormatElement(width, data.subspan(at, width));
        text += ' ';
        for (std::size_t at = line; at < end; ++at) text += IsAlnum(data[at]) ? static_cast<char>(data[at]) : '.';
        text += "\r\n";
    }
    if (shown) *shown = static_cast<std::uint32_t>(usable);
    return text;
}

// State 3 on a board that is not PCIe gives 0x10C00000 + 0x800 + 3 * 0x1000 = 0x10C03800. State -3
// gives the same block without the 0x800, and no state gives the base itself. Numbers above 15
// wrap, so 18 means 2.
std::uint32_t SequencerAddress(bool pcie, bool hasState, std::int32_t state)
{
    const std::uint32_t base = pcie ? 0x10E00000 : 0x10C00000;
    const std::uint32_t stride = pcie ? 0x2000 : 0x1000;
    if (hasState && state >= 0) return base + 0x800 + static_cast<std::uint32_t>(state % 16) * stride;
    // Widened first, because the smallest 32-bit number has no positive counterpart.
    const std::int64_t negated = -static_cast<std::int64_t>(hasState ? state : 0);
    return base + static_cast<std::uint32_t>(negated % 16) * stride;
}

std::string FormatSequencer(bool pcie, std::uint32_t address, std::span<const std::uint8_t> data)
{
    std::string text;
    for (std::size_t at = 0; at + 4 <= data.size(); at += 4) {
        const std::uint32_t a = address + static_cast<std::uint32_t>(at);
        const std::uint32_t w = Le32(data.data() + at);
        // The test is on the address, not on the position in the data, so the header appears at
        // the same entries however the reads are cut.
        if (a % 0x400 == 0) {
            text += pcie ? "Address  Value Sta SenD SenU CC Events   | Nxt StrD StrU Trg Rel CSel\r\n"
                           "-----------------------------------------+---------------------------\r\n"
                         : "Address  Value Sta Sen CC Events   | Nxt REn Trg Str CSel\r\n"
                           "-----------------------------------+---------------------\r\n";
        }
        if (pcie) {
            // CSel is put together from bits 8, 3 and 0: a word of 0x101 gives 4 + 0 + 1 = 5. The
            // state comes from address bits 13 to 16, matching the 0x2000 stride in
            // SequencerAddress.
            text += Format("%08X %04X  %02d  %d    %d    %d  %d%d%d%d%d%d%d%d | %2d  %d    %d    %d   %d   %d\r\n", a,
                           Bits(w, 0, 10), Bits(a, 13, 16), Bit(a, 12), Bit(a, 11), Bit(a, 10), Bit(a, 9), Bit(a, 8),
                           Bit(a, 7), Bit(a, 6), Bit(a, 5), Bit(a, 4), Bit(a, 3), Bit(a, 2), Bits(w, 4, 7), Bit(w, 10),
                           Bit(w, 9), Bit(w, 2), Bit(w, 1), Bit(w, 8) * 4 + Bit(w, 3) * 2 + Bit(w, 0));
        } else {
            text += Format("%08X %04X  %02d  %d   %d  %d%d%d%d%d%d%d%d | %02d  %d   %d   %d   %d\r\n", a, Bits(w, 0, 9),
                           Bits(a, 12, 15), Bit(a, 11), Bit(a, 10), Bit(a, 9), Bit(a, 8), Bit(a, 7), Bit(a, 6),
                           Bit(a, 5), Bit(a, 4), Bit(a, 3), Bit(a, 2), Bits(w, 6, 9), Bit(w, 5), Bit(w, 4), Bit(w, 3),
                           Bits(w, 0, 1));
        }
    }
    return text;
}

std::string TraceMemoryHeader()
{
    return "Address   Va Scr PC Ext CB Tg Rv TimeTg DP K    All Symbols                Valid Symbols (* means K "
           "symbol)\r\n";
}

std::string FormatTraceHalf(std::span<const std::uint8_t, 16> half)
{
    const TraceHalf h = ReadHalf(half.data());
    return FlagColumns(h) + SymbolColumns(h);
}

std::string FormatTraceMemory(std::uint32_t address, std::span<const std::uint8_t> data)
{
    std::string text = TraceMemoryHeader();
    for (std::size_t at = 0; at + 16 <= data.size(); at += 16) {
        text += Format("%08X: ", static_cast<unsigned>(address + at));
        text += FormatTraceHalf(data.subspan(at).first<16>());
        text += "\r\n";
    }
    return text;
}

// Two columns narrower than the trace memory header, as a line number has six digits and an
// address eight.
std::string TraceLinesHeader()
{
    return "TrcLine Va Scr PC Ext CB Tg Rv TimeTg DP K    All Symbols                Valid Symbols (* means K "
           "symbol)\r\n";
}

// Each 32-byte line becomes two rows, one per half; the second row has blanks in place of the line
// number.
std::string FormatTraceLines(std::uint32_t firstLine, std::span<const std::uint8_t> data)
{
    std::string text = TraceLinesHeader();
    for (std::size_t at = 0; at + kTraceLineBytes <= data.size(); at += kTraceLineBytes) {
        const std::uint32_t line = firstLine + static_cast<std::uint32_t>(at / kTraceLineBytes);
        text += Format("%06X: ", line);
        text += FormatTraceHalf(data.subspan(at).first<16>());
        text += "\r\n";
        const std::uint8_t* second = data.data() + at + 16;
        const TraceHalf h = ReadHalf(second);
        text += "      : ";
        text += FlagColumns(h);
        // A second half without valid symbols but with a time tag carries a 32-bit number where
        // its symbols would be. It is printed in hex and as signed decimal.
        if (h.va == 0 && h.timeTag != 0) {
            const std::uint32_t word = Le32(second + 6);
            text += Format("%04X  %10" PRId32, word, static_cast<std::int32_t>(word));
        } else {
            text += SymbolColumns(h);
        }
        text += "\r\n";
    }
    return text;
}

std::string TimeLinesHeader() { return "TrcLine RelTime  CalcAbsTime TraceAbsTime  DiffAbsTime\r\n"; }

// The running total lives with the caller, so it carries on from block to block; the pointer must
// not be null.
std::string FormatTimeLines(std::uint32_t firstLine, std::span<const std::uint8_t> data, std::int64_t* sum)
{
    std::string text;
    for (std::size_t at = 0; at + kTraceLineBytes <= data.size(); at += kTraceLineBytes) {
        const std::uint8_t* p = data.data() + at;
        const std::uint32_t relative = Le32(p) & 0xFFFFFF;
        // Such a line is neither printed nor added, yet it still counts in the numbering of the
        // lines after it.
        if (relative == 0) continue;
        // Byte 22 is byte 6 of the second half, the same word FormatTraceLines shows as a number.
        const std::uint32_t absolute = Le32(p + 22);
        *sum += relative;
        const std::uint32_t line = firstLine + static_cast<std::uint32_t>(at / kTraceLineBytes);
        // The last column is the sum minus the recorded time: 500 against 480 shows 20, and it can
        // be negative.
        text += Format("%06X: %7" PRIu32 " %12" PRId64 " %12" PRIu32 " %12" PRId64 "\r\n", line, relative, *sum,
                       absolute, *sum - static_cast<std::int64_t>(absolute));
    }
    return text;
}

} // namespace exer
