// The five command sets as the command input pane and help see them: the
// keyword order, the command list after a typed word, help texts, the
// overviews and the code names.
#include "ExerciserTestSupport.h"

#include "comm/HwInfo.h"
#include "exerciser/ExerciserCmdParser.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Splits at white space, so the adjacent literals of a keyword list need the blank at the line's
// end; without it the last word of one line and the first of the next would become one keyword.
std::vector<std::string> Words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Keyword order of each set, as the command language lists it.
const char* kHost = "d cd m cm w cw f t c q x scan ld lm lf lc target s ls l ll h help ? refresh user_input rcl "
                    "rec_start rec_stop dls run wait pause loop end show # retrain";
const char* kPci = "d cd m cm w cw f dma dma_abort t c q x intack special scan ld lm lf lc target int intexe opt s ls "
                   "l ll h help ? refresh user_input rcl rec_start rec_stop dls run wait pause loop end show # io";
const char* kVme = "d m w f dma dma_abort t c q x intack scan ld lm lf lc target int opt optx s ls l ll h help ? "
                   "refresh user_input rcl rec_start rec_stop dls run wait pause loop end show # io pm pd";

// bus, host and variant go to the parser's constructor in this order; keywords is the full list
// expected for that combination.
struct SetCase {
    int bus, host, variant;
    std::vector<std::string> keywords;
};

// Six combinations over the lists: the host list serves buses 0 and 1 alike. Bus 1 with variant 5
// has the PCI words with bar and optx appended, so these two get the indexes 45 and 46.
std::vector<SetCase> Sets() {
    std::vector<std::string> e2 = Words(kPci);
    e2.push_back("bar");
    e2.push_back("optx");
    return {{0, 1, 0, Words(kHost)}, {1, 1, 0, Words(kHost)}, {0, 0, 0, Words(kPci)},
            {1, 0, 0, Words(kPci)},  {1, 0, 5, e2},          {2, 0, 0, Words(kVme)}};
}

// GetCommandList gives indexes into the parser's own set, which are turned into keywords here. The
// result reflects the last parse or update of that parser, so call it straight after the step
// under test.
std::vector<std::string> ListedKeywords(const CExerciserCmdParser& p) {
    std::vector<std::string> out;
    for (std::uint32_t i : p.GetCommandList()) out.push_back(p.GetCommandKeyword(static_cast<int>(i)));
    return out;
}

} // namespace

TEST(ExerciserCommandSets, KeywordOrderAndCounts) {
    for (const SetCase& c : Sets()) {
        SCOPED_TRACE(testing::Message() << "bus " << c.bus << " host " << c.host << " variant " << c.variant);
        exertest::CFakeDocument doc;
        CExerciserCmdParser p(c.bus, c.host, c.variant, &doc);
        ASSERT_EQ(p.GetCommandCount(), static_cast<int>(c.keywords.size()));
        EXPECT_EQ(ListedKeywords(p), c.keywords);   // the list at construction: every command
        for (int i = 0; i < p.GetCommandCount(); ++i) {
            EXPECT_FALSE(p.GetCommandDisplayName(i).empty()) << i;
            EXPECT_FALSE(p.GetCommandDescription(i).empty()) << p.GetCommandKeyword(i);
        }
        // Indexes just outside the set, -1 and the count itself, give an empty text and no
        // failure.
        EXPECT_EQ(p.GetCommandKeyword(-1), "");
        EXPECT_EQ(p.GetCommandKeyword(p.GetCommandCount()), "");
        EXPECT_EQ(p.GetCommandSyntax(p.GetCommandCount()), "");
    }
    EXPECT_EQ(Words(kHost).size(), 38u);
    EXPECT_EQ(Words(kPci).size(), 45u);
    EXPECT_EQ(Words(kVme).size(), 43u);
}

