/*
 * Builds and recognises the messages for booting a device over the network: the device's EDBG boot
 * request, the TFTP packets, the header that describes an image, and the EDBG start command with
 * its answer. The functions share no state; each parser checks the size before it reads a byte and
 * rejects a mismatch. Byte 7 tells the EDBG messages apart: 0 in a boot request, 2 in the start
 * command and its answer.
 */
#include "comm/BootRequest.h"

#include "comm/DeviceCommands.h"

#include <cstring>

namespace qb::comm {
namespace {
constexpr std::size_t kPrefixAt = 37, kLettersAt = 41, kDigitsAt = 45, kFlagsAt = 54;
constexpr std::uint8_t kFlagBootMe = 0x40;

void PutBe16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}
void PutText(std::vector<std::uint8_t>& out, const char* text)
{
    // The extra byte copies the terminating zero, which TFTP needs to end each string.
    out.insert(out.end(), text, text + std::strlen(text) + 1);
}
}  // namespace

std::optional<BootRequest_T> ParseBootRequest(const void* data, std::size_t size)
{
    if (!data || size != kBootRequestSize)
        return std::nullopt;
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (std::memcmp(p, "EDBG", 4) != 0 || p[4] != 0xFF || p[7] != 0 || (p[kFlagsAt] & kFlagBootMe) == 0)
        return std::nullopt;
    BootRequest_T request;
    if (std::memcmp(p + kPrefixAt, "SAM_", 4) == 0)
        request.generation = kGenerationPxa25x;
    else if (std::memcmp(p + kPrefixAt, "XMC_", 4) == 0)
        request.generation = kGenerationPxa27x;
    else
        return std::nullopt;
    // Each letter gives four bits, its low nibble minus one modulo 16, so 'A' is 0 and 'P' is 15.
    // The loop runs backwards because the first letter is the lowest nibble: "ABCD" gives 0x3210.
    // With the digits "1234" (0x04D2) the serial number becomes 0x321004D2.
    std::uint32_t upper = 0;
    for (int i = 3; i >= 0; --i)
        upper = (upper << 4) | ((static_cast<std::uint32_t>(p[kLettersAt + i] & 0x0F) + 15u) & 0x0F);
    // Reading ends at the first non-digit or at the flags byte; no digits at all give 0.
    std::uint32_t lower = 0;
    for (std::size_t i = kDigitsAt; i < kFlagsAt && p[i] >= '0' && p[i] <= '9'; ++i)
        lower = lower * 10u + static_cast<std::uint32_t>(p[i] - '0');   // nine digits fit in 32 bits
    request.serialNumber = (upper << 16) | lower;
    return request;
}

std::vector<std::uint8_t> EncodeBootRequest(const std::string& prefix, const std::string& letters,
                                            const std::string& digits, std::uint8_t flags)
{
    std::vector<std::uint8_t> out(kBootRequestSize, 0);
    std::memcpy(out.data(), "EDBG", 4);
    out[4] = 0xFF;
    std::memcpy(out.data() + kPrefixAt, prefix.data(), std::min<std::size_t>(prefix.size(), 4));
    std::memcpy(out.data() + kLettersAt, letters.data(), std::min<std::size_t>(letters.size(), 4));
    // Up to ten digits are copied although the field holds nine, so a tenth lands in the flags
    // byte. The flags are then not written, and since '0' to '9' lack bit 0x40, ParseBootRequest
    // rejects the result.
    std::memcpy(out.data() + kDigitsAt, digits.data(), std::min<std::size_t>(digits.size(), kFlagsAt - kDigitsAt + 1));
    if (digits.size() <= kFlagsAt - kDigitsAt)
        out[kFlagsAt] = flags;
    return out;
}

std::vector<std::uint8_t> TftpWriteRequest()
{
    std::vector<std::uint8_t> out;
    PutBe16(out, kTftpWriteRequest);
    PutText(out, "boot.bin");
    PutText(out, "octet");
    return out;
}

std::vector<std::uint8_t> TftpErrorPacket()
{
    std::vector<std::uint8_t> out;
    PutBe16(out, kTftpError);
    PutBe16(out, 5);
    PutText(out, "Illegal TFTP operation");
    return out;
}

std::optional<std::uint16_t> ParseTftpAck(const void* data, std::size_t size)
{
    if (!data || size != 4)
        return std::nullopt;
    const auto* p = static_cast<const std::uint8_t*>(data);
    if (((p[0] << 8) | p[1]) != kTftpAck)
        return std::nullopt;
    // The block number is big-endian: bytes 0x01 0x02 give 258.
    return static_cast<std::uint16_t>((p[2] << 8) | p[3]);
}

std::vector<std::uint8_t> BuildNb0Header(std::uint32_t imageSize)
{
    std::vector<std::uint8_t> h(kNb0HeaderSize, 0);
    std::memcpy(h.data(), "N000FF\n", 7);
    WriteLe32(h.data() + 11, 1);
    WriteLe32(h.data() + 15, 0x80100000u);
    WriteLe32(h.data() + 19, imageSize);
    std::memcpy(h.data() + 23, "TRELAX_NB0_FILE", 15);
    // The sum covers the bytes from offset 15 to the end, so it must come after the address, size
    // and name are written. The signature, the checksum field itself and the value at 11 stay out
    // of it.
    std::uint32_t sum = 0;
    for (std::size_t i = 15; i < kNb0HeaderSize; ++i)
        sum += h[i];
    WriteLe32(h.data() + 7, sum);
    return h;
}

std::vector<std::uint8_t> EdbgStartCommand()
{
    std::vector<std::uint8_t> out(28, 0);
    std::memcpy(out.data(), "EDBG", 4);
    out[4] = 0xFF;
    out[5] = 0x10;
    out[6] = 0x00;
    out[7] = 0x02;
    return out;
}

bool IsEdbgStartAnswer(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    // The null and size tests come first, so the comparisons read only within the eight bytes.
    return p && size == 8 && std::memcmp(p, "EDBG", 4) == 0 && p[7] == 2;
}

}  // namespace qb::comm
