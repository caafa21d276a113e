// The VME command set: address modifiers, broadcast slave select and the
// VME forms of the bus, DMA, interrupt, target and option commands.
#include "exerciser/ExerciserCmdParser.h"

#include "exerciser/ExerciserCmdDocument.h"
#include "exerciser/ExerciserPayloadWriter.h"
#include "platform/Text.h"

using exer::CPayloadWriter;
using exer::U32;

namespace {


// Each row sets exactly one of block and single, so a modifier is either a burst or a single-cycle
// one. The flags drive the checks below: single is what ParseSingleAddressModifier insists on,
// data64 forces an 8-byte data size, block lets a burst length above 1 stand, and broadcast marks
// rows that a command must opt in to.
struct Modifier {
    std::string_view mnemonic;
    std::uint32_t code;
    bool data64, block, single, broadcast;
};

constexpr Modifier kModifiers[] = {
    {"A64MBLT", 0x00, true, true, false, false},       {"A64D", 0x01, false, false, true, false},
    {"A64BLT", 0x03, false, true, false, false},       {"A64LCK", 0x04, false, false, true, false},
    {"A32LCK", 0x05, false, false, true, false},       {"A32nMBLT", 0x08, true, true, false, false},
    {"A32nD", 0x09, false, false, true, false},        {"A32nP", 0x0A, false, false, true, false},
    {"A32nBLT", 0x0B, false, true, false, false},      {"A32sMBLT", 0x0C, true, true, false, false},
    {"A32sD", 0x0D, false, false, true, false},        {"A32sP", 0x0E, false, false, true, false},
    {"A32sBLT", 0x0F, false, true, false, false},      {"A16nD", 0x29, false, false, true, false},
    {"A16LCK", 0x2C, false, false, true, false},       {"A16sD", 0x2D, false, false, true, false},
    {"CRCSR", 0x2F, false, false, true, false},        {"A24LCK", 0x32, false, false, true, false},
    {"A24nMBLT", 0x38, true, true, false, false},      {"A24nD", 0x39, false, false, true, false},
    {"A24nP", 0x3A, false, false, true, false},        {"A24nBLT", 0x3B, false, true, false, false},
    {"A24sMBLT", 0x3C, true, true, false, false},      {"A24sD", 0x3D, false, false, true, false},
    {"A24sP", 0x3E, false, false, true, false},        {"A24sBLT", 0x3F, false, true, false, false},
    {"A32D64_2eSST", 0x2011, true, true, false, false}, {"A64D64_2eSST", 0x2012, true, true, false, false},
    {"A32D64_2eSSTBC", 0x2021, true, true, false, true}, {"A64D64_2eSSTBC", 0x2022, true, true, false, true},
};

// The row a word names, by mnemonic or by code; the user-defined codes
// 0x10 to 0x1F come back as a single-cycle row of their own.
bool FindModifier(std::string_view word, Modifier& out) {
    // Mnemonics have to be tried before hex, because some consist of hex digits alone: A64D
    // matches its row here and yields 0x01, whereas read as a number it would be 0xA64D, which no
    // row has. The comparison is case-sensitive.
    for (const Modifier& m : kModifiers)
        if (m.mnemonic == word) return out = m, true;
    std::uint64_t code = 0;
    if (!exer::ParseHexText(word, 4, code)) return false;
    // A typed code picks up the same flags as its mnemonic, so 2011 behaves exactly like
    // A32D64_2eSST, including the forced 8-byte size.
    for (const Modifier& m : kModifiers)
        if (m.code == code) return out = m, true;
    // The comma expression fills out and then yields true. No row covers this range, so the flags
    // are chosen here: with block false, a transfer command will bring its burst length down to 1.
    if (code >= 0x10 && code <= 0x1F) return out = Modifier{"", U32(code), false, false, true, false}, true;
    return false;
}

// Turns a string of level digits into seven flags, with level 1 at index 0: "135" sets flags 0, 2
// and 4. Repeating a digit changes nothing, since the flag is simply set again. On a bad digit the
// array may already be partly filled, so callers must not use it after false.
bool ValidIrqLevels(std::string_view word, std::uint32_t flags[7]) {
    for (std::size_t i = 0; i < 7; ++i) flags[i] = 0;
    if (word.empty()) return false;
    for (std::size_t i = 0; i < word.size() && i < 7; ++i) {
        if (word[i] < '1' || word[i] > '7') return false;
        flags[word[i] - '1'] = 1;
    }
    return true;
}

} // namespace