// The first word typed filters the list by prefix and the set's order is kept; later words play no
// part, as dm 1 shows. A word that fits nothing, or an empty line, brings back all 45 commands.
// The parse results are ignored because the list changes even when the line is no valid command.
TEST(ExerciserCommandSets, CommandListFollowsTheTypedWord) {
    exertest::CFakeDocument doc;
    CExerciserCmdParser p(0, 0, 0, &doc);
    p.ParseCommand("d");
    EXPECT_EQ(ListedKeywords(p), (std::vector<std::string>{"d", "dma", "dma_abort", "dls"}));
    p.ParseCommand("dm 1");
    EXPECT_EQ(ListedKeywords(p), (std::vector<std::string>{"dma", "dma_abort"}));
    p.ParseCommand("zz");
    EXPECT_EQ(p.GetCommandList().size(), 45u);
    p.ParseCommand("re");
    EXPECT_EQ(ListedKeywords(p), (std::vector<std::string>{"refresh", "rec_start", "rec_stop"}));
    const std::string word = "l";
    p.UpdateCommandList(&word);
    EXPECT_EQ(ListedKeywords(p), (std::vector<std::string>{"ld", "lm", "lf", "lc", "ls", "l", "ll", "loop"}));
    p.ParseCommand("");
    EXPECT_EQ(p.GetCommandList().size(), 45u);
}

TEST(ExerciserCommandSets, SyntaxStringsOfTheSets) {
    exertest::CFakeDocument doc;
    CExerciserCmdParser pci(0, 0, 0, &doc), host(0, 1, 0, &doc), e2(1, 0, 5, &doc), vme(2, 0, 0, &doc), pcix(1, 0, 0, &doc);
    // The numbers are positions in the keyword lists above, so they move when a keyword is
    // inserted: 20 is target in the PCI order, 16 in the host and VME orders. The first command,
    // d, differs by set in its arguments.
    EXPECT_EQ(pci.GetCommandSyntax(0), "<start_addr>[addr_space][data_size][burst_len][read_cmd][end_addr]");
    EXPECT_EQ(host.GetCommandSyntax(0), "<start_addr>[addr_space][data_size][end_addr]");
    EXPECT_EQ(vme.GetCommandSyntax(0), "<start_addr>[am/xam][data_size][block_len][end_addr]");
    EXPECT_EQ(pcix.GetCommandSyntax(20), "<enable>[pci_base][addr_space][io_shadow_base]");   // target
    EXPECT_EQ(e2.GetCommandSyntax(20), "<enable>[addr_space]");
    EXPECT_EQ(e2.GetCommandKeyword(45), "bar");
    EXPECT_EQ(vme.GetCommandSyntax(16), "<enable>[vme_base][size][space][space][space][space]");
    EXPECT_EQ(pci.GetCommandDisplayName(7), "DMA");
    EXPECT_EQ(pci.GetCommandDescription(19),
              "Local Copy command copies from one area of Local User Memory to another area of the same memory.");
    EXPECT_EQ(pci.GetCommandDescription(0),
              "Display command allows the user to dump either PCI Memory space, PCI I/O space or PCI Configuration space to display.");
    EXPECT_EQ(host.GetCommandDescription(24), "Refresh command, refresh the exerciser target status and options.");
    EXPECT_EQ(pci.GetCommandDescription(31), "Refresh command, refresh the exerciser DMA, interrupt and target status.");
    EXPECT_EQ(vme.GetCommandDescription(41), pci.GetCommandDescription(2));   // pm as the PCI set's m
    EXPECT_EQ(vme.GetCommandDescription(42), pci.GetCommandDescription(0));   // pd as the PCI set's d
}

