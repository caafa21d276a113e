// Bus memory and configuration commands, the memory file commands and the
// vocabularies they share (address spaces, bus commands, data sizes, value
// patterns).
#include "exerciser/ExerciserCmdParser.h"

#include "exerciser/ExerciserPayloadWriter.h"
#include "platform/Text.h"

using exer::CmdId;
using exer::CPayloadWriter;
using exer::U32;

namespace {

// The parser tests for these two codes by name when it checks data size, burst and alignment, so
// the config rows of the command table must use the same constants.
constexpr std::uint32_t kCfgRead = 10, kCfgWrite = 11;

// Of the codes in the table, this accepts 2 and 3 (I/O read and write) and 6 (plain memory read).
// Plain memory write, 7, is not among them, nor are the config codes 10 and 11, so
// LimitBurstLength has to test for those separately.
bool IsDwordCommand(std::uint32_t c) { return c <= 3 || c == 6; }

} // namespace

namespace {

// Which sets know a memory-space mnemonic: every set, the PCI set alone
// (bus type 0, not host mode), or the PCI-X family (bus type 1 or 2:
// PCI-X, E2, the host set on bus type 1 and the VME set's pm and pd).
enum class Sets : std::uint8_t { All, Pci, Pcix };

// One row links what the user types to the code that is sent. Space, direction and mnemonic
// together pick at most one row, but a code alone does not: 14 is "rl" on the PCI set and "rb" on
// the PCI-X family.
struct BusCommand {
    char space;
    bool write;
    std::string_view mnemonic;
    // A row whose set does not match is passed over, so a mnemonic that only another bus knows
    // ends in the same error as a mistyped one.
    Sets sets;
    std::uint32_t code;
};

// Read and write mnemonics do not overlap in any space. ParseCycleSequence depends on that when it
// tries one word first as a read and then as a write.
constexpr BusCommand kBusCommands[] = {
    {'c', false, "r", Sets::All, kCfgRead}, {'c', true, "w", Sets::All, kCfgWrite},
    {'i', false, "r", Sets::All, 2},        {'i', true, "w", Sets::All, 3},
    {'m', false, "r", Sets::All, 6},        {'m', true, "w", Sets::All, 7},
    {'m', false, "rl", Sets::Pci, 14},      {'m', false, "rm", Sets::Pci, 12},
    {'m', true, "wi", Sets::Pci, 15},       {'m', false, "rb", Sets::Pcix, 14},
    {'m', false, "ra", Sets::Pcix, 8},      {'m', true, "wb", Sets::Pcix, 15},
    {'m', true, "wa", Sets::Pcix, 9},
};

} // namespace

// Looks up the mnemonic in the table, limited to the rows that the current bus type and host mode
// allow. The code is written only when a row matches; on failure the caller's variable keeps its
// old value.
bool CExerciserCmdParser::ParseBusCommand(char space, std::string_view mnemonic, bool write, std::uint32_t& code) {
    // Config space is refused in host mode before the table is searched, since the config rows are
    // marked for all sets and would otherwise match.
    if ((space != 'c' && space != 'i' && space != 'm') || (space == 'c' && m_hostMode))
        return Fail("Invalid address space"), false;
    // Host mode switches off the PCI extras but not the PCI-X ones. A host on bus type 0 is
    // therefore left with plain "r" and "w".
    const bool pci = m_busType == kBusPci && !m_hostMode, pcix = m_busType == kBusPcix || m_busType == kBusVme;
    for (const BusCommand& c : kBusCommands) {
        if (c.space != space || c.write != write || c.mnemonic != mnemonic) continue;
        if (c.sets == Sets::All || (c.sets == Sets::Pci && pci) || (c.sets == Sets::Pcix && pcix)) return code = c.code, true;
    }
    // The mnemonic is a view that need not end in a zero byte, so it is copied to a string before
    // it goes to the %s format.
    Failf(write ? "Invalid write command %s" : "Invalid read command %s", std::string(mnemonic).c_str());
    return false;
}

bool CExerciserCmdParser::ParseReadCommand(char space, std::string_view mnemonic, std::uint32_t& code) {
    return ParseBusCommand(space, mnemonic, false, code);
}

bool CExerciserCmdParser::ParseWriteCommand(char space, std::string_view mnemonic, std::uint32_t& code) {
    return ParseBusCommand(space, mnemonic, true, code);
}

