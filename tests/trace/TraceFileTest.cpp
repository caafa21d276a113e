// The trace file stand-in: positioned transfers with 64-bit offsets, short
// reads, range and deny-write locks across opens, compression, and the page
// cache and on-demand tables over it.

#include "platform/io/TestFolder.h"
#include "trace/CTraceFile.h"
#include "trace/CTracePageCache.h"
#include "trace/CTraceTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed = 1)
{
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i * 7 + seed * 13 + (i >> 9));
    return v;
}

TEST(TraceFile, PositionedTransfersBeyondFourGigabytes)
{
    qbtest::TestFolder folder;
    CTraceFile file;
    ASSERT_TRUE(file.Open(folder.File("big.trc"), CTraceFile::kReadWrite | CTraceFile::kCreate));
    const std::uint64_t far = (std::uint64_t(5) << 30) + 17;   // past what 32 bits address
    const auto data = Pattern(4096);
    ASSERT_TRUE(file.WriteAt(far, data.data(), data.size())) << file.GetErrorText();
    std::uint64_t length = 0;
    ASSERT_TRUE(file.GetLength(length));
    EXPECT_EQ(length, far + data.size());
    std::vector<std::uint8_t> back(data.size());
    ASSERT_TRUE(file.ReadAt(far, back.data(), back.size()));
    EXPECT_EQ(back, data);
    // Nothing landed at the offset cut to 32 bits.
    std::uint8_t low[4096];
    ASSERT_TRUE(file.ReadAt(far & 0xFFFFFFFFu, low, sizeof low));
    EXPECT_EQ(std::accumulate(low, low + sizeof low, 0), 0);
}

TEST(TraceFile, ShortReadIsFalseWithoutTextAndSystemErrorsHaveOne)
{
    qbtest::TestFolder folder;
    CTraceFile file;
    ASSERT_TRUE(file.Open(folder.File("a.trc"), CTraceFile::kReadWrite | CTraceFile::kCreate));
    const auto data = Pattern(100);
    ASSERT_TRUE(file.WriteAt(0, data.data(), data.size()));
    std::uint8_t buffer[64];
    EXPECT_FALSE(file.ReadAt(60, buffer, sizeof buffer));   // reaches past the end
    EXPECT_EQ(file.GetErrorText(), "");
    EXPECT_TRUE(file.ReadAt(36, buffer, sizeof buffer));

    CTraceFile reader;
    ASSERT_TRUE(reader.Open(folder.File("a.trc"), CTraceFile::kRead));
    EXPECT_TRUE(reader.IsReadOnly());
    EXPECT_FALSE(reader.WriteAt(0, data.data(), 4));
    EXPECT_NE(reader.GetErrorText(), "");

    CTraceFile missing;
    EXPECT_FALSE(missing.Open(folder.File("none.trc"), CTraceFile::kRead));
    EXPECT_NE(missing.GetErrorText().find("No such file"), std::string::npos) << missing.GetErrorText();
    EXPECT_THROW(CTraceFile(folder.File("none.trc"), CTraceFile::kRead), CTraceFileError);
    EXPECT_FALSE(missing.ReadAt(0, buffer, 1));   // not open
    EXPECT_NE(missing.GetErrorText(), "");
}

TEST(TraceFile, ExclusiveCreateRefusesAnExistingFile)
{
    qbtest::TestFolder folder;
    CTraceFile first;
    ASSERT_TRUE(first.Open(folder.File("c.trc"), CTraceFile::kReadWrite | CTraceFile::kCreate | CTraceFile::kExclusive));
    CTraceFile second;
    EXPECT_FALSE(second.Open(folder.File("c.trc"), CTraceFile::kReadWrite | CTraceFile::kCreate | CTraceFile::kExclusive));
    EXPECT_NE(second.GetErrorText(), "");
}

TEST(TraceFile, DenyWriteKeepsOtherWritersOutButNotReaders)
{
    qbtest::TestFolder folder;
    const std::string path = folder.File("locked.trc");
    CTraceFile owner;
    ASSERT_TRUE(owner.Open(path, CTraceFile::kReadWrite | CTraceFile::kCreate | CTraceFile::kDenyWrite));
    const auto data = Pattern(512);
    ASSERT_TRUE(owner.WriteAt(0, data.data(), data.size())) << owner.GetErrorText();
    // A second write of the owner still works: its range went back under its own lock.
    ASSERT_TRUE(owner.WriteAt(100, data.data(), 10)) << owner.GetErrorText();
    EXPECT_TRUE(CTraceFile::IsLockedByOther(path));

    CTraceFile writer;
    EXPECT_FALSE(writer.Open(path, CTraceFile::kReadWrite));
    EXPECT_EQ(writer.GetErrorText(), "The file is in use by another program that denies writing to it");
    EXPECT_TRUE(writer.Open(path, CTraceFile::kRead | CTraceFile::kDenyWrite));   // readers may share
    std::uint8_t b[16];
    EXPECT_TRUE(writer.ReadAt(0, b, sizeof b));

    // A writer that opened earlier waits for the range, then gives up.
    owner.Close();
    writer.Close();
    CTraceFile early;
    ASSERT_TRUE(early.Open(path, CTraceFile::kReadWrite)) << early.GetErrorText();
    CTraceFile denier;
    ASSERT_TRUE(denier.Open(path, CTraceFile::kRead | CTraceFile::kDenyWrite));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(early.WriteAt(0, data.data(), 4));
    EXPECT_EQ(early.GetErrorText(), "The file is locked by another program");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    denier.Close();
    EXPECT_TRUE(early.WriteAt(0, data.data(), 4)) << early.GetErrorText();
    early.Close();
    EXPECT_FALSE(CTraceFile::IsLockedByOther(path));
}