// For commands that take a single-cycle modifier: burst rows are refused even though the lookup
// finds them. The data size is an in/out argument, so the caller has to send the value left after
// this call, not the one the user typed.
bool CExerciserCmdParser::ParseSingleAddressModifier(std::string_view word, std::uint32_t& code, std::uint32_t& dataSize) {
    // Left uninitialised on purpose of the lookup: a failed FindModifier does not write it, and
    // the short-circuit in the next condition keeps its flags from being read in that case.
    Modifier m;
    if (!FindModifier(word, m) || !m.single)
        return Failf("Invalid address modifier %s!", std::string(word).c_str()), false;
    code = m.code;
    // Rows with data64 set are never single ones, so an 8-byte request is lowered to 4 here
    // instead of being rejected.
    if (dataSize == 8) dataSize = 4;
    return true;
}

// Reconciles modifier, data size and burst length, and may rewrite the last two. Callers therefore
// run it before they align addresses, parse a pattern or build the payload. The broadcast argument
// says whether the command accepts the 2eSST broadcast rows; commands that pass true also carry a
// slave select word.
bool CExerciserCmdParser::ParseTransferModifier(std::string_view word, bool broadcast, std::uint32_t& code,
                                                std::uint32_t& dataSize, std::uint32_t& blockLength) {
    Modifier m;
    if (!FindModifier(word, m) || (m.broadcast && !broadcast))
        return Failf("Invalid address modifier %s!", std::string(word).c_str()), false;
    code = m.code;
    // Both adjustments must precede the burst check, which judges the final values. A32sD with
    // size 1 and burst 16 passes because the burst becomes 1, and A32sMBLT with size 2 passes
    // because the size becomes 8, but A32sBLT with size 2 and burst 16 is refused.
    if (m.data64) dataSize = 8;
    if (!m.block) blockLength = 1;
    if (blockLength > 1 && (dataSize == 1 || dataSize == 2))
        return Fail("Data size 1 or 2 not allowed when burst length is > 1!"), false;
    return true;
}

bool CExerciserCmdParser::CheckSlaveSelect(std::uint64_t select) {
    // The mask covers bit 0 and bits 22 to 63. Testing the full 64-bit value lets callers narrow
    // it to 32 bits afterwards without losing anything. The default they use, 0x3FFFFE, has bits 1
    // to 21 all set, and zero passes as well.
    if (select & 0xFFFFFFFFFFC00001ull)
        return Fail("Only bit 1 to 21 can be set in the broadcast slave select address"), false;
    return true;
}

// Shows the pattern the other VME commands follow: ScanArgs gets the minimum and maximum argument
// counts, s.n tells how many were given, and each optional argument is guarded by s.n with a
// default beside it. Any failed check ends the command before a payload is built.
int CExerciserCmdParser::ParseVmeDisplay(const std::string& args) {
    static constexpr Conv convs[] = {Conv::X64, Conv::W, Conv::D, Conv::D, Conv::X64};
    Scan s;
    if (!ScanArgs(args, convs, 1, 5, s)) return 0;
    // The size is kept in 64 bits as well as in the narrowed copy, so ParseDataSize judges what
    // was typed; 0x100000004 would otherwise shrink to 4 and look valid.
    const std::uint64_t sizeArg = s.n > 2 ? s.v[2].num : 4;
    std::uint32_t size = U32(sizeArg), block = s.n > 3 ? U32(s.v[3].num) : 1, modifier = 0;
    if (!ParseDataSize(sizeArg)) return 0;
    if (!ParseTransferModifier(s.n > 1 ? s.v[1].word : "A32sD", false, modifier, size, block)) return 0;
    // Alignment has to wait until the modifier is resolved, since a 64-bit block modifier may have
    // raised size to 8.
    const std::uint64_t start = AlignToDataSize(s.v[0].num, size), end = AlignToDataSize(s.n > 4 ? s.v[4].num : 0, size);
    std::uint32_t length = 256;
    if (s.n > 4) {
        if (!CheckRangeOrder(start, end)) return 0;
        // The subtraction is unsigned and would wrap to a huge value if end were below start, so
        // it relies on the order check just before it.
        if (end - start > 0xFFFF) return Fail("End address to big, max. start adress + 0xFFFF!");
        // The end address names the last element, so one element is added: with A32sD and size 4,
        // 0x1000 to 0x10FC gives 0xFC + 4 = 256 bytes, the same as the default length.
        length = U32(end - start + sizeArg);
    }
    // Stored after the checks above have passed, and with the size the modifier settled on rather
    // than the typed one.
    m_dataSize = static_cast<int>(size);
    // The writer's argument is the byte count of the fields that follow: 8 for the address plus
    // four 32-bit words makes 24. Adding a field means raising that number too.
    return Succeed(503, CPayloadWriter(24).U64(start).U32(modifier).U32(size).U32(block).U32(length).Take());
}