// The parameter is 64 bits wide so that a number can be checked before it is narrowed: 0x100000004
// is refused here, although its low 32 bits are 4.
bool CExerciserCmdParser::ParseDataSize(std::uint64_t size) {
    if (size == 1 || size == 2 || size == 4 || size == 8) return true;
    return Fail("Wrong data size"), false;
}

// Needs the resolved command code, so the mnemonic has to be parsed first. Config space takes size
// 4 on every bus, while the limit on size 8 holds only for bus type kBusPcix: there "r" in memory
// space (code 6) is refused with size 8, and "rb" (code 14) is accepted.
bool CExerciserCmdParser::CheckDataSizeForCommand(std::uint32_t size, std::uint32_t command) {
    if ((command == kCfgRead || command == kCfgWrite) && size != 4)
        return Failf("Datasize %u is not allowed when accessing Config space", size), false;
    if (m_busType == kBusPcix && size == 8 && IsDwordCommand(command))
        return Fail("Datasize 8 is not allowed in DWORD commands!"), false;
    return true;
}

// Changes the burst only on bus type kBusPcix; elsewhere the typed number is returned as it is.
// With "rb" (code 14) a burst of 5000 becomes 0 and 100 stays 100, while with plain "r" (code 6)
// 100 is cut to 4.
std::uint32_t CExerciserCmdParser::LimitBurstLength(std::uint32_t burst, std::uint32_t command) const {
    if (m_busType != kBusPcix) return burst;
    if (burst > 4095) burst = 0;
    if ((IsDwordCommand(command) || command == kCfgRead || command == kCfgWrite) && burst > 4) burst = 4;
    return burst;
}

// Rounds down by clearing the low bits, so 0x1007 becomes 0x1004 for size 4 and 0x1000 for size 8.
// Size 1, like any size not listed, leaves the address alone.
std::uint64_t CExerciserCmdParser::AlignToDataSize(std::uint64_t address, std::uint32_t size) {
    switch (size) {
    case 2: return address & ~std::uint64_t{1};
    case 4: return address & ~std::uint64_t{3};
    case 8: return address & ~std::uint64_t{7};
    default: return address;
    }
}

// Equal addresses pass, so a range may consist of a single address.
bool CExerciserCmdParser::CheckRangeOrder(std::uint64_t start, std::uint64_t end) {
    if (end < start) return Fail("End address must be higher or equal to the Start address!"), false;
    return true;
}

// Turns the value word into a pattern code and a value. A single letter o, z, s, r or l selects a
// pattern; none of these is a hex digit, so they cannot be confused with data such as "a", which
// falls through to the hex branch and gets code 4. A longer word starting with one of the letters
// gets its own error. The value stays 0 unless the pattern is s, l or a hex number.
bool CExerciserCmdParser::ParsePattern(std::string_view word, std::uint32_t dataSize, std::uint64_t start,
                                       std::uint64_t end, std::uint32_t localAddr, std::uint32_t& patternCode,
                                       std::uint64_t& patternValue) {
    patternValue = 0;
    if (word.size() == 1) {
        switch (word[0]) {
        case 'o': patternCode = 0; return true;
        case 'z': patternCode = 1; return true;
        case 's': patternCode = 2; patternValue = start; return true;
        case 'r': patternCode = 3; return true;
        case 'l': {
            const std::uint32_t size = m_localMemorySize;
            // Both limits are tested only when HostSkipsLocalChecks() is false; the masking below
            // is applied either way.
            if (!HostSkipsLocalChecks()) {
                if (localAddr > size)
                    return Failf("Local address exceeds local memory area (0x0 - 0x%X)", size - 1), false;
                const std::uint64_t length = U32(end - start);
                // The sum is made in 64 bits so that it cannot wrap: local address 0x1000 with
                // length 0xFFFFF000 gives 0x100000000, not 0, and is refused.
                if (std::uint64_t{localAddr} + length > size)
                    return Failf("Local end address exceeds local memory area (0x0 - 0x%X)", size - 1), false;
            }
            patternCode = 5;
            // For a size that is a power of two the mask keeps the offset within the area: with
            // size 0x1000, address 0x1234 becomes 0x234. With size 0 the mask is all ones and the
            // address is sent unchanged.
            patternValue = localAddr & (size - 1);
            return true;
        }
        default: break;
        }
    } else if (!word.empty() && (word[0] == 'l' || word[0] == 'o' || word[0] == 'r' || word[0] == 's' || word[0] == 'z')) {
        return Fail("Wrong parameter!"), false;
    }
    if (!exer::IsHexText(word)) return Fail("Bad data value, must be a hex number!"), false;
    // Two hex digits make one byte, so size 2 allows four: "BEEF" fits and "1BEEF" does not. Size
    // 0 means that the command has no data size, and the full 16 digits are allowed.
    const std::size_t maxDigits = dataSize ? 2 * dataSize : 16;
    if (word.size() > maxDigits) return Fail("Data value too long, must match data size!"), false;
    if (!exer::ParseHexText(word, maxDigits, patternValue)) return Fail("Bad data value!"), false;
    patternCode = 4;
    return true;
}