TEST(TraceFile, TransfersOfOneFileDoNotInterleave)
{
    qbtest::TestFolder folder;
    CTraceFile file;
    ASSERT_TRUE(file.Open(folder.File("t.trc"), CTraceFile::kReadWrite | CTraceFile::kCreate | CTraceFile::kDenyWrite));
    const std::size_t kBlock = 40 * 1024;
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const auto data = Pattern(kBlock, t);
            for (int round = 0; round < 20; ++round)
                EXPECT_TRUE(file.WriteAt(t * kBlock, data.data(), data.size()));
        });
    for (auto& t : threads)
        t.join();
    for (unsigned t = 0; t < 4; ++t) {
        std::vector<std::uint8_t> back(kBlock);
        ASSERT_TRUE(file.ReadAt(t * kBlock, back.data(), back.size()));
        EXPECT_EQ(back, Pattern(kBlock, t));
    }
}

TEST(TraceFile, CompressAnswersWhatTheFileSystemDid)
{
    qbtest::TestFolder folder;
    CTraceFile file;
    ASSERT_TRUE(file.Open(folder.File("z.trc"), CTraceFile::kReadWrite | CTraceFile::kCreate));
    const bool compressed = file.Compress();
    // Whatever the file system says, the file still works, and a read-only
    // file is never compressed.
    const auto data = Pattern(64);
    EXPECT_TRUE(file.WriteAt(0, data.data(), data.size()));
    CTraceFile reader;
    ASSERT_TRUE(reader.Open(folder.File("z.trc"), CTraceFile::kRead));
    EXPECT_FALSE(reader.Compress());
    CTraceFile closed;
    EXPECT_FALSE(closed.Compress());
    (void)compressed;
}

TEST(TracePageCache, ServesRepeatedReadsFromMemoryWithinItsBound)
{
    qbtest::TestFolder folder;
    CTraceFile file;
    ASSERT_TRUE(file.Open(folder.File("p.trc"), CTraceFile::kReadWrite | CTraceFile::kCreate));
    const auto data = Pattern(10 * 1024);
    ASSERT_TRUE(file.WriteAt(0, data.data(), data.size()));
    CTracePageCache pages(&file, 1024, 4);
    std::uint8_t b[40];
    for (int round = 0; round < 3; ++round)
        for (std::uint64_t at = 0; at < 4096; at += 40) {
            const std::size_t n = std::min<std::uint64_t>(40, 4096 - at);
            ASSERT_TRUE(pages.Read(at, b, n));
            EXPECT_EQ(0, std::memcmp(b, data.data() + at, n));
        }
    auto s = pages.GetStats();
    EXPECT_EQ(s.misses, 4u);   // four pages, read once each
    EXPECT_GT(s.hits, 200u);
    // Walking ten pages through a cache of four evicts: every page misses again.
    pages.Invalidate();
    pages.ResetStats();
    for (std::uint64_t at = 0; at < data.size(); at += 1024)
        ASSERT_TRUE(pages.Read(at, b, 8));
    for (std::uint64_t at = 0; at < data.size(); at += 1024)
        ASSERT_TRUE(pages.Read(at, b, 8));
    EXPECT_EQ(pages.GetStats().misses, 20u);
    EXPECT_EQ(pages.GetStats().hits, 0u);
    // Past the end: false, no text.
    EXPECT_FALSE(pages.Read(data.size() - 4, b, 8));
    EXPECT_EQ(pages.GetErrorText(), "");
}

TEST(TracePageCache, WritesAndAGrowingFileNeverServeStaleBytes)
{
    qbtest::TestFolder folder;
    CTraceFile file;
    ASSERT_TRUE(file.Open(folder.File("g.trc"), CTraceFile::kReadWrite | CTraceFile::kCreate));
    CTracePageCache pages(&file, 256, 8);
    const auto first = Pattern(100, 1);
    ASSERT_TRUE(pages.Write(0, first.data(), first.size()));
    std::uint8_t b[100];
    ASSERT_TRUE(pages.Read(0, b, 100));   // a short last page is cached
    const auto second = Pattern(300, 2);
    ASSERT_TRUE(pages.Write(50, second.data(), second.size()));
    ASSERT_TRUE(pages.Read(0, b, 100));
    EXPECT_EQ(0, std::memcmp(b, first.data(), 50));
    EXPECT_EQ(0, std::memcmp(b + 50, second.data(), 50));
    // The file grows behind the cache (a block written directly).
    const auto third = Pattern(64, 3);
    ASSERT_TRUE(file.WriteAt(350, third.data(), third.size()));
    ASSERT_TRUE(pages.Read(350, b, 64));
    EXPECT_EQ(0, std::memcmp(b, third.data(), 64));
}

