#pragma once
// One firmware upload from the host: the announced size, block count and
// destination, and the staging buffer that receives the blocks. The buffer
// holds the image size (u32 LE), the image and, once the last byte arrived,
// the tag "HSAM", plus 4 spare bytes so that whole words can be read past
// the tag. Everything here comes from the wire and is checked before use.

#include <cstdint>
#include <memory>

namespace sim {

class CDownloadControl {
public:
    static constexpr std::uint32_t kStartPayload = 12;
    static constexpr std::uint32_t kBlockHeader = 8;
    static constexpr std::uint32_t kMaxImageSize = 64u << 20;   // 64 MiB

    enum class BlockResult { Accepted, Empty, Refused };

    // From a START payload {destination, size, block count}: null when the
    // payload is not exactly 12 bytes, the size is above kMaxImageSize (or
    // size + 12 overflows) or the buffer cannot be allocated.
    static std::unique_ptr<CDownloadControl> Begin(const std::uint8_t* payload, std::uint32_t length);

    // A BLOCK payload {destination, index, data...}. Refused when shorter
    // than 8 bytes, for another destination, out of order, or when its data
    // would pass the announced size (nothing is copied then). Exactly 8
    // bytes: ignored (Empty).
    BlockResult AddBlock(const std::uint8_t* payload, std::uint32_t length);

    // Every byte and every block announced has arrived.
    bool Complete() const { return received_ == size_ && blocks_ == blockCount_; }
    std::uint32_t Percent() const;

    std::uint32_t Destination() const { return destination_; }
    std::uint32_t Size() const { return size_; }
    std::uint32_t BlockCount() const { return blockCount_; }
    std::uint32_t Received() const { return received_; }
    std::uint32_t Blocks() const { return blocks_; }
    std::uint32_t BufferSize() const { return size_ + 12; }
    // The staging buffer (size word first) and the image after it.
    const std::uint8_t* Staged() const { return buffer_.get(); }
    const std::uint8_t* Image() const { return buffer_.get() + 4; }

private:
    CDownloadControl(std::uint32_t destination, std::uint32_t size, std::uint32_t blockCount);

    std::uint32_t destination_;
    std::uint32_t size_;
    std::uint32_t blockCount_;
    std::uint32_t received_ = 0;
    std::uint32_t blocks_ = 0;
    std::unique_ptr<std::uint8_t[]> buffer_;
};

} // namespace sim