// Help takes two steps: ParseCommand stores the topic, then GetHelpLines fills the vector from it.
// After a line that is no help command GetHelpLines returns 0 and leaves the caller's vector as it
// was.
TEST(ExerciserCommandSets, HelpTextsAndOverview) {
    exertest::CFakeDocument doc;
    CExerciserCmdParser p(0, 0, 0, &doc);
    std::vector<std::string> lines{"untouched"};
    ASSERT_EQ(p.ParseCommand("d 1000"), 1);
    EXPECT_EQ(p.GetHelpLines(lines), 0);
    EXPECT_EQ(lines, std::vector<std::string>{"untouched"});

    ASSERT_EQ(p.ParseCommand("help d"), 1);
    EXPECT_EQ(p.GetHelpIndex(), 0);
    EXPECT_EQ(p.IsHelpTopicNotFound(), 0);
    ASSERT_EQ(p.GetHelpLines(lines), 1);
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[0], "d <start_addr> [addr_space] [data_size] [burst_len] [read_cmd] [end_addr]");
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(lines[3], " ");
    EXPECT_EQ(lines[4], "Arguments:");
    const std::vector<std::string> keys(lines.end() - 6, lines.end());
    EXPECT_EQ(keys, (std::vector<std::string>{" ", "Key Commands:", " Next area         n or CR", " Previous area     p",
                                              " Same area         s", " Quit              q"}));

    ASSERT_EQ(p.ParseCommand("help"), 1);
    EXPECT_EQ(p.GetHelpIndex(), -1);
    EXPECT_EQ(p.IsHelpTopicNotFound(), 0);
    ASSERT_EQ(p.GetHelpLines(lines), 1);
    EXPECT_EQ(lines.size(), 54u);
    EXPECT_EQ(lines[0], "Available commands are:");
    EXPECT_EQ(lines[5], "   d          - Display PCI Memory");

    ASSERT_EQ(p.ParseCommand("help zz"), 1);
    // An unknown topic still yields the list of commands and a return of 1; this flag tells it
    // from a plain help.
    EXPECT_EQ(p.IsHelpTopicNotFound(), 1);
    ASSERT_EQ(p.GetHelpLines(lines), 1);
    EXPECT_EQ(lines[0], "Available commands are:");

    // Too many parameters are reported in the error text while the parse still returns 1, so a
    // return of 1 does not mean that the text is empty. No topic is taken from the line.
    ASSERT_EQ(p.ParseCommand("? d m"), 1);
    EXPECT_EQ(p.GetErrorText(), "Too many parameters!");
    EXPECT_EQ(p.GetHelpIndex(), -1);

    for (const char* h : {"h", "help", "?"}) {
        ASSERT_EQ(p.ParseCommand(std::string("help ") + h), 1);
        ASSERT_EQ(p.GetHelpLines(lines), 1);
        EXPECT_EQ(lines, (std::vector<std::string>{"help [command] or ? [<command]", " ",
                                                   "Gives help for 'command' or list all available commands."}));
    }
    // Every command of every set has help lines starting with its syntax.
    for (const SetCase& c : Sets()) {
        CExerciserCmdParser q(c.bus, c.host, c.variant, &doc);
        for (int i = 0; i < q.GetCommandCount(); ++i) {
            ASSERT_EQ(q.ParseCommand("help " + q.GetCommandKeyword(i)), 1);
            ASSERT_EQ(q.GetHelpLines(lines), 1);
            ASSERT_FALSE(lines.empty());
            const std::string k = q.GetCommandKeyword(i);
            const bool helpWord = k == "h" || k == "help" || k == "?";
            // h, help and ? share one text that starts with help, so ? would fail a comparison
            // with its own keyword.
            EXPECT_TRUE(lines[0].starts_with(helpWord ? "help" : k)) << lines[0];
            // The syntax strings join their arguments without blanks; the help lines must separate
            // them, so >< may not appear.
            EXPECT_EQ(lines[0].find("><"), std::string::npos) << lines[0];
        }
    }
    CExerciserCmdParser pcix(1, 0, 0, &doc), e2(1, 0, 5, &doc), vme(2, 0, 0, &doc);
    pcix.ParseCommand("help");
    ASSERT_EQ(pcix.GetHelpLines(lines), 1);
    // The PCI-X set has 45 commands like the PCI set, yet its list is three lines shorter than the
    // 54 above: the length does not follow from the number of commands.
    EXPECT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines[3], "   d          - Display PCI-X Memory");
    e2.ParseCommand("help");
    ASSERT_EQ(e2.GetHelpLines(lines), 1);
    EXPECT_EQ(lines.size(), 53u);
    vme.ParseCommand("help pm");
    ASSERT_EQ(vme.GetHelpLines(lines), 1);
    EXPECT_EQ(lines[0], "pm <start_addr> [addr_space] [data_size] [read_cmd] [write_cmd]");
}