// The numbers are tested in 64 bits. Callers narrow them to 32 bits for the payload only after
// this has passed, so no bits are lost there.
bool CExerciserCmdParser::CheckConfigAddress(std::uint64_t bus, std::uint64_t device, std::uint64_t function) {
    if (bus >= 256) return Fail("Bus number too big (maximum 0xFF)"), false;
    if (device >= 32) return Fail("Device number too big (maximum 0x1F)"), false;
    if (function >= 8) return Fail("Function number too big (maximum 0x7)"), false;
    return true;
}

// Follows the pattern shared by the bus commands below: scan the arguments, let defaults stand for
// those left out (s.n is the number given), resolve the command, check the size against it, then
// build the payload. A failed step returns 0 at once. With vmePci set, the long argument form is
// used even in host mode, and a different code is sent.
int CExerciserCmdParser::ParseDisplay(const std::string& args, bool vmePci) {
    std::uint64_t start = 0, end = 0;
    char space = 'm';
    std::uint32_t size = 4, burst = 4;
    std::string_view read = "r";
    bool haveEnd = false;
    Scan s;
    // The host form has no burst or command argument, so burst 4 and "r" stay in force and the end
    // address moves up to fourth place.
    if (m_hostMode && !vmePci) {
        static constexpr Conv convs[] = {Conv::X64, Conv::C, Conv::D, Conv::X64};
        if (!ScanArgs(args, convs, 1, 4, s)) return 0;
        start = s.v[0].num;
        if (s.n > 1) space = s.v[1].ch;
        if (s.n > 2) size = U32(s.v[2].num);
        if (s.n > 3) end = s.v[3].num, haveEnd = true;
    } else {
        static constexpr Conv convs[] = {Conv::X64, Conv::C, Conv::D, Conv::D, Conv::W, Conv::X64};
        if (!ScanArgs(args, convs, 1, 6, s)) return 0;
        start = s.v[0].num;
        if (s.n > 1) space = s.v[1].ch;
        if (s.n > 2) size = U32(s.v[2].num);
        if (s.n > 3) burst = U32(s.v[3].num);
        if (s.n > 4) read = s.v[4].word;
        if (s.n > 5) end = s.v[5].num, haveEnd = true;
    }
    std::uint32_t command = 0;
    if (!ParseReadCommand(space, read, command)) return 0;
    if (!ParseDataSize(size)) return 0;
    if (!CheckDataSizeForCommand(size, command)) return 0;
    burst = LimitBurstLength(burst, command);
    // For this block read the addresses stay exact to the byte, and the length below counts the
    // end byte alone instead of a whole data unit.
    const bool e2Block = IsE2() && command == 14;
    if (command != kCfgRead && !e2Block) {
        start = AlignToDataSize(start, size);
        end = AlignToDataSize(end, size);
    }
    // Without an end address 256 bytes are shown. With one, the unit at the end address is
    // included: 0x1000 to 0x1010 with size 4 gives 0x10 + 4 = 0x14 bytes, or 0x11 for the E2 block
    // read.
    std::uint32_t length = 256;
    if (haveEnd) {
        if (!CheckRangeOrder(start, end)) return 0;
        if (end - start > 0xFFFF) return Fail("End address to big, max. start adress + 0xFFFF!");
        length = U32(end - start) + (e2Block ? 1 : size);
    }
    // Stored only once all checks have passed, so a refused command leaves the previous data size
    // in place.
    m_dataSize = static_cast<int>(size);
    // The writer's argument is the byte total of the fields, here 8 + 4 * 4 = 24. It has to change
    // together with the list of fields, and so it is for the other commands.
    return Succeed(vmePci ? 567 : 503,
                   CPayloadWriter(24).U64(start).U32(size).U32(burst).U32(command).U32(length).Take());
}

