#include "grid/CHistoryLog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <sys/stat.h>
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
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 1600u);
    std::set<std::string> bodies;
    for (const std::string& l : lines) bodies.insert(Body(l));
    EXPECT_EQ(bodies.size(), 1600u);
    EXPECT_EQ(bodies.count("worker 7 line 199" + std::string(50, 'x')), 1u);
}

} // namespace
