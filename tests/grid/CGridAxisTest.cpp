#include "grid/CChunkedBytes.h"
#include "grid/CGridAxis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using grid::CChunkedBytes;
using grid::CGridAxis;

namespace {

// A plain reference model of the axis to compare against.
struct Model {
    std::vector<int> unit, mult;
    int def;
    int Size(int i) const { return (unit[static_cast<std::size_t>(i)] < 0 ? def : unit[static_cast<std::size_t>(i)]) * mult[static_cast<std::size_t>(i)]; }
    std::int64_t Offset(int i) const
    {
        std::int64_t s = 0;
        for (int k = 0; k < i; ++k)
            s += Size(k);
        return s;
    }
};

void ExpectSame(const CGridAxis& axis, const Model& model)
{
    const int n = static_cast<int>(model.unit.size());
    ASSERT_EQ(axis.Count(), n);
    for (int i = 0; i <= n; i += 97)
        EXPECT_EQ(axis.Offset(i), model.Offset(i)) << i;
    EXPECT_EQ(axis.Total(), model.Offset(n));
    for (int i = 0; i < n; i += 101) {
        const std::int64_t at = model.Offset(i);
        if (model.Size(i) > 0) {
            EXPECT_EQ(axis.ItemAt(at), i);
        }
        int next = i;
        while (next < n && model.Size(next) == 0)
            ++next;
        EXPECT_EQ(axis.NextShown(i, 1), next < n ? next : -1) << i;
        int prev = i;
        while (prev >= 0 && model.Size(prev) == 0)
            --prev;
        EXPECT_EQ(axis.NextShown(i, -1), prev) << i;
    }
}

TEST(GridAxis, MatchesAPlainModelThroughEdits)
{
    const int n = 3 * CChunkedBytes::kChunkSize + 123;
    CGridAxis axis(20);
    axis.SetCount(n);
    Model model{std::vector<int>(n, -1), std::vector<int>(n, 1), 20};
    ExpectSame(axis, model);
    for (int i = 0; i < n; i += 2) {
        axis.SetUnitSize(i, 0);
        model.unit[static_cast<std::size_t>(i)] = 0;
    }
    ExpectSame(axis, model);
    axis.SetUnitSizes(100, 5000, 7, true);
    for (int i = 100; i < 5100; ++i)
        if (model.unit[static_cast<std::size_t>(i)] != 0)
            model.unit[static_cast<std::size_t>(i)] = 7;
    axis.SetMultiplier(5, 3);
    model.mult[5] = 3;
    axis.SetMultiplier(4097, 2);
    model.mult[4097] = 2;
    ExpectSame(axis, model);
    axis.Insert(4096);
    model.unit.insert(model.unit.begin() + 4096, -1);
    model.mult.insert(model.mult.begin() + 4096, 1);
    ExpectSame(axis, model);
    axis.Erase(10);
    model.unit.erase(model.unit.begin() + 10);
    model.mult.erase(model.mult.begin() + 10);
    ExpectSame(axis, model);
    axis.SetDefaultSize(11);
    model.def = 11;
    ExpectSame(axis, model);
}

TEST(GridAxis, HugeCountsStoreNothingPerItem)
{
    CGridAxis axis(20);
    axis.SetCount(CGridAxis::kMaxCount);
    EXPECT_EQ(axis.Count(), 0x7FFFFFFF);
    EXPECT_EQ(axis.Total(), std::int64_t{0x7FFFFFFF} * 20);
    EXPECT_EQ(axis.ItemAt(std::int64_t{2000000000} * 20 + 5), 2000000000);
    EXPECT_EQ(axis.Offset(0x7FFFFFFF), axis.Total());
    EXPECT_LT(axis.MemoryBytes(), 16u << 20);
    // Hiding a whole run costs its chunks, and the next shown row skips it.
    axis.SetUnitSizes(1000, 10000000, 0);
    EXPECT_EQ(axis.NextShown(1000, 1), 10001000);
    EXPECT_EQ(axis.NextShown(10000999, -1), 999);
    EXPECT_EQ(axis.ShownCount(), 0x7FFFFFFF - 10000000);
}

TEST(GridAxis, OffsetsAtTheEndOfWholeChunks)
{
    CGridAxis axis(3);
    EXPECT_EQ(axis.Offset(0), 0);
    EXPECT_EQ(axis.Total(), 0);
    EXPECT_EQ(axis.NextShown(0, 1), -1);
    axis.SetCount(CChunkedBytes::kChunkSize);
    EXPECT_EQ(axis.Offset(CChunkedBytes::kChunkSize), 3 * CChunkedBytes::kChunkSize);
}

TEST(GridAxis, UniformDropsPerItemSizes)
{
    CGridAxis axis(10);
    axis.SetCount(100);
    axis.SetUnitSize(3, 0);
    EXPECT_TRUE(axis.HasOwnSizes());
    axis.SetUniform(true);
    EXPECT_FALSE(axis.HasOwnSizes());
    EXPECT_EQ(axis.Size(3), 10);
    axis.SetUnitSize(3, 0); // ignored while uniform
    EXPECT_EQ(axis.Total(), 1000);
    EXPECT_EQ(axis.ItemAt(-1), -1);
    EXPECT_EQ(axis.ItemAt(1000), 100);
}

// Runs written with the sums deferred give the axis that immediate writes
// give, across chunks and blocks of chunks, once the deferral ends.
TEST(GridAxis, DeferredWritesEndAsImmediateOnes)
{
    const std::int32_t n = 300 * CChunkedBytes::kChunkSize + 17;   // more than one block of chunks
    struct Run {
        std::int32_t first, count;
        int size;
        bool keepHidden;
    };
    const std::vector<std::vector<Run>> cases = {
        {{5, 1, 0}},
        {{0, n, 0}, {8, 1, 20}, {n - 1, 1, 20}},   // hide all, show two far apart
        {{100, 9000, 0}, {4000, 300, 7, true}, {4100, 50, 9}},
        {{n - 10, 100, 0}, {-5, 10, 0}},   // clipped at both ends
        {{1000, 1200000, 0}, {1100000, 5, 30}},   // across the first block's end
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        CGridAxis now(20), later(20);
        now.SetCount(n);
        later.SetCount(n);
        later.DeferSums(true);
        for (const Run& r : cases[k]) {
            now.SetUnitSizes(r.first, r.count, r.size, r.keepHidden);
            later.SetUnitSizes(r.first, r.count, r.size, r.keepHidden);
        }
        later.SetUnitSize(3, 11);   // a single write among the deferred ones
        now.SetUnitSize(3, 11);
        later.DeferSums(false);
        EXPECT_FALSE(later.AreSumsDeferred());
        EXPECT_EQ(later.Total(), now.Total());
        EXPECT_EQ(later.ShownCount(), now.ShownCount());
        for (std::int32_t i = 0; i < n; i += 4093) {
            EXPECT_EQ(later.Offset(i), now.Offset(i)) << i;
            EXPECT_EQ(later.NextShown(i, 1), now.NextShown(i, 1)) << i;
            EXPECT_EQ(later.NextShown(i, -1), now.NextShown(i, -1)) << i;
            EXPECT_EQ(later.ItemAt(now.Offset(i)), now.ItemAt(now.Offset(i))) << i;
        }
    }
}

// Chunks of the default and one other value keep a bit an item; a third
// value, an insert or an erase turns them into a byte an item. Every
// sequence reads like a plain array of bytes.
TEST(ChunkedBytes, TwoValuedChunksReadLikeBytes)
{
    const std::int32_t n = 3 * CChunkedBytes::kChunkSize + 100;
    struct Op {
        char kind;   // 'f' fill, 's' set, 'i' insert, 'e' erase, 'r' resize
        std::int32_t first, count;
        std::uint8_t value;
    };
    const std::vector<std::vector<Op>> cases = {
        {{'f', 0, n, 7}, {'s', 5, 0, 0}, {'f', 4090, 20, 0}},   // two values in every chunk
        {{'f', 3, 9, 7}, {'f', 4000, 300, 7}, {'s', 4001, 0, 9}},   // a third value in the second chunk
        {{'f', 0, n, 7}, {'f', 0, CChunkedBytes::kChunkSize, 0}},   // a whole chunk back to the default
        {{'f', 1, 13, 7}, {'i', 2, 0, 0}, {'i', CChunkedBytes::kChunkSize - 1, 0, 0}, {'e', 0, 0, 0}},
        {{'f', 0, n, 5}, {'r', 4097, 0, 0}, {'r', n, 0, 0}},   // shrunk, then grown: the default again
        {{'s', CChunkedBytes::kChunkSize * 2 + 7, 0, 3}, {'e', CChunkedBytes::kChunkSize, 0, 0}},
    };
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        CChunkedBytes bytes(0);
        bytes.Resize(n);
        std::vector<std::uint8_t> model(static_cast<std::size_t>(n), 0);
        for (const Op& op : cases[k]) {
            switch (op.kind) {
            case 'f':
                bytes.Fill(op.first, op.count, op.value);
                std::fill(model.begin() + op.first, model.begin() + std::min(n, op.first + op.count), op.value);
                break;
            case 's':
                bytes.Set(op.first, op.value);
                model[static_cast<std::size_t>(op.first)] = op.value;
                break;
            case 'i':
                bytes.Insert(op.first);
                model.insert(model.begin() + op.first, 0);
                model.pop_back();
                bytes.Resize(n);
                break;
            case 'e':
                bytes.Erase(op.first);
                model.erase(model.begin() + op.first);
                model.push_back(0);
                bytes.Resize(n);
                break;
            case 'r':
                bytes.Resize(op.first);
                model.resize(static_cast<std::size_t>(op.first));
                model.resize(static_cast<std::size_t>(n), 0);
                break;
            }
        }
        ASSERT_EQ(bytes.Size(), n);
        for (std::int32_t i = 0; i < n; ++i)
            ASSERT_EQ(bytes.Get(i), model[static_cast<std::size_t>(i)]) << i;
        for (std::int32_t c = 0; c < bytes.ChunkCount(); ++c) {
            std::uint8_t other = 0;
            const std::int32_t counted = bytes.CountOther(c, CChunkedBytes::kChunkSize, &other);
            if (counted < 0)
                continue;
            std::int32_t expected = 0;
            for (std::int32_t i = c * CChunkedBytes::kChunkSize; i < std::min(n, (c + 1) * CChunkedBytes::kChunkSize); ++i)
                expected += model[static_cast<std::size_t>(i)] == other && other != 0;
            EXPECT_EQ(counted, expected) << "chunk " << c;
        }
    }
}