// Uses the single-cycle check, so block modifiers are refused and a size of 8 goes out as 4. The
// address is sent as typed, without alignment.
int CExerciserCmdParser::ParseVmeModify(const std::string& args) {
    static constexpr Conv convs[] = {Conv::X64, Conv::W, Conv::D};
    Scan s;
    if (!ScanArgs(args, convs, 1, 3, s)) return 0;
    const std::uint64_t sizeArg = s.n > 2 ? s.v[2].num : 4;
    std::uint32_t size = U32(sizeArg), modifier = 0;
    if (!ParseDataSize(sizeArg)) return 0;
    if (!ParseSingleAddressModifier(s.n > 1 ? s.v[1].word : "A32sD", modifier, size)) return 0;
    m_dataSize = static_cast<int>(size);
    return Succeed(502, CPayloadWriter(16).U64(s.v[0].num).U32(modifier).U32(size).Take());
}

int CExerciserCmdParser::ParseVmeWrite(const std::string& args) {
    static constexpr Conv convs[] = {Conv::X64, Conv::W, Conv::D, Conv::D, Conv::X};
    Scan s;
    if (!ScanArgs(args, convs, 1, 5, s)) return 0;
    // With no select given, every permitted slave bit is set. The word is checked and sent whether
    // or not the modifier is a broadcast one, which keeps the payload layout fixed.
    const std::uint64_t sizeArg = s.n > 2 ? s.v[2].num : 4, select = s.n > 4 ? s.v[4].num : 0x3FFFFE;
    std::uint32_t size = U32(sizeArg), block = s.n > 3 ? U32(s.v[3].num) : 1, modifier = 0;
    if (!ParseDataSize(sizeArg)) return 0;
    if (!ParseTransferModifier(s.n > 1 ? s.v[1].word : "A32sD", true, modifier, size, block)) return 0;
    if (!CheckSlaveSelect(select)) return 0;
    m_dataSize = static_cast<int>(size);
    return Succeed(505, CPayloadWriter(24).U64(s.v[0].num).U32(modifier).U32(size).U32(block).U32(U32(select)).Take());
}

// Start, end and pattern are required, hence the minimum of 3 and the unguarded reads of the first
// three values; everything after them has a default.
int CExerciserCmdParser::ParseVmeFill(const std::string& args) {
    static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::W, Conv::W, Conv::D, Conv::D, Conv::X, Conv::X};
    Scan s;
    if (!ScanArgs(args, convs, 3, 8, s)) return 0;
    const std::uint64_t start = s.v[0].num, end = s.v[1].num;
    const std::uint64_t sizeArg = s.n > 4 ? s.v[4].num : 4, select = s.n > 7 ? s.v[7].num : 0x3FFFFE;
    std::uint32_t size = U32(sizeArg), block = s.n > 5 ? U32(s.v[5].num) : 1, modifier = 0;
    if (!CheckRangeOrder(start, end) || !ParseDataSize(sizeArg)) return 0;
    if (!ParseTransferModifier(s.n > 3 ? s.v[3].word : "A32sD", true, modifier, size, block)) return 0;
    std::uint32_t pattern = 0;
    std::uint64_t value = 0;
    // Needs the size as adjusted by the modifier, and yields two results: a pattern code and a
    // 64-bit value, both of which go into the payload.
    if (!ParsePattern(s.v[2].word, size, start, end, s.n > 6 ? U32(s.v[6].num) : 0, pattern, value)) return 0;
    if (!CheckSlaveSelect(select)) return 0;
    m_dataSize = static_cast<int>(size);
    return Succeed(504, CPayloadWriter(44).U64(start).U64(end).U32(modifier).U32(size).U32(block).U32(pattern).U64(value)
                            .U32(U32(select)).Take());
}