// Read and write commands are looked up in the same address space, so one space letter governs
// both halves of the modification.
int CExerciserCmdParser::ParseModify(const std::string& args, bool vmePci) {
    char space = 'm';
    std::uint32_t size = 4;
    std::string_view read = "r", write = "w";
    Scan s;
    if (m_hostMode && !vmePci) {
        static constexpr Conv convs[] = {Conv::X64, Conv::C, Conv::D};
        if (!ScanArgs(args, convs, 1, 3, s)) return 0;
    } else {
        static constexpr Conv convs[] = {Conv::X64, Conv::C, Conv::D, Conv::W, Conv::W};
        if (!ScanArgs(args, convs, 1, 5, s)) return 0;
        if (s.n > 3) read = s.v[3].word;
        if (s.n > 4) write = s.v[4].word;
    }
    const std::uint64_t start = s.v[0].num;
    if (s.n > 1) space = s.v[1].ch;
    if (s.n > 2) size = U32(s.v[2].num);
    std::uint32_t readCmd = 0, writeCmd = 0;
    if (!ParseReadCommand(space, read, readCmd) || !ParseWriteCommand(space, write, writeCmd)) return 0;
    // The fallback 4 must equal the default of size above. Checking the read command is enough:
    // both codes come from one space, config and I/O treat their reads and writes alike, and no
    // memory write is a DWORD command.
    if (!ParseDataSize(s.n > 2 ? s.v[2].num : 4) || !CheckDataSizeForCommand(size, readCmd)) return 0;
    m_dataSize = static_cast<int>(size);
    return Succeed(vmePci ? 566 : 502, CPayloadWriter(20).U64(start).U32(size).U32(readCmd).U32(writeCmd).Take());
}

// Takes an address but no data value; the payload holds only address, command, size and burst.
int CExerciserCmdParser::ParseWrite(const std::string& args) {
    char space = 'm';
    std::uint32_t size = 4, burst = 4;
    std::string_view write = "w";
    Scan s;
    if (m_hostMode) {
        static constexpr Conv convs[] = {Conv::X64, Conv::C, Conv::D};
        if (!ScanArgs(args, convs, 1, 3, s)) return 0;
    } else {
        static constexpr Conv convs[] = {Conv::X64, Conv::C, Conv::D, Conv::D, Conv::W};
        if (!ScanArgs(args, convs, 1, 5, s)) return 0;
        if (s.n > 3) burst = U32(s.v[3].num);
        if (s.n > 4) write = s.v[4].word;
    }
    const std::uint64_t start = s.v[0].num;
    if (s.n > 1) space = s.v[1].ch;
    std::uint32_t writeCmd = 0;
    if (!ParseWriteCommand(space, write, writeCmd)) return 0;
    // The scanned number is checked at full width before the next line narrows it.
    if (s.n > 2 && !ParseDataSize(s.v[2].num)) return 0;
    if (s.n > 2) size = U32(s.v[2].num);
    m_dataSize = static_cast<int>(size);
    return Succeed(505, CPayloadWriter(20).U64(start).U32(writeCmd).U32(size).U32(burst).Take());
}

// Start, end and pattern are required. The optional local address comes last in both forms, so its
// index depends on the mode: 5 for a host, 7 otherwise.
int CExerciserCmdParser::ParseFill(const std::string& args) {
    char space = 'm';
    std::uint32_t size = 4, burst = 4, local = 0;
    std::string_view write = "w";
    Scan s;
    if (m_hostMode) {
        static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::W, Conv::C, Conv::D, Conv::X};
        if (!ScanArgs(args, convs, 3, 6, s)) return 0;
        if (s.n > 5) local = U32(s.v[5].num);
    } else {
        static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::W, Conv::C, Conv::D, Conv::D, Conv::W, Conv::X};
        if (!ScanArgs(args, convs, 3, 8, s)) return 0;
        if (s.n > 5) burst = U32(s.v[5].num);
        if (s.n > 6) write = s.v[6].word;
        if (s.n > 7) local = U32(s.v[7].num);
    }
    const std::uint64_t start = s.v[0].num, end = s.v[1].num;
    if (s.n > 3) space = s.v[3].ch;
    if (!CheckRangeOrder(start, end)) return 0;
    std::uint32_t writeCmd = 0;
    if (!ParseWriteCommand(space, write, writeCmd)) return 0;
    if (s.n > 4 && !ParseDataSize(s.v[4].num)) return 0;
    if (s.n > 4) size = U32(s.v[4].num);
    if (!CheckDataSizeForCommand(size, writeCmd)) return 0;
    burst = LimitBurstLength(burst, writeCmd);
    std::uint32_t pattern = 0;
    std::uint64_t value = 0;
    // Must come after the size is settled, because the size decides how many hex digits the value
    // may have.
    if (!ParsePattern(s.v[2].word, size, start, end, local, pattern, value)) return 0;
    m_dataSize = static_cast<int>(size);
    return Succeed(504, CPayloadWriter(40).U64(start).U64(end).U32(writeCmd).U32(size).U32(burst).U32(pattern)
                            .U64(value).Take());
}