TEST(ChunkedBytes, TwoValuedChunksTakeABitAnItem)
{
    CChunkedBytes bytes(0);
    bytes.Resize(1000 * CChunkedBytes::kChunkSize);
    for (std::int32_t i = 0; i < bytes.Size(); i += 8)
        bytes.Set(i, 1);
    EXPECT_LT(bytes.MemoryBytes(), 1000u * CChunkedBytes::kChunkSize / 6);
    bytes.Set(3, 2);   // one chunk with a third value
    EXPECT_LT(bytes.MemoryBytes(), 1000u * CChunkedBytes::kChunkSize / 6 + CChunkedBytes::kChunkSize + 64);
    EXPECT_EQ(bytes.Get(3), 2);
    EXPECT_EQ(bytes.Get(8), 1);
    EXPECT_EQ(bytes.Get(9), 0);
}

TEST(ChunkedBytes, InsertAndEraseShiftAcrossChunks)
{
    CChunkedBytes bytes(0);
    bytes.Resize(2 * CChunkedBytes::kChunkSize);
    bytes.Set(CChunkedBytes::kChunkSize - 1, 9);
    EXPECT_TRUE(bytes.IsDefaultChunk(1));
    bytes.Insert(0);
    EXPECT_EQ(bytes.Get(CChunkedBytes::kChunkSize), 9);
    EXPECT_EQ(bytes.Size(), 2 * CChunkedBytes::kChunkSize + 1);
    bytes.Erase(0);
    EXPECT_EQ(bytes.Get(CChunkedBytes::kChunkSize - 1), 9);
    EXPECT_EQ(bytes.Get(CChunkedBytes::kChunkSize), 0);
    bytes.Resize(10);
    bytes.Resize(CChunkedBytes::kChunkSize);
    EXPECT_EQ(bytes.Get(CChunkedBytes::kChunkSize - 1), 0);
}

} // namespace
