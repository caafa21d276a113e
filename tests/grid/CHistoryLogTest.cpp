#include "grid/CHistoryLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <csignal>
#include <cstdlib>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TempDir {
    TempDir()
    {
        char pattern[] = "/tmp/qb_history_log_XXXXXX";
        const char* made = ::mkdtemp(pattern);
        path = made ? made : "";
    }
    ~TempDir()
    {
        if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string path;
};

std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The text after the "yyyy-mm-dd hh:mm:ss " stamp.
std::string Body(const std::string& line) { return line.size() > 20 ? line.substr(20) : std::string(); }

TEST(HistoryLog, AppendsStampedLinesAcrossOpens)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string path = dir.path + "/status.log";
    grid::CHistoryLog log;
    EXPECT_FALSE(log.Write("nothing open"));
    ASSERT_TRUE(log.Open(path));
    EXPECT_TRUE(log.Write("first"));
    EXPECT_TRUE(log.Write("Z\xC3\xA4hler \xC3\xBC" "ber"));
    log.Close();
    EXPECT_FALSE(log.Write("closed"));
    ASSERT_TRUE(log.Open(path));
    EXPECT_TRUE(log.Write("third"));
    EXPECT_TRUE(log.Flush());
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Body(lines[0]), "first");
    EXPECT_EQ(Body(lines[1]), "Z\xC3\xA4hler \xC3\xBC" "ber");
    EXPECT_EQ(Body(lines[2]), "third");
    EXPECT_EQ(lines[0][4], '-');
    EXPECT_EQ(lines[0][13], ':');
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u) << "private to its owner";
}

TEST(HistoryLog, EscapesControlCharactersAndCutsLongLinesWhole)
{
    struct Case { std::string text, written; };
    const std::string three = "\xE2\x82\xAC";  // one 3-byte character
    const Case cases[] = {
        {"plain", "plain"},
        {"two\nlines", "two\\x0Alines"},               // no forged second entry
        {"cr\r\x1B[31mred", "cr\\x0D\\x1B[31mred"},    // no terminal sequences
        {"back\\slash", "back\\\\slash"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {std::string(5000, 'a'), std::string(4096, 'a')},
        {std::string(4095, 'a') + three, std::string(4095, 'a')},  // the character does not fit whole
        {std::string(4093, 'a') + three + "b", std::string(4093, 'a') + three},
        {std::string(4095, 'a') + "\n", std::string(4095, 'a')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(grid::CHistoryLog::Escape(c.text), c.written) << c.text.substr(0, 20);
        EXPECT_LE(grid::CHistoryLog::Escape(c.text).size(), grid::CHistoryLog::kMaxLineBytes);
    }
}

TEST(HistoryLog, APathThatIsNotAPlainFileOfOursIsRefused)
{
    TempDir dir;
    const std::string target = dir.path + "/target";
    { std::ofstream(target) << "keep\n"; }
    const std::string link = dir.path + "/link.log";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    grid::CHistoryLog log;
    EXPECT_FALSE(log.Open(link));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_FALSE(log.Write("x"));
    EXPECT_EQ(ReadLines(target), std::vector<std::string>{"keep"});
    EXPECT_FALSE(log.Open(dir.path));            // a folder
    EXPECT_FALSE(log.Open(dir.path + "/no/such/folder.log"));
    EXPECT_FALSE(log.Open(""));
    // A file made with wider rights becomes private.
    const std::string open = dir.path + "/open.log";
    { std::ofstream(open) << "old\n"; }
    ASSERT_EQ(::chmod(open.c_str(), 0644), 0);
    ASSERT_TRUE(log.Open(open));
    struct stat st {};
    ASSERT_EQ(::stat(open.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_TRUE(log.Write("new"));
    EXPECT_TRUE(log.Flush());
    const std::vector<std::string> lines = ReadLines(open);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "old");
}

TEST(HistoryLog, AFullFileIsMovedAsideAndBegunAnew)
{
    TempDir dir;
    const std::string path = dir.path + "/bounded.log";
    grid::CHistoryLog log;
    ASSERT_TRUE(log.Open(path, 1024));
    const int count = 60;
    for (int i = 0; i < count; ++i) ASSERT_TRUE(log.Write("line " + std::to_string(i) + std::string(80, '.')));
    EXPECT_TRUE(log.Flush());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_LE(st.st_size, 1024);
    ASSERT_EQ(::stat((path + ".1").c_str(), &st), 0);
    EXPECT_LE(st.st_size, 1024);
    EXPECT_EQ(st.st_mode & 077, 0u);
    // The newest lines, in order, across the two files; older ones are gone.
    std::vector<std::string> kept = ReadLines(path + ".1");
    for (const std::string& l : ReadLines(path)) kept.push_back(l);
    ASSERT_FALSE(kept.empty());
    EXPECT_LT(kept.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const int n = count - static_cast<int>(kept.size()) + static_cast<int>(i);
        EXPECT_EQ(Body(kept[i]), "line " + std::to_string(n) + std::string(80, '.'));
    }
    EXPECT_FALSE(std::ifstream(path + ".2").good());
}

TEST(HistoryLog, WorkersWritingAtOnceLeaveWholeLines)
{
    TempDir dir;
    const std::string path = dir.path + "/workers.log";
    grid::CHistoryLog log;
    ASSERT_TRUE(log.Open(path, 64 * 1024 * 1024));
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&log, w] {
            for (int i = 0; i < 200; ++i) log.Write("worker " + std::to_string(w) + " line " + std::to_string(i) + std::string(50, 'x'));
        });
    for (std::thread& t : workers) t.join();
    EXPECT_TRUE(log.Flush());
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 1600u);
    std::set<std::string> bodies;
    for (const std::string& l : lines) bodies.insert(Body(l));
    EXPECT_EQ(bodies.size(), 1600u);
    EXPECT_EQ(bodies.count("worker 7 line 199" + std::string(50, 'x')), 1u);
}

