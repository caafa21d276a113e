#include "grid/CChunkedBytes.h"

#include <algorithm>
#include <bit>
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
    // A shrunk last chunk keeps stale items past the end; reset them so a
    // later growth reads the default there.
    const std::int32_t tail = size & (kChunkSize - 1);
    if (size < oldSize && tail && chunks_.back())
        Write(chunks_.back(), tail, kChunkSize - tail, default_);
}

void CChunkedBytes::Reset()
{
    for (Chunk& chunk : chunks_)
        chunk.reset();
}

CChunkedBytes::Chunk& CChunkedBytes::Prepare(std::int32_t chunkIndex, std::uint8_t value)
{
    Chunk& chunk = chunks_[static_cast<std::size_t>(chunkIndex)];
    if (value == default_)
        return chunk;
    if (!chunk) {
        chunk.reset(new std::uint8_t[kBitData + kBitBytes]);
        std::memset(chunk.get(), 0, kBitData + kBitBytes);
        chunk[0] = kBits;
        chunk[kOther] = value;
    } else if (chunk[0] == kBits && chunk[kOther] != value) {
        MakeDense(chunk);
    }
    return chunk;
}

void CChunkedBytes::MakeDense(Chunk& chunk) const
{
    Chunk bytes(new std::uint8_t[kDenseData + kChunkSize]);
    bytes[0] = kDense;
    const std::uint8_t* bits = chunk.get() + kBitData;
    for (std::int32_t i = 0; i < kChunkSize; ++i)
        bytes[kDenseData + i] = (bits[i >> 3] >> (i & 7)) & 1 ? chunk[kOther] : default_;
    chunk = std::move(bytes);
}

void CChunkedBytes::Write(Chunk& chunk, std::int32_t offset, std::int32_t count, std::uint8_t value) const
{
    if (!chunk || count <= 0)
        return;
    if (chunk[0] == kDense) {
        std::memset(chunk.get() + kDenseData + offset, value, static_cast<std::size_t>(count));
        return;
    }
    // A bit chunk: the bits of the run set (the other value) or cleared (the default).
    const bool set = value != default_;
    std::uint8_t* bits = chunk.get() + kBitData;
    auto one = [&](std::int32_t i) {
        const auto mask = static_cast<std::uint8_t>(1u << (i & 7));
        bits[i >> 3] = static_cast<std::uint8_t>(set ? bits[i >> 3] | mask : bits[i >> 3] & ~mask);
    };
    std::int32_t i = offset;
    const std::int32_t end = offset + count;
    for (; i < end && (i & 7); ++i)
        one(i);
    if (const std::int32_t whole = (end - i) >> 3; whole > 0) {
        std::memset(bits + (i >> 3), set ? 0xFF : 0x00, static_cast<std::size_t>(whole));
        i += whole << 3;
    }
    for (; i < end; ++i)
        one(i);
}

void CChunkedBytes::Set(std::int32_t index, std::uint8_t value)
{
    Write(Prepare(index >> kChunkBits, value), index & (kChunkSize - 1), 1, value);
}

void CChunkedBytes::Fill(std::int32_t first, std::int32_t count, std::uint8_t value)
{
    std::int64_t end = std::min<std::int64_t>(static_cast<std::int64_t>(first) + count, size_);
    std::int64_t pos = std::max<std::int32_t>(first, 0);
    while (pos < end) {
        const std::int32_t chunk = static_cast<std::int32_t>(pos >> kChunkBits);
        const std::int32_t offset = static_cast<std::int32_t>(pos & (kChunkSize - 1));
        const std::int32_t run = static_cast<std::int32_t>(std::min<std::int64_t>(kChunkSize - offset, end - pos));
        if (value == default_ && run == kChunkSize)
            chunks_[static_cast<std::size_t>(chunk)].reset();
        else
            Write(Prepare(chunk, value), offset, run, value);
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
        Chunk& chunk = chunks_[static_cast<std::size_t>(c)];
        if (!chunk) {
            if (carry != default_)
                Set(c << kChunkBits | start, carry);
            carry = default_;
            continue;
        }
        if (chunk[0] != kDense)
            MakeDense(chunk);
        std::uint8_t* data = chunk.get() + kDenseData;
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
        Chunk& chunk = chunks_[static_cast<std::size_t>(c)];
        if (!chunk) {
            if (in != default_)
                Set(c << kChunkBits | (kChunkSize - 1), in);
            continue;
        }
        if (chunk[0] != kDense)
            MakeDense(chunk);
        std::uint8_t* data = chunk.get() + kDenseData;
        std::memmove(data + start, data + start + 1, static_cast<std::size_t>(kChunkSize - 1 - start));
        data[kChunkSize - 1] = in;
    }
    Resize(size_ - 1);
}

