/*
 * Converts command lists between file text and little-endian byte buffers, and builds and reads
 * the hexadecimal text of memory images. A command list is handled whole: its text is split into
 * lines, checked and packed into one buffer, and the way back checks that buffer before printing
 * it. A memory image is read from an open file in steps: ReadMemoryImageHeader has to come first,
 * because it leaves the file at the first data line, where ReadHexBytes goes on. Between calls
 * nothing is kept but the position in the caller's file.
 */
#include "exerciser/ExerciserFileFormats.h"

#include "exerciser/ExerciserStateBlock.h"
#include "platform/Files.h"
#include "platform/Text.h"

#include <cerrno>
#include <cstdint>
#include <charconv>
#include <cinttypes>
#include <cstring>

using plat::Format;

namespace exer {

namespace {

// 256 * 2^20 = 268,435,456 bytes, which still fits the 32-bit literal before it widens.
constexpr std::uint64_t kMaxTextFile = 256u << 20;

// Null marks an unknown bus type. Parser and formatter both test for it before they rely on
// busType, which also keeps the parser's kBus index within 0 to 2.
const char* CommandListHeader(int busType) {
    switch (busType) {
    case 0: return "PCI COMMAND LIST";
    case 1: return "PCI-X COMMAND LIST";
    case 2: return "VME COMMAND LIST";
    default: return nullptr;
    }
}

// A decimal header value: an optional sign and digits at the start, as the
// old reader took it; the rest of the line is ignored.
bool ParseDecimal(std::string_view line, std::int64_t& value) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const char* first = line.data() + i;
    const char* last = line.data() + line.size();
    // from_chars takes a minus sign but neither leading blanks nor a plus, so both are stepped
    // over here. "  +12 rows" gives 12.
    if (first < last && *first == '+') ++first;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // A number too large for 64 bits fails through ec; text after the digits does not matter.
    return ec == std::errc() && ptr != first;
}

int HexDigit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// False only when the file ends before a single character is read. An empty line returns true with
// empty text, and a last line without a line feed still counts.
bool ReadLine(std::FILE* file, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::getc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

} // namespace

// Reads errno as it stands at the call, so call it right after the failing file operation, before
// another call can change it.
std::string FileErrorText(const std::string& path) {
    return Format("%s: %s", path.c_str(), errno ? std::strerror(errno) : "unknown error");
}

// A final line feed adds no empty line, while empty lines in between are kept: "a\r\n\nb\n" gives
// "a", "" and "b". Empty text gives no lines.
std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        at = end + 1;
    }
    return lines;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    // Cleared so that an older error is not reported for this file; a failure that leaves errno at
    // zero is worded as "too large".
    errno = 0;
    const auto text = plat::ReadFileText(path, kMaxTextFile);
    if (!text) {
        error = Format("Unable to read file %s (%s)", path.c_str(), errno ? std::strerror(errno) : "too large");
        return false;
    }
    lines = SplitTextLines(*text);
    return true;
}

// Two u32 values on VME, three otherwise. Both size functions treat every type but 2 as PCI, so an
// unknown type has to be refused beforehand.
std::size_t CommandListHeaderSize(int busType) { return busType == 2 ? 8 : 12; }
std::size_t CommandListRowSize(int busType) { return busType == 2 ? kCmdListRowVme : kCmdListRowPci; }