// Only the range is required; the pattern defaults to "o" and the repeat count to 1. The host form
// leaves out burst and both commands, which shifts the local address from index 9 to 6.
int CExerciserCmdParser::ParseTest(const std::string& args) {
    char space = 'm';
    std::uint32_t size = 4, burst = 4, local = 0, repeat = 1;
    std::string_view value = "o", read = "r", write = "w";
    Scan s;
    if (m_hostMode) {
        static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::W, Conv::D, Conv::C, Conv::D, Conv::X};
        if (!ScanArgs(args, convs, 2, 7, s)) return 0;
        if (s.n > 6) local = U32(s.v[6].num);
    } else {
        static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::W, Conv::D, Conv::C,
                                         Conv::D,   Conv::D,   Conv::W, Conv::W, Conv::X};
        if (!ScanArgs(args, convs, 2, 10, s)) return 0;
        if (s.n > 6) burst = U32(s.v[6].num);
        if (s.n > 7) read = s.v[7].word;
        if (s.n > 8) write = s.v[8].word;
        if (s.n > 9) local = U32(s.v[9].num);
    }
    const std::uint64_t start = s.v[0].num, end = s.v[1].num;
    if (s.n > 2) value = s.v[2].word;
    if (s.n > 3) repeat = U32(s.v[3].num);
    if (s.n > 4) space = s.v[4].ch;
    if (!CheckRangeOrder(start, end)) return 0;
    if (s.n > 5 && !ParseDataSize(s.v[5].num)) return 0;
    if (s.n > 5) size = U32(s.v[5].num);
    std::uint32_t readCmd = 0, writeCmd = 0;
    if (!ParseReadCommand(space, read, readCmd) || !ParseWriteCommand(space, write, writeCmd)) return 0;
    if (!CheckDataSizeForCommand(size, readCmd)) return 0;
    // The payload has one burst field for both directions, and the read command sets its limit. On
    // PCI-X, "r" with "wb" and a burst of 64 sends 4, while "rb" keeps 64.
    burst = LimitBurstLength(burst, readCmd);
    std::uint32_t pattern = 0;
    std::uint64_t patternValue = 0;
    if (!ParsePattern(value, size, start, end, local, pattern, patternValue)) return 0;
    m_dataSize = static_cast<int>(size);
    // The write command goes before the read command here, the reverse of ParseModify and
    // ParseExercise. The payload closes with a constant zero word, which is part of the 52 bytes.
    return Succeed(501, CPayloadWriter(52).U64(start).U64(end).U32(writeCmd).U32(readCmd).U32(burst).U32(size)
                            .U32(pattern).U64(patternValue).U32(repeat).U32(0).Take());
}

// Takes the arguments of ParseTest without the write command, so in the long form the local
// address sits at index 8 instead of 9.
int CExerciserCmdParser::ParseCompare(const std::string& args) {
    char space = 'm';
    std::uint32_t size = 4, burst = 4, local = 0, repeat = 1;
    std::string_view value = "o", read = "r";
    Scan s;
    if (m_hostMode) {
        static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::W, Conv::D, Conv::C, Conv::D, Conv::X};
        if (!ScanArgs(args, convs, 2, 7, s)) return 0;
        if (s.n > 6) local = U32(s.v[6].num);
    } else {
        static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::W, Conv::D, Conv::C,
                                         Conv::D,   Conv::D,   Conv::W, Conv::X};
        if (!ScanArgs(args, convs, 2, 9, s)) return 0;
        if (s.n > 6) burst = U32(s.v[6].num);
        if (s.n > 7) read = s.v[7].word;
        if (s.n > 8) local = U32(s.v[8].num);
    }
    const std::uint64_t start = s.v[0].num, end = s.v[1].num;
    if (s.n > 2) value = s.v[2].word;
    if (s.n > 3) repeat = U32(s.v[3].num);
    if (s.n > 4) space = s.v[4].ch;
    if (!CheckRangeOrder(start, end)) return 0;
    std::uint32_t readCmd = 0;
    if (!ParseReadCommand(space, read, readCmd)) return 0;
    if (s.n > 5 && !ParseDataSize(s.v[5].num)) return 0;
    if (s.n > 5) size = U32(s.v[5].num);
    if (!CheckDataSizeForCommand(size, readCmd)) return 0;
    burst = LimitBurstLength(burst, readCmd);
    std::uint32_t pattern = 0;
    std::uint64_t patternValue = 0;
    if (!ParsePattern(value, size, start, end, local, pattern, patternValue)) return 0;
    m_dataSize = static_cast<int>(size);
    return Succeed(506, CPayloadWriter(44).U64(start).U64(end).U32(readCmd).U32(size).U32(burst).U32(pattern)
                            .U64(patternValue).U32(repeat).Take());
}

