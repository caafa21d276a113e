/*
 * Checks the compliance script parser against small scripts written to a temporary folder, then
 * against the sample scripts in the program folder. A table of rows pairs script files and a bus
 * mode with either an expected error text or a check on the parsed items; one loop writes the
 * files, parses main.setup and compares. The remaining tests cover the choice of the main file by
 * bus mode and revision, the keyword codes, Latin-1 titles and the totals of the sample scripts.
 * Error texts are compared whole, so a change to the parser's wording or line counting shows up
 * here.
 */
#include "checker/compliance/ComplianceScript.h"

#include "ScriptTempFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace compliance;
using checker_test::ScriptTempFolder;

namespace {

const std::string kHead = "[MAIN_HEADER] PCI checks ver. 2.0\n";

// A caller that passes its own head replaces the IMPLEMENTED line as well, so it must supply one
// if the test is to parse. Both head and body bring their own line ends.
std::string TestText(const std::string& id, const std::string& body, const std::string& head = "IMPLEMENTED 1\n")
{
    return "[" + id + "]\n" + head + "START_TEST\n" + body + "END_TEST\n";
}

// Rows are filled by position, so the order of the fields matters. An empty error means that
// parsing must succeed; otherwise the message must match and check is not run.
struct Row {
    const char* name;
    std::map<std::string, std::string> files;   // "main.setup" is parsed
    bool pcix = false;
    // The expected message; "@" stands for the script folder.
    std::string error;
    // May be left empty. An ASSERT inside it leaves just the lambda, which protects the indexing
    // after it while the loop goes on to the next row.
    std::function<void(const std::vector<CCompTestItem>&)> check;
};

// Needed because the temporary folder is known only at run time, whereas the rows are built before
// it exists.
std::string Expand(const std::string& text, const std::string& folder)
{
    std::string out;
    for (char c : text) {
        if (c == '@')
            out += folder;
        else
            out += c;
    }
    return out;
}

// Stands in for the title lookup the parser is given. An id it does not know gets an empty title,
// which the parser must accept.
std::string Titles(const std::string& id)
{
    if (id == "LONG")
        return "Configuration space header registers must return the values they were written with when read back";
    if (id == "CO0")
        return "Header";
    return {};
}

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    // The line with a remark behind its statement yields no statement at all, so of two lines just
    // VALUE2 remains, with code 47 and the operand "= 2".
    rows.push_back({"TrailingRemarkSkipsLine",
                    {{"main.setup", kHead + TestText("CO0", "VALUE1 = 1 // set it\nVALUE2 = 2\n")}},
                    false,
                    "",
                    [](const auto& items) {
                        ASSERT_EQ(items.size(), 2u);
                        ASSERT_EQ(items[1].Statements.size(), 1u);
                        EXPECT_EQ(items[1].Statements[0].Type, 47);
                        EXPECT_EQ(items[1].Statements[0].Operand, "= 2");
                        EXPECT_EQ(items[1].Title, "Header");
                    }});
    // The same "ver." is found when words stand before it, as in kHead; directly after the bracket
    // it counts as missing. This has its own message, distinct from a wrong or an unreadable
    // number.
    rows.push_back({"VersionAtStart", {{"main.setup", "[MAIN_HEADER] ver. 2.7\n"}}, false,
                    "Unable to find the version number in the compliance checker setup file (@main.setup)", {}});
    rows.push_back({"VersionMismatch", {{"main.setup", "[MAIN_HEADER] Tests ver. 3.0\n"}}, false,
                    "The version number in the compliance checker setup file (@main.setup) does not match this "
                    "version of Quorbit",
                    {}});
    rows.push_back({"VersionUnreadable", {{"main.setup", "[MAIN_HEADER] Tests ver. x\n"}}, false,
                    "Unable to read the version number in the compliance checker setup file (@main.setup)", {}});
    // Just the major number has to match: 2.9 passes here, while 3.0 is refused above. The item
    // types also give the header level, 0 for MAIN_HEADER and 1 for HEADER1.
    rows.push_back({"VersionMinorFree", {{"main.setup", "[MAIN_HEADER] Tests ver. 2.9\n[HEADER1] Config\n"}},
                    false, "", [](const auto& items) {
                        ASSERT_EQ(items.size(), 2u);
                        EXPECT_EQ(items[0].Type, 0);
                        EXPECT_EQ(items[0].Title, "Tests ver. 2.9");
                        EXPECT_EQ(items[1].Type, 1);
                        EXPECT_EQ(items[1].Title, "Config");
                    }});
    // IS_PCIX_BUS is resolved while parsing: it becomes 2, not possible to test, on a PCI board
    // and 1 on a PCI-X board.
    rows.push_back({"PcixOnPciBoard", {{"main.setup", kHead + TestText("A", "", "IMPLEMENTED IS_PCIX_BUS\n")}}, false,
                    "", [](const auto& items) { EXPECT_EQ(items.at(1).Implemented, 2); }});
    rows.push_back({"PcixOnPcixBoard", {{"main.setup", kHead + TestText("A", "", "IMPLEMENTED IS_PCIX_BUS\n")}}, true,
                    "", [](const auto& items) { EXPECT_EQ(items.at(1).Implemented, 1); }});
    rows.push_back({"ImplementedThree", {{"main.setup", kHead + TestText("A", "", "IMPLEMENTED 3\n")}}, false,
                    "Error: Illegal setting in implementation statement (IMPLEMENTED) in file @main.setup, test A, "
                    "line 3\n\nIMPLEMENTED 3\n\nshould be 0, 1 or 2",
                    {}});
    rows.push_back({"ImplementedMissing", {{"main.setup", kHead + "[A]\nSTART_TEST\n"}}, false,
                    "Error: Implementation statement (IMPLEMENTED) expected in file @main.setup, test A, line 3", {}});
    // A repeated RESET_REQUIRED is accepted and sets the value to 1 rather than adding up to 2.
    rows.push_back({"TwoResetRequired",
                    {{"main.setup", kHead + TestText("A", "", "IMPLEMENTED 1\nRESET_REQUIRED\nRESET_REQUIRED\n")}},
                    false, "", [](const auto& items) {
                        EXPECT_EQ(items.at(1).ResetRequired, 1u);
                        EXPECT_EQ(items.at(1).Implemented, 1);
                    }});
    rows.push_back({"HeadLineExpected", {{"main.setup", kHead + "[A]\nIMPLEMENTED 1\nVALUE1 = 1\n"}}, false,
                    "Error: Start test or Reset Required statement (RESET_REQUIRED) expected in file @main.setup, "
                    "test A, line 4",
                    {}});
    rows.push_back({"NestedIf", {{"main.setup", kHead + TestText("A", "IF COUNT == 1\nIF COUNT == 2\nENDIF\n")}},
                    false,
                    "Error: Illegal IF statement in file @main.setup, test A, line 6\n\nIF COUNT == 2", {}});
    rows.push_back({"EndifWithoutIf", {{"main.setup", kHead + TestText("A", "ENDIF\n")}}, false,
                    "Error: Illegal ENDIF statement in file @main.setup, test A, line 5\n\nENDIF", {}});
    // An open IF is noticed at the end of the test, and its message carries neither a line number
    // nor a quoted statement.
    rows.push_back({"EndTestWithOpenIf", {{"main.setup", kHead + TestText("A", "IF COUNT == 1\n")}}, false,
                    "Error: Illegal IF statement without ENDIF in file @main.setup, test A", {}});
    // The colon belongs to the keyword of the label but not to the operand of GOTO. SECTION1: has
    // code 25, so SECTION3: is 27.
    rows.push_back({"SectionWithColon", {{"main.setup", kHead + TestText("A", "SECTION3:\nGOTO SECTION3\n")}}, false,
                    "", [](const auto& items) {
                        ASSERT_EQ(items.at(1).Statements.size(), 2u);
                        EXPECT_EQ(items[1].Statements[0].Type, 27);
                        EXPECT_EQ(items[1].Statements[1].Type, 24);
                        EXPECT_EQ(items[1].Statements[1].Operand, "SECTION3");
                    }});
    rows.push_back({"SectionWithoutColon", {{"main.setup", kHead + TestText("A", "SECTION3\n")}}, false,
                    "Error: Illegal statement in file @main.setup, test A, line 5\n\nSECTION3", {}});
    // TEXT_SHORT is in the keyword table under code 0, yet it is refused between START_TEST and
    // END_TEST, so a known keyword alone does not make a statement legal.
    rows.push_back({"TextShortInBody", {{"main.setup", kHead + TestText("A", "TEXT_SHORT hello\n")}}, false,
                    "Error: Illegal statement in file @main.setup, test A, line 5\n\nTEXT_SHORT hello", {}});
    rows.push_back({"NoKeyword", {{"main.setup", kHead + TestText("A", "NOTHING here\n")}}, false,
                    "Error: Illegal statement in file @main.setup, test A, line 5\n\nNOTHING here", {}});
    // A test that reaches the end of the file without END_TEST is no error; it is left out, and
    // the main header remains as the sole item.
    rows.push_back({"OpenTestDropped", {{"main.setup", kHead + "[A]\nIMPLEMENTED 1\nSTART_TEST\nVALUE1 = 1\n"}},
                    false, "", [](const auto& items) { EXPECT_EQ(items.size(), 1u); }});
    rows.push_back({"HeaderExpected", {{"main.setup", kHead + "no brackets\n"}}, false,
                    "Error: Header or test name expected in file @main.setup, line 2", {}});
    // Items from the included file go in at the place of the #INCLUDE, giving main header, A,
    // HEADER2, B, C. Blanks around the file name are ignored.
    rows.push_back({"IncludeBetweenTests",
                    {{"main.setup", kHead + TestText("A", "") + "#INCLUDE   part.setup  \n" + TestText("C", "")},
                     {"part.setup", "[HEADER2] Sub\n" + TestText("B", "COUNT ++\n")}},
                    false, "", [](const auto& items) {
                        ASSERT_EQ(items.size(), 5u);
                        EXPECT_EQ(items[1].Name, "A");
                        EXPECT_EQ(items[2].Type, 2);
                        EXPECT_EQ(items[3].Name, "B");
                        EXPECT_EQ(items[3].Statements.at(0).Type, 45);
                        EXPECT_EQ(items[4].Name, "C");
                    }});
    rows.push_back({"IncludeInsideBody",
                    {{"main.setup", kHead + TestText("A", "#INCLUDE part.setup\n")},
                     {"part.setup", "// remark\n\nVALUE1 = 1\n"}},
                    false, "Error: Illegal statement in file @part.setup, test , line 3\n\nVALUE1 = 1", {}});
    rows.push_back({"IncludeInsideHead",
                    {{"main.setup", kHead + "[A]\nIMPLEMENTED 1\n#INCLUDE part.setup\n"},
                     {"part.setup", "START_TEST\n"}},
                    false, "Error: Illegal statement in file @part.setup, test , line 1\nSTART_TEST", {}});
    rows.push_back({"IncludeMissing", {{"main.setup", kHead + "#INCLUDE gone.setup\n"}}, false,
                    "Unable to find Compliance Checker setup file: @gone.setup", {}});
    // The target is among the files handed to the folder helper, but a path that climbs out of the
    // script folder is reported just like a missing file.
    rows.push_back({"IncludeLeavesFolder", {{"main.setup", kHead + "#INCLUDE ../x.setup\n"}, {"../x.setup", ""}},
                    false, "Unable to find Compliance Checker setup file: @../x.setup", {}});
    rows.push_back({"IncludeAbsolute", {{"main.setup", kHead + "#INCLUDE /etc/hostname\n"}}, false,
                    "Unable to find Compliance Checker setup file: @/etc/hostname", {}});
    rows.push_back({"SelfInclude", {{"main.setup", kHead + "#INCLUDE main.setup\n"}}, false,
                    "Error: The Compliance Checker setup file @main.setup includes itself (file @main.setup, line 2)",
                    {}});
    // The loop is found although main.setup is not part of it: a includes b, and b includes a
    // again. The message names the repeated file first, then the file and line of the #INCLUDE
    // that closes the loop.
    rows.push_back({"IncludeCycle",
                    {{"main.setup", kHead + "#INCLUDE a.setup\n"}, {"a.setup", "#INCLUDE b.setup\n"},
                     {"b.setup", "\n#INCLUDE a.setup\n"}},
                    false,
                    "Error: The Compliance Checker setup file @a.setup includes itself (file @b.setup, line 2)", {}});
    {
        // main includes d1 .. d16: sixteen levels are allowed.
        Row ok{"Depth16", {{"main.setup", kHead + "#INCLUDE d1.setup\n"}}, false, "", [](const auto& items) {
                   ASSERT_EQ(items.size(), 2u);
                   EXPECT_EQ(items[1].Name, "DEEP");
               }};
        // Writes d1 to d15, each including the next; d16 ends the chain with a test, which proves
        // that the deepest level was read.
        for (int i = 1; i < 16; ++i)
            ok.files["d" + std::to_string(i) + ".setup"] = "#INCLUDE d" + std::to_string(i + 1) + ".setup\n";
        ok.files["d16.setup"] = TestText("DEEP", "");
        rows.push_back(ok);
        Row deep = ok;
        deep.name = "Depth17";
        deep.files["d16.setup"] = "#INCLUDE d17.setup\n";
        deep.files["d17.setup"] = TestText("DEEP", "");
        deep.error = "Error: Compliance Checker setup files nest more than 16 deep at @d17.setup (file "
                     "@d16.setup, line 1)";
        deep.check = {};
        rows.push_back(deep);
    }
    {
        // 200000 lines in all: main (3 lines), big and small. One line more is refused.
        std::string big;
        for (int i = 0; i < 199990; ++i)
            big += "// remark\n";
        // small.setup has five lines of test and two remarks, so the sum is 3 + 199990 + 7 =
        // 200000. Remark lines count towards the limit too.
        Row fits{"LineBudgetReached",
                 {{"main.setup", kHead + "#INCLUDE big.setup\n#INCLUDE small.setup\n"},
                  {"big.setup", big},
                  {"small.setup", TestText("LAST", "COUNT ++\n") + "// a\n// b\n"}},
                 false, "", [](const auto& items) {
                     ASSERT_EQ(items.size(), 2u);
                     EXPECT_EQ(items[1].Name, "LAST");
                 }};
        rows.push_back(fits);
        Row over = fits;
        over.name = "LineBudgetExceeded";
        over.files["small.setup"] += "// c\n";
        over.error = "Error: Compliance Checker setup files hold more than 200000 lines in all at @small.setup "
                     "(file @main.setup, line 3)";
        over.check = {};
        rows.push_back(over);
    }
    // "VALUE1 = 1" has 10 characters, and 1013 blanks bring the line to 1023, the longest one
    // accepted.
    rows.push_back({"Line1023Accepted",
                    {{"main.setup", kHead + TestText("A", "VALUE1 = 1" + std::string(1013, ' ') + "\n")}}, false, "",
                    [](const auto& items) { EXPECT_EQ(items.at(1).Statements.size(), 1u); }});
    // With 1014 more characters the line has 1024 and is refused. The message quotes its first
    // 1023 characters, so it ends in 1013 x instead of 1014.
    rows.push_back({"Line1024Refused",
                    {{"main.setup", kHead + TestText("A", "VALUE1 = 1" + std::string(1014, 'x') + "\n")}}, false,
                    "Error: Illegal statement in file @main.setup, test A, line 5\n\nVALUE1 = 1" +
                        std::string(1013, 'x'),
                    {}});
    // The first word has 6 + 94 = 100 characters. Beginning with a valid keyword does not help it.
    rows.push_back({"LongWordRefused", {{"main.setup", kHead + TestText("A", "VALUE1" + std::string(94, 'x') + " = 1\n")}},
                    false,
                    "Error: Illegal statement in file @main.setup, test A, line 5\n\nVALUE1" + std::string(94, 'x') +
                        " = 1",
                    {}});
    // The cut falls between words: 64 characters up to "they" stay, followed by three dots. The
    // second test has an id without a title.
    rows.push_back({"LongTitleCut", {{"main.setup", kHead + TestText("LONG", "") + TestText("NONE", "")}}, false, "",
                    [](const auto& items) {
                        EXPECT_EQ(items.at(1).Title,
                                  "Configuration space header registers must return the values they...");
                        EXPECT_EQ(items.at(2).Title, "");
                    }});
    // Carriage returns and outer blanks are removed, but the two blanks inside "run  1" are kept.
    // A keyword without operand gives an empty text.
    rows.push_back({"OperandsAndCrLf",
                    {{"main.setup", kHead + "[A]\r\nIMPLEMENTED 2\r\nSTART_TEST\r\n  CMD_ANA   run  1 \r\n"
                                            "TEST_QUIT_PASSED\r\nEND_TEST\r\n"}},
                    false, "", [](const auto& items) {
                        ASSERT_EQ(items.at(1).Statements.size(), 2u);
                        EXPECT_EQ(items[1].Implemented, 2);
                        EXPECT_EQ(items[1].Statements[0], (CompCheckTestStatement{18, "run  1"}));
                        EXPECT_EQ(items[1].Statements[1], (CompCheckTestStatement{8, ""}));
                    }});
    return rows;
}

} // namespace