// The buffer is left empty on every failure: it is cleared first, sized only after header and line
// count have passed, and cleared again if a row is bad. limit must not be below the header size,
// as the row check subtracts the two unsigned.
bool ParseCommandList(std::string_view text, int busType, const std::string& path, std::uint32_t limit,
                      std::vector<std::uint8_t>& buffer, std::string& error) {
    buffer.clear();
    const char* header = CommandListHeader(busType);
    if (!header) {
        error = "Undefined bus type, cannot proceed current operation!";
        return false;
    }
    const std::vector<std::string> lines = SplitTextLines(text);
    if (lines.size() < 2) {
        error = "End-of-file was reached without reading any data!";
        return false;
    }
    if (lines[0] != header) {
        static const char* const kBus[] = {"PCI", "PCI-X", "VME"};
        error = Format("File %s does not contain a valid header for %s command list!", path.c_str(), kBus[busType]);
        return false;
    }
    if (lines[1] != "VERSION 1") {
        error = Format("File %s does not contain a valid command list version!", path.c_str());
        return false;
    }
    const bool vme = busType == 2;
    const std::size_t headerLines = vme ? 2 : 3;
    std::int64_t values[3] = {0, 0, 0};
    bool ok = lines.size() >= 2 + headerLines;
    // The range admits both signed and unsigned 32-bit spellings: -1 and 4294967295 are stored as
    // the same four bytes.
    for (std::size_t i = 0; ok && i < headerLines; ++i)
        ok = ParseDecimal(lines[2 + i], values[i]) && values[i] >= INT32_MIN && values[i] <= UINT32_MAX;
    const std::size_t headerSize = CommandListHeaderSize(busType), rowSize = CommandListRowSize(busType);
    // Dividing the space avoids an overflowing product. With limit 1000 on PCI, (1000 - 12) / 48
    // allows 20 rows.
    if (ok && (values[0] < 0 || static_cast<std::uint64_t>(values[0]) > (limit - headerSize) / rowSize)) ok = false;
    if (!ok) {
        error = "Failed to read command list header data";
        return false;
    }
    const std::size_t rows = static_cast<std::size_t>(values[0]);
    // Too few lines are an error; lines after the announced rows are ignored.
    if (lines.size() < 2 + headerLines + rows) {
        error = "Failed to read command list data";
        return false;
    }
    buffer.assign(headerSize + rows * rowSize, 0);
    for (std::size_t i = 0; i < headerLines; ++i)
        PutLe32(buffer, 4 * i, static_cast<std::uint32_t>(values[i]));
    for (std::size_t r = 0; r < rows; ++r) {
        const std::string& line = lines[2 + headerLines + r];
        std::uint64_t a = 0, b = 0, g = 0;
        int c = 0, d = 0, e = 0, f = 0, h = 0;
        unsigned x = 0, y = 0;
        // %d reads base 10 even with leading zeros, which matters because FormatCommandList pads
        // with them. The tenth value is stored on VME only.
        const int n = std::sscanf(line.c_str(), "%" SCNx64 " %" SCNx64 " %d %d %d %d %" SCNx64 " %d %x %x", &a, &b,
                                  &c, &d, &e, &f, &g, &h, &x, &y);
        // Only the first value is required; the variables of values that did not convert keep
        // their zeros.
        if (n < 1) {
            buffer.clear();
            error = "Failed to read command list data";
            return false;
        }
        const std::size_t at = headerSize + r * rowSize;
        PutLe64(buffer, at, a);
        PutLe64(buffer, at + 8, b);
        PutLe32(buffer, at + 16, static_cast<std::uint32_t>(c));
        PutLe32(buffer, at + 20, static_cast<std::uint32_t>(d));
        PutLe32(buffer, at + 24, static_cast<std::uint32_t>(e));
        PutLe32(buffer, at + 28, static_cast<std::uint32_t>(f));
        PutLe64(buffer, at + 32, g);
        PutLe32(buffer, at + 40, static_cast<std::uint32_t>(h));
        PutLe32(buffer, at + 44, x);
        if (vme) PutLe32(buffer, at + 48, y);
    }
    return true;
}

bool FormatCommandList(std::span<const std::uint8_t> buffer, int busType, std::string& text, std::string& error) {
    text.clear();
    if (buffer.empty()) {
        error = "Unable to save file. Data corruption!";
        return false;
    }
    const char* header = CommandListHeader(busType);
    if (!header) {
        error = "Undefined bus type, cannot proceed current operation!";
        return false;
    }
    const bool vme = busType == 2;
    const std::size_t headerSize = CommandListHeaderSize(busType), rowSize = CommandListRowSize(busType);
    const std::uint64_t rows = buffer.size() >= 4 ? Le32At(buffer, 0) : 0;
    // The stored row count has to match the length exactly: two PCI rows need 12 + 2 * 48 = 108
    // bytes. The header test stands first so that the subtractions cannot wrap.
    if (buffer.size() < headerSize || (buffer.size() - headerSize) % rowSize != 0 ||
        (buffer.size() - headerSize) / rowSize != rows) {
        error = "Unable to save file. Data corruption!";
        return false;
    }
    text = Format("%s\nVERSION 1\n%u\n%u\n", header, Le32At(buffer, 0), Le32At(buffer, 4));
    if (!vme) text += Format("%u\n", Le32At(buffer, 8));
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t at = headerSize + r * rowSize;
        // Signed, so that a negative value is printed with its minus sign and %d reads the same
        // bits back.
        const auto i32 = [&](std::size_t o) { return static_cast<int>(Le32At(buffer, at + o)); };
        text += Format("%016" PRIX64 " %016" PRIX64 " %08d %08d %08d %08d %016" PRIX64 " %08d %08X", Le64At(buffer, at),
                       Le64At(buffer, at + 8), i32(16), i32(20), i32(24), i32(28), Le64At(buffer, at + 32), i32(40),
                       Le32At(buffer, at + 44));
        if (vme) text += Format(" %08X", Le32At(buffer, at + 48));
        text.push_back('\n');
    }
    return true;
}

