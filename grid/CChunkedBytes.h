#pragma once
// A byte per item for up to 2^31-1 items, kept in chunks of 4096 that are
// made on the first write of a value other than the default. An array of
// 100 million items that were never written costs one pointer per chunk.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace grid {

class CChunkedBytes {
public:
    static constexpr int kChunkBits = 12;
    static constexpr std::int32_t kChunkSize = 1 << kChunkBits;

    explicit CChunkedBytes(std::uint8_t defaultValue = 0) : default_(defaultValue) {}

    std::uint8_t DefaultValue() const { return default_; }
    std::int32_t Size() const { return size_; }
    // New items get the default; items past the new end are dropped.
    void Resize(std::int32_t size);
    // Drops every chunk: all items read the default again.
    void Reset();

    std::uint8_t Get(std::int32_t index) const
    {
        const auto& chunk = chunks_[static_cast<std::size_t>(index >> kChunkBits)];
        return chunk ? chunk[index & (kChunkSize - 1)] : default_;
    }
    void Set(std::int32_t index, std::uint8_t value);
    // Sets [first, first + count) in one pass.
    void Fill(std::int32_t first, std::int32_t count, std::uint8_t value);
    // Inserts one default item before index (index == Size() appends).
    void Insert(std::int32_t index);
    // Removes the item at index.
    void Erase(std::int32_t index);

    std::int32_t ChunkCount() const { return static_cast<std::int32_t>(chunks_.size()); }
    // The chunk's bytes, or null while every item of it reads the default.
    const std::uint8_t* Chunk(std::int32_t chunk) const { return chunks_[static_cast<std::size_t>(chunk)].get(); }
    // Bytes held, chunks and their table.
    std::size_t MemoryBytes() const;

private:
    std::uint8_t* MakeChunk(std::int32_t chunk);

    std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
    std::int32_t size_ = 0;
    std::uint8_t default_;
};

} // namespace grid