// A fresh folder and parser for each row keep files and items of one row from reaching the next.
TEST(ComplianceScript, ParsesEachFixtureAsFormatted)
{
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        ScriptTempFolder dir;
        for (const auto& [name, text] : row.files)
            dir.Write(name, text);
        ComplianceScriptParser parser(dir.Folder(), row.pcix, Titles);
        int inItem = 0;
        int implemented = 0;
        int body = 0;
        std::string error;
        const bool ok = parser.ParseSetupFile(dir.Folder() + "main.setup", inItem, implemented, body, error);
        if (row.error.empty()) {
            EXPECT_TRUE(ok) << error;
            if (row.check)
                row.check(parser.Items());
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, Expand(row.error, dir.Folder()));
        }
    }
}

TEST(ComplianceScript, LoadTestsFindsTheMainFileOfModeAndRevisionAndEmptiesOnFailure)
{
    ScriptTempFolder dir;
    dir.Write("ComplianceCheck_2_3.setup", kHead + TestText("CO0", ""));
    // Starts with three stale items, so that a result of two, main header and CO0, shows that the
    // list is replaced and not extended.
    std::vector<CCompTestItem> items(3);
    std::string error;
    ASSERT_TRUE(LoadTests(dir.Root(), false, 1, Titles, items, error)) << error;
    EXPECT_EQ(items.size(), 2u);
    // Revision 7 is outside the known range and falls back to the 2.2 file, which was not written
    // here; the name in the error proves the fallback.
    EXPECT_FALSE(LoadTests(dir.Root(), false, 7, Titles, items, error));
    EXPECT_EQ(error, "Unable to find Compliance Checker setup file: " + dir.Folder() + "ComplianceCheck_2_2.setup");
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(MainScriptPath("/p/", true, 2), "/p/Compliance Setup/PCIX/PCIXComplianceCheck_3_0.setup");
}