std::string Expected(int from, int to)
{
    std::string out;
    for (int i = from; i < to; ++i) out += "\r\nline " + std::to_string(i);
    return out;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lines gather in memory: far fewer writes than lines, and every line in
// the file once the log is flushed, closed or destroyed.
TEST(HistoryLog, LinesAreBufferedAndAllReachTheFileAtEachFlushPoint)
{
    TempDir dir;
    struct Case { const char* name; int lines; int until; };
    const Case cases[] = {{"flush", 2000, 0}, {"close", 3000, 1}, {"destroy", 5000, 2}, {"reopen", 100, 3}};
    for (const Case& c : cases) {
        const std::string path = dir.path + "/" + c.name + ".log";
        {
            grid::CHistoryLog log;
            log.SetForm(grid::CHistoryLog::Form::Plain);
            ASSERT_TRUE(log.Open(path, 64 * 1024 * 1024));
            for (int i = 0; i < c.lines; ++i) ASSERT_TRUE(log.Write("line " + std::to_string(i)));
            EXPECT_TRUE(log.HasPending()) << c.name;
            EXPECT_LT(log.WriteCalls(), static_cast<std::uint64_t>(c.lines) / 50) << c.name;
            if (c.until == 0) EXPECT_TRUE(log.Flush());
            if (c.until == 1) log.Close();
            if (c.until == 3) ASSERT_TRUE(log.Open(dir.path + "/other.log"));
            if (c.until != 2) {
                EXPECT_FALSE(log.HasPending()) << c.name;
                EXPECT_EQ(Bytes(path), Expected(0, c.lines).substr(2)) << c.name;
            }
        }
        EXPECT_EQ(Bytes(path), Expected(0, c.lines).substr(2)) << c.name;
    }
}

// A line that comes a second or more after the oldest waiting one takes
// the waiting lines to the file with it.
TEST(HistoryLog, ALineASecondAfterTheFirstWaitingOneFlushes)
{
    TempDir dir;
    const std::string path = dir.path + "/late.log";
    grid::CHistoryLog log;
    ASSERT_TRUE(log.Open(path));
    ASSERT_TRUE(log.Write("early"));
    ASSERT_TRUE(log.Write("soon after"));
    EXPECT_EQ(Bytes(path), "");
    ::usleep(static_cast<useconds_t>(grid::CHistoryLog::kFlushAfterMs + 50) * 1000);
    ASSERT_TRUE(log.Write("late"));
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Body(lines[2]), "late");
    EXPECT_EQ(log.WriteCalls(), 1u);
}

// The lines waiting when the file is moved aside end the older file.
TEST(HistoryLog, NothingWaitingIsLostWhenTheFileIsMovedAside)
{
    TempDir dir;
    const std::string path = dir.path + "/rotate.log";
    grid::CHistoryLog log;
    log.SetForm(grid::CHistoryLog::Form::Plain);
    ASSERT_TRUE(log.Open(path, 100 * 1024));
    const int count = 20000;   // about 220 kB: moved aside twice
    for (int i = 0; i < count; ++i) ASSERT_TRUE(log.Write("line " + std::to_string(i)));
    log.Close();
    const std::string older = Bytes(path + ".1"), newer = Bytes(path);
    ASSERT_FALSE(older.empty());
    ASSERT_FALSE(newer.empty());
    EXPECT_LE(older.size(), 100u * 1024);
    EXPECT_LE(newer.size(), 100u * 1024);
    // Each file starts at a whole line and the two join without a gap.
    const std::size_t lead = older.compare(0, 2, "\r\n") == 0 ? 2 : 0;
    ASSERT_EQ(older.compare(lead, 5, "line "), 0);
    const int first = std::atoi(older.c_str() + lead + 5);
    EXPECT_EQ(older + newer, Expected(first, count).substr(2 - lead));
}

// The crash handler's flush, from a signal handler of a crashing process.
TEST(HistoryLog, TheCrashFlushWritesWhatWaitsFromASignalHandler)
{
    TempDir dir;
    const std::string path = dir.path + "/crash.log";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        static grid::CHistoryLog* log = new grid::CHistoryLog;
        log->SetForm(grid::CHistoryLog::Form::Plain);
        if (!log->Open(path)) ::_exit(3);
        for (int i = 0; i < 500; ++i) log->Write("line " + std::to_string(i));
        if (!log->HasPending()) ::_exit(4);
        struct sigaction sa {};
        sa.sa_handler = [](int) {
            grid::CHistoryLog::FlushAllForCrash();
            ::_exit(0);
        };
        ::sigaction(SIGUSR1, &sa, nullptr);
        ::raise(SIGUSR1);
        ::_exit(5);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Bytes(path), Expected(0, 500).substr(2));
}

} // namespace
