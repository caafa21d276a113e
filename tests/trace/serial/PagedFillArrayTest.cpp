// The layers' line storage: entries read as the fill value until written,
// sizing makes no page, and the sizes and values equal a std::vector's
// after the same operations, with or without a limit of plain pages (the
// rest packed), from one thread or several reading at once.

#include "trace/serial/CPagedFillArray.h"
#include "trace/serial/CSerialTraceFileHeader.h"
#include "trace/serial/CSerialTraceLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

namespace {

using Array = CPagedFillArray<std::uint32_t>;
constexpr std::size_t kPage = Array::kPageEntries;

TEST(PagedFillArrayTest, SizingMakesNoPageAndReadsTheFill)
{
    Array a;
    a.assign(100 * kPage + 3, 0xFFFFFFFFu);
    const Array& view = a;
    EXPECT_EQ(a.size(), 100 * kPage + 3);
    EXPECT_EQ(view[0], 0xFFFFFFFFu);
    EXPECT_EQ(view[100 * kPage + 2], 0xFFFFFFFFu);
    EXPECT_EQ(a.CommittedPages(), 0u);
    a[5 * kPage + 1] = 7;
    EXPECT_EQ(a.CommittedPages(), 1u);
    EXPECT_EQ(view[5 * kPage + 1], 7u);
    EXPECT_EQ(view[5 * kPage], 0xFFFFFFFFu);
    EXPECT_EQ(view[6 * kPage], 0xFFFFFFFFu);
}

// Each step done on the array and on a vector: both hold the same entries.
TEST(PagedFillArrayTest, OperationsEqualAVectors)
{
    struct Step {
        const char* name;
        void (*array)(Array&);
        void (*vector)(std::vector<std::uint32_t>&);
    };
    const std::size_t n = 2 * kPage + 10;
    const Step steps[] = {
        {"assign", [](Array& a) { a.assign(2 * kPage + 10, 9u); },
         [](std::vector<std::uint32_t>& v) { v.assign(2 * kPage + 10, 9u); }},
        {"write", [](Array& a) { a[kPage + 1] = 1; a[n - 1] = 2; },
         [](std::vector<std::uint32_t>& v) { v[kPage + 1] = 1; v[2 * kPage + 9] = 2; }},
        {"shrink into a written page", [](Array& a) { a.resize(2 * kPage + 5); },
         [](std::vector<std::uint32_t>& v) { v.resize(2 * kPage + 5); }},
        {"grow with the fill", [](Array& a) { a.resize(2 * kPage + 12, 9u); },
         [](std::vector<std::uint32_t>& v) { v.resize(2 * kPage + 12, 9u); }},
        {"grow with another value", [](Array& a) { a.resize(3 * kPage + 2, 4u); },
         [](std::vector<std::uint32_t>& v) { v.resize(3 * kPage + 2, 4u); }},
        {"shrink across pages", [](Array& a) { a.resize(kPage + 2); },
         [](std::vector<std::uint32_t>& v) { v.resize(kPage + 2); }},
        {"grow again", [](Array& a) { a.resize(2 * kPage, 9u); },
         [](std::vector<std::uint32_t>& v) { v.resize(2 * kPage, 9u); }},
        {"fill", [](Array& a) { std::fill(a.begin(), a.end(), 3u); },
         [](std::vector<std::uint32_t>& v) { std::fill(v.begin(), v.end(), 3u); }},
        {"clear and grow", [](Array& a) { a.clear(); a.resize(5, 0xFFFFFFFFu); },
         [](std::vector<std::uint32_t>& v) { v.clear(); v.resize(5, 0xFFFFFFFFu); }},
    };
    for (const std::size_t limit : {0, 1, 2}) {
        SCOPED_TRACE(limit);
        Array a;
        a.SetPlainPageLimit(limit);
        std::vector<std::uint32_t> v;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.array(a);
            step.vector(v);
            EXPECT_TRUE(a == v);
            const Array copy = a;
            EXPECT_EQ(static_cast<std::vector<std::uint32_t>>(copy), v);
            if (limit > 0) {
                EXPECT_LE(a.PlainPages(), limit);
            }
        }
    }
}

