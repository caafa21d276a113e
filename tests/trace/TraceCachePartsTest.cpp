// The cache worker's building blocks: the block index and the temporary
// cache files.

#include "trace/CTraceCachedInfo.h"
#include "trace/TraceCacheFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

std::int64_t NextBlock(CTraceCachedInfo& index)
{
    std::uint32_t first = 0, last = 0;
    if (!index.GetNextMissingBlock(first, last))
        return -1;
    const std::int64_t block = CTraceCachedInfo::BlockOf(first);
    index.MarkRequested(block);
    return block;
}

TEST(TraceBlockIndex, SearchesUpwardThenDownwardAndCutsTheLastBlock)
{
    CTraceCachedInfo index(5000);   // blocks 0-4, the last one 904 samples
    EXPECT_EQ(index.GetBlockCount(), 5u);
    index.MarkRequested(2);
    EXPECT_EQ(NextBlock(index), 3);
    std::uint32_t first = 0, last = 0;
    ASSERT_TRUE(index.GetNextMissingBlock(first, last));
    EXPECT_EQ(first, 4096u);
    EXPECT_EQ(last, 4999u);          // cut to the samples
    index.MarkRequested(4);
    EXPECT_EQ(NextBlock(index), 1);  // none above: downward from the last requested
    EXPECT_EQ(NextBlock(index), 0);
    EXPECT_FALSE(index.IsAllRequested());
    EXPECT_EQ(NextBlock(index), -1);
    EXPECT_TRUE(index.IsAllRequested());
    ASSERT_TRUE(index.GetBlockRange(4, first, last));
    EXPECT_EQ(last, 4096u + 1023u);  // the full range is not cut
    EXPECT_FALSE(index.GetBlockRange(5, first, last));
    EXPECT_FALSE(index.GetBlockRange(-1, first, last));
}

TEST(TraceBlockIndex, WantedBlockGoesFirstAndIsClearedWhenCached)
{
    CTraceCachedInfo index(10 * 1024);
    index.MarkRequested(0);
    index.SetWanted(7);
    EXPECT_TRUE(index.IsWanted(7));
    EXPECT_EQ(NextBlock(index), 7);
    EXPECT_EQ(NextBlock(index), 8);   // then upward from the wanted one
    index.SetWanted(7);               // already requested: no jump
    EXPECT_EQ(NextBlock(index), 9);
    EXPECT_FALSE(index.MarkCached(3)); // never requested: not taken
    EXPECT_FALSE(index.IsCached(3));
    EXPECT_TRUE(index.MarkCached(7));
    EXPECT_FALSE(index.IsWanted(7));
    EXPECT_FALSE(index.MarkCached(7)); // twice: not counted again
    EXPECT_EQ(index.GetCachedCount(), 1u);
    index.SetWanted(99);               // outside: never found
    EXPECT_EQ(NextBlock(index), 6);    // downward from the last requested
}

TEST(TraceBlockIndex, CompleteWhenEveryBlockIsCached)
{
    CTraceCachedInfo index(2048);
    for (std::int64_t b = NextBlock(index); b >= 0; b = NextBlock(index))
        EXPECT_TRUE(index.MarkCached(b));
    EXPECT_TRUE(index.IsComplete());
    EXPECT_TRUE(index.IsCached(1));
    CTraceCachedInfo empty(0);
    EXPECT_EQ(empty.GetBlockCount(), 0u);
    EXPECT_EQ(NextBlock(empty), -1);
    CTraceCachedInfo huge(0xFFFFFFFFu);
    EXPECT_EQ(huge.GetBlockCount(), 4194304u);
    std::uint32_t first = 0, last = 0;
    huge.MarkRequested(4194302);
    ASSERT_TRUE(huge.GetNextMissingBlock(first, last));
    EXPECT_EQ(last, 0xFFFFFFFEu);   // the last sample number, cut without overflow
}

struct CacheFileFixture : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        char pattern[] = "/tmp/qb-tracefiles-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = std::string(pattern) + "/";
    }
    void TearDown() override
    {
        tracefiles::SetMakeTempForTesting(nullptr);
        std::filesystem::remove_all(folder);
    }
};

TEST_F(CacheFileFixture, MakesALockedFileWithThePrefix)
{
    tracefiles::CreatedFile made;
    ASSERT_TRUE(tracefiles::CreateLockedFile(folder, tracefiles::kAnalyzerCachePrefix, made));
    EXPECT_EQ(made.attempts, 1);
    EXPECT_EQ(made.path.rfind(folder + "@TRELAXtrace", 0), 0u);
    EXPECT_EQ(made.path.size(), folder.size() + 12 + 6);
    // A second open file cannot take the lock while the first holds it.
    const int other = ::open(made.path.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_FALSE(tracefiles::LockWholeFile(other));
    EXPECT_EQ(tracefiles::RemoveUnlockedFiles(folder, tracefiles::kAnalyzerCachePrefix), 0);
    EXPECT_TRUE(std::filesystem::exists(made.path));
    ::close(made.fd);   // the program ended without removing it
    EXPECT_TRUE(tracefiles::LockWholeFile(other));
    tracefiles::LockWholeFile(other, false);
    ::close(other);
    std::ofstream(folder + "@TRELAXSerialTraceABCDEF") << "x";
    std::ofstream(folder + "unrelated") << "x";
    EXPECT_EQ(tracefiles::RemoveUnlockedFiles(folder, tracefiles::kAnalyzerCachePrefix), 1);
    EXPECT_FALSE(std::filesystem::exists(made.path));
    EXPECT_TRUE(std::filesystem::exists(folder + "@TRELAXSerialTraceABCDEF"));
    EXPECT_TRUE(std::filesystem::exists(folder + "unrelated"));
}

TEST_F(CacheFileFixture, GivesUpAfterSixAttempts)
{
    int calls = 0;
    tracefiles::SetMakeTempForTesting([&calls](char* pattern) {
        ++calls;
        EXPECT_NE(std::strstr(pattern, "@TRELAXtraceXXXXXX"), nullptr);
        errno = EACCES;
        return -1;
    });
    tracefiles::CreatedFile made;
    EXPECT_FALSE(tracefiles::CreateLockedFile(folder, tracefiles::kAnalyzerCachePrefix, made));
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(made.attempts, 6);
    EXPECT_EQ(made.fd, -1);
}

} // namespace
