/*
 * Exercises path splitting, folder lookup, whole-file reads and writes, and memory mapping against
 * the real file system. Tests that create files build their paths from a TestFolder, and most
 * checks write through one function and read the result back through another, so a failure can lie
 * on either side. One test redirects the environment and another takes write permission from a
 * folder, so the order of their setup steps matters.
 */
#include "platform/Files.h"
#include "platform/MappedFile.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // The old value is copied before setenv runs, because the pointer from getenv may stop
        // being valid once the variable changes. had_ tells a variable that was unset from one
        // that was set to an empty string.
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { had_ ? (void)::setenv(name_, old_.c_str(), 1) : (void)::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(Files, PathPieces) {
    EXPECT_EQ(plat::JoinPath("/a/b", "c.txt"), "/a/b/c.txt");
    EXPECT_EQ(plat::JoinPath("/a/b/", "/c.txt"), "/a/b/c.txt");
    EXPECT_EQ(plat::JoinPath("", "c.txt"), "c.txt");
    EXPECT_EQ(plat::FolderOf("/a/b/c.txt"), "/a/b/");
    EXPECT_EQ(plat::FolderOf("c.txt"), "");
    EXPECT_EQ(plat::FileNameOf("/a/b/c.txt"), "c.txt");
    // Only the last dot of the last path piece counts: "c.tar.gz" gives ".gz", and the dot in
    // "a.d" belongs to a folder, so "noext" has no extension.
    EXPECT_EQ(plat::ExtensionOf("/a.d/b/c.tar.gz"), ".gz");
    EXPECT_EQ(plat::ExtensionOf("/a.d/b/noext"), "");
    EXPECT_TRUE(plat::IsAbsolutePath("/x"));
    EXPECT_FALSE(plat::IsAbsolutePath("x/y"));
    EXPECT_FALSE(plat::IsAbsolutePath(""));
}

TEST(Files, ProgramAndFolders) {
    const std::string exe = plat::ProgramPath();
    ASSERT_TRUE(plat::IsAbsolutePath(exe));
    EXPECT_TRUE(plat::FileExists(exe));
    EXPECT_EQ(plat::ProgramFolder(), plat::FolderOf(exe));
    EXPECT_EQ(plat::TempFolder().back(), '/');
    EXPECT_TRUE(plat::FreeDiskSpace(plat::TempFolder()).has_value());
    // An empty optional marks a failed query, which keeps it apart from a disk with zero bytes
    // free.
    EXPECT_FALSE(plat::FreeDiskSpace("/no/such/folder").has_value());
}

TEST(Files, DocumentsFolderFromUserDirsOrDefault) {
    qbtest::TestFolder dir;
    ScopedEnv home("HOME", dir.Path() + "home");
    ScopedEnv config("XDG_CONFIG_HOME", dir.Path() + "config");
    EXPECT_EQ(plat::ConfigFolder(), dir.Path() + "config/");
    // No user-dirs.dirs exists yet, so the default under HOME is used. The test never makes that
    // folder, so the next check shows that the call itself created it.
    EXPECT_EQ(plat::DocumentsFolder(), dir.Path() + "home/Documents/");
    EXPECT_TRUE(plat::FolderExists(dir.Path() + "home/Documents"));

    ASSERT_TRUE(plat::MakeFolders(dir.Path() + "config"));
    // The parser has to skip the comment line, strip the quotes and expand $HOME. The folder was
    // already asked for above, so the new answer also shows that the first one was not remembered.
    ASSERT_TRUE(plat::WriteFileAtomic(dir.Path() + "config/user-dirs.dirs",
                                      "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"));
    EXPECT_EQ(plat::DocumentsFolder(), dir.Path() + "home/Dokumente/");
}

TEST(Files, ReadWriteAppendAndList) {
    qbtest::TestFolder dir;
    const std::string path = dir.File("a/b/c.txt");
    EXPECT_TRUE(plat::MakeFolders(dir.File("a/b")));
    ASSERT_TRUE(plat::WriteFileAtomic(path, "hello"));
    ASSERT_TRUE(plat::AppendToFile(path, " world"));
    EXPECT_EQ(plat::ReadFileText(path), "hello world");
    EXPECT_EQ(plat::FileSize(path), 11u);
    EXPECT_EQ(plat::ReadFileText(path, 10), std::nullopt);   // over the limit
    EXPECT_EQ(plat::ReadFileText(dir.File("absent")), std::nullopt);
    EXPECT_EQ(plat::ListFolder(dir.File("a/b")), std::vector<std::string>{"c.txt"});
    EXPECT_TRUE(plat::RemoveFile(path));
    EXPECT_FALSE(plat::FileExists(path));
    EXPECT_FALSE(plat::RemoveFile(path));
}

TEST(Files, AtomicWriteKeepsPermissionsOfReplacedFile) {
    qbtest::TestFolder dir;
    const std::string path = dir.File("x");
    ASSERT_TRUE(plat::WriteFileAtomic(path, "1"));
    // A replacement made as a new file would come with that file's own mode, so a distinct mode is
    // set here to show that it is carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(plat::WriteFileAtomic(path, "2"));
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(Files, AtomicWriteInReadOnlyFolderFailsAndLeavesNothing) {
    qbtest::TestFolder dir;
    const std::string folder = dir.File("ro");
    ASSERT_TRUE(plat::MakeFolders(folder));
    ASSERT_TRUE(plat::WriteFileAtomic(folder + "/kept", "old"));
    ASSERT_EQ(::chmod((folder + "/kept").c_str(), 0644), 0);
    // Creating or renaming entries needs write permission on the folder, not on the file. The
    // check runs unprivileged because root is not stopped by mode bits.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    EXPECT_TRUE(qbtest::RunUnprivileged([&] {
        return !plat::WriteFileAtomic(folder + "/kept", "new") &&
               !plat::WriteFileAtomic(folder + "/fresh", "new") &&
               !plat::AppendToFile(folder + "/fresh", "new");
    }));
    EXPECT_EQ(plat::ListFolder(folder), std::vector<std::string>{"kept"});
    EXPECT_EQ(plat::ReadFileText(folder + "/kept"), "old");
}

TEST(MappedFile, EmptyAndNormalFiles) {
    qbtest::TestFolder dir;
    ASSERT_TRUE(plat::WriteFileAtomic(dir.File("empty"), ""));
    ASSERT_TRUE(plat::WriteFileAtomic(dir.File("data"), "0123456789"));

    plat::MappedFile empty;
    // mmap rejects a length of zero, so an empty file must count as open without a real mapping.
    ASSERT_TRUE(empty.Open(dir.File("empty")));
    EXPECT_TRUE(empty.IsOpen());
    EXPECT_EQ(empty.Size(), 0u);

    plat::MappedFile data;
    ASSERT_TRUE(data.Open(dir.File("data"), true));
    ASSERT_EQ(data.Size(), 10u);
    EXPECT_EQ(std::memcmp(data.Data(), "0123456789", 10), 0);
    // This changes the mapping only; the read after Close shows that the byte reached the file.
    data.MutableData()[0] = 'X';
    plat::MappedFile moved(std::move(data));
    EXPECT_FALSE(data.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    moved.Close();
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_EQ(plat::ReadFileText(dir.File("data")), "X123456789");

    plat::MappedFile missing;
    EXPECT_FALSE(missing.Open(dir.File("absent")));
    EXPECT_FALSE(missing.IsOpen());
    // A folder can be opened read-only on POSIX systems, so a successful open call alone must not
    // count as success.
    EXPECT_FALSE(missing.Open(dir.Path()));   // a folder
}

} // namespace