// Test and compare share one argument syntax and the same checks; the flag affects just the
// message number and the payload layout.
int CExerciserCmdParser::ParseVmeTestCompare(const std::string& args, bool test) {
    static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::W, Conv::D, Conv::W, Conv::D, Conv::D, Conv::X};
    Scan s;
    if (!ScanArgs(args, convs, 2, 8, s)) return 0;
    const std::uint64_t start = s.v[0].num, end = s.v[1].num, sizeArg = s.n > 5 ? s.v[5].num : 4;
    const std::uint32_t repeat = s.n > 3 ? U32(s.v[3].num) : 1;
    std::uint32_t size = U32(sizeArg), block = s.n > 6 ? U32(s.v[6].num) : 1, modifier = 0;
    if (!CheckRangeOrder(start, end) || !ParseDataSize(sizeArg)) return 0;
    if (!ParseTransferModifier(s.n > 4 ? s.v[4].word : "A32sD", false, modifier, size, block)) return 0;
    std::uint32_t pattern = 0;
    std::uint64_t value = 0;
    if (!ParsePattern(s.n > 2 ? s.v[2].word : "o", size, start, end, s.n > 7 ? U32(s.v[7].num) : 0, pattern, value))
        return 0;
    m_dataSize = static_cast<int>(size);
    CPayloadWriter w(52);
    w.U64(start).U64(end).U32(modifier);
    // The two messages carry block and size in opposite order. Both are 32-bit words, so swapping
    // them would leave the length unchanged and go unnoticed here.
    if (test) w.U32(block).U32(size);
    else w.U32(size).U32(block);
    w.U32(pattern).U64(value).U32(repeat);
    // The test message ends with 8 extra zero bytes, bringing its 44 bytes of fields to the 52
    // given to the writer.
    if (test) w.Zeros(8);
    return Succeed(test ? 501 : 506, w.Take());
}

int CExerciserCmdParser::ParseVmeCycleSequence(const std::string& args) {
    static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::W, Conv::C, Conv::D,
                                     Conv::W,   Conv::D,   Conv::D, Conv::X, Conv::X};
    Scan s;
    if (!ScanArgs(args, convs, 2, 10, s)) return 0;
    const std::uint64_t start = s.v[0].num, end = s.v[1].num, sizeArg = s.n > 6 ? s.v[6].num : 4;
    const std::uint64_t select = s.n > 9 ? s.v[9].num : 0x3FFFFE;
    // The direction is a single character, defaulting to a read. It is validated further down and
    // sent as 1 for w and 0 for r.
    const char dir = s.n > 3 ? s.v[3].ch : 'r';
    const std::uint32_t repeat = s.n > 4 ? U32(s.v[4].num) : 1;
    std::uint32_t size = U32(sizeArg), block = s.n > 7 ? U32(s.v[7].num) : 1, modifier = 0;
    if (!CheckRangeOrder(start, end) || !ParseDataSize(sizeArg)) return 0;
    if (!ParseTransferModifier(s.n > 5 ? s.v[5].word : "A32sD", true, modifier, size, block)) return 0;
    std::uint32_t pattern = 0;
    std::uint64_t value = 0;
    if (!ParsePattern(s.n > 2 ? s.v[2].word : "o", size, start, end, s.n > 8 ? U32(s.v[8].num) : 0, pattern, value))
        return 0;
    if (dir != 'r' && dir != 'w') return Fail("Direction must be either r or w!");
    if (!CheckSlaveSelect(select)) return 0;
    m_dataSize = static_cast<int>(size);
    return Succeed(507, CPayloadWriter(52).U64(start).U64(end).U32(modifier).U32(dir == 'w' ? 1 : 0).U32(size).U32(block)
                            .U32(pattern).U64(value).U32(repeat).U32(U32(select)).Take());
}

