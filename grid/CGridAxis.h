#pragma once
// The sizes of the rows (or columns) of a grid, for up to 2^31-1 items.
//
// Every item has a unit size and a multiplier (the line count of a packet
// grid row; 1 elsewhere); its size is their product and a size of 0 hides
// it. While sizes are uniform, or as long as no item was given a size of its
// own, nothing is stored per item. Otherwise one byte an item indexes a small
// table of sizes, in chunks made on the first non-default write. Every chunk
// and every block of 256 chunks keeps the sum of its sizes and its count of
// shown items, so the item at a pixel offset, the offset of an item and the
// next shown item are found without walking all items.

#include "grid/CChunkedBytes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace grid {

class CGridAxis {
public:
    static constexpr std::int32_t kMaxCount = 0x7FFFFFFF;

    explicit CGridAxis(int defaultSize = 20);

    std::int32_t Count() const { return count_; }
    // New items get the default size and multiplier 1.
    void SetCount(std::int32_t count);
    // Inserts one default item before index / removes the item at index.
    void Insert(std::int32_t index);
    void Erase(std::int32_t index);

    int DefaultSize() const { return defaultSize_; }
    // Items that never got a size of their own follow the default.
    void SetDefaultSize(int size);
    bool IsUniform() const { return uniform_; }
    // On: every unit size is the default and the per-item sizes are dropped.
    void SetUniform(bool uniform);
    // Whether any item holds a unit size of its own.
    bool HasOwnSizes() const { return ownSizes_; }

    int UnitSize(std::int32_t index) const
    {
        if (uniform_)
            return defaultSize_;
        const std::uint8_t slot = sizeIndex_.Get(index);
        return slot ? table_[slot] : defaultSize_;
    }
    int Multiplier(std::int32_t index) const { return multiplier_.Get(index); }
    int Size(std::int32_t index) const { return UnitSize(index) * Multiplier(index); }
    bool IsShown(std::int32_t index) const { return Size(index) > 0; }

    // Stores a unit size (ignored while uniform). Sizes are 0 to 32767.
    void SetUnitSize(std::int32_t index, int size);
    // The same over [first, first + count); with keepHidden set, items of
    // size 0 stay hidden. One pass, sums rebuilt once.
    void SetUnitSizes(std::int32_t first, std::int32_t count, int size, bool keepHidden = false);
    void SetMultiplier(std::int32_t index, int multiplier);
    // Bulk writes: while sums are deferred, SetUnitSizes stores the sizes
    // and only notes the chunks it touched; ending the deferral rebuilds
    // their sums once. Offsets, ItemAt and shown counts read from the sums,
    // so they wait until then.
    void DeferSums(bool defer);
    bool AreSumsDeferred() const { return deferSums_; }
    // Bulk set-up of unit sizes while sums are deferred: the slot that
    // stands for a size (0 the default size), and a chunk's slots as a
    // byte an item to write directly (null while uniform or not deferred).
    // Ending the deferral compacts the chunks handed out and rebuilds
    // their sums.
    std::uint8_t SizeSlot(int size);
    std::uint8_t* SlotChunk(std::int32_t chunk);
    // Gives chunks handed out their compact forms at once (their sums
    // still follow at the deferral's end).
    void CompactSlotChunks(std::int32_t first, std::int32_t last) { sizeIndex_.Compact(first, last); }
    // The unit size a slot stands for.
    int SlotSize(std::uint8_t slot) const { return slot ? table_[slot] : defaultSize_; }
    // Whether no item of the chunk holds a unit size of its own.
    bool IsDefaultSizeChunk(std::int32_t chunk) const { return uniform_ || sizeIndex_.IsDefaultChunk(chunk); }

    // Sum of the sizes of the items before index (index may be Count()).
    std::int64_t Offset(std::int32_t index) const;
    std::int64_t Total() const;
    // The item that holds the pixel offset, with its start; Count() past the
    // end, -1 for a negative offset.
    std::int32_t ItemAt(std::int64_t offset, std::int64_t* itemStart = nullptr) const;
    // The first shown item at index or after it (direction > 0), or at index
    // or before it (direction < 0); -1 when there is none.
    std::int32_t NextShown(std::int64_t index, int direction) const;
    std::int32_t ShownCount() const;

    // Bytes held for the items (chunks, sums and tables).
    std::size_t MemoryBytes() const;

private:
    static constexpr int kBlockBits = 8; // chunks per block of sums
    std::uint8_t SlotFor(int size);
    std::int32_t ChunkLength(std::int32_t chunk) const;
    void RecomputeChunk(std::int32_t chunk);
    void RecomputeBlock(std::int32_t block);
    void RebuildSums();
    void Adjust(std::int32_t index, int oldSize, int newSize);

    std::int32_t count_ = 0;
    int defaultSize_;
    bool uniform_ = false;
    bool ownSizes_ = false;
    std::vector<int> table_; // slot 0 stands for the default size
    CChunkedBytes sizeIndex_{0};
    CChunkedBytes multiplier_{1};
    std::vector<std::int64_t> chunkSum_;
    std::vector<std::int32_t> chunkShown_;
    std::vector<std::int64_t> blockSum_;
    std::vector<std::int32_t> blockShown_;
    bool deferSums_ = false;
    std::int32_t staleFirst_ = -1;   // chunks whose sums wait for the deferral's end
    std::int32_t staleLast_ = -1;
    std::int32_t slotFirst_ = -1;    // chunks handed out by SlotChunk
    std::int32_t slotLast_ = -1;
};

} // namespace grid
