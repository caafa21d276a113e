/*
 * Checks a raw trace header reply and copies it and the data blocks that follow into a file.
 * ReadRawTraceHeader turns the reply into sizes, Begin writes the header bytes and sets the
 * counters, and each accepted AddBlock writes one piece until the remaining count reaches 0. Begin
 * needs the header and payload of the same checked reply, since it writes headerLength bytes
 * without being told the payload's length.
 */
#include "comm/RawTraceDump.h"

#include "comm/DeviceCommands.h"
#include "platform/Files.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace qb::comm {

namespace {

constexpr char kHeaderMark[] = "Raw Trace Memor";   // 15 characters
constexpr std::uint32_t kFixedHeader = 256;

void SetError(std::string* error, const char* text)
{
    if (error) *error = text;
}

std::uint32_t Word(const std::uint8_t* payload, std::size_t offset)
{
    return ReadLe32(payload + offset);
}

} // namespace

bool IsRawTraceHeader(const std::uint8_t* payload, std::uint32_t length)
{
    const std::size_t mark = sizeof kHeaderMark - 1;
    return payload && length >= mark && std::memcmp(payload, kHeaderMark, mark) == 0;
}

std::optional<RawTraceHeader> ReadRawTraceHeader(const std::uint8_t* payload, std::uint32_t length, std::string* error)
{
    if (!IsRawTraceHeader(payload, length)) {
        SetError(error, "The raw trace header does not begin with \"Raw Trace Memor\".");
        return std::nullopt;
    }
    if (length < kFixedHeader) {
        SetError(error, "The raw trace header is shorter than 256 bytes.");
        return std::nullopt;
    }
    RawTraceHeader h;
    // Widened before adding, so the sum of two 32-bit sizes cannot wrap.
    h.traceSize = std::uint64_t{Word(payload, 72)} + Word(payload, 100);
    const std::uint32_t extra = Word(payload, 104);
    h.blockSize = Word(payload, 108);
    // The length test above keeps this subtraction from wrapping below 0. A 300-byte reply leaves
    // room for 44 extra bytes, so 45 is refused.
    if (extra > length - kFixedHeader) {
        SetError(error, "The raw trace header announces more bytes than it holds.");
        return std::nullopt;
    }
    h.headerLength = kFixedHeader + extra;
    // An empty trace may state any block size, as no block follows.
    if (h.traceSize > 0 && (h.blockSize == 0 || h.blockSize > kMaxPayload)) {
        SetError(error, "The raw trace header's block size is 0 or above the largest device message.");
        return std::nullopt;
    }
    return h;
}

CRawTraceDump::~CRawTraceDump() { Close(); }

bool CRawTraceDump::Begin(const std::string& path, const RawTraceHeader& header, const std::uint8_t* payload)
{
    Close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0) return false;
    if (!plat::WriteAll(fd_, payload, header.headerLength)) {
        Close();
        plat::RemoveFile(path);
        return false;
    }
    blockSize_ = header.blockSize;
    nextBlock_ = 0;
    remaining_ = header.traceSize;
    written_ = header.headerLength;
    expected_ = header.traceSize + header.headerLength;
    return true;
}

CRawTraceDump::Block CRawTraceDump::AddBlock(const std::uint8_t* payload, std::uint32_t length, std::string* error)
{
    if (fd_ < 0 || remaining_ == 0) {
        SetError(error, "A raw trace block came without a header or after the last block.");
        return Block::Refused;
    }
    // A trace of 2500 bytes in blocks of 1000 is taken as 1000, 1000 and 500. A longer payload is
    // accepted and its surplus ignored.
    const std::uint64_t take = remaining_ < blockSize_ ? remaining_ : blockSize_;
    if (!payload || length < take) {
        SetError(error, "A raw trace block is shorter than the bytes it has to carry.");
        return Block::Refused;
    }
    if (!plat::WriteAll(fd_, payload, static_cast<std::size_t>(take))) {
        SetError(error, "The raw trace file cannot be written.");
        return Block::Refused;
    }
    remaining_ -= take;
    written_ += take;
    ++nextBlock_;
    // Done leaves the file open; Close, the destructor or the next Begin closes it.
    return remaining_ == 0 ? Block::Done : Block::More;
}

void CRawTraceDump::Close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int CRawTraceDump::Percent() const
{
    if (expected_ == 0) return 100;
    // Multiplied before dividing, as written / expected alone would be 0 until the end: 1256 of
    // 2756 bytes gives 45.
    return static_cast<int>(written_ * 100 / expected_);
}

} // namespace qb::comm
