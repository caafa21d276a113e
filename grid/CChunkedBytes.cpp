#include "grid/CChunkedBytes.h"

#include <algorithm>
#include <cstring>

namespace grid {

void CChunkedBytes::Resize(std::int32_t size)
{
    if (size < 0)
        size = 0;
    const std::int32_t oldSize = size_;
    const std::size_t chunks = (static_cast<std::size_t>(size) + kChunkSize - 1) >> kChunkBits;
    chunks_.resize(chunks);
    size_ = size;
    // A shrunk last chunk keeps stale bytes past the end; reset them so a
    // later growth reads the default there.
    if (size < oldSize && (size & (kChunkSize - 1)) && chunks_.back()) {
        std::uint8_t* data = chunks_.back().get();
        std::memset(data + (size & (kChunkSize - 1)), default_, kChunkSize - (size & (kChunkSize - 1)));
    }
}

void CChunkedBytes::Reset()
{
    for (auto& chunk : chunks_)
        chunk.reset();
}

std::uint8_t* CChunkedBytes::MakeChunk(std::int32_t chunk)
{
    auto& slot = chunks_[static_cast<std::size_t>(chunk)];
    if (!slot) {
        slot.reset(new std::uint8_t[kChunkSize]);
        std::memset(slot.get(), default_, kChunkSize);
    }
    return slot.get();
}

void CChunkedBytes::Set(std::int32_t index, std::uint8_t value)
{
    const std::int32_t chunk = index >> kChunkBits;
    if (!chunks_[static_cast<std::size_t>(chunk)]) {
        if (value == default_)
            return;
        MakeChunk(chunk);
    }
    chunks_[static_cast<std::size_t>(chunk)][index & (kChunkSize - 1)] = value;
}

void CChunkedBytes::Fill(std::int32_t first, std::int32_t count, std::uint8_t value)
{
    std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(first) + count, size_);
    std::int64_t pos = std::max<std::int32_t>(first, 0);
    while (pos < end) {
        const std::int32_t chunk = static_cast<std::int32_t>(pos >> kChunkBits);
        const std::int32_t offset = static_cast<std::int32_t>(pos & (kChunkSize - 1));
        const std::int32_t run = static_cast<std::int32_t>(std::min<std::int64_t>(kChunkSize - offset, end - pos));
        auto& slot = chunks_[static_cast<std::size_t>(chunk)];
        if (value == default_ && run == kChunkSize)
            slot.reset();
        else if (slot || value != default_)
            std::memset(MakeChunk(chunk) + offset, value, static_cast<std::size_t>(run));
        pos += run;
    }
}

void CChunkedBytes::Insert(std::int32_t index)
{
    if (index < 0 || index > size_)
        return;
    Resize(size_ + 1);
    // Each chunk from the insertion point on shifts up by one; the byte that
    // falls off its end opens the next chunk.
    std::uint8_t carry = default_;
    const std::int32_t last = ChunkCount() - 1;
    for (std::int32_t c = index >> kChunkBits; c <= last; ++c) {
        const std::int32_t start = c == (index >> kChunkBits) ? (index & (kChunkSize - 1)) : 0;
        auto& slot = chunks_[static_cast<std::size_t>(c)];
        if (!slot) {
            if (carry != default_)
                MakeChunk(c)[start] = carry;
            carry = default_;
            continue;
        }
        std::uint8_t* data = slot.get();
        const std::uint8_t out = data[kChunkSize - 1];
        std::memmove(data + start + 1, data + start, static_cast<std::size_t>(kChunkSize - 1 - start));
        data[start] = carry;
        carry = out;
    }
}

void CChunkedBytes::Erase(std::int32_t index)
{
    if (index < 0 || index >= size_)
        return;
    const std::int32_t last = ChunkCount() - 1;
    for (std::int32_t c = index >> kChunkBits; c <= last; ++c) {
        const std::int32_t start = c == (index >> kChunkBits) ? (index & (kChunkSize - 1)) : 0;
        const std::uint8_t in = c < last ? Get((c + 1) << kChunkBits) : default_;
        auto& slot = chunks_[static_cast<std::size_t>(c)];
        if (!slot) {
            if (in != default_)
                MakeChunk(c)[kChunkSize - 1] = in;
            continue;
        }
        std::uint8_t* data = slot.get();
        std::memmove(data + start, data + start + 1, static_cast<std::size_t>(kChunkSize - 1 - start));
        data[kChunkSize - 1] = in;
    }
    Resize(size_ - 1);
}

std::size_t CChunkedBytes::MemoryBytes() const
{
    std::size_t bytes = chunks_.capacity() * sizeof(chunks_[0]);
    for (const auto& chunk : chunks_)
        if (chunk)
            bytes += kChunkSize;
    return bytes;
}

} // namespace grid