// Layer lines of every shape (runs of consecutive packets, links going
// back and forth, negative and extreme values, untouched pages) written
// in a random order under a limit of two plain pages: every read equals a
// vector's, and the packed pages of runs take a few bytes.
TEST(PagedFillArrayTest, PackedPagesReadAsTheyWereWritten)
{
    using Lines = CPagedFillArray<_SerialRemap_T>;
    constexpr std::size_t kPage = Lines::kPageEntries;
    const std::size_t n = 12 * kPage + 77;
    std::vector<_SerialRemap_T> expected(n, _SerialRemap_T{0, -1});
    std::mt19937 random(56);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t page = i / kPage;
        if (page == 3 || page == 10)
            continue;   // (never written)
        switch (page % 5) {
        case 0: expected[i] = {0, std::int32_t(i)}; break;   // consecutive
        case 1: expected[i] = {std::int32_t(i % 11), std::int32_t(i) + (i % 3 == 0 ? 7 : -5)}; break;
        case 2: expected[i] = {std::int32_t(random()), std::int32_t(random())}; break;
        case 3: expected[i] = {i % 2 ? INT32_MIN : INT32_MAX, i % 5 ? -1 : 0}; break;
        default:   // changes of -8 to +8 in either word, alone and repeated
            if (i % 16 < 8)   // (the first word down by 8, the second the same or down by 1)
                expected[i] = {i % 2 ? 0 : 8, std::int32_t(i / 2) - (i % 4 == 3 ? 1 : 0)};
            else
                expected[i] = {std::int32_t((i / 3) % 2 ? 8 : 0) + std::int32_t(i % 7 == 0 ? 7 : 0),
                               std::int32_t(i) + std::int32_t((i / 2) % 3 == 0 ? 8 : 0) -
                                   std::int32_t(i % 5 == 0 ? 8 : 0)};
            break;
        }
    }
    Lines lines;
    lines.assign(n, _SerialRemap_T{0, -1});
    lines.SetPlainPageLimit(2);
    // (pieces of 512 lines in a random order: every page packed and unpacked many times)
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < n; i += 512)
        order.push_back(i);
    std::shuffle(order.begin(), order.end(), random);
    for (const std::size_t from : order)
        for (std::size_t i = from; i < std::min(n, from + 512); ++i)
            if (!(expected[i] == _SerialRemap_T{0, -1}))
                lines[i] = expected[i];
    EXPECT_LE(lines.PlainPages(), 2u);
    EXPECT_EQ(lines.CommittedPages(), 11u);   // (12 full pages and a part, two never written)
    const Lines& view = lines;
    for (std::size_t i = 0; i < n; i += 1 + random() % 3)   // (reads unpack and pack pages again)
        ASSERT_EQ(view[i], expected[i]) << i;
    EXPECT_TRUE(lines == expected);
    // Consecutive packets: a page packs into a few bytes.
    Lines runs;
    runs.assign(4 * kPage, _SerialRemap_T{0, -1});
    runs.SetPlainPageLimit(1);
    for (std::size_t i = 0; i < 4 * kPage; ++i)
        runs[i] = {0, std::int32_t(i)};
    EXPECT_LT(runs.PageBytes(), kPage * sizeof(_SerialRemap_T) + 3 * 64);
    // A limit set later packs what is plain beyond it.
    Lines later;
    later.assign(3 * kPage, _SerialRemap_T{});
    for (std::size_t i = 0; i < 3 * kPage; ++i)
        later[i] = {1, std::int32_t(i * 3)};
    EXPECT_EQ(later.PlainPages(), 3u);
    later.SetPlainPageLimit(1);
    EXPECT_EQ(later.PlainPages(), 1u);
    for (std::size_t i = 0; i < 3 * kPage; ++i)
        ASSERT_EQ(later[i], (_SerialRemap_T{1, std::int32_t(i * 3)})) << i;
}

// Readers on several threads at once (the views and a save job): each reads
// what was written while the pages are packed and unpacked under it.
TEST(PagedFillArrayTest, ReadersOnSeveralThreadsShareTheLimit)
{
    const std::size_t n = 6 * kPage;
    Array a;
    a.assign(n, 0xFFFFFFFFu);
    a.SetPlainPageLimit(2);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = std::uint32_t(i * 7 + 1);
    const Array& view = a;
    std::vector<std::thread> readers;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&view, &wrong, t] {
            std::mt19937 random{std::uint32_t(t)};
            for (int k = 0; k < 300; ++k) {
                const std::size_t i = random() % n;
                wrong[std::size_t(t)] += view[i] != std::uint32_t(i * 7 + 1);
            }
        });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    EXPECT_LE(a.PlainPages(), 2u);
}

TEST(PagedFillArrayTest, LayersOfTenMillionPacketsAreSizedWithoutMemory)
{
    CSerialTraceFileHeader header;
    header.SetFirstSavedPacket(0);
    header.SetLastSavedPacket(10'000'000 - 1);
    header.SetCounter(serialfile::kCounterLink, 4'000'000);
    header.SetCounter(serialfile::kCounterSplit, 2'000'000);
    header.SetCounter(serialfile::kCounterTlp, 6'000'000);
    header.SetCounter(serialfile::kCounterPayLoad, 3'000'000);
    ASSERT_EQ(header.GetPacketCount(), 10'000'000u);
    CSerialTraceLayers layers;
    layers.Reset(header, {});
    EXPECT_EQ(layers.GetLinkLayer().size(), 14'000'000u);
    EXPECT_EQ(layers.GetSplitLayer().size(), 16'000'000u);
    EXPECT_EQ(layers.GetDataView().size(), 3'000'000u);
    EXPECT_EQ(layers.CachedBytes(), 0u);
    EXPECT_EQ(layers.GetSplitLayer()[15'999'999], (_SerialRemap_T{}));
    EXPECT_EQ(layers.GetDataView()[2'999'999], 0xFFFFFFFFu);
    // Lines no block holds make nothing.
    EXPECT_EQ(layers.CachedBytes(), 0u);
}

} // namespace
