// The debugger's view of a test's source: found by its exact bracket text
// through includes, and the statement lines counted as the parser counts them.
#include "checker/compliance/ComplianceDebugSource.h"
#include "checker/compliance/ComplianceScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using namespace compliance;

class ComplianceDebugSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("qb_debugsrc_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(folder_ / name) << text;
        return (folder_ / name).string();
    }
    std::string Folder() const { return folder_.string() + "/"; }
    std::filesystem::path folder_;
};

TEST_F(ComplianceDebugSource, TheExactBracketTextThroughIncludes)
{
    Write("inc.setup", "[CO10]\nIMPLEMENTED 1\nSTART_TEST\n  TEST_QUIT_PASSED\nEND_TEST\n"
                       "[CO1]\nIMPLEMENTED 1\nSTART_TEST\n   ADDR_OFFSET = 0\nEND_TEST\n");
    const std::string main = Write("main.setup", "[MAIN_HEADER] X ver. 2.0\n#INCLUDE inc.setup\n");
    DebugSource s;
    std::string error;
    ASSERT_TRUE(LoadDebugSource(Folder(), main, "CO1", s, error)) << error;
    ASSERT_EQ(s.lines.size(), 5u);
    EXPECT_EQ(s.lines[0], "[CO1]");
    EXPECT_EQ(s.lines[3], "ADDR_OFFSET = 0");   // leading blanks gone
    EXPECT_EQ(s.startLine, 2);
    EXPECT_EQ(s.endLine, 4);
    EXPECT_FALSE(LoadDebugSource(Folder(), main, "CO2", s, error));
    EXPECT_EQ(error, "Unable to find test: CO2");
    EXPECT_FALSE(LoadDebugSource(Folder(), Folder() + "none.setup", "CO1", s, error));
    EXPECT_EQ(error, "Unable to find Compliance Checker setup file: " + Folder() + "none.setup");
}

TEST_F(ComplianceDebugSource, StatementLinesSkipCommentsEmptyLinesAndIncludes)
{
    const std::string text = "[T1]\nIMPLEMENTED 1\nSTART_TEST\n"
                             "  // a comment\n"           // 3
                             "  VALUE1 = 1\n"            // 4: statement 0
                             "\n"                        // 5
                             "  #INCLUDE nothing.setup\n" // 6: the parser takes no statement from it
                             "  VALUE2 = 2\n"            // 7: statement 1
                             "  VALUE3 = 3 // why\n"     // 8: a comment line
                             "  TEST_QUIT_PASSED\n"      // 9: statement 2
                             "END_TEST\n";               // 10
    const std::string main = Write("t.setup", text);
    DebugSource s;
    std::string error;
    ASSERT_TRUE(LoadDebugSource(Folder(), main, "T1", s, error)) << error;
    EXPECT_EQ(StatementLine(s, 0), 4);
    EXPECT_EQ(StatementLine(s, 1), 7);
    EXPECT_EQ(StatementLine(s, 2), 9);
    EXPECT_EQ(StatementLine(s, 3), 10);   // past the last: the END_TEST line
    // The parser's own count of the same body agrees (without the include line).
    std::string body = text;
    body.erase(body.find("  #INCLUDE"), std::string("  #INCLUDE nothing.setup\n").size());
    ComplianceScriptParser parser(Folder(), false, {});
    int a = 0, b = 0, c = 0;
    ASSERT_TRUE(parser.ParseSetupText(main, "[MAIN_HEADER] X ver. 2.0\n" + body, a, b, c, error)) << error;
    ASSERT_EQ(parser.Items().size(), 2u);
    EXPECT_EQ(parser.Items()[1].Statements.size(), 3u);
}

} // namespace

namespace {

// The debugger reads the scripts as the parser does: a file naming another
// twenty times, each naming a third twenty times, ..., is refused by both
// with the same message once the lines read in all pass the bound, and a
// file that includes itself is refused by both.
TEST_F(ComplianceDebugSource, ReadsTheFilesAsTheParserDoes)
{
    std::string main = "[MAIN_HEADER] X ver. 2.0\n";
    std::string a, b, c;
    for (int i = 0; i < 20; ++i) {
        main += "#INCLUDE a.setup\n";
        a += "#INCLUDE b.setup\n";
        b += "#INCLUDE c.setup\n";
    }
    for (int i = 0; i < 30; ++i)
        c += "// remark\n";
    main += "[CO1]\nIMPLEMENTED 1\nSTART_TEST\nTEST_QUIT_PASSED\nEND_TEST\n";
    const std::string mainPath = Write("main.setup", main);
    Write("a.setup", a);
    Write("b.setup", b);
    Write("c.setup", c);

    ComplianceScriptParser parser(Folder(), false, [](const std::string&) { return std::string(); });
    int inItem = 0, implemented = 0, body = 0;
    std::string parserError;
    EXPECT_FALSE(parser.ParseSetupFile(mainPath, inItem, implemented, body, parserError));
    const std::string expected = "Error: Compliance Checker setup files hold more than 200000 lines in all at " +
                                 Folder() + "c.setup (file " + Folder() + "b.setup, line ";
    EXPECT_EQ(parserError.rfind(expected, 0), 0u) << parserError;

    DebugSource s;
    std::string error;
    EXPECT_FALSE(LoadDebugSource(Folder(), mainPath, "CO1", s, error));
    EXPECT_EQ(error, parserError);
    EXPECT_TRUE(s.lines.empty());

    Write("c.setup", "#INCLUDE a.setup\n");
    EXPECT_FALSE(LoadDebugSource(Folder(), mainPath, "CO1", s, error));
    EXPECT_EQ(error, "Error: The Compliance Checker setup file " + Folder() + "a.setup includes itself (file " +
                         Folder() + "c.setup, line 1)");
}

} // namespace