std::int32_t CChunkedBytes::CountOther(std::int32_t chunk, std::int32_t length, std::uint8_t* other) const
{
    const std::uint8_t* c = chunks_[static_cast<std::size_t>(chunk)].get();
    if (!c || c[0] == kDense)
        return -1;
    length = std::clamp<std::int32_t>(length, 0, kChunkSize);
    const std::uint8_t* bits = c + kBitData;
    std::int32_t count = 0;
    std::int32_t i = 0;
    for (; i + 64 <= length; i += 64) {
        std::uint64_t word;
        std::memcpy(&word, bits + (i >> 3), sizeof word);
        count += std::popcount(word);
    }
    for (; i + 8 <= length; i += 8)
        count += std::popcount(static_cast<unsigned>(bits[i >> 3]));
    if (i < length)
        count += std::popcount(static_cast<unsigned>(bits[i >> 3] & ((1u << (length - i)) - 1)));
    if (other)
        *other = c[kOther];
    return count;
}

std::uint8_t* CChunkedBytes::ItemBytes(std::int32_t chunkIndex)
{
    Chunk& chunk = chunks_[static_cast<std::size_t>(chunkIndex)];
    if (!chunk) {
        chunk.reset(new std::uint8_t[kDenseData + kChunkSize]);
        chunk[0] = kDense;
        std::memset(chunk.get() + kDenseData, default_, kChunkSize);
    } else if (chunk[0] != kDense) {
        MakeDense(chunk);
    }
    return chunk.get() + kDenseData;
}

void CChunkedBytes::Compact(std::int32_t first, std::int32_t last)
{
    first = std::max<std::int32_t>(first, 0);
    last = std::min<std::int32_t>(last, ChunkCount() - 1);
    for (std::int32_t c = first; c <= last; ++c) {
        Chunk& chunk = chunks_[static_cast<std::size_t>(c)];
        if (!chunk || chunk[0] != kDense)
            continue;
        const std::uint8_t* items = chunk.get() + kDenseData;
        // (items past the end hold the default)
        std::int32_t i = 0;
        while (i < kChunkSize && items[i] == default_)
            ++i;
        if (i == kChunkSize) {
            chunk.reset();
            continue;
        }
        const std::uint8_t other = items[i];
        // A third value keeps the bytes (checked a block at a time).
        bool two = true;
        for (std::int32_t block = i & ~63; two && block < kChunkSize; block += 64) {
            bool ok = true;
            for (std::int32_t k = block; k < block + 64; ++k)
                ok &= items[k] == default_ || items[k] == other;
            two = ok;
        }
        if (!two)
            continue;
        Chunk bits(new std::uint8_t[kBitData + kBitBytes]);
        bits[0] = kBits;
        bits[kOther] = other;
        for (std::int32_t b = 0; b < kBitBytes; ++b) {
            const std::uint8_t* eight = items + b * 8;
            unsigned byte = 0;
            for (int k = 0; k < 8; ++k)
                byte |= static_cast<unsigned>(eight[k] == other) << k;
            bits[kBitData + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(byte);
        }
        chunk = std::move(bits);
    }
}

std::size_t CChunkedBytes::MemoryBytes() const
{
    std::size_t bytes = chunks_.capacity() * sizeof(chunks_[0]);
    for (const Chunk& chunk : chunks_)
        if (chunk)
            bytes += chunk[0] == kDense ? kDenseData + kChunkSize : kBitData + kBitBytes;
    return bytes;
}

} // namespace grid
