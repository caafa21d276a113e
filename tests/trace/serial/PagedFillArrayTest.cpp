// The layers' line storage: entries read as the fill value until written,
// sizing makes no page, and the sizes and values equal a std::vector's
// after the same operations.

#include "trace/serial/CPagedFillArray.h"
#include "trace/serial/CSerialTraceFileHeader.h"
#include "trace/serial/CSerialTraceLayers.h"

#include <gtest/gtest.h>

#include <cstdint>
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
    Array a;
    std::vector<std::uint32_t> v;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.array(a);
        step.vector(v);
        EXPECT_TRUE(a == v);
        const Array copy = a;
        EXPECT_EQ(static_cast<std::vector<std::uint32_t>>(copy), v);
    }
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
    EXPECT_EQ(layers.GetLinkLayer().CommittedPages() + layers.GetSplitLayer().CommittedPages() +
                  layers.GetDataView().CommittedPages(),
              0u);
    EXPECT_EQ(layers.GetSplitLayer()[15'999'999], (_SerialRemap_T{}));
    EXPECT_EQ(layers.GetDataView()[2'999'999], 0xFFFFFFFFu);
}

} // namespace