// The name depends on bus, host flag and code; the last argument picks the display name instead of
// the keyword. The variant is no argument, so 568 gives the BAR layout for bus 1 although only
// variant 5 has the keyword bar. A code without a command in the set gives an empty text.
TEST(ExerciserCommandSets, CommandNamesOfCodes) {
    EXPECT_EQ(CExerciserCmdParser::GetCommandName(0, 0, 503, false), "d");
    EXPECT_EQ(CExerciserCmdParser::GetCommandName(0, 0, 503, true), "Display");
    EXPECT_EQ(CExerciserCmdParser::GetCommandName(0, 0, 540, false), "help");
    EXPECT_EQ(CExerciserCmdParser::GetCommandName(0, 0, 540, true), "Help");
    EXPECT_EQ(CExerciserCmdParser::GetCommandName(2, 0, 566, false), "pm");
    EXPECT_EQ(CExerciserCmdParser::GetCommandName(1, 0, 568, true), "BAR layout");
    EXPECT_EQ(CExerciserCmdParser::GetCommandName(0, 1, 516, false), "");   // no dma in the host set
    EXPECT_EQ(CExerciserCmdParser::GetCommandName(0, 1, 575, false), "");
    for (std::uint32_t code : {523u, 524u, 527u, 529u, 551u, 552u, 600u})
        EXPECT_EQ(CExerciserCmdParser::GetCommandName(0, 0, code, false), "") << code;
}

TEST(ExerciserCommandSets, TargetFromTheDeviceRecordAndLocalMemory) {
    // hostMode comes from the capability flag and variant from carrierImageIdentity, so these two
    // record fields decide, with the bus type, which command set applies.
    HwInfo_T record{};
    record.busType = 1;
    record.capabilityFlags = kHwCapHostExerciser;
    record.carrierImageIdentity = 5;
    const auto t = CExerciserCmdParser::TargetOf(record);
    EXPECT_EQ(t.busType, 1);
    EXPECT_EQ(t.hostMode, 1);
    EXPECT_EQ(t.variant, 5);

    exertest::CFakeDocument doc;
    // The value put at 306 comes back as the host parser's memory size, while the PCI parser on
    // the same document keeps its fixed 0x800000.
    doc.PutU32(306, 0x40000);
    CExerciserCmdParser host(0, 1, 0, &doc);
    EXPECT_EQ(host.GetLocalMemorySize(), 0x40000u);
    host.SetLocalMemorySize(0x1000);
    EXPECT_EQ(host.GetLocalMemorySize(), 0x1000u);
    CExerciserCmdParser pci(0, 0, 0, &doc);
    EXPECT_EQ(pci.GetLocalMemorySize(), 0x800000u);
    pci.SetLocalMemorySize(0x1000);   // only the host exerciser's memory changes
    EXPECT_EQ(pci.GetLocalMemorySize(), 0x800000u);
    // A change of target swaps the command set and the memory size together: 47 commands are the
    // 45 of the PCI list plus bar and optx.
    pci.SetTarget(1, 5);
    EXPECT_EQ(pci.GetLocalMemorySize(), 8192u);
    EXPECT_EQ(pci.GetCommandCount(), 47);
    pci.SetTarget(2, 0);
    EXPECT_EQ(pci.GetLocalMemorySize(), 0x800000u);
    EXPECT_EQ(pci.GetCommandCount(), 43);
}

// Without a document the parser sees no script and a zero state block.
TEST(ExerciserCommandSets, WithoutADocument) {
    CExerciserCmdParser pci(0, 0, 0, nullptr);
    EXPECT_EQ(pci.ParseCommand("run"), 0);
    EXPECT_EQ(pci.GetErrorText(), "Command only legal if a script is previously loaded!");
    EXPECT_EQ(pci.ParseCommand("n"), 0);
    EXPECT_EQ(pci.GetErrorText(), "Wrong command!");
    EXPECT_EQ(pci.ParseCommand("opt 1"), 1);
    CExerciserCmdParser host(0, 1, 0, nullptr);
    EXPECT_EQ(host.GetLocalMemorySize(), 0u);
    EXPECT_EQ(host.ParseCommand("ld 0"), 0);
    EXPECT_EQ(host.GetErrorText(), "No local memory is allocated!");
    // With 0x10000 bytes set, fffc is the last address that leaves room for four bytes.
    host.SetLocalMemorySize(0x10000);
    EXPECT_EQ(host.ParseCommand("ld fffc"), 1);
}