int CExerciserCmdParser::ParseVmeExercise(const std::string& args) {
    static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::W, Conv::D, Conv::W, Conv::D, Conv::X};
    Scan s;
    if (!ScanArgs(args, convs, 2, 7, s)) return 0;
    const std::uint64_t start = s.v[0].num, end = s.v[1].num;
    const std::uint32_t repeat = s.n > 3 ? U32(s.v[3].num) : 1;
    // This command has no data size argument. The local 8 is there to satisfy
    // ParseTransferModifier, whose burst check rejects sizes 1 and 2; it is neither sent nor
    // stored in m_dataSize, and ParsePattern is given 0 instead.
    std::uint32_t size = 8, block = s.n > 5 ? U32(s.v[5].num) : 1, modifier = 0;
    if (!CheckRangeOrder(start, end)) return 0;
    if (!ParseTransferModifier(s.n > 4 ? s.v[4].word : "A32sD", false, modifier, size, block)) return 0;
    std::uint32_t pattern = 0;
    std::uint64_t value = 0;
    if (!ParsePattern(s.n > 2 ? s.v[2].word : "o", 0, start, end, s.n > 6 ? U32(s.v[6].num) : 0, pattern, value))
        return 0;
    return Succeed(508, CPayloadWriter(40).U64(start).U64(end).U32(modifier).U32(block).U32(pattern).U64(value)
                            .U32(repeat).Take());
}

int CExerciserCmdParser::ParseVmeDma(const std::string& args) {
    static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::X, Conv::W, Conv::D,
                                     Conv::W,   Conv::D,   Conv::D, Conv::D, Conv::X};
    Scan s;
    if (!ScanArgs(args, convs, 4, 10, s)) return 0;
    std::uint64_t src = s.v[0].num, dst = s.v[1].num;
    const std::uint32_t transfer = U32(s.v[2].num);
    const std::string_view dirWord = s.v[3].word;
    const std::uint32_t repeat = s.n > 4 ? U32(s.v[4].num) : 1;
    const std::uint64_t sizeArg = s.n > 6 ? s.v[6].num : 4, onTrigger = s.n > 8 ? s.v[8].num : 0;
    const std::uint64_t select = s.n > 9 ? s.v[9].num : 0x3FFFFE;
    std::uint32_t size = U32(sizeArg), block = s.n > 7 ? U32(s.v[7].num) : 1, modifier = 0;
    if (transfer < sizeArg) return Failf("Illegal transfer size %u!", transfer);
    if (!ParseDataSize(sizeArg)) return 0;
    if (!ParseTransferModifier(s.n > 5 ? s.v[5].word : "A32sD", true, modifier, size, block)) return 0;
    std::uint32_t dir = 0;
    // These codes go into the payload and also select the range check below. In vl the destination
    // is the local side, in lv it is the source, and vv has no local side.
    if (dirWord == "vv") dir = 0;
    else if (dirWord == "vl") dir = 1;
    else if (dirWord == "lv") dir = 2;
    else return Failf("Invalid direction  %s.", std::string(dirWord).c_str());
    // Done after the modifier has fixed the size and before the range check, so that the check
    // sees the addresses that will really be sent.
    src = AlignToDataSize(src, size);
    dst = AlignToDataSize(dst, size);
    // VME to VME is limited by length alone, at 512 MiB. Otherwise the local address plus the
    // length must not pass the end of local memory; a transfer that ends exactly there is
    // accepted. With 0x1000000 bytes of memory and local address 0xFFFF00, a length of 0x100 fits
    // and 0x200 does not.
    if (dir == 0) {
        if (transfer > 0x20000000u)
            return Failf("Max transfer size when transfering from VME to VME is 0x%x bytes!", 0x20000000u);
    } else if ((dir == 1 ? dst : src) + transfer > m_localMemorySize) {
        return Fail("Local memory out of range with given VME memory area!");
    }
    if (onTrigger > 1) return Fail("Start on trigger must have value 0 or 1.");
    if (!CheckSlaveSelect(select)) return 0;
    m_dataSize = static_cast<int>(size);
    return Succeed(516, CPayloadWriter(48).U64(src).U64(dst).U32(modifier).U32(transfer).U32(size).U32(dir).U32(repeat)
                            .U32(block).U32(U32(onTrigger)).U32(U32(select)).Take());
}

int CExerciserCmdParser::ParseVmeIntack(const std::string& args) {
    static constexpr Conv convs[] = {Conv::W};
    Scan s;
    if (!ScanArgs(args, convs, 1, 1, s)) return 0;
    // Each level is sent as its own 32-bit word, level 1 first, which gives 7 * 4 = 28 bytes.
    std::uint32_t flags[7];
    if (!ValidIrqLevels(s.v[0].word, flags)) return Fail("Wrong parameter!");
    CPayloadWriter w(28);
    for (std::uint32_t f : flags) w.U32(f);
    return Succeed(509, w.Take());
}

