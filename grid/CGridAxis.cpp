#include "grid/CGridAxis.h"

#include <algorithm>
#include <cstdlib>

namespace grid {

namespace {
constexpr int kBits = CChunkedBytes::kChunkBits;
constexpr std::int32_t kChunk = CChunkedBytes::kChunkSize;
} // namespace

CGridAxis::CGridAxis(int defaultSize) : defaultSize_(std::clamp(defaultSize, 0, 32767)), table_{0} {}

std::int32_t CGridAxis::ChunkLength(std::int32_t chunk) const
{
    return std::min<std::int32_t>(kChunk, count_ - (chunk << kBits));
}

void CGridAxis::RecomputeChunk(std::int32_t chunk)
{
    const std::int32_t length = ChunkLength(chunk);
    std::int64_t sum = 0;
    std::int32_t shown = 0;
    const bool ownSizes = !uniform_ && !sizeIndex_.IsDefaultChunk(chunk);
    const bool multipliers = !multiplier_.IsDefaultChunk(chunk);
    std::uint8_t other = 0;
    const std::int32_t others = ownSizes && !multipliers ? sizeIndex_.CountOther(chunk, length, &other) : -1;
    if (!ownSizes && !multipliers) {
        sum = static_cast<std::int64_t>(length) * defaultSize_;
        shown = defaultSize_ > 0 ? length : 0;
    } else if (others >= 0) {
        // Two sizes only: the default and one other, counted from the bits.
        const int otherSize = other ? table_[other] : defaultSize_;
        sum = static_cast<std::int64_t>(others) * otherSize + static_cast<std::int64_t>(length - others) * defaultSize_;
        shown = (otherSize > 0 ? others : 0) + (defaultSize_ > 0 ? length - others : 0);
    } else if (const std::uint8_t* slots = ownSizes && !multipliers ? sizeIndex_.DenseItems(chunk) : nullptr) {
        // A slot per item, multipliers 1: the sizes straight from the table.
        int sizes[256];
        for (std::size_t s = 0; s < 256; ++s)
            sizes[s] = s == 0 ? defaultSize_ : (s < table_.size() ? table_[s] : 0);
        for (std::int32_t i = 0; i < length; ++i) {
            const int size = sizes[slots[i]];
            sum += size;
            shown += size > 0;
        }
    } else {
        const std::int32_t start = chunk << kBits;
        for (std::int32_t i = 0; i < length; ++i) {
            const int size = Size(start + i);
            sum += size;
            shown += size > 0;
        }
    }
    chunkSum_[static_cast<std::size_t>(chunk)] = sum;
    chunkShown_[static_cast<std::size_t>(chunk)] = shown;
}

void CGridAxis::RecomputeBlock(std::int32_t block)
{
    const std::int32_t first = block << kBlockBits;
    const std::int32_t last = std::min<std::int32_t>(first + (1 << kBlockBits), static_cast<std::int32_t>(chunkSum_.size()));
    std::int64_t sum = 0;
    std::int32_t shown = 0;
    for (std::int32_t c = first; c < last; ++c) {
        sum += chunkSum_[static_cast<std::size_t>(c)];
        shown += chunkShown_[static_cast<std::size_t>(c)];
    }
    blockSum_[static_cast<std::size_t>(block)] = sum;
    blockShown_[static_cast<std::size_t>(block)] = shown;
}

void CGridAxis::RebuildSums()
{
    const std::size_t chunks = (static_cast<std::size_t>(count_) + kChunk - 1) >> kBits;
    chunkSum_.assign(chunks, 0);
    chunkShown_.assign(chunks, 0);
    const std::size_t blocks = (chunks + (1u << kBlockBits) - 1) >> kBlockBits;
    blockSum_.assign(blocks, 0);
    blockShown_.assign(blocks, 0);
    for (std::size_t c = 0; c < chunks; ++c)
        RecomputeChunk(static_cast<std::int32_t>(c));
    for (std::size_t b = 0; b < blocks; ++b)
        RecomputeBlock(static_cast<std::int32_t>(b));
    staleFirst_ = staleLast_ = -1;
}

void CGridAxis::DeferSums(bool defer)
{
    deferSums_ = defer;
    if (defer)
        return;
    if (slotFirst_ >= 0) {
        sizeIndex_.Compact(slotFirst_, slotLast_);
        slotFirst_ = slotLast_ = -1;
    }
    if (staleFirst_ < 0)
        return;
    const std::int32_t chunks = static_cast<std::int32_t>(chunkSum_.size());
    const std::int32_t last = std::min(staleLast_, chunks - 1);
    for (std::int32_t c = staleFirst_; c <= last; ++c)
        RecomputeChunk(c);
    for (std::int32_t b = staleFirst_ >> kBlockBits; b <= (last >> kBlockBits); ++b)
        RecomputeBlock(b);
    staleFirst_ = staleLast_ = -1;
}

void CGridAxis::SetCount(std::int32_t count)
{
    count = std::clamp<std::int32_t>(count, 0, kMaxCount);
    sizeIndex_.Resize(count);
    multiplier_.Resize(count);
    count_ = count;
    RebuildSums();
}

void CGridAxis::Insert(std::int32_t index)
{
    if (index < 0 || index > count_ || count_ == kMaxCount)
        return;
    sizeIndex_.Insert(index);
    multiplier_.Insert(index);
    ++count_;
    RebuildSums();
}

void CGridAxis::Erase(std::int32_t index)
{
    if (index < 0 || index >= count_)
        return;
    sizeIndex_.Erase(index);
    multiplier_.Erase(index);
    --count_;
    RebuildSums();
}

void CGridAxis::SetDefaultSize(int size)
{
    size = std::clamp(size, 0, 32767);
    if (size == defaultSize_)
        return;
    defaultSize_ = size;
    RebuildSums();
}

void CGridAxis::SetUniform(bool uniform)
{
    if (uniform == uniform_)
        return;
    uniform_ = uniform;
    if (uniform) {
        sizeIndex_.Reset();
        table_.assign(1, 0);
        ownSizes_ = false;
    }
    RebuildSums();
}

std::uint8_t CGridAxis::SlotFor(int size)
{
    if (size == defaultSize_)
        return 0;
    for (std::size_t i = 1; i < table_.size(); ++i)
        if (table_[i] == size)
            return static_cast<std::uint8_t>(i);
    if (table_.size() < 256) {
        table_.push_back(size);
        return static_cast<std::uint8_t>(table_.size() - 1);
    }
    // The table is full: the nearest size already in it stands in.
    std::size_t best = 1;
    for (std::size_t i = 2; i < table_.size(); ++i)
        if (std::abs(table_[i] - size) < std::abs(table_[best] - size))
            best = i;
    return static_cast<std::uint8_t>(best);
}

void CGridAxis::Adjust(std::int32_t index, int oldSize, int newSize)
{
    if (oldSize == newSize)
        return;
    const std::size_t chunk = static_cast<std::size_t>(index >> kBits);
    const std::size_t block = chunk >> kBlockBits;
    const int shownDelta = (newSize > 0) - (oldSize > 0);
    chunkSum_[chunk] += newSize - oldSize;
    chunkShown_[chunk] += shownDelta;
    blockSum_[block] += newSize - oldSize;
    blockShown_[block] += shownDelta;
}

void CGridAxis::SetUnitSize(std::int32_t index, int size)
{
    if (uniform_ || index < 0 || index >= count_)
        return;
    size = std::clamp(size, 0, 32767);
    const int before = Size(index);
    const std::uint8_t slot = SlotFor(size);
    if (slot)
        ownSizes_ = true;
    sizeIndex_.Set(index, slot);
    Adjust(index, before, Size(index));
}

void CGridAxis::SetUnitSizes(std::int32_t first, std::int32_t count, int size, bool keepHidden)
{
    if (uniform_ || count <= 0 || first >= count_)
        return;
    if (first < 0) {
        count += first;
        first = 0;
    }
    const std::int32_t end = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(first) + count, count_));
    size = std::clamp(size, 0, 32767);
    const std::uint8_t slot = SlotFor(size);
    if (slot)
        ownSizes_ = true;
    if (!keepHidden) {
        sizeIndex_.Fill(first, end - first, slot);
    } else {
        for (std::int32_t i = first; i < end; ++i)
            if (UnitSize(i) != 0)
                sizeIndex_.Set(i, slot);
    }
    const std::int32_t firstChunk = first >> kBits;
    const std::int32_t lastChunk = (end - 1) >> kBits;
    if (deferSums_) {
        staleFirst_ = staleFirst_ < 0 ? firstChunk : std::min(staleFirst_, firstChunk);
        staleLast_ = std::max(staleLast_, lastChunk);
        return;
    }
    for (std::int32_t c = firstChunk; c <= lastChunk; ++c)
        RecomputeChunk(c);
    for (std::int32_t b = firstChunk >> kBlockBits; b <= (lastChunk >> kBlockBits); ++b)
        RecomputeBlock(b);
}

