// The log bars' text file: CR LF before each entry, appended, buffered, and
// an unwritable file retried at the next line.
#include "panes/logs/LogFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the CR LF as written. A file that is missing gives an empty string too, so a
// test that needs to know the difference has to ask whether the file exists.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test a folder of its own, named by process and test, so that parallel runs cannot
// meet and leftovers of an aborted run are removed before the start.
class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("logs65-logfile-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(LogFileTest, TwoRunsAppendEachEntryOnItsOwnLine)
{
    const fs::path path = dir_ / "status.log";
    {
        // The scopes matter: the first object is flushed by hand, the second relies on its
        // destructor to write what is waiting.
        logs::CLogFile file;
        file.SetPath(path.string());
        ASSERT_TRUE(file.SetLogging(true));
        file.Append("[10:00:00] first");
        file.Append("[10:00:01] second");
        EXPECT_EQ(ReadAll(path), "");   // buffered until the flush
        EXPECT_TRUE(file.Flush());
    }
    {
        logs::CLogFile file;
        file.SetPath(path.string());
        ASSERT_TRUE(file.SetLogging(true));
        file.Append(" third");
    }   // written when the file goes
    // The line break comes before the entry, so the file begins with one and ends without one.
    // That is how the second run can append and still start on a new line.
    EXPECT_EQ(ReadAll(path), "\r\n[10:00:00] first\r\n[10:00:01] second\r\n third");
}

TEST_F(LogFileTest, NothingIsWrittenWhileLoggingIsOff)
{
    const fs::path path = dir_ / "status.log";
    logs::CLogFile file;
    file.SetPath(path.string());
    // An entry given while logging is off is dropped, not kept for later. Flush with nothing
    // waiting counts as success and does not create the file.
    file.Append("lost");
    EXPECT_FALSE(file.HasPending());
    EXPECT_TRUE(file.Flush());
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(LogFileTest, ControlCharactersCannotForgeEntries)
{
    const fs::path path = dir_ / "status.log";
    logs::CLogFile file;
    file.SetPath(path.string());
    ASSERT_TRUE(file.SetLogging(true));
    // CR and LF each become a question mark, as does the escape character, while the tab is kept.
    // The entry thus stays on one line and carries no terminal codes.
    file.Append("a\r\nforged\tb\x1b[2J");
    file.Flush();
    EXPECT_EQ(ReadAll(path), "\r\na??forged\tb?[2J");
}

TEST_F(LogFileTest, UnwritableFileIsTriedAgainOncePerFlush)
{
    logs::CLogFile file;
    int opens = 0;
    bool refuse = true;
    // Counts the attempts and refuses them on demand, with errno set as a failing open would leave
    // it. Once refuse is cleared the real open takes over.
    file.SetOpenFunctionForTesting([&](const char* p, int flags, mode_t mode) {
        ++opens;
        if (refuse) {
            errno = EACCES;
            return -1;
        }
        return ::open(p, flags, mode);
    });
    const fs::path path = dir_ / "status.log";
    file.SetPath(path.string());
    EXPECT_FALSE(file.SetLogging(true));   // at once, and refused
    EXPECT_EQ(opens, 1);
    // One attempt came from SetLogging and three come from these flushes, hence 4. A refusal does
    // not switch logging off.
    for (int i = 0; i < 3; ++i) {
        file.Append("line");
        EXPECT_FALSE(file.Flush());
    }
    EXPECT_EQ(opens, 4);
    EXPECT_TRUE(file.IsLogging());
    // A burst of lines in one turn: one attempt.
    for (int i = 0; i < 100; ++i) file.Append("burst");
    file.Flush();
    EXPECT_EQ(opens, 5);
    refuse = false;
    file.Append("late");
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(opens, 6);
    // Entries refused at a flush are not kept for the next one, so the file starts with the entry
    // that came after the recovery.
    EXPECT_EQ(ReadAll(path), "\r\nlate");   // earlier lines were shown, not written
}

TEST_F(LogFileTest, SymbolicLinkAndFolderAreRefused)
{
    const fs::path target = dir_ / "target.txt";
    { std::ofstream(target) << "keep"; }
    // The link points at an existing file that could be written, so the refusal has to come from
    // the link itself, and the target must keep its content even after Append and Flush.
    const fs::path link = dir_ / "status.log";
    fs::create_symlink(target, link);
    logs::CLogFile file;
    file.SetPath(link.string());
    EXPECT_FALSE(file.SetLogging(true));
    file.Append("x");
    file.Flush();
    EXPECT_EQ(ReadAll(target), "keep");
    file.SetPath(dir_.string());
    EXPECT_FALSE(file.SetLogging(true));
}

TEST_F(LogFileTest, NewNameContinuesInTheNewFile)
{
    const fs::path a = dir_ / "a.log", b = dir_ / "b.log";
    logs::CLogFile file;
    file.SetPath(a.string());
    ASSERT_TRUE(file.SetLogging(true));
    file.Append("one");
    // The change of path writes the waiting entry first; otherwise "one" would end up in b.log.
    file.SetPath(b.string());   // the waiting entry still goes to the old file
    file.SetLogging(true);
    file.Append("two");
    file.Flush();
    EXPECT_EQ(ReadAll(a), "\r\none");
    EXPECT_EQ(ReadAll(b), "\r\ntwo");
    struct stat st {};
    ASSERT_EQ(::stat(b.c_str(), &st), 0);
    // The mask strips the file type bits. A new log can be read and written by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