// One word names the command, and its direction is found by trying it as a read and then as a
// write. Repeat comes third here, ahead of the space, and the pattern follows the command.
int CExerciserCmdParser::ParseCycleSequence(const std::string& args) {
    char space = 'm';
    std::uint32_t size = 4, burst = 4, local = 0, repeat = 1;
    std::string_view cmd = "r", value = "o";
    Scan s;
    if (m_hostMode) {
        static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::D, Conv::C, Conv::D, Conv::W, Conv::W, Conv::X};
        if (!ScanArgs(args, convs, 2, 8, s)) return 0;
        if (s.n > 5) cmd = s.v[5].word;
        if (s.n > 6) value = s.v[6].word;
        if (s.n > 7) local = U32(s.v[7].num);
    } else {
        static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::D, Conv::C, Conv::D,
                                         Conv::D,   Conv::W,   Conv::W, Conv::X};
        if (!ScanArgs(args, convs, 2, 9, s)) return 0;
        if (s.n > 5) burst = U32(s.v[5].num);
        if (s.n > 6) cmd = s.v[6].word;
        if (s.n > 7) value = s.v[7].word;
        if (s.n > 8) local = U32(s.v[8].num);
    }
    const std::uint64_t start = s.v[0].num, end = s.v[1].num;
    if (s.n > 2) repeat = U32(s.v[2].num);
    if (s.n > 3) space = s.v[3].ch;
    if (!CheckRangeOrder(start, end)) return 0;
    std::uint32_t command = 0;
    // For "wb" on PCI-X the read lookup fails and the write lookup then yields 15. If both fail,
    // the write lookup is the last to report.
    bool isRead = ParseReadCommand(space, cmd, command);
    if (!isRead && !ParseWriteCommand(space, cmd, command)) return 0;
    // Blanks the error text, so that the message of a failed read lookup does not remain after the
    // word has been accepted as a write.
    m_error = " ";
    if (s.n > 4 && !ParseDataSize(s.v[4].num)) return 0;
    if (s.n > 4) size = U32(s.v[4].num);
    // Only reads are limited; a write keeps the burst as typed.
    if (isRead) burst = LimitBurstLength(burst, command);
    std::uint32_t pattern = 0;
    std::uint64_t patternValue = 0;
    if (!ParsePattern(value, size, start, end, local, pattern, patternValue)) return 0;
    m_dataSize = static_cast<int>(size);
    return Succeed(507, CPayloadWriter(44).U64(start).U64(end).U32(command).U32(size).U32(burst).U32(pattern)
                            .U64(patternValue).U32(repeat).Take());
}

// Works in memory space only and has no data size argument, so no size is sent and m_dataSize
// keeps its earlier value.
int CExerciserCmdParser::ParseExercise(const std::string& args) {
    std::uint32_t burst = 4, local = 0, repeat = 1;
    std::string_view value = "o", read = "r", write = "w";
    Scan s;
    if (m_hostMode) {
        static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::W, Conv::D, Conv::X};
        if (!ScanArgs(args, convs, 2, 5, s)) return 0;
        if (s.n > 4) local = U32(s.v[4].num);
    } else {
        static constexpr Conv convs[] = {Conv::X64, Conv::X64, Conv::W, Conv::D, Conv::D, Conv::W, Conv::W, Conv::X};
        if (!ScanArgs(args, convs, 2, 8, s)) return 0;
        if (s.n > 4) burst = U32(s.v[4].num);
        if (s.n > 5) read = s.v[5].word;
        if (s.n > 6) write = s.v[6].word;
        if (s.n > 7) local = U32(s.v[7].num);
    }
    const std::uint64_t start = s.v[0].num, end = s.v[1].num;
    if (s.n > 2) value = s.v[2].word;
    if (s.n > 3) repeat = U32(s.v[3].num);
    if (!CheckRangeOrder(start, end)) return 0;
    std::uint32_t readCmd = 0, writeCmd = 0;
    if (!ParseReadCommand('m', read, readCmd) || !ParseWriteCommand('m', write, writeCmd)) return 0;
    burst = LimitBurstLength(burst, readCmd);
    std::uint32_t pattern = 0;
    std::uint64_t patternValue = 0;
    // Size 0 lets a hex value use up to 16 digits.
    if (!ParsePattern(value, 0, start, end, local, pattern, patternValue)) return 0;
    return Succeed(508, CPayloadWriter(44).U64(start).U64(end).U32(readCmd).U32(writeCmd).U32(burst).U32(pattern)
                            .U64(patternValue).U32(repeat).Take());
}