std::uint8_t CGridAxis::SizeSlot(int size)
{
    if (uniform_)
        return 0;
    const std::uint8_t slot = SlotFor(std::clamp(size, 0, 32767));
    if (slot)
        ownSizes_ = true;
    return slot;
}

std::uint8_t* CGridAxis::SlotChunk(std::int32_t chunk)
{
    if (uniform_ || !deferSums_ || chunk < 0 || chunk >= sizeIndex_.ChunkCount())
        return nullptr;
    staleFirst_ = staleFirst_ < 0 ? chunk : std::min(staleFirst_, chunk);
    staleLast_ = std::max(staleLast_, chunk);
    slotFirst_ = slotFirst_ < 0 ? chunk : std::min(slotFirst_, chunk);
    slotLast_ = std::max(slotLast_, chunk);
    return sizeIndex_.ItemBytes(chunk);
}

void CGridAxis::SetMultiplier(std::int32_t index, int multiplier)
{
    if (index < 0 || index >= count_)
        return;
    const int before = Size(index);
    multiplier_.Set(index, static_cast<std::uint8_t>(std::clamp(multiplier, 0, 255)));
    Adjust(index, before, Size(index));
}

std::int64_t CGridAxis::Offset(std::int32_t index) const
{
    index = std::clamp<std::int32_t>(index, 0, count_);
    if (index == count_)
        return Total();
    const std::int32_t chunk = index >> kBits;
    const std::int32_t block = chunk >> kBlockBits;
    std::int64_t sum = 0;
    for (std::int32_t b = 0; b < block; ++b)
        sum += blockSum_[static_cast<std::size_t>(b)];
    for (std::int32_t c = block << kBlockBits; c < chunk; ++c)
        sum += chunkSum_[static_cast<std::size_t>(c)];
    const std::int32_t start = chunk << kBits;
    if ((uniform_ || sizeIndex_.IsDefaultChunk(chunk)) && multiplier_.IsDefaultChunk(chunk))
        return sum + static_cast<std::int64_t>(index - start) * defaultSize_;
    for (std::int32_t i = start; i < index; ++i)
        sum += Size(i);
    return sum;
}

