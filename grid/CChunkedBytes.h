#pragma once
// A byte per item for up to 2^31-1 items, kept in chunks of 4096 that are
// made on the first write of a value other than the default. An array of
// 100 million items that were never written costs one pointer per chunk.
// A chunk whose items hold the default and one other value keeps a bit per
// item (512 bytes); it turns into a byte per item when a third value comes.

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
        const std::uint8_t* chunk = chunks_[static_cast<std::size_t>(index >> kChunkBits)].get();
        const std::int32_t offset = index & (kChunkSize - 1);
        if (!chunk)
            return default_;
        if (chunk[0] == kDense)
            return chunk[kDenseData + offset];
        return (chunk[kBitData + (offset >> 3)] >> (offset & 7)) & 1 ? chunk[kOther] : default_;
    }
    void Set(std::int32_t index, std::uint8_t value);
    // Sets [first, first + count) in one pass.
    void Fill(std::int32_t first, std::int32_t count, std::uint8_t value);
    // Inserts one default item before index (index == Size() appends).
    void Insert(std::int32_t index);
    // Removes the item at index.
    void Erase(std::int32_t index);

    std::int32_t ChunkCount() const { return static_cast<std::int32_t>(chunks_.size()); }
    // Whether every item of the chunk reads the default (nothing is stored).
    bool IsDefaultChunk(std::int32_t chunk) const { return !chunks_[static_cast<std::size_t>(chunk)]; }
    // For a chunk kept a bit per item: how many of its first `length` items
    // read *other (the value besides the default); -1 for other chunks.
    std::int32_t CountOther(std::int32_t chunk, std::int32_t length, std::uint8_t* other) const;
    // Bytes held, chunks and their table.
    std::size_t MemoryBytes() const;

    // Bulk writes straight into the storage: the chunk's items as a byte
    // each (the chunk is made so first, holding what it held). Compact
    // afterwards gives such chunks back their compact forms.
    std::uint8_t* ItemBytes(std::int32_t chunk);
    // A chunk kept as a byte per item: its items; null for other chunks.
    const std::uint8_t* DenseItems(std::int32_t chunk) const
    {
        const std::uint8_t* c = chunks_[static_cast<std::size_t>(chunk)].get();
        return c && c[0] == kDense ? c + kDenseData : nullptr;
    }
    // Chunks [first, last] kept as a byte per item whose items hold only
    // the default are dropped; those that hold one other value besides get
    // a bit per item.
    void Compact(std::int32_t first, std::int32_t last);

private:
    // A chunk's block: a kind byte, then for a bit chunk the other value and
    // a bit per item, for a byte chunk a byte per item.
    using Chunk = std::unique_ptr<std::uint8_t[]>;
    static constexpr std::uint8_t kBits = 0;
    static constexpr std::uint8_t kDense = 1;
    static constexpr std::size_t kOther = 1;
    static constexpr std::size_t kBitData = 2;
    static constexpr std::size_t kDenseData = 1;
    static constexpr std::int32_t kBitBytes = kChunkSize / 8;

    // Storage for a value that is not the default: a bit chunk when there
    // is none, a byte chunk when a bit chunk holds another value.
    Chunk& Prepare(std::int32_t chunkIndex, std::uint8_t value);
    void MakeDense(Chunk& chunk) const;
    // Writes [offset, offset + count) of a prepared chunk.
    void Write(Chunk& chunk, std::int32_t offset, std::int32_t count, std::uint8_t value) const;

    std::vector<Chunk> chunks_;
    std::int32_t size_ = 0;
    std::uint8_t default_;
};

} // namespace grid