const char* MemoryImageKind(bool local, int busType) {
    if (local) return "LOCAL MEMORY VERSION";
    return busType == 2 ? "VME MEMORY VERSION" : "PCI MEMORY VERSION";
}

// Eight digits are the minimum; larger addresses widen the field. The end is the address of the
// last dword, not one past it, as ReadMemoryImageHeader counts it.
std::string MemoryImageHeader(const char* kind, std::uint64_t start, std::uint64_t end) {
    return Format("%s %d\n%s%08" PRIX64 "\n%s%08" PRIX64 "\n", kind, 1, "START: ", start, "END  : ", end);
}

// held is written only on success.
bool ReadMemoryImageHeader(std::FILE* file, int busType, std::uint64_t& held) {
    std::string line;
    if (!ReadLine(file, line)) return false;
    if (line != std::string(MemoryImageKind(true, busType)) + " 1" &&
        line != std::string(MemoryImageKind(false, busType)) + " 1")
        return false;
    std::uint64_t start = 0, end = 0;
    if (!ReadLine(file, line) || std::sscanf(line.c_str(), "START: %" SCNx64, &start) != 1) return false;
    if (!ReadLine(file, line) || std::sscanf(line.c_str(), "END  : %" SCNx64, &end) != 1) return false;
    start &= ~std::uint64_t(3);
    end &= ~std::uint64_t(3);
    // END names the last dword, so 1000h to 10FCh holds 100h bytes. A range over the whole 64-bit
    // space is refused, because adding 4 would wrap held to zero.
    if (end < start || end - start == UINT64_MAX - 3) return false;
    held = end - start + 4;
    return true;
}

void AppendHexLines(std::span<const std::uint8_t> bytes, std::string& out) {
    static const char kHex[] = "0123456789ABCDEF";
    const std::size_t base = out.size();
    // Two digits a byte and one line feed for each started group of 32: 33 bytes take 66 + 2
    // characters. The pointer is taken after the resize, which may move the text.
    out.resize(base + bytes.size() * 2 + (bytes.size() + 31) / 32);
    char* p = out.data() + base;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        *p++ = kHex[bytes[i] >> 4];
        *p++ = kHex[bytes[i] & 15];
        if (i % 32 == 31 || i + 1 == bytes.size()) *p++ = '\n';
    }
}

std::size_t ReadHexBytes(std::FILE* file, std::span<std::uint8_t> out, bool& bad) {
    bad = false;
    std::size_t n = 0;
    while (n < out.size()) {
        // The unlocked read skips the stream's lock for speed, so no other thread may use the file
        // meanwhile.
        int first = getc_unlocked(file);
        if (first == EOF) break;
        if (first == '\r' || first == '\n') continue;
        int second = getc_unlocked(file);
        // A single digit left at the end of the file is dropped without setting bad.
        if (second == EOF) break;
        if (second == '\r' || second == '\n') continue;   // skipped together with the first
        const int hi = HexDigit(first), lo = HexDigit(second);
        if (hi < 0 || lo < 0) {
            bad = true;
            return n;
        }
        out[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    // getc_unlocked returns EOF for a read error too; only ferror tells it from the real end.
    if (std::ferror(file)) bad = true;
    return n;
}

} // namespace exer