// Bus and device are required; function and first register default to 0. Registers run to 1023 in
// host mode and to 63 otherwise.
int CExerciserCmdParser::ParseConfigDisplay(const std::string& args) {
    static constexpr Conv convs[] = {Conv::X, Conv::X, Conv::X, Conv::X, Conv::X};
    Scan s;
    if (!ScanArgs(args, convs, 2, 5, s)) return 0;
    const std::uint64_t maxReg = m_hostMode ? 1023 : 63;
    const std::uint64_t function = s.n > 2 ? s.v[2].num : 0, first = s.n > 3 ? s.v[3].num : 0;
    // By default 64 registers are shown, cut off at the highest one: first 0x10 outside host mode
    // would reach 0x4F and ends at 0x3F. An end register that the user types is not cut but
    // refused when too high.
    std::uint64_t last = first + 63 > maxReg ? maxReg : first + 63;
    if (s.n > 4) last = s.v[4].num;
    if (!CheckConfigAddress(s.v[0].num, s.v[1].num, function)) return 0;
    if (first > maxReg)
        return Fail(m_hostMode ? "Start register number too big (maximum 0x3FF)" : "Start register number too big (maximum 0x3F)");
    if (last > maxReg)
        return Fail(m_hostMode ? "End register number too big (maximum 0x3FF)" : "End register number too big (maximum 0x3F)");
    return Succeed(571, CPayloadWriter(20).U32(U32(s.v[0].num)).U32(U32(s.v[1].num)).U32(U32(function)).U32(U32(first))
                            .U32(U32(last)).Take());
}

// The caller supplies the code to send, so commands with these same arguments can share this
// parser.
int CExerciserCmdParser::ParseConfigModify(const std::string& args, std::uint32_t code) {
    static constexpr Conv convs[] = {Conv::X, Conv::X, Conv::X, Conv::X};
    Scan s;
    if (!ScanArgs(args, convs, 2, 4, s)) return 0;
    const std::uint64_t function = s.n > 2 ? s.v[2].num : 0, reg = s.n > 3 ? s.v[3].num : 0;
    if (!CheckConfigAddress(s.v[0].num, s.v[1].num, function)) return 0;
    if (reg > (m_hostMode ? 1023u : 63u))
        return Fail(m_hostMode ? "Register number too big (maximum 0x3FF)" : "Register number too big (maximum 0x3F)");
    return Succeed(code, CPayloadWriter(16).U32(U32(s.v[0].num)).U32(U32(s.v[1].num)).U32(U32(function)).U32(U32(reg))
                             .Take());
}

// Mind the sense of the result: true means that the error has been reported and the caller should
// stop. It can be true only in host mode, with a local memory size of 0 and outside verification.
bool CExerciserCmdParser::LocalMemoryMissing() {
    if (m_hostMode && m_localMemorySize == 0 && !Verifying()) return Fail("No local memory is allocated!"), true;
    return false;
}

namespace {

// A hexadecimal token of a file command: leading zeros as the line's
// normalisation would drop them, then at most 16 digits.
enum class HexToken { Ok, NotHex, TooLong };
// Zeros are dropped before the digits are counted, down to one remaining digit: "0000" becomes
// "0", and a 20-digit token ending in 12 after 18 zeros is read as 0x12. As non-hex text has been
// sorted out first, a failed conversion is reported as too long.
HexToken ParseHexToken(std::string_view token, std::uint64_t& value) {
    if (!exer::IsHexText(token)) return HexToken::NotHex;
    while (token.size() > 1 && token[0] == '0') token.remove_prefix(1);
    return exer::ParseHexText(token, 16, value) ? HexToken::Ok : HexToken::TooLong;
}

} // namespace

