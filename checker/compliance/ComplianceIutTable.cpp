/*
 * Turns the text lines of a transaction prompt into a table of printable cells, together with the
 * instruction shown beside it. A first pass splits the lines and reads their optional keywords, so
 * the longest data list is known before a row is built. A second pass looks up the bus command,
 * limits the data size, adds a window base to the address and formats the data. A line that can't
 * be understood still yields a row, with the complaint in a cell, so the row numbers follow the
 * input lines.
 */
#include "checker/compliance/ComplianceIutTable.h"

#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstring>

namespace compliance {

namespace {

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> tokens;
    std::string token;
    for (char c : line) {
        if (c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r') {
            if (!token.empty())
                tokens.push_back(std::move(token));
            // A moved-from string has no guaranteed content, so the token is cleared before the
            // next one is collected.
            token.clear();
        } else {
            token += c;
        }
    }
    if (!token.empty())
        tokens.push_back(std::move(token));
    return tokens;
}

// A number as the prompt reads it: "0X" then hexadecimal digits, or decimal
// digits; anything else (or "0X" elsewhere) does not read.
bool ReadNumber(std::string text, std::uint64_t& value)
{
    // Upper-casing the private copy makes "0x" and "0X" the same prefix and leaves only A to F to
    // test below. The cast matters because toupper is undefined for negative characters.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool hex = text.rfind("0X", 0) == 0;
    const std::size_t start = hex ? 2 : 0;
    // Without the size test an empty text or a bare "0X" would skip the loop and read as 0.
    if (text.size() <= start || text.find("0X", start) != std::string::npos)
        return false;
    std::uint64_t v = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        const unsigned base = hex ? 16 : 10;
        // Tested before multiplying, since the product would wrap silently. In decimal,
        // 1844674407370955161 can still take a 5 as its next digit, but a 6 is refused.
        if (v > (UINT64_MAX - digit) / base)
            return false;
        v = v * base + digit;
    }
    value = v;
    return true;
}

// Selects the window base that is added to a line's address; with kSpaceNone the address cell
// stays empty.
enum IutSpace { kSpaceNone, kSpaceMemory, kSpaceIo, kSpaceConfig };

struct IutCommand {
    const char* name;
    bool read;
    IutSpace space;
    int maxSize;   // 0 any; otherwise the data size is at most this (exactly 4 for fixed)
    bool fixed4;
};

// ConfRd and ConfWr are forced to 4 bytes here but only capped at 4 in the PCI-X table, so
// DATASIZE_BYTE gives a size of 4 here and 1 there.
constexpr IutCommand kPciCommands[] = {
    {"IntAck", true, kSpaceNone, 4, true},   {"Special", false, kSpaceNone, 4, true}, {"I/ORd", true, kSpaceIo, 4, false},
    {"I/OWr", false, kSpaceIo, 4, false},    {"Res1", true, kSpaceMemory, 0, false},  {"Res2", false, kSpaceMemory, 0, false},
    {"MemRd", true, kSpaceMemory, 0, false}, {"MemWr", false, kSpaceMemory, 0, false}, {"Res3", true, kSpaceMemory, 0, false},
    {"Res4", false, kSpaceMemory, 0, false}, {"ConfRd", true, kSpaceConfig, 4, true}, {"ConfWr", false, kSpaceConfig, 4, true},
    {"MRdMul", true, kSpaceMemory, 0, false}, {"MRdLn", true, kSpaceMemory, 0, false}, {"MWrInv", false, kSpaceMemory, 0, false}};
