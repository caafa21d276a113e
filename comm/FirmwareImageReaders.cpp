/*
 * Pulls version numbers and header texts out of three kinds of firmware image. The Read functions
 * map a file and hand its bytes to a parser that also works on plain memory; results are copied
 * out, so nothing refers to the mapping afterwards. For a Windows CE image, FindCeVersionFile
 * locates the embedded version.h through the ROM header and ParseVersionDefines then reads its two
 * numbers. Offsets and counts taken from the file are checked against its size before they are
 * used.
 */
#include "comm/FirmwareImageReaders.h"

#include "comm/DeviceCommands.h"

#include "platform/MappedFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kSignatureOffset = 64;
constexpr std::size_t kRomHeaderAddressOffset = 68;
constexpr std::size_t kRomHeaderSize = 84;
constexpr std::size_t kModuleEntrySize = 32;
constexpr std::size_t kFileEntrySize = 28;
constexpr char kVersionFileName[] = "version.h";

// The mapped bytes of a file, or nothing.
template <typename Parse>
int WithMappedFile(const std::string& path, Parse parse)
{
    plat::MappedFile file;
    if (!file.Open(path) || !file.Data() || file.Size() == 0)
        return 0;
    return parse(file.Data(), static_cast<std::size_t>(file.Size())) ? 1 : 0;
}

// A file offset for an image address; false when it lies before the image.
bool ToOffset(std::uint32_t address, std::uint32_t loadAddress, std::size_t& offset)
{
    // The unsigned subtraction would wrap for a lower address. The upper bound is left to the
    // caller, which knows the size.
    if (address < loadAddress)
        return false;
    offset = address - loadAddress;
    return true;
}

std::size_t Find(std::string_view text, std::string_view what, std::size_t from)
{
    return from > text.size() ? std::string_view::npos : text.find(what, from);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// "#define", then its first 'V', then the first blank after it, then a
// decimal number after blanks. Sets `blank` to that blank.
bool ParseOneDefine(std::string_view text, std::size_t from, std::uint16_t& value, std::size_t& blank)
{
    std::size_t pos = Find(text, "#define", from);
    if (pos == std::string_view::npos)
        return false;
    // The search for V is not tied to the line: in "#define BUILD 3" followed by "#define
    // VERSION_MAJOR 5" it passes over BUILD, and the result is 5.
    pos = Find(text, "V", pos + 7);
    if (pos == std::string_view::npos)
        return false;
    while (pos < text.size() && !IsBlank(text[pos]))
        ++pos;
    if (pos >= text.size())
        return false;
    blank = pos;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    std::uint32_t number = 0;
    std::size_t digits = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        number = number * 10 + static_cast<std::uint32_t>(text[pos] - '0');
        // Checked after each digit, so number stays at or below 655359 and cannot wrap; 65535
        // passes, 65536 fails.
        if (number > 0xFFFF)
            return false;   // not a 16-bit version number
        ++pos;
        ++digits;
    }
    if (digits == 0)
        return false;
    value = static_cast<std::uint16_t>(number);
    return true;
}

// Copies a zero-terminated text that starts at `start` into a field of
// `width` bytes; false when it runs past `limit` or does not fit with its zero.
bool CopyHeaderText(const std::uint8_t* data, std::size_t limit, std::size_t start, char* field, std::size_t width,
                    std::size_t& end)
{
    std::memset(field, 0, width);
    for (std::size_t i = 0; start + i < limit; ++i) {
        const std::uint8_t c = data[start + i];
        if (c == 0) {
            end = start + i + 1;
            return true;
        }
        // With a width of 4, "abc" fits and "abcd" fails at its last letter. The field was cleared
        // first, so even a partial copy ends in a zero.
        if (i + 1 >= width)
            return false;   // no room left for the terminating zero
        field[i] = static_cast<char>(c);
    }
    return false;
}

}  // namespace

std::uint32_t CeImageLoadAddress(int imageKind, bool pxa25x)
{
    // Addresses stored in an image are absolute, so a wrong kind or generation here shifts the
    // offsets worked out from them.
    if (pxa25x)
        return imageKind == kCeImageBootloader ? 0x8006D000u : 0x8008D000u;
    return imageKind == kCeImageBootloader ? 0x80020000u : 0x80100000u;
}

