// The workspace file: the golden save, relative paths, and reading versions
// 1 to 4 with the lines a damaged or foreign file may hold.

#include "panes/workspace/WorkspaceFile.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace workspace;

namespace {

// Builds the eight placement numbers: the rectangle, four values -1, -1, show and 0 behind it.
// At(0, 0, 640, 400) is written to the file as 0,0,640,400,-1,-1,1,0.
Placement At(int l, int t, int r, int b, int show = 1)
{
    Placement p;
    p.values = {l, t, r, b, -1, -1, show, 0};
    return p;
}

// The tests pick a folder by its index in this list, for example 0 for Analyzer Setup and 6 for
// Notepad, and the sections are written in the same order. Reordering it breaks both.
std::vector<SaveFolder> SevenFolders()
{
    return {{"Analyzer Setup", {}}, {"Analyzer Trace", {}}, {"Statistics Setup", {}}, {"Statistics Chart", {}},
            {"Protocol Checker", {}}, {"Exerciser", {}}, {"Notepad", {}}};
}

} // namespace

// The example of the file format with Linux paths: a marked setup in a
// sibling folder, a trace with two windows, an unsaved trace and chart, and
// an unsaved notepad.
TEST(WorkspaceFileTest, GoldenSave)
{
    // Only the statistics run type is set; the other value lines in the expected text, 8576 among
    // them, are the defaults of WorkspaceSettings.
    WorkspaceSettings s;
    s.statisticsRunType = 1;
    std::vector<SaveFolder> folders = SevenFolders();
    // The true marks the document and becomes the letter R in its line; the others get X.
    folders[0].items = {{"/home/u/setups/bus.stp", true, At(0, 0, 640, 400)}};
    // Two windows on the same file give one line, with the placement of the first window,
    // 10,10,500,300.
    folders[1].items = {{"/home/u/ws/run.trc", false, At(10, 10, 500, 300)},
                        {"/home/u/ws/run.trc", false, At(30, 30, 520, 320)},
                        {"", false, At(1, 1, 2, 2)}};
    // An item with an empty path has nothing to reopen, so this chart and the third trace above
    // write no line.
    folders[3].items = {{"", false, At(5, 5, 50, 50)}};
    // The notepad is the exception: without a path it is written with kind N, and its line ends in
    // a blank where the path would stand.
    folders[6].items = {{"", false, At(20, 20, 660, 420)}};
    const std::string text = FormatWorkspace(s, folders, "/home/u/ws/work.wsp");
    // A section without lines still gets its heading.
    const std::string expected =
        "Quorbit Workspace File 4\n"
        "TraceRunType       = 0\n"
        "StatisticsRunType  = 1\n"
        "BatRunType         = 0\n"
        "m_nTriggerPolarity = 0\n"
        "m_nTriggerSource   = 0\n"
        "m_nLedDisplayType  = 8576\n"
        "\n"
        "[Analyzer Setup]\n"
        "1 R 0,0,640,400,-1,-1,1,0 ../setups/bus.stp\n"
        "\n"
        "[Analyzer Trace]\n"
        "1 X 10,10,500,300,-1,-1,1,0 run.trc\n"
        "\n"
        "[Statistics Setup]\n"
        "\n"
        "[Statistics Chart]\n"
        "\n"
        "[Protocol Checker]\n"
        "\n"
        "[Exerciser]\n"
        "\n"
        "[Notepad]\n"
        "N X 20,20,660,420,-1,-1,1,0 \n";
    EXPECT_EQ(text, expected);
    // Every value line has its "=" in column 20.
    std::istringstream lines(text);
    std::string line;
    // Drops the version line, which holds no value. The loop below then takes just the six value
    // lines and stops before the sections.
    std::getline(lines, line);
    for (int n = 0; n < 6 && std::getline(lines, line); ++n)
        EXPECT_EQ(line.find('='), 19u) << line;
}

TEST(WorkspaceFileTest, NegativeValuesAndPlacements)
{
    WorkspaceSettings s;
    s.triggerSource = -3;
    std::vector<SaveFolder> folders = SevenFolders();
    // The show value 2 ends up as the seventh number of the placement.
    folders[2].items = {{"/a/b.ssp", false, At(-4, -8, 100, 90, 2)}};
    const std::string text = FormatWorkspace(s, folders, "/a/w.wsp");
    EXPECT_NE(text.find("m_nTriggerSource   = -3\n"), std::string::npos);
    EXPECT_NE(text.find("[Statistics Setup]\n1 X -4,-8,100,90,-1,-1,2,0 b.ssp\n"), std::string::npos);
}