// MemRdDW is the one memory command here with a cap: DATASIZE_QWORD comes down to 4 bytes for it,
// while the others keep 8.
constexpr IutCommand kPcixCommands[] = {
    {"IntAck", true, kSpaceNone, 4, true},    {"Special", false, kSpaceNone, 4, true},  {"I/ORd", true, kSpaceIo, 4, false},
    {"I/OWr", false, kSpaceIo, 4, false},     {"Res1", true, kSpaceMemory, 0, false},   {"Res2", false, kSpaceMemory, 0, false},
    {"MemRdDW", true, kSpaceMemory, 4, false}, {"MemWr", false, kSpaceMemory, 0, false}, {"AMRdBlk", true, kSpaceMemory, 0, false},
    {"AMWrBlk", false, kSpaceMemory, 0, false}, {"ConfRd", true, kSpaceConfig, 4, false}, {"ConfWr", false, kSpaceConfig, 4, false},
    {"SpComp", false, kSpaceMemory, 0, false}, {"MRdBlk", true, kSpaceMemory, 0, false}, {"MWrBlk", false, kSpaceMemory, 0, false}};

// The match is exact and case-sensitive within the table of the bus mode, so a word of the other
// mode alone, such as MRdLn under PCI-X, gives null.
const IutCommand* FindCommand(const std::string& word, bool pcix)
{
    const IutCommand* begin = pcix ? std::begin(kPcixCommands) : std::begin(kPciCommands);
    const IutCommand* end = pcix ? std::end(kPcixCommands) : std::end(kPciCommands);
    for (const IutCommand* c = begin; c != end; ++c)
        if (word == c->name)
            return c;
    return nullptr;
}

struct IutLine {
    std::vector<std::string> tokens;
    std::size_t dataStart = 0;   // the first data token
    int size = 4;
    // True only if the number after BURST_LEN could be read; otherwise the length is worked out
    // from the size and the data count.
    bool burstGiven = false;
    std::uint64_t burst = 0;
    bool window64 = false;
};

// Tokens 0 and 1 are the command and the address, so the optional words start at 2. They are
// recognised only in the order size, BURST_LEN, MEM_BAR_ADDR64; a size word after the burst
// length, say, counts as data. "MemWr 0x10 DATASIZE_WORD BURST_LEN 8 1 2" gives size 2, burst 8
// and dataStart 5.
IutLine ReadLine(const std::string& text)
{
    IutLine line;
    line.tokens = Split(text);
    std::size_t at = 2;
    const auto& t = line.tokens;
    if (at < t.size()) {
        static constexpr std::pair<const char*, int> kSizes[] = {
            {"DATASIZE_BYTE", 1}, {"DATASIZE_WORD", 2}, {"DATASIZE_DWORD", 4}, {"DATASIZE_QWORD", 8}};
        for (const auto& [word, size] : kSizes)
            if (t[at] == word) {
                line.size = size;
                ++at;
                break;
            }
    }
    if (at < t.size() && t[at] == "BURST_LEN") {
        ++at;
        if (at < t.size()) {
            line.burstGiven = ReadNumber(t[at], line.burst);
            ++at;
        }
    }
    if (at < t.size() && t[at] == "MEM_BAR_ADDR64") {
        line.window64 = true;
        ++at;
    }
    // The position starts at 2 even for a shorter line; the clamp keeps the later subtraction
    // tokens.size() - dataStart from wrapping.
    line.dataStart = std::min(at, t.size());
    return line;
}

// Numbers are cut to their low bytes and padded to two digits per byte, and a token that is no
// number is shown as written. With size 2, "0x12345" becomes 2345, "10" becomes 000A and "#"
// becomes XXXX.
std::string DataText(const std::string& token, int size)
{
    if (token == "#")
        return std::string(static_cast<std::size_t>(size * 2), 'X');
    std::uint64_t v = 0;
    if (!ReadNumber(token, v))
        return token;
    switch (size) {
    case 1: return plat::Format("%02X", static_cast<unsigned>(v & 0xFF));
    case 2: return plat::Format("%04X", static_cast<unsigned>(v & 0xFFFF));
    case 4: return plat::Format("%08X", static_cast<unsigned>(v & 0xFFFFFFFFu));
    default: return plat::Format("%016" PRIX64, v);
    }
}

} // namespace