int CExerciserCmdParser::ParseVmeInterrupt(const std::string& args) {
    static constexpr Conv convs[] = {Conv::D, Conv::W, Conv::X};
    Scan s;
    if (!ScanArgs(args, convs, 2, 3, s)) return 0;
    const std::uint64_t enable = s.v[0].num;
    // The vector belongs to enabling alone: disabling takes exactly two arguments and enabling
    // exactly three. ScanArgs can enforce just the overall range of 2 to 3, so the exact count is
    // tested here.
    if (enable == 0 && s.n != 2) return Fail("Too many parameters!");
    if (enable != 0 && s.n != 3) return Fail("Too few parameters!");
    std::uint32_t flags[7];
    if (!ValidIrqLevels(s.v[1].word, flags)) return Fail("Illegal charcter in irq_lines parameter!");
    const std::uint64_t vector = s.n > 2 ? s.v[2].num : 0;
    if (vector >= 0x100) return Fail("The Vector must be in range 0-FF!");
    // The vector is one byte, so the total is 4 for the enable word, 28 for the flags and 1 more.
    // Any nonzero enable value is sent as 1.
    CPayloadWriter w(33);
    w.U32(enable ? 1 : 0);
    for (std::uint32_t f : flags) w.U32(f);
    w.U8(enable ? U32(vector) : 0);
    return Succeed(515, w.Take());
}

int CExerciserCmdParser::ParseVmeTarget(const std::string& args) {
    static constexpr Conv convs[] = {Conv::D, Conv::X64, Conv::X, Conv::W, Conv::W, Conv::W, Conv::W};
    Scan s;
    if (!ScanArgs(args, convs, 1, 7, s)) return 0;
    const std::uint64_t enable = s.v[0].num, base = s.n > 1 ? s.v[1].num : 0, size = s.n > 2 ? s.v[2].num : 8;
    if (enable > 1) return Fail("Target disable/enable must have value 0 or 1.");
    // The size is in units of 1 MiB. Zero must be caught here because it would pass the single-bit
    // test on the next line.
    if (size == 0 || size > m_localMemorySize / 0x100000u) return Fail("Size outside range!");
    // Clearing the lowest set bit leaves zero for a power of two: 8 & 7 is 0, while 6 & 5 is 4 and
    // is refused. The alignment mask below depends on this.
    if (size & (size - 1)) return Fail("More than one bit set in size!");
    const std::uint64_t bytes = size * 0x100000u;
    // As bytes is a power of two, bytes - 1 masks the offset inside the window. For 8 MiB the mask
    // is 0x7FFFFF, so base 0x08000000 passes and 0x08400000 leaves 0x400000 and is refused.
    if ((base & 0xFFFFFFFFu & (bytes - 1)) != 0) return Fail("Base address must be aligned to the size of the slave memory!");
    std::uint32_t a64 = 0, a32 = 0, a24 = 0, a16 = 0;
    // With no address space named, all four are requested, and the base address then decides which
    // of them remain. Naming a space twice has no further effect.
    if (s.n <= 3) {
        a64 = a32 = a24 = a16 = 1;
    } else {
        for (std::size_t i = 3; i < s.n; ++i) {
            const std::string_view sp = s.v[i].word;
            if (sp == "A64") a64 = 1;
            else if (sp == "A32") a32 = 1;
            else if (sp == "A24") a24 = 1;
            else if (sp == "A16") a16 = 1;
            else return Failf("Invalid address space %s.", std::string(sp).c_str());
        }
    }
    // Drops each space whose address width cannot reach the base, even if it was named. Base
    // 0x1000000 removes A16 and A24 and keeps A32 and A64. If nothing is left, as with A16 alone
    // at base 0x10000, the command is refused.
    if (base >= 0x10000) a16 = 0;
    if (base >= 0x1000000) a24 = 0;
    if (base > 0xFFFFFFFFu) a32 = 0;
    if (!a64 && !a32 && !a24 && !a16) return Fail("Invalid address space.");
    return Succeed(512, CPayloadWriter(32).U32(U32(enable)).U64(base).U32(U32(bytes)).U32(a64).U32(a32).U32(a24).U32(a16)
                            .Take());
}

