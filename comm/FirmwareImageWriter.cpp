/*
 * Builds small firmware images in memory that the image parsers accept, and writes them to disk.
 * Each Build function lays out the header that its parser looks for, so the layouts here and the
 * offsets in the readers must change together. WriteImage stores such a byte vector and makes the
 * folder first when it is absent.
 */
#include "comm/FirmwareImageWriter.h"

#include "platform/Files.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace qbfw {
namespace {

void PutLe32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    // Overwrites in place, so the vector must already reach at + 4.
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Append(std::vector<std::uint8_t>& out, const std::string& text, bool withZero)
{
    out.insert(out.end(), text.begin(), text.end());
    if (withZero)
        out.push_back(0);
}

// Filler bytes that never hold a header key.
void AppendPayload(std::vector<std::uint8_t>& out, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(0xF0 | (i & 0x0F)));
}

}  // namespace

std::vector<std::uint8_t> BuildCeImage(std::uint32_t loadAddress, std::uint16_t major, std::uint16_t minor)
{
    // The parts start at 96 (ROM header), 180 (file entry), 208 (name) and 220 (text). With no
    // module entries, the file entry directly follows the ROM header, where the parser expects it.
    constexpr std::size_t kRomHeader = 0x60, kRomHeaderSize = 84, kFileEntry = kRomHeader + kRomHeaderSize,
                          kName = kFileEntry + 28, kData = kName + 12;
    char text[96];
    // Two five-digit numbers give 58 characters, so the text is not cut and length is its true
    // size.
    const int length = std::snprintf(text, sizeof text, "#define VERSION_MAJOR %u\r\n#define VERSION_MINOR %u\r\n",
                                     static_cast<unsigned>(major), static_cast<unsigned>(minor));
    std::vector<std::uint8_t> image(kData + static_cast<std::size_t>(length), 0);
    // Rounds up to a multiple of 4: versions 1 and 0 give 220 + 50 = 270 bytes, padded to 272.
    image.resize((image.size() + 3) & ~std::size_t{3}, 0);
    std::memcpy(image.data() + 64, "ECEC", 4);
    PutLe32(image, 68, loadAddress + kRomHeader);
    PutLe32(image, kRomHeader + 16, 0);   // module entries
    PutLe32(image, kRomHeader + 48, 1);   // file entries
    PutLe32(image, kFileEntry + 12, static_cast<std::uint32_t>(length));   // real size
    PutLe32(image, kFileEntry + 16, static_cast<std::uint32_t>(length));   // stored size
    PutLe32(image, kFileEntry + 20, loadAddress + kName);
    PutLe32(image, kFileEntry + 24, loadAddress + kData);
    std::memcpy(image.data() + kName, "version.h", 10);
    std::memcpy(image.data() + kData, text, static_cast<std::size_t>(length));
    return image;
}

std::vector<std::uint8_t> BuildPldImage(std::uint32_t version, std::size_t payloadBytes)
{
    std::vector<std::uint8_t> image;
    Append(image, "Halvarex TRELAX PLD", true);
    // Grows the 20 bytes of text to 24 so that PutLe32 has room for the version.
    image.resize(24, 0);
    PutLe32(image, 20, version);
    AppendPayload(image, payloadBytes);
    return image;
}

std::vector<std::uint8_t> BuildBitstream(const std::string& design, const std::string& device, const std::string& date,
                                         const std::string& time, std::size_t payloadBytes)
{
    // No byte here may equal 'a', since the parser takes the first one it meets as the first key.
    std::vector<std::uint8_t> image = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    const std::pair<char, const std::string*> fields[] = {{'a', &design}, {'b', &device}, {'c', &date}, {'d', &time}};
    for (const auto& [key, text] : fields) {
        image.push_back(static_cast<std::uint8_t>(key));
        // The length counts the zero and goes out high byte first: "12:00:00" gives 00 09.
        const std::size_t length = text->size() + 1;
        image.push_back(static_cast<std::uint8_t>(length >> 8));
        image.push_back(static_cast<std::uint8_t>(length & 0xFF));
        Append(image, *text, true);
    }
    // This key must come right after the zero of the last text, the one place where the parser
    // checks for it.
    image.push_back('e');
    const std::size_t length = payloadBytes;
    for (int i = 3; i >= 0; --i)
        image.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    AppendPayload(image, payloadBytes);
    return image;
}

bool WriteImage(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::string folder = plat::FolderOf(path);
    if (!plat::FolderExists(folder) && !plat::MakeFolders(folder))
        return false;
    return plat::WriteFileAtomic(path, bytes.data(), bytes.size());
}

}  // namespace qbfw