TEST(TracePageCache, ReadersDuringWritesSeeWholeRecords)
{
    // A download writes blocks of records while views read them: a record
    // read is either not there yet or complete, never half old, half new.
    qbtest::TestFolder folder;
    CTraceFile file;
    ASSERT_TRUE(file.Open(folder.File("d.trc"), CTraceFile::kReadWrite | CTraceFile::kCreate | CTraceFile::kDenyWrite));
    CTracePageCache pages(&file, 4096, 8);
    constexpr std::uint32_t kRecords = 4096, kBlock = 256, kSize = 40;
    std::atomic<bool> done{false};
    std::atomic<int> complete{0};
    std::thread writer([&] {
        std::vector<std::uint8_t> block(kBlock * kSize);
        for (std::uint32_t b = 0; b < kRecords / kBlock; ++b) {
            for (std::uint32_t r = 0; r < kBlock; ++r)
                std::memset(block.data() + r * kSize, static_cast<int>((b * kBlock + r) % 251 + 1), kSize);
            EXPECT_TRUE(pages.Write(std::uint64_t(b) * kBlock * kSize, block.data(), block.size()));
        }
        done = true;
    });
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&, t] {
            std::uint8_t record[kSize];
            std::uint32_t i = static_cast<std::uint32_t>(t) * 977;
            while (!done || complete.load() < 1000) {
                i = (i * 1103515245u + 12345u) % kRecords;
                if (!pages.Read(std::uint64_t(i) * kSize, record, kSize))
                    continue;   // not written yet
                for (std::uint32_t k = 1; k < kSize; ++k)
                    ASSERT_EQ(record[k], record[0]) << i;
                ASSERT_EQ(record[0], i % 251 + 1) << i;
                ++complete;
            }
        });
    writer.join();
    for (auto& r : readers)
        r.join();
    EXPECT_GE(complete.load(), 1000);
}

TEST(TraceTable, FindsEntriesByBinarySearchAndChecksOrder)
{
    qbtest::TestFolder folder;
    CTraceFile file;
    ASSERT_TRUE(file.Open(folder.File("t.trc"), CTraceFile::kReadWrite | CTraceFile::kCreate));
    std::vector<std::uint8_t> bytes(8 * 1000);
    for (std::uint32_t i = 0; i < 1000; ++i)
        FilterReply_T{100 + i * 10, 3}.ToBytes(bytes.data() + 8 * i);
    ASSERT_TRUE(file.WriteAt(64, bytes.data(), bytes.size()));
    CTracePageCache pages(&file, 512, 4);
    CFilterTable table(&pages, 64, 1000);
    EXPECT_EQ(table.Find(99), -1);
    EXPECT_EQ(table.Find(100), 0);
    EXPECT_EQ(table.Find(109), 0);
    EXPECT_EQ(table.Find(5095), 499);
    EXPECT_EQ(table.Find(0xFFFFFFFF), 999);
    FilterReply_T e;
    EXPECT_TRUE(table.Covers(5092, &e));
    EXPECT_EQ(e.first, 5090u);
    EXPECT_FALSE(table.Covers(5093));
    pages.ResetStats();
    table.Find(7777);
    const auto s = pages.GetStats();
    EXPECT_LE(s.hits + s.misses, 12u);   // log2(1000) probes, not a scan
    std::string error;
    std::uint32_t lastProgress = 0;
    EXPECT_TRUE(table.CheckOrder(error, [&](std::uint32_t done) { lastProgress = done; return true; }));
    EXPECT_EQ(lastProgress, 1000u);
    // An entry out of order, and a table cut by the end of the file.
    FilterReply_T{100 + 500 * 10 - 20, 3}.ToBytes(bytes.data() + 8 * 500);
    ASSERT_TRUE(pages.Write(64, bytes.data(), bytes.size()));
    EXPECT_FALSE(table.CheckOrder(error));
    EXPECT_EQ(error, tracefile::kUnsortedTableText);
    CFilterTable beyond(&pages, 64, 1001);
    FilterReply_T{100 + 500 * 10, 3}.ToBytes(bytes.data() + 8 * 500);
    ASSERT_TRUE(pages.Write(64, bytes.data(), bytes.size()));
    EXPECT_FALSE(beyond.CheckOrder(error));
    EXPECT_EQ(error, tracefile::kTruncatedText);
    EXPECT_FALSE(beyond.GetAt(1000, e));
    EXPECT_FALSE(beyond.GetAt(1001, e));
    // The progress callback stops the walk without an error.
    EXPECT_FALSE(table.CheckOrder(error, [](std::uint32_t) { return false; }));
    EXPECT_EQ(error, "");
}

} // namespace