IutTable BuildIutTable(const std::vector<std::string>& lines, bool pcixMode, const IutWindows& windows,
                       const std::string& initText)
{
    IutTable table;
    std::vector<IutLine> parsed;
    std::size_t dataColumns = 0;
    for (const std::string& text : lines) {
        parsed.push_back(ReadLine(text));
        const IutLine& l = parsed.back();
        if (l.tokens.size() >= 2)
            dataColumns = std::max(dataColumns, l.tokens.size() - l.dataStart);
    }
    table.columns = {"No.", "Address", "Command", "Data Size (Bytes)", "Burst Length (Bytes)"};
    if (dataColumns <= 1)
        table.columns.push_back("Data");
    else
        for (std::size_t i = 1; i <= dataColumns; ++i)
            table.columns.push_back(plat::Format("Data[%d]", static_cast<int>(i)));
    const std::size_t width = table.columns.size();

    int number = 0;
    for (const IutLine& l : parsed) {
        // Made at full width, so cells that are not filled stay empty and the row always matches
        // the columns.
        std::vector<std::string> row(width);
        row[0] = plat::Format("%d", ++number);
        if (l.tokens.size() < 2) {
            row[1] = "Too few parameters!";
            if (!l.tokens.empty())
                row[2] = l.tokens[0];
            table.rows.push_back(std::move(row));
            continue;
        }
        row[2] = l.tokens[0];
        const IutCommand* command = FindCommand(l.tokens[0], pcixMode);
        if (!command) {
            row[2] = "Illegal command type";
            row[1] = "Undefined";
            table.rows.push_back(std::move(row));
            continue;
        }
        if (command->read)
            table.hasReads = true;
        int size = l.size;
        // The command overrides the size the line asks for: I/ORd with DATASIZE_QWORD drops to 4,
        // MemRd keeps 8.
        if (command->fixed4)
            size = 4;
        else if (command->maxSize != 0)
            size = std::min(size, command->maxSize);
        if (command->space != kSpaceNone) {
            std::uint64_t address = 0;
            bool ok = true;
            if (l.tokens[1] == "ADDR_OFFSET")
                address = windows.addrOffset;
            else
                ok = ReadNumber(l.tokens[1], address);
            // The address in a line is an offset into a window: with an ioBase of 0xE000, "0x10"
            // is shown as 0xE010. The 64-bit flag has an effect on memory commands only.
            std::uint64_t base = 0;
            switch (command->space) {
            case kSpaceConfig: base = windows.configAddress; break;
            case kSpaceIo: base = windows.ioBase; break;
            default: base = l.window64 ? windows.memoryBase64 : windows.memoryBase; break;
            }
            row[1] = ok ? plat::Format("0x%" PRIX64, base + address) : std::string("Illegal Address!");
        }
        row[3] = plat::Format("%d", size);
        const std::size_t dataCount = l.tokens.size() - l.dataStart;
        std::uint64_t burst = 0;
        // A length given in the line is shown as it stands, even if the data disagrees. Otherwise
        // three tokens of 4 bytes make 12, and a line without data counts as one unit.
        if (l.burstGiven)
            burst = l.burst;
        else
            burst = dataCount > 1 ? static_cast<std::uint64_t>(size) * dataCount : static_cast<std::uint64_t>(size);
        row[4] = plat::Format("%" PRIu64, burst);
        for (std::size_t i = 0; i < dataCount && 5 + i < width; ++i)
            row[5 + i] = DataText(l.tokens[l.dataStart + i], size);
        table.rows.push_back(std::move(row));
    }

    if (!initText.empty())
        table.instruction = initText;
    else if (table.hasReads)
        table.instruction = "Please program the IUT to perform the transaction(s) specifed below and verify that data "
                            "from read cycle(s) is as specified.\r\nIf it is impossible to do the transaction(s), or "
                            "if data read is not correct, press Cancel.";
    else
        table.instruction = "Please program the IUT to perform the transaction(s) specifed below and press OK.\r\nIf "
                            "it is impossible to do the transaction(s), press Cancel.";
    return table;
}

} // namespace compliance
