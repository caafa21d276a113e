// The explorer's steps and replay files: what is written reads back the
// same, escapes and all, and a bad file is refused with its cause.

#include "tools/explorer/Steps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using explorer::FormatStep;
using explorer::ParseStep;
using explorer::Step;

struct Written {
    Step step;
    const char* line;   // as written by hand
};

class StepLines : public ::testing::TestWithParam<Written> {};

TEST_P(StepLines, WriteAndReadBack)
{
    EXPECT_EQ(FormatStep(GetParam().step), GetParam().line);
    const std::optional<Step> read = ParseStep(GetParam().line);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepLines,
    ::testing::Values(Written{{"click", "main/Grid#0", {"500", "250", "1", "0"}}, "click\tmain/Grid#0\t500\t250\t1\t0"},
                      Written{{"menu", "main", {"File", "Save As..."}}, "menu\tmain\tFile\tSave As..."},
                      Written{{"type", "modal:QDialog/QLineEdit#0", {"", "enter"}}, "type\tmodal:QDialog/QLineEdit#0\t\tenter"},
                      Written{{"type", "main/e#1", {"a\tb\nc\\d\re", "none"}}, "type\tmain/e#1\ta\\tb\\nc\\\\d\\re\tnone"},
                      Written{{"type", "main/e#1", {"Grüße ☃", "tab"}}, "type\tmain/e#1\tGrüße ☃\ttab"},
                      Written{{"mdi", "main", {}}, "mdi\tmain"}));

TEST(StepLines, RefusesWhatIsNoStep)
{
    for (const char* bad : {"", "click", "\tmain", "type\tmain\tbad \\x escape", "type\tmain\tends in \\"})
        EXPECT_FALSE(ParseStep(bad)) << bad;
}

class ReplayFile : public ::testing::Test {
protected:
    void TearDown() override { std::remove(path.c_str()); }
    void Write(const std::string& text)
    {
        std::ofstream(path) << text;
    }
    std::string path = "/tmp/qb-explorer-steps-" + std::to_string(::getpid()) + ".replay";
};

TEST_F(ReplayFile, ReadsWhatWasWrittenAndSkipsNotes)
{
    explorer::Walk walk{42, "pcie", {{"key", "main", {"16777216", "0"}}, {"menu", "main", {"Help", "About..."}}}};
    ASSERT_TRUE(explorer::WriteWalk(path, walk, {"fails: signal 11"}));
    // A log has notes between the steps; they are not part of the walk.
    std::ofstream(path, std::ios::app) << "note: would open file:///x\nskip 3\tclick\tmain\nFAIL: hang: x\n";
    std::string error;
    const std::optional<explorer::Walk> read = explorer::ReadWalk(path, error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(read->seed, 42u);
    EXPECT_EQ(read->board, "pcie");
    EXPECT_EQ(read->steps, walk.steps);
}

TEST_F(ReplayFile, RefusesABadFileNamingTheCause)
{
    struct Bad {
        const char* text;
        const char* cause;
    };
    for (const Bad& bad : {Bad{"seed 1\n", "no board line"}, Bad{"board pcie\nseed x1\n", ":2: the seed is not a number"},
                           Bad{"board usb\n", ":1: unknown board kind \"usb\""},
                           Bad{"board pci\nstep click\n", ":2: not a step"}}) {
        Write(bad.text);
        std::string error;
        EXPECT_FALSE(explorer::ReadWalk(path, error)) << bad.text;
        EXPECT_NE(error.find(bad.cause), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(explorer::ReadWalk("/nonexistent/folder/x.replay", error));
    EXPECT_NE(error.find("cannot read /nonexistent/folder/x.replay"), std::string::npos) << error;
}

} // namespace