namespace {

// The position of a word is the code sent in the payload, and the same numbers come back through
// StateWord, so neither list may be reordered.
constexpr std::string_view kBbsy[] = {"ROR", "RWD", "ROC", "RNE"};
constexpr std::string_view kSpeeds[] = {"VERYSLOW", "SLOW", "MEDIUM", "FAST", "ULTRAFAST"};

// Taking the array by reference lets the compiler deduce its length, so the bound follows the
// table. The index is left untouched when no word matches.
template <std::size_t N>
bool IndexOf(const std::string_view (&words)[N], std::string_view w, std::uint32_t& index) {
    for (std::uint32_t i = 0; i < N; ++i)
        if (words[i] == w) return index = i, true;
    return false;
}

} // namespace

int CExerciserCmdParser::ParseVmeOptions(const std::string& args) {
    static constexpr Conv convs[] = {Conv::D, Conv::D, Conv::W, Conv::W, Conv::D};
    Scan s;
    if (!ScanArgs(args, convs, 1, 5, s)) return 0;
    std::uint64_t level = 3, fairness = 0;
    std::string_view bbsy = "ROR", speed = "FAST";
    // 0 resets to the defaults above and must stand alone. 1 applies new input, where each omitted
    // argument keeps the current value from the exerciser state, so one setting can be changed
    // without restating those after it.
    if (s.v[0].num == 0) {
        if (s.n > 1) return Fail("Too many parameters!");
    } else if (s.v[0].num == 1) {
        const std::uint32_t b = StateWord(kExerStateVmeBbsyRelease), sp = StateWord(kExerStateVme2esstSpeed);
        level = s.n > 1 ? s.v[1].num : StateWord(kExerStateVmeBusLevel);
        // The state word is used as an array index, so it is bounded first. Zero and out-of-range
        // values both end up at the first entry of the table, here and for the speed below.
        bbsy = s.n > 2 ? s.v[2].word : (b >= 1 && b <= 3 ? kBbsy[b] : "ROR");
        speed = s.n > 3 ? s.v[3].word : (sp >= 1 && sp <= 4 ? kSpeeds[sp] : "VERYSLOW");
        fairness = s.n > 4 ? s.v[4].num : StateWord(kExerStateVmeFairness);
    } else {
        return Fail("Enable new input or reset to default must have value 0 or 1 (Disable/Enable).");
    }
    std::uint32_t bbsyCode = 0, speedCode = 0;
    // These checks also cover values taken from the state, so an out-of-range level held there is
    // refused just like a typed one.
    if (level > 3) return Fail("Buslevel must be between 0 - 3.");
    if (!IndexOf(kBbsy, bbsy, bbsyCode)) return Fail("Illegal BBSY* relase paramater");
    if (!IndexOf(kSpeeds, speed, speedCode)) return Fail("Illegal 2eSST speed paramater");
    if (fairness > 2) return Fail("Fairness timer must be between 0 - 2.");
    return Succeed(514, CPayloadWriter(16).U32(U32(level)).U32(bbsyCode).U32(speedCode).U32(U32(fairness)).Take());
}

int CExerciserCmdParser::ParseVmeExtOptions(const std::string& args) {
    static constexpr Conv convs[] = {Conv::D, Conv::W, Conv::D};
    Scan s;
    if (!ScanArgs(args, convs, 1, 3, s)) return 0;
    std::string_view type = "rr";
    std::uint64_t timeout = 256;
    if (s.v[0].num == 0) {
        if (s.n > 1) return Fail("Too many parameters!");
    } else if (s.v[0].num == 1) {
        // Only state value 1 maps to p; anything else is treated as rr, which is also the reset
        // default.
        type = s.n > 1 ? s.v[1].word : (StateWord(kExerStateVmeArbitration) == 1 ? "p" : "rr");
        timeout = s.n > 2 ? s.v[2].num : StateWord(kExerStateVmeTimeout);
    } else {
        return Fail("Enable new input or reset to default must have value 0 or 1 (Disable/Enable).");
    }
    std::uint32_t arbitration = 0;
    if (type == "rr") arbitration = 0;
    else if (type == "p") arbitration = 1;
    else return Fail("Illegal Arbitration Type paramater");
    // The upper bound is inclusive, so the default of 256 is valid. A timeout of 0 is refused,
    // including one read from the state.
    if (timeout < 1 || timeout > 256) return Fail("Timout must be between 1 - 256.");
    return Succeed(564, CPayloadWriter(8).U32(arbitration).U32(U32(timeout)).Take());
}