// Paths are written relative to the folder of the workspace file, with forward slashes.
TEST(WorkspaceFileTest, RelativePaths)
{
    struct Case {
        const char* workspace;
        const char* document;
        const char* written;
    };
    // Folders are compared as whole names: "ws2" is no part of "ws", so the path goes up one level
    // and down again. From /home/u/ws/a/b, five folders deep, it takes five steps up to reach
    // /opt. Another drive or another server has no relative form, so the full path is written.
    const Case cases[] = {
        {"/home/u/ws/work.wsp", "/home/u/setups/bus.stp", "../setups/bus.stp"},
        {"/home/u/ws/work.wsp", "/home/u/ws/bus.stp", "bus.stp"},
        {"/home/u/ws/work.wsp", "/home/u/ws/sub/deep/bus.stp", "sub/deep/bus.stp"},
        {"/home/u/ws/work.wsp", "/home/u/ws2/bus.stp", "../ws2/bus.stp"},
        {"/home/u/ws/a/b/work.wsp", "/opt/x.stp", "../../../../../opt/x.stp"},
        {"C:/Work/ws/w.wsp", "C:/Work/setups/bus.stp", "../setups/bus.stp"},
        {"C:/Work/ws/w.wsp", "D:/Work/setups/bus.stp", "D:/Work/setups/bus.stp"},
        {"//server/share/ws/w.wsp", "//server/share/x/a.stp", "../x/a.stp"},
        {"//server/share/ws/w.wsp", "//other/share/x/a.stp", "//other/share/x/a.stp"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativePath(c.workspace, c.document), c.written) << c.document;
}

TEST(WorkspaceFileTest, VersionLines)
{
    struct Case {
        const char* line;
        int version;
    };
    // The line has to match exactly, with only a line end allowed behind the digit. A trailing
    // blank, a second digit or a different case gives version 0, as does a number outside 1 to 4.
    const Case cases[] = {
        {"Quorbit Workspace File 1", 1}, {"Quorbit Workspace File 2", 2}, {"Quorbit Workspace File 3", 3},
        {"Quorbit Workspace File 4", 4}, {"Quorbit Workspace File 4\r\n", 4}, {"Quorbit Workspace File 5", 0},
        {"Quorbit Workspace File 0", 0}, {"quorbit Workspace File 4", 0}, {"Quorbit Workspace File 4 ", 0},
        {"Quorbit Workspace File", 0}, {"", 0}, {"Quorbit Workspace File 44", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionOf(c.line), c.version) << c.line;
    // Without a known version line nothing is parsed, and the result is empty even if value lines
    // follow.
    EXPECT_FALSE(ParseWorkspace("Quorbit Workspace File 5\nTraceRunType       = 1\n"));
    EXPECT_FALSE(ParseWorkspace(""));
    EXPECT_FALSE(ParseWorkspace("\xff\xfe garbage"));
}

// Saves and reads back, so the writer and the parser have to agree on every part of a line.
TEST(WorkspaceFileTest, ReadsVersionFourBack)
{
    WorkspaceSettings s;
    s.traceRunType = 2;
    s.batRunType = 1;
    s.triggerPolarity = 1;
    s.ledDisplayType = 77;
    std::vector<SaveFolder> folders = SevenFolders();
    folders[0].items = {{"/w/a.stp", false, At(1, 2, 300, 400)}, {"/w/b c.stp", true, At(5, 6, 70, 80, 3)}};
    folders[6].items = {{"", false, At(20, 20, 660, 420)}};
    // The documents lie in the folder of the workspace file, so the text holds bare names. The
    // parser hands these over as written; resolving them is left to ResolvePath.
    const auto loaded = ParseWorkspace(FormatWorkspace(s, folders, "/w/x.wsp"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->version, 4);
    EXPECT_EQ(loaded->settings, s);
    // Five of the seven sections are empty and add no lines; each line read carries the name of
    // its section instead.
    ASSERT_EQ(loaded->lines.size(), 3u);
    EXPECT_EQ(loaded->lines[0].folder, "Analyzer Setup");
    EXPECT_EQ(loaded->lines[0].kind, '1');
    EXPECT_EQ(loaded->lines[0].runFlag, 'X');
    EXPECT_EQ(loaded->lines[0].path, "a.stp");
    // The placement is optional, and an empty one compares unequal to a value, so a lost placement
    // fails here without being dereferenced.
    EXPECT_EQ(loaded->lines[0].placement, At(1, 2, 300, 400));
    EXPECT_EQ(loaded->lines[1].path, "b c.stp");   // a blank in the name stays
    EXPECT_EQ(loaded->lines[1].runFlag, 'R');
    EXPECT_EQ(loaded->lines[1].placement->ShowCommand(), kShowMaximized);
    EXPECT_EQ(loaded->lines[2].folder, "Notepad");
    EXPECT_EQ(loaded->lines[2].kind, 'N');
    EXPECT_EQ(loaded->lines[2].path, "");
    EXPECT_TRUE(loaded->notes.empty());
}

// Older versions: 1 has no LED line (the current value stays), 1 to 3 no
// placement; relative paths are resolved only in 3 and 4.
TEST(WorkspaceFileTest, OlderVersions)
{
    // Passed to the parser as the starting values. The number 1234 differs from the 55 in the
    // file, which shows where the result came from.
    WorkspaceSettings current;
    current.ledDisplayType = 1234;
    const std::string values5 = "TraceRunType       = 1\nStatisticsRunType  = 2\nBatRunType         = 0\n"
                                "m_nTriggerPolarity = 1\nm_nTriggerSource   = 3\n";
    const std::string led = "m_nLedDisplayType  = 55\n";
    struct Case {
        int version;
        bool hasLed;
        const char* line;
        const char* path;
        bool relativeResolved;
    };
    // Each path is expected from the parser as it stands in the file, whatever the version; the
    // last column concerns only the later call to ResolvePath.
    const Case cases[] = {
        {1, false, "1 R /abs/one.stp", "/abs/one.stp", false},
        {2, true, "1 X sub/two.stp", "sub/two.stp", false},
        {3, true, "1 X ../three.stp", "../three.stp", true},
        {4, true, "1 X 0,0,10,10,-1,-1,1,0 ../four.stp", "../four.stp", true},
    };
    for (const Case& c : cases) {
        // The LED line goes in only where the version has one, so a version 1 file holds five
        // value lines.
        const std::string text = "Quorbit Workspace File " + std::to_string(c.version) + "\n" + values5 +
                                 (c.hasLed ? led : "") + "\n[Analyzer Setup]\n" + c.line + "\n";
        const auto loaded = ParseWorkspace(text, current);
        ASSERT_TRUE(loaded) << c.version;
        EXPECT_EQ(loaded->settings.traceRunType, 1);
        EXPECT_EQ(loaded->settings.statisticsRunType, 2);
        EXPECT_EQ(loaded->settings.triggerSource, 3);
        EXPECT_EQ(loaded->settings.ledDisplayType, c.hasLed ? 55 : 1234) << c.version;
        ASSERT_EQ(loaded->lines.size(), 1u);
        EXPECT_EQ(loaded->lines[0].path, c.path) << c.version;
        EXPECT_EQ(loaded->lines[0].placement.has_value(), c.version == 4);
        // The version decides: "../three.stp" against /home/u/ws becomes /home/u/three.stp in
        // version 3, while "sub/two.stp" from version 2 comes back unchanged.
        const std::string resolved = ResolvePath("/home/u/ws/w.wsp", loaded->lines[0].path, c.version);
        if (c.relativeResolved)
            EXPECT_EQ(resolved, c.version == 3 ? "/home/u/three.stp" : "/home/u/four.stp");
        else
            EXPECT_EQ(resolved, c.path);
        EXPECT_TRUE(loaded->notes.empty()) << loaded->notes.front();
    }
}

// Lines a foreign or damaged file may hold are skipped; the rest goes on.
TEST(WorkspaceFileTest, SkipsBadLines)
{
    // Long enough to take its line well over the 519 characters the parser accepts.
    const std::string longPath(600, 'x');
    // One text with all the damage in it, so that a bad line has good ones behind it and the
    // parser has to carry on. Workspace files listed as documents are refused by their extension,
    // in either case, and the doubled brackets still name the Notepad section.
    const std::string text = "Quorbit Workspace File 4\n"
                             "TraceRunType       = 2\n"
                             "StatisticsRunType  = twelve\n"
                             "BatRunType         = 99999999999\n"
                             "m_nTriggerPolarity = 1\n"
                             "m_nTriggerSource   = 1\n"
                             "m_nLedDisplayType  = 7\n"
                             "\n[Analyzer Setup]\n"
                             "1 X 0,0,10,10,-1,-1,1,0 " + longPath + "\n"
                             "1 X 0,0,10,10,-1,-1,1,0 other.WSP\n"
                             "1 X 0,0,10,10,-1,-1,1,0 /w/self.wsp\n"
                             "1 X 0,0,10,10,-1,-1,1,0 good.stp\n"
                             "1\n"
                             "[[Notepad]]\n"
                             "N X 0,0,10\n";
    // These values are in neither the file nor the expected results of other lines, so 5 and 6 can
    // only come from here.
    WorkspaceSettings current;
    current.statisticsRunType = 5;
    current.batRunType = 6;
    const auto loaded = ParseWorkspace(text, current);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->settings.traceRunType, 2);
    EXPECT_EQ(loaded->settings.statisticsRunType, 5);   // damaged: kept
    EXPECT_EQ(loaded->settings.batRunType, 6);          // out of range: kept
    EXPECT_EQ(loaded->settings.triggerPolarity, 1);
    EXPECT_EQ(loaded->settings.ledDisplayType, 7);
    ASSERT_EQ(loaded->lines.size(), 3u);
    // The long line and both workspace files before it are gone, so the fourth line of the section
    // comes first.
    EXPECT_EQ(loaded->lines[0].path, "good.stp");
    EXPECT_EQ(loaded->lines[1].kind, '1');              // a line of one character
    EXPECT_EQ(loaded->lines[1].runFlag, 'X');
    EXPECT_EQ(loaded->lines[1].path, "");
    EXPECT_EQ(loaded->lines[2].folder, "Notepad");
    // The notepad line stays in the list without a placement and adds no note.
    EXPECT_FALSE(loaded->lines[2].placement);           // only three numbers
    EXPECT_EQ(loaded->notes.size(), 5u);                // two values, the long line, two workspace files
}

// A line of exactly 519 characters is read; one of 520 is not.
TEST(WorkspaceFileTest, LineLengthLimit)
{
    const std::string head = "1 X ";
    // The prefix has 4 characters and ".stp" another 4, so 511 letters fill the line up to 519.
    // The path is then 511 + 4 = 515 characters, the size checked at the end.
    const std::string fits = head + std::string(519 - head.size() - 4, 'a') + ".stp";
    const std::string over = head + std::string(520 - head.size() - 4, 'b') + ".stp";
    ASSERT_EQ(fits.size(), 519u);
    // Version 3 has no placement, so everything behind the prefix is path. The value lines are
    // absent here, and the sections are read all the same.
    const auto loaded = ParseWorkspace("Quorbit Workspace File 3\n[Notepad]\n" + fits + "\n" + over + "\n");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->lines.size(), 1u);
    EXPECT_EQ(loaded->lines[0].path.size(), 515u);
}

// A file written by the Windows program: CR LF line ends, backslashes.
TEST(WorkspaceFileTest, WindowsWrittenFile)
{
    // The doubled backslashes are C++ escapes; the file itself holds single ones.
    const std::string text = "Quorbit Workspace File 4\r\nTraceRunType       = 0\r\nStatisticsRunType  = 1\r\n"
                             "BatRunType         = 0\r\nm_nTriggerPolarity = 0\r\nm_nTriggerSource   = 0\r\n"
                             "m_nLedDisplayType  = 8576\r\n\r\n[Analyzer Setup]\r\n"
                             "1 R 0,0,640,400,-1,-1,1,0 ..\\setups\\bus.stp\r\n"
                             "1 X 0,0,640,400,-1,-1,1,0 C:\\Work\\other.stp\r\n";
    const auto loaded = ParseWorkspace(text);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->settings.statisticsRunType, 1);
    ASSERT_EQ(loaded->lines.size(), 2u);
    // The parser itself turns backslashes into slashes, so the code behind it deals with one form
    // only.
    EXPECT_EQ(loaded->lines[0].path, "../setups/bus.stp");
    EXPECT_EQ(ResolvePath("/home/u/ws/w.wsp", loaded->lines[0].path, 4), "/home/u/setups/bus.stp");
    EXPECT_EQ(loaded->lines[1].path, "C:/Work/other.stp");
    // A path with a drive letter counts as absolute and is not joined to the workspace folder.
    EXPECT_EQ(ResolvePath("/home/u/ws/w.wsp", loaded->lines[1].path, 4), "C:/Work/other.stp");
}

