/*
 * Assembles a firmware image from a start payload and a run of numbered blocks. Begin checks the
 * announcement and allocates the staging buffer; AddBlock then appends to it, with received_ as
 * the write position and blocks_ as the index the next block must carry. A refused or empty block
 * changes neither the counters nor the buffer, so the expected index stays the same.
 */
#include "plugins/framework/DownloadControl.h"

#include "plugins/framework/BoardPlatform.h"

#include "comm/DeviceCommands.h"

#include <cstring>
#include <new>

namespace sim {

CDownloadControl::CDownloadControl(std::uint32_t destination, std::uint32_t size, std::uint32_t blockCount)
    : destination_(destination), size_(size), blockCount_(blockCount)
{
}

std::unique_ptr<CDownloadControl> CDownloadControl::Begin(const std::uint8_t* payload, std::uint32_t length)
{
    if (!payload || length != kStartPayload)
        return nullptr;
    const std::uint32_t destination = qb::comm::ReadLe32(payload);
    const std::uint32_t size = qb::comm::ReadLe32(payload + 4);
    const std::uint32_t blockCount = qb::comm::ReadLe32(payload + 8);
    if (size > kMaxImageSize)   // also keeps size + 12 inside 32 bits
        return nullptr;
    std::unique_ptr<CDownloadControl> upload(new (std::nothrow) CDownloadControl(destination, size, blockCount));
    if (!upload)
        return nullptr;
    upload->buffer_.reset(new (std::nothrow) std::uint8_t[upload->BufferSize()]);
    if (!upload->buffer_)
        return nullptr;
    qb::comm::WriteLe32(upload->buffer_.get(), size);
    // The tag's place stays zero until the last byte arrives, so an unfinished upload carries no
    // tag.
    std::memset(upload->buffer_.get() + 4 + size, 0, 8);
    return upload;
}

CDownloadControl::BlockResult CDownloadControl::AddBlock(const std::uint8_t* payload, std::uint32_t length)
{
    if (!payload || length < kBlockHeader)
        return BlockResult::Refused;
    if (qb::comm::ReadLe32(payload) != destination_ || qb::comm::ReadLe32(payload + 4) != blocks_)
        return BlockResult::Refused;
    const std::uint32_t data = length - kBlockHeader;
    if (data == 0)
        return BlockResult::Empty;
    // The subtraction cannot wrap, because received_ never passes size_: with 90 of 100 bytes
    // received, 10 more fit and 11 are refused.
    if (data > size_ - received_)
        return BlockResult::Refused;
    std::memcpy(buffer_.get() + 4 + received_, payload + kBlockHeader, data);
    received_ += data;
    ++blocks_;
    if (received_ == size_)
        std::memcpy(buffer_.get() + 4 + size_, kTag, 4);
    return BlockResult::Accepted;
}

std::uint32_t CDownloadControl::Percent() const
{
    if (size_ == 0)
        return 100;
    // Widened to 64 bits because received_ * 100 passes 32 bits from about 41 MiB on.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(received_) * 100 / size_);
}

} // namespace sim
