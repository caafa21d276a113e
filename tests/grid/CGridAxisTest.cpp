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

// Bulk writes straight into a chunk's bytes: the chunk holds what it held
// (bits, bytes or nothing), and compacting gives each chunk the form its
// items call for: nothing for the default only, a bit an item for one
// other value, a byte an item for more.
TEST(ChunkedBytes, ItemBytesKeepTheItemsAndCompactPicksTheForm)
{
    constexpr std::int32_t K = CChunkedBytes::kChunkSize;
    const std::int32_t n = 5 * K + 77;   // a last chunk in part
    struct Case {
        const char* name;
        std::int32_t chunk;
        std::vector<std::pair<std::int32_t, std::uint8_t>> writes;   // offsets in the chunk
        int form;   // 0 nothing stored, 1 a bit an item, 2 a byte an item
    } cases[] = {
        {"untouched", 0, {}, 0},
        {"written back to the default", 0, {{5, 0}}, 0},
        {"one other value", 1, {{0, 7}, {K - 1, 7}}, 1},
        {"a value over the bits it had", 2, {{3, 7}}, 1},
        {"a third value", 2, {{3, 9}}, 2},
        {"the bytes it had, made two-valued", 3, {{11, 7}}, 1},
        {"last chunk, past the end untouched", 5, {{76, 4}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CChunkedBytes bytes(0);
        bytes.Resize(n);
        std::vector<std::uint8_t> model(static_cast<std::size_t>(n), 0);
        const auto set = [&](std::int32_t i, std::uint8_t v) {
            bytes.Set(i, v);
            model[static_cast<std::size_t>(i)] = v;
        };
        set(2 * K + 100, 7);   // chunk 2 starts as bits
        set(3 * K + 10, 7);    // chunk 3 as bytes
        set(3 * K + 11, 8);
        std::uint8_t* items = bytes.ItemBytes(c.chunk);
        ASSERT_NE(items, nullptr);
        ASSERT_EQ(bytes.DenseItems(c.chunk), items);
        for (std::int32_t i = 0; i < K && c.chunk * K + i < n; ++i)
            ASSERT_EQ(items[i], model[static_cast<std::size_t>(c.chunk * K + i)]) << i;
        for (const auto& [offset, value] : c.writes) {
            items[offset] = value;
            model[static_cast<std::size_t>(c.chunk * K + offset)] = value;
        }
        bytes.Compact(c.chunk, c.chunk);
        for (std::int32_t i = 0; i < n; ++i)
            ASSERT_EQ(bytes.Get(i), model[static_cast<std::size_t>(i)]) << i;
        const int form = bytes.IsDefaultChunk(c.chunk) ? 0 : bytes.DenseItems(c.chunk) ? 2 : 1;
        EXPECT_EQ(form, c.form);
        if (form == 1) {
            std::uint8_t other = 0;
            std::int32_t expected = 0;
            const std::int32_t counted = bytes.CountOther(c.chunk, K, &other);
            for (std::int32_t i = c.chunk * K; i < std::min(n, (c.chunk + 1) * K); ++i)
                expected += model[static_cast<std::size_t>(i)] != 0;
            EXPECT_EQ(counted, expected);
        }
        // The chunks beside it stay as they were.
        EXPECT_EQ(bytes.DenseItems(3) != nullptr, c.chunk != 3 || c.form == 2);
        // A grown array reads the default past the old end.
        bytes.Resize(n + K);
        for (std::int32_t i = n; i < n + K; ++i)
            ASSERT_EQ(bytes.Get(i), 0) << i;
    }
}

// Unit sizes written by slot straight into chunks while the sums wait end
// as SetUnitSize would have left them: sizes, sums, shown items, and the
// chunks compacted.
TEST(GridAxis, SlotChunkWritesEndAsUnitSizeWrites)
{
    constexpr std::int32_t K = CChunkedBytes::kChunkSize;
    const std::int32_t n = 300 * K + 17;   // more than one block of chunks
    CGridAxis direct(20), plain(20);
    direct.SetCount(n);
    plain.SetCount(n);
    plain.SetUnitSize(K + 1, 9);   // a size of its own before the bulk writes
    direct.SetUnitSize(K + 1, 9);
    EXPECT_EQ(direct.SlotChunk(0), nullptr) << "only while the sums wait";
    direct.DeferSums(true);
    const std::uint8_t hidden = direct.SizeSlot(0);
    const std::uint8_t tall = direct.SizeSlot(45);
    EXPECT_EQ(direct.SizeSlot(20), 0) << "the default size";
    EXPECT_EQ(direct.SlotSize(hidden), 0);
    EXPECT_EQ(direct.SlotSize(tall), 45);
    EXPECT_TRUE(direct.HasOwnSizes());
    EXPECT_TRUE(direct.IsDefaultSizeChunk(7));
    EXPECT_FALSE(direct.IsDefaultSizeChunk(1));
    // Chunk 1 keeps its size at K + 1; chunk 2 hides every other item;
    // chunk 299 gets three sizes; the last one a single hidden item.
    std::uint8_t* c1 = direct.SlotChunk(1);
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(direct.SlotSize(c1[1]), 9);
    c1[5] = hidden;
    plain.SetUnitSize(K + 5, 0);
    std::uint8_t* c2 = direct.SlotChunk(2);
    for (std::int32_t i = 0; i < K; i += 2) {
        c2[i] = hidden;
        plain.SetUnitSize(2 * K + i, 0);
    }
    std::uint8_t* c299 = direct.SlotChunk(299);
    for (std::int32_t i = 0; i < K; i += 3) {
        c299[i] = i % 2 ? tall : hidden;
        plain.SetUnitSize(299 * K + i, i % 2 ? 45 : 0);
    }
    direct.SlotChunk(300)[16] = hidden;
    plain.SetUnitSize(300 * K + 16, 0);
    std::uint8_t* c3 = direct.SlotChunk(3);   // handed out, left as it was
    EXPECT_EQ(c3[0], 0);
    direct.DeferSums(false);
    EXPECT_EQ(direct.Total(), plain.Total());
    EXPECT_EQ(direct.ShownCount(), plain.ShownCount());
    for (std::int32_t i = 0; i < n; i += 1021) {
        ASSERT_EQ(direct.UnitSize(i), plain.UnitSize(i)) << i;
        ASSERT_EQ(direct.Offset(i), plain.Offset(i)) << i;
        ASSERT_EQ(direct.ItemAt(plain.Offset(i)), plain.ItemAt(plain.Offset(i))) << i;
        ASSERT_EQ(direct.NextShown(i, 1), plain.NextShown(i, 1)) << i;
    }
    for (std::int32_t i : {K + 1, K + 5, 2 * K, 2 * K + 1, 299 * K + 3, 299 * K + 6, 300 * K + 16})
        EXPECT_EQ(direct.UnitSize(i), plain.UnitSize(i)) << i;
    EXPECT_TRUE(direct.IsDefaultSizeChunk(3)) << "a chunk left at the default stores nothing";
    EXPECT_LE(direct.MemoryBytes(), plain.MemoryBytes());
    // While uniform nothing is handed out.
    CGridAxis uniform(20);
    uniform.SetCount(n);
    uniform.SetUniform(true);
    uniform.DeferSums(true);
    EXPECT_EQ(uniform.SlotChunk(0), nullptr);
    EXPECT_EQ(uniform.SizeSlot(5), 0);
    uniform.DeferSums(false);
    EXPECT_FALSE(uniform.HasOwnSizes());
}

} // namespace