// Splits its arguments at blanks itself instead of using ScanArgs, since the file name at the end
// may hold blanks. Two addresses come first, then on VME the optional transfer modifier and slave
// select, and the rest is the name. Ls and Ll work on local memory, where the two VME fields are
// not read.
int CExerciserCmdParser::ParseMemoryFileCommand(std::string_view args, CmdId id) {
    const bool local = id == CmdId::Ls || id == CmdId::Ll;
    const std::uint32_t code = id == CmdId::S ? 534 : id == CmdId::L ? 535 : id == CmdId::Ls ? 536 : 537;
    // The code is set before parsing starts, so each failure from here on has to reset it to 0, as
    // the fail helper does.
    m_code = code;
    auto fail = [&](std::string_view message) {
        m_code = 0;
        return Fail(message);
    };
    // Repeats the condition of LocalMemoryMissing so that this failure also goes through the
    // helper and clears m_code.
    if (local && m_hostMode && m_localMemorySize == 0 && !Verifying()) return fail("No local memory is allocated!");
    const std::vector<std::string> tokens = args.empty() ? std::vector<std::string>{} : plat::Split(args, ' ');
    if (tokens.size() < 2) return fail("Too few parameters!");
    std::uint64_t start = 0, end = 0;
    switch (ParseHexToken(tokens[0], start)) {
    case HexToken::NotHex: return fail("Illegal start address, must be a hex number!");
    case HexToken::TooLong: return fail("Illegal start address!");
    case HexToken::Ok: break;
    }
    switch (ParseHexToken(tokens[1], end)) {
    case HexToken::NotHex: return fail("Illegal end address, must be a hex number!");
    case HexToken::TooLong: return fail("Illegal end address!");
    case HexToken::Ok: break;
    }
    std::size_t next = 2;
    // These values are sent when the line gives none. 0x3FFFFE has exactly bits 1 to 21 set and so
    // passes the mask test below.
    std::uint32_t modifier = 0x0D, slaveSelect = 0x3FFFFE;
    // On VME a third token is taken as the modifier, so a file name can start at the fourth token
    // at the earliest, and for L at the fifth, after the slave select.
    if (m_busType == kBusVme && !local && tokens.size() > 2) {
        std::uint32_t size = 4, block = 1;
        // Size and block only receive results that this command does not send.
        if (!ParseTransferModifier(tokens[2], id == CmdId::L, modifier, size, block)) {
            // ParseTransferModifier does not go through the fail helper, so the code is cleared by
            // hand.
            m_code = 0;
            return 0;
        }
        next = 3;
        if (id == CmdId::L && tokens.size() >= 4) {
            std::uint64_t select = 0;
            switch (ParseHexToken(tokens[3], select)) {
            case HexToken::NotHex: return fail("Illegal brodcast slave select address, must be a hex number!");
            case HexToken::TooLong: return fail("Illegal brodcast slave select address!");
            case HexToken::Ok: break;
            }
            // Up to 16 digits can be read, but the payload field has 32 bits, so larger values are
            // refused before narrowing.
            if (select > 0xFFFFFFFFu) return fail("Illegal brodcast slave select address!");
            slaveSelect = U32(select);
            next = 4;
        }
    }
    std::string name;
    // Puts a name with blanks together again: "my" and "dump.bin" become "my dump.bin". With no
    // tokens left the name is empty, which is accepted.
    for (std::size_t i = next; i < tokens.size(); ++i) {
        if (i > next) name.push_back(' ');
        name += tokens[i];
    }
    // 259 characters leave at least one byte free in the 260-byte name field of the payload.
    if (name.size() > 259) return fail("File name too long!");
    if (local && !HostSkipsLocalChecks()) {
        if (start >= m_localMemorySize) return fail("Start address outside Local User Memory Area!");
        if (end >= m_localMemorySize) return fail("End address outside Local User Memory Area!");
    }
    if (end < start) return fail("End address must be higher or equal to the Start address!");
    if (start % 4) return fail("Start address must be DWORD aligned!");
    // The end is the address of the last DWORD, not of its last byte: 0x0 to 0xFC is accepted, 0x0
    // to 0xFF is not.
    if (end % 4) return fail("End address must DWORD aligned!");
    if (!local && (slaveSelect & 0xFFC00001u))
        return fail("Only bit 1 to 21 can be set in the broadcast slave select address");
    // Only the two loading commands need an existing file; an empty name skips the test.
    if ((id == CmdId::L || id == CmdId::Ll) && !name.empty() && !FileExists(name)) return fail("File does not exist!");
    return Succeed(code, CPayloadWriter(288).U64(start).U64(end).Text(name, 260).U32(modifier).U32(slaveSelect).U32(0)
                             .Take());
}