// Lines a damaged or foreign file may hold: a placement that is not eight
// numbers is no path to open (a line without a placement keeps its path), and bytes that are no text never reach a
// path; each skipped line leaves a note in plain text.
TEST(WorkspaceFileTest, UnreadableLinesAreSkippedWithAPlainNote)
{
    struct Case {
        std::string line;
        const char* note;   // nullptr: read, with this path
        const char* path;
    };
    // Bytes are counted from 1: the prefix, placement, blank and "/w/" take 29, so the bad one is
    // byte 30. Control characters and broken UTF-8 are refused: 0xC3 without a continuation byte,
    // and 0xED 0xA0 0x80, which would encode a surrogate. Whole sequences, as in the name with the
    // accent and the euro sign, pass unchanged.
    const Case cases[] = {
        {"1 X 0,0,640,400,-1,-1,1,0 /w/a.stp", nullptr, "/w/a.stp"},
        {"1 X zero,0,640,400,-1,-1,1,0 /w/a.stp", "Workspace line 3 skipped: its window placement is not eight numbers", ""},
        {"1 X 0,0,640,400 /w/a.stp", "Workspace line 3 skipped: its window placement is not eight numbers", ""},
        {"1 X 0,0,640,400,-1,-1,1,0", "Workspace line 3 skipped: its window placement is not eight numbers", ""},
        {"1 X 10,20 /w/a.stp", "Workspace line 3 skipped: its window placement is not eight numbers", ""},
        {"1 R a.stp", nullptr, "a.stp"},                 // no placement at all: a line written by hand
        {"1 R my,notes.stp", nullptr, "my,notes.stp"},
        {"1 X 0,0,640,400,-1,-1,1,0 /w/\x01\x02.stp", "Workspace line 3 skipped: byte 30 (0x01) is not text", ""},
        {"1 X 0,0,640,400,-1,-1,1,0 /w/\xff\xfe.stp", "Workspace line 3 skipped: byte 30 (0xFF) is not text", ""},
        {"1 X 0,0,640,400,-1,-1,1,0 /w/\xc3(.stp", "Workspace line 3 skipped: byte 30 (0xC3) is not text", ""},
        {"1 X 0,0,640,400,-1,-1,1,0 /w/\xed\xa0\x80.stp", "Workspace line 3 skipped: byte 30 (0xED) is not text", ""},
        {"1 X 0,0,640,400,-1,-1,1,0 /w/caf\xc3\xa9 \xe2\x82\xac.stp", nullptr, "/w/caf\xc3\xa9 \xe2\x82\xac.stp"},
        {"[Note\x7fpad]", "Workspace line 3 skipped: byte 6 (0x7F) is not text", ""},
    };
    for (const Case& c : cases) {
        // The version line and the heading come first, so the line under test is the third, the
        // number given in each note.
        const std::string text = "Quorbit Workspace File 4\n[Analyzer Setup]\n" + c.line + "\n";
        const auto loaded = ParseWorkspace(text);
        ASSERT_TRUE(loaded) << c.line;
        if (c.note) {
            // A skipped line leaves exactly one trace, its note; a line that was read leaves no
            // note at all.
            EXPECT_TRUE(loaded->lines.empty()) << c.line;
            ASSERT_EQ(loaded->notes.size(), 1u) << c.line;
            EXPECT_EQ(loaded->notes[0], c.note);
        } else {
            ASSERT_EQ(loaded->lines.size(), 1u) << c.line;
            EXPECT_EQ(loaded->lines[0].path, c.path);
            EXPECT_TRUE(loaded->notes.empty()) << loaded->notes[0];
        }
    }
}
