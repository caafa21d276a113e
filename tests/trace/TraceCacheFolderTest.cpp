// Where the trace caches go by default: this user's own folder in the
// temporary folder, never one that another user made first.

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/io/TestFolder.h"
#include "trace/CTraceFile.h"
#include "trace/TraceCacheFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace trace_cache_folder_test {

// $TMPDIR pointed at a shared folder like /tmp (sticky, open to all) for one test.
struct SharedTmpdir {
    qbtest::TestFolder dir;
    std::string base = dir.File("tmp");
    std::string old;
    bool had = false;
    SharedTmpdir()
    {
        ::mkdir(base.c_str(), 0700);
        ::chmod(base.c_str(), 01777);
        if (const char* v = std::getenv("TMPDIR"))
            old = v, had = true;
        ::setenv("TMPDIR", base.c_str(), 1);
        tracefiles::SetTempFolder({});
    }
    ~SharedTmpdir() { had ? (void)::setenv("TMPDIR", old.c_str(), 1) : (void)::unsetenv("TMPDIR"); }
};

bool MakesACacheFile(std::string* folder)
{
    std::string path;
    const auto file = tracefiles::OpenNewCacheFile(tracefiles::kAnalyzerCachePrefix, path);
    *folder = plat::FolderOf(path);
    return file != nullptr;
}

TEST(TraceCacheFolder, EachUserHasItsOwn)
{
    SharedTmpdir tmp;
    // The first user made the folder every user used to share.
    ASSERT_EQ(::mkdir((tmp.base + "/QuorbitTemp").c_str(), 0755), 0);
    std::string folder;
    ASSERT_TRUE(MakesACacheFile(&folder));
    EXPECT_EQ(folder, tmp.base + "/QuorbitTemp-" + std::to_string(::getuid()) + "/");
    struct stat st{};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // A second user makes caches too, in a folder of its own.
    EXPECT_TRUE(qbtest::RunUnprivileged([&] {
        std::string theirs;
        return MakesACacheFile(&theirs) && theirs == tmp.base + "/QuorbitTemp-" + std::to_string(::getuid()) + "/";
    }));
}

TEST(TraceCacheFolder, AFolderOfAnotherUserIsRefusedWithTheCause)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs root to plant";
    SharedTmpdir tmp;
    const std::string planted = tmp.base + "/QuorbitTemp-65534";
    ASSERT_EQ(::mkdir(planted.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(planted.c_str(), 0777), 0);
    EXPECT_TRUE(qbtest::RunUnprivileged([&] {
        std::string logged;
        auto previous = plat::SetLogSink([&](plat::LogLevel, const std::string& text) { logged += text; });
        std::string folder;
        const bool made = MakesACacheFile(&folder);
        plat::SetLogSink(previous);
        return !made && logged.find("The folder " + planted + " belongs to another user (uid 0)") != std::string::npos;
    }));
    EXPECT_TRUE(plat::ListFolder(planted).empty());
}

} // namespace trace_cache_folder_test