TEST(ComplianceScript, KeywordTableKeepsItsCodes)
{
    // Codes as the file format numbers them.
    const std::vector<std::pair<int, const char*>> codes = {
        {0, "TEXT_SHORT"}, {3, "START_TEST"}, {5, "RESET_REQUIRED"}, {16, "ENABLE_IUT_EXP_ROM_DECODER"},
        {20, "WAIT_EVENT"}, {24, "GOTO"}, {25, "SECTION1:"}, {44, "SECTION20:"}, {45, "COUNT"}, {50, "VALUE5"},
        {52, "MASK"}, {55, "IUT_SHOW"}, {56, "#INCLUDE"}, {57, "END_TEST"}};
    for (const auto& [code, word] : codes)
        EXPECT_EQ(ScriptKeyword(code), word) << code;
    // Code 57 is the last one; a number past the table gives an empty text.
    EXPECT_EQ(ScriptKeyword(58), "");
    EXPECT_EQ(ImplementationText(2), "NOT POSSIBLE TO TEST");
}

TEST(ComplianceScript, Latin1TextBecomesUtf8)
{
    ScriptTempFolder dir;
    // The byte FC becomes the pair C3 BC. The literals are split because a hex escape would
    // otherwise take the following "f" as another digit.
    dir.Write("main.setup", kHead + "[HEADER1] Pr\xFC" "fung\n");
    ComplianceScriptParser parser(dir.Folder(), false, Titles);
    int a = 0, b = 0, c = 0;
    std::string error;
    ASSERT_TRUE(parser.ParseSetupFile(dir.Folder() + "main.setup", a, b, c, error)) << error;
    EXPECT_EQ(parser.Items().at(1).Title, "Pr\xC3\xBC" "fung");
}