std::int64_t CGridAxis::Total() const
{
    std::int64_t sum = 0;
    for (std::int64_t s : blockSum_)
        sum += s;
    return sum;
}

std::int32_t CGridAxis::ShownCount() const
{
    std::int64_t shown = 0;
    for (std::int32_t s : blockShown_)
        shown += s;
    return static_cast<std::int32_t>(shown);
}

std::int32_t CGridAxis::ItemAt(std::int64_t offset, std::int64_t* itemStart) const
{
    if (offset < 0)
        return -1;
    std::int64_t sum = 0;
    std::size_t block = 0;
    while (block < blockSum_.size() && sum + blockSum_[block] <= offset)
        sum += blockSum_[block++];
    if (block == blockSum_.size()) {
        if (itemStart)
            *itemStart = sum;
        return count_;
    }
    std::size_t chunk = block << kBlockBits;
    while (sum + chunkSum_[chunk] <= offset)
        sum += chunkSum_[chunk++];
    const std::int32_t start = static_cast<std::int32_t>(chunk << kBits);
    const std::int32_t end = start + ChunkLength(static_cast<std::int32_t>(chunk));
    std::int32_t i = start;
    const std::int32_t c32 = static_cast<std::int32_t>(chunk);
    if ((uniform_ || sizeIndex_.IsDefaultChunk(c32)) && multiplier_.IsDefaultChunk(c32) && defaultSize_ > 0) {
        i = start + static_cast<std::int32_t>((offset - sum) / defaultSize_);
        sum += static_cast<std::int64_t>(i - start) * defaultSize_;
    } else {
        for (; i < end; ++i) {
            const int size = Size(i);
            if (sum + size > offset)
                break;
            sum += size;
        }
    }
    if (itemStart)
        *itemStart = sum;
    return i;
}

std::int32_t CGridAxis::NextShown(std::int64_t index, int direction) const
{
    if (direction >= 0) {
        if (index < 0)
            index = 0;
        while (index < count_) {
            const std::int64_t chunk = index >> kBits;
            const std::int64_t block = chunk >> kBlockBits;
            if (blockShown_[static_cast<std::size_t>(block)] == 0) {
                index = (block + 1) << (kBlockBits + kBits);
                continue;
            }
            if (chunkShown_[static_cast<std::size_t>(chunk)] == 0) {
                index = (chunk + 1) << kBits;
                continue;
            }
            const std::int64_t end = std::min<std::int64_t>(count_, (chunk + 1) << kBits);
            for (; index < end; ++index)
                if (Size(static_cast<std::int32_t>(index)) > 0)
                    return static_cast<std::int32_t>(index);
        }
        return -1;
    }
    if (index >= count_)
        index = static_cast<std::int64_t>(count_) - 1;
    while (index >= 0) {
        const std::int64_t chunk = index >> kBits;
        const std::int64_t block = chunk >> kBlockBits;
        if (blockShown_[static_cast<std::size_t>(block)] == 0) {
            index = (block << (kBlockBits + kBits)) - 1;
            continue;
        }
        if (chunkShown_[static_cast<std::size_t>(chunk)] == 0) {
            index = (chunk << kBits) - 1;
            continue;
        }
        const std::int64_t start = chunk << kBits;
        for (; index >= start; --index)
            if (Size(static_cast<std::int32_t>(index)) > 0)
                return static_cast<std::int32_t>(index);
    }
    return -1;
}

std::size_t CGridAxis::MemoryBytes() const
{
    return sizeIndex_.MemoryBytes() + multiplier_.MemoryBytes() + table_.capacity() * sizeof(int)
        + chunkSum_.capacity() * sizeof(std::int64_t) + chunkShown_.capacity() * sizeof(std::int32_t)
        + blockSum_.capacity() * sizeof(std::int64_t) + blockShown_.capacity() * sizeof(std::int32_t);
}

} // namespace grid