bool FindCeVersionFile(const std::uint8_t* image, std::size_t size, std::uint32_t loadAddress,
                       std::size_t& dataOffset)
{
    // A buffer in memory must be aligned to 4 bytes too, or it is refused.
    if (!image || reinterpret_cast<std::uintptr_t>(image) % 4 != 0)
        return false;
    if (size < kRomHeaderAddressOffset + 4 || std::memcmp(image + kSignatureOffset, "ECEC", 4) != 0)
        return false;
    std::size_t rom = 0;
    // The order matters: rom > size must be ruled out before size - rom, which would wrap. A
    // stored 0x8008D060 with load address 0x8008D000 gives rom 0x60.
    if (!ToOffset(qb::comm::ReadLe32(image + kRomHeaderAddressOffset), loadAddress, rom) || rom > size ||
        size - rom < kRomHeaderSize)
        return false;
    // 64-bit arithmetic keeps the products of these 32-bit counts from wrapping, so the one
    // comparison below covers the whole file table.
    const std::uint64_t modules = qb::comm::ReadLe32(image + rom + 16);
    const std::uint64_t files = qb::comm::ReadLe32(image + rom + 48);
    const std::uint64_t first = rom + kRomHeaderSize + modules * kModuleEntrySize;
    if (first + files * kFileEntrySize > size)
        return false;
    for (std::uint64_t i = 0; i < files; ++i) {
        const std::uint8_t* entry = image + first + i * kFileEntrySize;
        std::size_t name = 0, data = 0;
        // One entry with an address outside the image ends the search, even if a later entry would
        // match.
        if (!ToOffset(qb::comm::ReadLe32(entry + 20), loadAddress, name) || name >= size ||
            !ToOffset(qb::comm::ReadLe32(entry + 24), loadAddress, data) || data >= size)
            return false;
        // The compared size includes the terminating zero, so a longer name such as version.h.bak
        // does not match.
        if (size - name >= sizeof kVersionFileName &&
            std::memcmp(image + name, kVersionFileName, sizeof kVersionFileName) == 0) {
            dataOffset = data;
            return true;
        }
    }
    return false;
}

bool ParseVersionDefines(const std::uint8_t* text, std::size_t size, std::uint16_t (&version)[2])
{
    if (!text)
        return false;
    const std::string_view view(reinterpret_cast<const char*>(text), size);
    std::size_t blank = 0;
    if (!ParseOneDefine(view, 0, version[0], blank))
        return false;
    std::size_t next = 0;
    // Starting at the blank after the first name makes this find the following #define. When it
    // fails, version[0] has already been overwritten.
    return ParseOneDefine(view, blank, version[1], next);
}

bool ParsePldHeader(const std::uint8_t* data, std::size_t size, std::uint32_t& version)
{
    version = 0;
    const std::size_t limit = std::min(size, kImageHeaderLimit);
    if (!data || limit < kPldHeaderSize || std::memcmp(data, kPldHeaderText, sizeof kPldHeaderText) != 0)
        return false;
    // The text with its zero takes 20 bytes, so the version word fills bytes 20 to 23.
    version = qb::comm::ReadLe32(data + sizeof kPldHeaderText);
    return true;
}

bool ParseBitstreamHeader(const std::uint8_t* data, std::size_t size, HwImageEntry_T& entry)
{
    // Set before the checks, so present is 1 even for a bad header; success shows only in the
    // return value.
    entry.present = 1;
    if (!data)
        return false;
    const std::size_t limit = std::min(size, kImageHeaderLimit);
    struct Field {
        std::uint8_t key;
        char* text;
        std::size_t width;
    };
    const Field fields[] = {{'a', entry.designFile, sizeof entry.designFile},
                            {'b', entry.deviceType, sizeof entry.deviceType},
                            {'c', entry.buildDate, sizeof entry.buildDate},
                            {'d', entry.buildTime, sizeof entry.buildTime}};
    std::size_t pos = 0;
    for (const Field& f : fields) {
        const std::uint8_t* found = std::find(data + pos, data + limit, f.key);
        if (found == data + limit)
            return false;
        // Skips the key and the two length bytes, which are not used: the text ends at its zero.
        const std::size_t start = static_cast<std::size_t>(found - data) + 3;
        if (!CopyHeaderText(data, limit, start, f.text, f.width, pos))
            return false;
    }
    return pos < limit && data[pos] == 'e';
}

int ReadCeImageVersion(const std::string& path, int imageKind, bool pxa25x, std::uint16_t (&version)[2])
{
    const std::uint32_t load = CeImageLoadAddress(imageKind, pxa25x);
    return WithMappedFile(path, [&](const std::uint8_t* data, std::size_t size) {
        std::size_t offset = 0;
        return FindCeVersionFile(data, size, load, offset) && ParseVersionDefines(data + offset, size - offset, version);
    });
}

int ReadPldImageVersion(const std::string& path, std::uint32_t& version)
{
    // Covers a file that cannot be mapped, for which the parser does not run.
    version = 0;
    return WithMappedFile(path, [&](const std::uint8_t* data, std::size_t size) { return ParsePldHeader(data, size, version); });
}

int ReadBitstreamInfo(const std::string& path, HwImageEntry_T& entry)
{
    entry.present = 1;
    return WithMappedFile(path, [&](const std::uint8_t* data, std::size_t size) {
        return ParseBitstreamHeader(data, size, entry);
    });
}