// The sample scripts the build puts into the program folder: every main file
// parses, holds a test for each check list item of its bus mode, and 31 of
// them are implemented.
TEST(ComplianceScript, TheSampleScriptsParseWithEveryItemATest)
{
    const std::string program = std::string(QB_TEST_PROGRAM_DIR) + "/";
    // Six combinations are loaded, and the totals depend on the bus mode but not on the revision.
    for (bool pcix : {false, true}) {
        for (int revision : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << (pcix ? "PCI-X " : "PCI ") << revision);
            std::vector<CCompTestItem> items;
            std::string error;
            ASSERT_TRUE(LoadTests(program, pcix, revision, [](const std::string&) { return std::string(); }, items,
                                  error))
                << error;
            int tests = 0, implemented = 0;
            std::set<std::string> ids;
            for (const CCompTestItem& item : items) {
                if (item.Type != 3)
                    continue;
                ++tests;
                ids.insert(item.Name);
                implemented += item.Implemented == 1;
                if (item.Implemented == 1) {
                    EXPECT_FALSE(item.Statements.empty()) << item.Name;
                }
            }
            EXPECT_EQ(tests, pcix ? 703 : 522);
            // The set drops duplicates, so equal sizes mean that no test name occurs twice.
            EXPECT_EQ(ids.size(), static_cast<std::size_t>(tests));
            EXPECT_EQ(implemented, 31);
            EXPECT_TRUE(ids.count("CO0") && ids.count("BA6") && ids.count("2.12.4"));
            EXPECT_EQ(ids.count("XBP9"), pcix ? 1u : 0u);
        }
    }
}
