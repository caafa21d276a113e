// The debug monitor's commands against a fake instrument: the parameter
// counts with their texts, the decoded forms of fixed replies (memory,
// sequencer on both hardware kinds, trace memory, trace lines with their
// page register, time tags), the raw trace save, scripts and the history.
#include "DebugMonitorSupport.h"

#include "exerciser/ExerciserDebugCommands.h"
#include "exerciser/ExerciserDebugDecoders.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using namespace dbgtest;
using exer::CExerciserDebugMonitor;

// Counts occurrences that do not overlap, since each search resumes behind the last hit. what must
// not be empty: the position would then stay the same and the loop would not end.
std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/qb_debugmon.XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string Path(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Root() const { return path_; }

private:
    std::string path_;
};

// Start sends two requests with operation 5, and each reply prints a prompt. Bus types 3 and 5
// have no name of their own and show UNDEF.
TEST(DebugMonitor, StartsWithTheHelpTextAndThePromptOfTheBus)
{
    const struct {
        int bus;
        const char* prompt;
    } cases[] = {{0, "PCI (Debug): "}, {1, "PCI-X (Debug): "}, {2, "VME (Debug): "}, {4, "PCIe (Debug): "},
                 {3, "UNDEF (Debug): "}, {5, "UNDEF (Debug): "}};
    for (const auto& c : cases) {
        MonitorHarness h(c.bus);
        EXPECT_EQ(h.monitor->Prompt(), c.prompt) << c.bus;
        EXPECT_TRUE(h.monitor->IsReady());
        // The help and one more prompt request, each a command 13 with
        // operation 5, element size 4 and all other words 0, bus type 0.
        ASSERT_EQ(h.device.sent.size(), 2u);
        for (const Request& r : h.device.sent) {
            EXPECT_EQ(r.command, 13);
            EXPECT_EQ(r.busType, 0);
            ASSERT_EQ(r.payload.size(), 24u);
            EXPECT_EQ(r.Word(0), 0u);
            EXPECT_EQ(r.Word(1), 4u);
            EXPECT_EQ(r.Word(2), 5u);
            EXPECT_EQ(r.Word(3), 0u);
            EXPECT_EQ(r.Word(4), 0u);
            EXPECT_EQ(r.Word(5), 1u);
        }
    }
    MonitorHarness h;
    const std::string& text = h.console.text;
    // rfind with position 0 can only match at the very start, which makes it a test for the
    // beginning of the text; the same form returns in the tests below.
    EXPECT_EQ(text.rfind("\r\n--- Debug Monitor Commands --------------------------------------\r\n"
                         "h or ?                       - display this help menu\r\n"
                         "d Addr [Size=256]            - display memory\r\n"
                         "m Addr                       - modify memory\r\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("ttu StopTraceLine [Size=256] - display upstream trace memory\r\n"
                        "ttd StopTraceLine [Size=256] - display downstream trace memory\r\n"
                        "rs filename                  - save trace rawdata to file\r\n"
                        "run_scr loopcnt filename     - run script file (loopcnt 0 = forever)\r\n"
                        "rec_scr                      - record new script file\r\n\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(Count(text, "\r\nPCI (Debug): "), 2u);
}

// Both prompt requests of the start are still unanswered here. The harness hands the replies over
// one at a time, and the order in the queue decides: first prompt, second prompt, then the reply
// to the typed command.
TEST(DebugMonitor, TheStartsSecondPromptDoesNotEndACommandTypedBeforeIt)
{
    MonitorHarness h(0, false);
    for (std::uint32_t i = 0; i < 16; ++i) h.device.memory[0x100 + i] = static_cast<std::uint8_t>('A' + i);
    ASSERT_EQ(h.device.inbound.size(), 2u);
    h.DeliverOne();   // the first prompt: input accepted
    ASSERT_TRUE(h.monitor->IsReady());
    h.Clear();
    h.Type("d 100 10");   // the second prompt's reply comes before the read's
    // No prompt may follow the line: the late reply must not be taken for the end of d, which goes
    // on waiting for Enter or q.
    EXPECT_EQ(h.console.text, "\r\n00000100: 44434241 48474645 4C4B4A49 504F4E4D ABCDEFGHIJKLMNOP\r\n");
    EXPECT_TRUE(h.monitor->IsCommandRunning());
    // The same for a raw trace save: its header is not lost.
    MonitorHarness r(0, false);
    r.DeliverOne();
    // Both sizes are zero in this header, so the refusal below can only be printed if the header
    // itself reached the save.
    r.device.rawHeader = Bytes(256, 0);
    std::memcpy(r.device.rawHeader.data(), "Raw Trace Memory", 16);
    r.Clear();
    r.Type("rs /nonexistent/x.rts");
    EXPECT_NE(r.console.text.find("Not allowed to save rawtrace"), std::string::npos) << r.console.text;
}

TEST(DebugMonitor, WrongParameterCountsPrintTheirTextAndSendNothing)
{
    // Blanks, commas and tabs separate parameters alike, and command names are case-sensitive: D
    // is unknown. A line of separators alone counts as an unknown command. run_scr calls itself
    // run in its messages.
    const struct {
        const char* line;
        const char* text;
    } cases[] = {
        {"d", "Too few parameters in 'd'\r\n"},          {"d 1 2 3", "Too many parameters in 'd'\r\n"},
        {"m", "Too few parameters in 'm'\r\n"},          {"m 1 2", "Too many parameters in 'm'\r\n"},
        {"w", "Too few parameters in 'w'\r\n"},          {"w 1 2", "Too many parameters in 'w'\r\n"},
        {"f 1 2", "Too few parameters in 'f'\r\n"},      {"f 1 2 3 4", "Too many parameters in 'f'\r\n"},
        {"seq 1 2", "Too many parameters in 'seq'\r\n"}, {"td", "Too few parameters in 'td'\r\n"},
        {"td 1 2 3", "Too many parameters in 'td'\r\n"}, {"tdu", "Too few parameters in 'tdu'\r\n"},
        {"tdu 1,2,3", "Too many parameters in 'tdu'\r\n"}, {"tdd", "Too few parameters in 'tdd'\r\n"},
        {"tdd 1 2 3", "Too many parameters in 'tdd'\r\n"}, {"ttu", "Too few parameters in 'ttu'\r\n"},
        {"ttu 1 2 3", "Too many parameters in 'ttu'\r\n"}, {"ttd", "Too few parameters in 'ttd'\r\n"},
        {"ttd 1\t2 3", "Too many parameters in 'ttd'\r\n"}, {"rs a b", "Too many parameters in 'rs'\r\n"},
        {"run_scr", "Too few parameters in 'run'\r\n"},  {"run_scr 1 a b", "Too many parameters in 'run'\r\n"},
        {"D 0", "Invalid Debug Command\r\n"},            {"dump 0", "Invalid Debug Command\r\n"},
        {" , ", "Invalid Debug Command\r\n"},
    };
    for (const auto& c : cases) {
        MonitorHarness h;
        h.Clear();
        h.Type(c.line);
        EXPECT_EQ(h.console.text, std::string("\r\n") + c.text + "\r\nPCI (Debug): ") << c.line;
        EXPECT_TRUE(h.device.Accesses().empty()) << c.line;
        EXPECT_TRUE(h.monitor->History().empty()) << c.line;
    }
    // A line without the prompt, or nothing after it, only gets a prompt.
    MonitorHarness h;
    h.Clear();
    // The first argument is the whole line on the screen and has to begin with the prompt; d 0
    // without it runs nothing, although the second argument holds a valid command.
    h.monitor->Enter("d 0", "d 0");
    h.Pump();
    h.monitor->Enter("PCI (Debug): ", "");
    h.Pump();
    EXPECT_EQ(h.console.text, "\r\n\r\nPCI (Debug): \r\n\r\nPCI (Debug): ");
    EXPECT_TRUE(h.device.Accesses().empty());
}

TEST(DebugMonitor, DisplayShowsLinesOfSixteenBytes)
{
    MonitorHarness h;
    for (std::uint32_t i = 0; i < 16; ++i) h.device.memory[0x100 + i] = static_cast<std::uint8_t>('A' + i);
    h.device.memory[0x10F] = 0x00;   // not a letter or digit: "."
    h.Clear();
    h.Type("d 100 10");
    // The reply's element size is 4, so four bytes form one word with the first byte lowest: 41 42
    // 43 44 becomes 44434241. The text column keeps the order of the memory, with a dot for the
    // zero byte.
    EXPECT_EQ(h.console.text, "\r\n00000100: 44434241 48474645 4C4B4A49 004F4E4D ABCDEFGHIJKLMNO.\r\n");
    ASSERT_EQ(h.device.Accesses().size(), 1u);
    EXPECT_EQ(h.device.Accesses()[0].Word(2), 1u);
    EXPECT_EQ(h.device.Accesses()[0].Word(3), 0x100u);
    EXPECT_EQ(h.device.Accesses()[0].Word(4), 0x10u);
    EXPECT_TRUE(h.monitor->IsReady());
    EXPECT_TRUE(h.monitor->IsCommandRunning());
    // Enter reads the next block of the same size.
    h.Clear();
    h.Continue();
    EXPECT_EQ(h.console.text, "\r\n00000110: 00000000 00000000 00000000 00000000 ................\r\n");
    // q ends it; the prompt follows.
    EXPECT_FALSE(h.monitor->QuitKey());
    h.Pump();
    EXPECT_FALSE(h.monitor->IsCommandRunning());

    // Without a size 0x100 bytes: 16 lines.
    h.Clear();
    h.Type("d 0");
    EXPECT_EQ(Count(h.console.text, "\r\n"), 17u);
    EXPECT_EQ(h.device.Accesses()[0].Word(4), 0x100u);
    EXPECT_NE(h.console.text.find("\r\n000000F0: "), std::string::npos);

    // Element sizes 1 and 2 from the reply.
    for (std::uint32_t size : {1u, 2u}) {
        MonitorHarness g;
        for (std::uint32_t i = 0; i < 16; ++i) g.device.memory[0x100 + i] = static_cast<std::uint8_t>('A' + i);
        // The width of the columns comes from the reply and not from the request, so the same
        // bytes appear as single bytes or as pairs: 41 42 is 4241 with size 2.
        g.device.replyElementSize = size;
        g.Clear();
        g.Type("d 100 10");
        EXPECT_EQ(g.console.text, size == 1 ? "\r\n00000100: 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 "
                                              "ABCDEFGHIJKLMNOP\r\n"
                                            : "\r\n00000100: 4241 4443 4645 4847 4A49 4C4B 4E4D 504F "
                                              "ABCDEFGHIJKLMNOP\r\n");
    }
    // A byte count of 0, and a failed access (status 0).
    h.monitor->QuitKey();
    h.Pump();
    h.Clear();
    // The fake answers this read with a nonzero status but no bytes, and the monitor treats that
    // as a failed access as well. The command ends at once, where a successful d would wait.
    h.Type("d 20 0");
    EXPECT_EQ(h.console.text, "\r\n00000020: Access failed\r\n\r\nPCI (Debug): ");
    EXPECT_FALSE(h.monitor->IsCommandRunning());
    MonitorHarness f;
    f.device.failAccess = true;
    f.Clear();
    f.Type("d 0");
    EXPECT_EQ(f.console.text, "\r\n00000000: Access failed \r\nPCI (Debug): ");
    EXPECT_TRUE(f.monitor->IsReady());
    EXPECT_FALSE(f.monitor->IsCommandRunning());
}

// A failed access ends its command with a prompt, whichever command it was:
// the next line typed is a command of its own, not the old one's input.
TEST(DebugMonitor, EveryFailedAccessEndsWithAPrompt)
{
    for (const char* line : {"d 0", "td 0", "m 100", "w 100", "seq", "seq 3", "tdu 0", "ttd 10"}) {
        SCOPED_TRACE(line);
        MonitorHarness h;
        h.device.failAccess = true;
        h.Clear();
        h.Type(line);
        EXPECT_FALSE(h.monitor->IsCommandRunning());
        EXPECT_TRUE(h.monitor->IsReady());
        const std::string& t = h.console.text;
        ASSERT_GE(t.size(), 15u);
        EXPECT_EQ(t.substr(t.size() - 15), "\r\nPCI (Debug): ");
        EXPECT_NE(t.find("Access failed"), std::string::npos);
        // "seq" typed now runs as a command: the sequencer read goes out at its address.
        h.device.failAccess = false;
        h.Clear();
        // A command left waiting would take this line as its input, and no read at 0x10C00000
        // would go out. Clear has removed the failed attempts from the list, so the one access
        // belongs to seq.
        h.Type("seq");
        ASSERT_EQ(h.device.Accesses().size(), 1u);
        EXPECT_EQ(h.device.Accesses()[0].Word(3), 0x10C00000u);
        EXPECT_TRUE(h.monitor->IsCommandRunning());
    }
}

// A parameter that is no number is a syntax error: nothing is sent, the
// line names it, the prompt follows. "0x" before hexadecimal digits is taken.
TEST(DebugMonitor, ParametersThatAreNoNumbersAreRefused)
{
    const struct {
        const char* line;
        const char* error;
    } refused[] = {
        {"d zz", "Invalid number 'zz' in 'd'\r\n"},
        {"d 100 1g", "Invalid number '1g' in 'd'\r\n"},
        {"d 123456789", "Invalid number '123456789' in 'd'\r\n"},
        {"d 0x", "Invalid number '0x' in 'd'\r\n"},
        {"td x1", "Invalid number 'x1' in 'td'\r\n"},
        {"m q1", "Invalid number 'q1' in 'm'\r\n"},
        {"w -4", "Invalid number '-4' in 'w'\r\n"},
        {"f 0 10 DEADBEEG", "Invalid number 'DEADBEEG' in 'f'\r\n"},
        {"seq one", "Invalid number 'one' in 'seq'\r\n"},
        {"tdu 5k", "Invalid number '5k' in 'tdu'\r\n"},
        {"ttu 1 z", "Invalid number 'z' in 'ttu'\r\n"},
        {"run_scr x script.txt", "Invalid number 'x' in 'run'\r\n"},
    };
    // Numbers are read as hexadecimal: 123456789 is refused because nine digits do not fit 32
    // bits, and 0x because no digit follows. The check runs before anything is sent, so a wrong
    // second parameter also stops the access.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.line);
        MonitorHarness h;
        h.Clear();
        h.Type(c.line);
        EXPECT_EQ(h.console.text, std::string("\r\n") + c.error + "\r\nPCI (Debug): ");
        EXPECT_TRUE(h.device.Accesses().empty());
        EXPECT_FALSE(h.monitor->IsCommandRunning());
    }
    // Accepted forms: plain digits, "0x" before them, a signed state.
    const struct {
        const char* line;
        std::uint32_t address;
        std::uint32_t count;
    } accepted[] = {{"d 0x100 0x10", 0x100, 0x10}, {"d FFFFFFF0 10", 0xFFFFFFF0u, 0x10}, {"seq -2", 0x10C02000, 0x100}};
    // FFFFFFF0 with a count of 10 ends exactly at the top of the 32-bit range. seq -2 takes the
    // amount of the state, 2 x 0x1000 above 0x10C00000, without the 0x800 that a positive state
    // adds, and reads the default 0x100 bytes.
    for (const auto& c : accepted) {
        SCOPED_TRACE(c.line);
        MonitorHarness h;
        h.Clear();
        h.Type(c.line);
        ASSERT_EQ(h.device.Accesses().size(), 1u);
        EXPECT_EQ(h.device.Accesses()[0].Word(3), c.address);
        EXPECT_EQ(h.device.Accesses()[0].Word(4), c.count);
    }
    // A value typed into "m" that is no number writes nothing and ends it.
    MonitorHarness m;
    m.Clear();
    m.Type("m 200");
    m.Continue("5z");
    EXPECT_NE(m.console.text.find("Invalid number '5z'\r\n"), std::string::npos);
    EXPECT_FALSE(m.monitor->IsCommandRunning());
    // m starts with a write of zero bytes, so a write with count 0 is allowed here; one that
    // carries data is not.
    for (const Request& r : m.device.Accesses()) EXPECT_FALSE(r.Word(2) == 2 && r.Word(4) != 0);
}

TEST(DebugMonitor, ModifyWriteAndFill)
{
    MonitorHarness h;
    h.Clear();
    h.Type("m 200");
    EXPECT_EQ(h.console.text, "\r\n00000200: 00000000 ");
    // A value is written at the address shown, then the same address is read and shown again, so
    // the user sees what the memory holds. Empty input moves on by four bytes, to 204.
    h.Continue("55");
    EXPECT_EQ(h.device.memory[0x200], 0x55);
    EXPECT_EQ(h.console.text, "\r\n00000200: 00000000 \r\n00000200: 00000055 ");
    h.Continue();
    EXPECT_EQ(h.console.text, "\r\n00000200: 00000000 \r\n00000200: 00000055 \r\n00000204: 00000000 ");
    const std::vector<Request> m = h.device.Accesses();
    ASSERT_EQ(m.size(), 5u);   // write 0, read, write, read, read
    EXPECT_EQ(m[0].Word(2), 2u);
    EXPECT_EQ(m[0].Word(4), 0u);
    EXPECT_EQ(m[1].Word(2), 1u);
    EXPECT_EQ(m[1].Word(4), 4u);
    EXPECT_EQ(m[2].Word(3), 0x200u);
    EXPECT_EQ(m[2].payload.size(), 28u);
    EXPECT_EQ(m[4].Word(3), 0x204u);
    h.monitor->QuitKey();
    h.Pump();

    h.Clear();
    h.Type("w 300");
    // w shows no contents and, unlike m, goes on to the next address after a write. Empty input
    // passes over 304 without a value, and Escape ends the command as q does.
    EXPECT_EQ(h.console.text, "\r\n00000300: ");
    h.Continue("AB");
    EXPECT_EQ(h.device.memory[0x300], 0xAB);
    h.Continue();
    EXPECT_EQ(h.console.text, "\r\n00000300: \r\n00000304: \r\n00000308: ");
    h.monitor->Escape();
    h.Pump();
    EXPECT_FALSE(h.monitor->IsCommandRunning());

    h.Clear();
    h.Type("f 400 8 DEADBEEF");
    // f needs no Enter or q and ends by itself. The fake reports 0 bytes in its reply to a fill,
    // so for f, unlike for d, a count of zero is no failure. The pattern goes out with its lowest
    // byte first, EF BE AD DE.
    EXPECT_EQ(h.console.text, "\r\nFill completed\r\n\r\n\r\nPCI (Debug): ");
    const Bytes expected = {0xEF, 0xBE, 0xAD, 0xDE, 0xEF, 0xBE, 0xAD, 0xDE};
    for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(h.device.memory[0x400 + i], expected[i]);
    EXPECT_EQ(h.device.Accesses()[0].Word(2), 3u);
    EXPECT_EQ(h.device.Accesses()[0].Word(4), 8u);
}

TEST(DebugMonitor, SequencerOnBothHardwareKinds)
{
    // Other kinds: state 1 at 0x10C00800 + 0x1000; a header every 0x400 bytes.
    MonitorHarness h(0);
    const auto set = [&](std::uint32_t at, std::uint32_t w) {
        for (int i = 0; i < 4; ++i) h.device.memory[at + i] = static_cast<std::uint8_t>(w >> (8 * i));
    };
    set(0x10C01800, 0x2A5);
    h.Clear();
    h.Type("seq 1");
    ASSERT_EQ(h.device.Accesses().size(), 1u);
    EXPECT_EQ(h.device.Accesses()[0].Word(3), 0x10C01800u);
    EXPECT_EQ(h.device.Accesses()[0].Word(4), 0x100u);
    // A reference, so the later checks on t see whatever the console has printed by then, and
    // Clear empties it.
    const std::string& t = h.console.text;
    // Sta, Sen and Events come from the address and not from the word: the second row holds 0000
    // and still shows state 1, Sen 1 and event 1. The columns right of the bar are the fields of
    // the word.
    EXPECT_EQ(t.rfind("\r\nAddress  Value Sta Sen CC Events   | Nxt REn Trg Str CSel\r\n"
                      "-----------------------------------+---------------------\r\n"
                      "10C01800 02A5  01  1   0  00000000 | 10  1   0   0   1\r\n"
                      "10C01804 0000  01  1   0  00000001 | 00  0   0   0   0\r\n",
                      0),
              0u)
        << t;
    EXPECT_EQ(Count(t, "\r\n10C01"), 64u);
    EXPECT_EQ(Count(t, "Address  Value"), 1u);
    h.Continue();   // the next 0x100 bytes: no header (0x10C01900)
    EXPECT_EQ(Count(t, "Address  Value"), 1u);
    EXPECT_EQ(h.device.Accesses().back().Word(3), 0x10C01900u);
    h.monitor->QuitKey();
    h.Pump();
    // A negative state, and none.
    h.Clear();
    h.Type("seq -3");
    EXPECT_EQ(h.device.Accesses()[0].Word(3), 0x10C03000u);
    h.monitor->QuitKey();
    h.Pump();
    h.Clear();
    h.Type("seq 17");
    EXPECT_EQ(h.device.Accesses()[0].Word(3), 0x10C01800u);   // modulo 16

    // Hardware kind 4: 0x10E00800 + State x 0x2000, the wider columns.
    MonitorHarness p(4);
    for (int i = 0; i < 4; ++i) p.device.memory[0x10E04800 + i] = static_cast<std::uint8_t>(0x7FF >> (8 * i));
    p.Clear();
    p.Type("seq 2");
    EXPECT_EQ(p.device.Accesses()[0].Word(3), 0x10E04800u);
    // 0x7FF sets all eleven bits of the word, so each field shows its highest value: four bits for
    // Nxt, printed in decimal as 15, one bit each for StrD, StrU, Trg and Rel, and three bits for
    // CSel, 7. The address gives state 2, as 0x10E04800 is 2 x 0x2000 plus 0x800 above the base
    // 0x10E00000.
    EXPECT_EQ(p.console.text.rfind("\r\nAddress  Value Sta SenD SenU CC Events   | Nxt StrD StrU Trg Rel CSel\r\n"
                                   "-----------------------------------------+---------------------------\r\n"
                                   "10E04800 07FF  02  0    1    0  00000000 | 15  1    1    1   1   7\r\n",
                                   0),
              0u)
        << p.console.text;
    p.monitor->QuitKey();
    p.Pump();
    p.Clear();
    p.Type("seq");
    EXPECT_EQ(p.device.Accesses()[0].Word(3), 0x10E00000u);
}

// One 16-byte half: time tag 0x123456; Va 3, Scr 0x2AB, PC 1, Ext 0x15,
// CB 1, Tg 0, Rv 2; symbols BC(K) AA(DP) 11 FF(K, DP) 50 60(K) 00 01(DP).
const Bytes kHalf = {0x56, 0x34, 0x12, 0x5A, 0x5D, 0xD5, 0xBC, 0xA9, 0x1A, 0xC1, 0xFF, 0x50, 0x80, 0x05, 0x40, 0x80};
// Each symbol takes ten bits from byte 6 on, lowest bit first: eight bits of value, then K, then
// DP. BC A9 gives 1BC, so BC with K, and the next ten bits give 2AA, so AA with DP. The columns DP
// and K collect these flags with the first symbol in the highest bit: DP at symbols 2, 4 and 8 is
// 51, K at symbols 1, 4 and 6 is 94.
const char* kHalfColumns = "3  2AB 1  15  1  0  2  123456 51 94 : BC AA 11 FF 50 60 00 01  : *BC  AA  11 *FF  50 *60  00  01 ";

TEST(DebugMonitor, TraceMemoryDecodesBothHalves)
{
    MonitorHarness h;
    for (std::size_t i = 0; i < 16; ++i) h.device.memory[0x200 + i] = kHalf[i];
    Bytes second = kHalf;
    second[5] = 0x95;   // Va 2: the first group of valid symbols is missing
    for (std::size_t i = 0; i < 16; ++i) h.device.memory[0x210 + i] = second[i];
    h.Clear();
    h.Type("td 200 20");
    // Both numbers are hexadecimal, so 20 asks for two halves of 16 bytes. A cell of the valid
    // symbols is four characters wide, a star or blank, two digits and a blank; the 16 blanks
    // therefore stand in for four symbols that Va 2 leaves out, while the column of all symbols
    // still lists them.
    EXPECT_EQ(h.console.text,
              std::string("\r\nAddress   Va Scr PC Ext CB Tg Rv TimeTg DP K    All Symbols                Valid Symbols "
                          "(* means K symbol)\r\n00000200: ") +
                  kHalfColumns + "\r\n00000210: 2  2AB 1  15  1  0  2  123456 51 94 : BC AA 11 FF 50 60 00 01  : " +
                  std::string(16, ' ') + " 50 *60  00  01 \r\n");
}

TEST(DebugMonitor, TraceLinesWriteThePageRegisterAndPage)
{
    MonitorHarness h(4);
    // Line 0x8001 is line 1 of page 1; its second half has Va 0 and a time
    // tag, so it shows the word at its byte 6 in hex and decimal.
    Bytes line(32, 0);
    std::copy(kHalf.begin(), kHalf.end(), line.begin());
    // Time tag 1 in the first three bytes, and at byte 6 the word 12345678, which is 305419896 in
    // decimal. The flag columns DP and K are still worked out from these bytes, which gives 80 and
    // 60 in the expected row.
    Bytes tail = {0x01, 0x00, 0x00, 0, 0, 0, 0x78, 0x56, 0x34, 0x12};
    std::copy(tail.begin(), tail.end(), line.begin() + 16);
    for (std::size_t i = 0; i < 32; ++i) h.device.memory[0x12300020 + i] = line[i];
    h.Clear();
    h.Type("tdu 8001 2");
    const std::vector<Request> a = h.device.Accesses();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].Word(2), 2u);
    EXPECT_EQ(a[0].Word(3), 0x13400008u);
    EXPECT_EQ(a[0].Word(4), 4u);
    EXPECT_EQ(Le32(a[0].payload.data() + 24), 1u);
    EXPECT_EQ(a[1].Word(2), 1u);
    EXPECT_EQ(a[1].Word(3), 0x12300020u);
    EXPECT_EQ(a[1].Word(4), 64u);
    const std::string& t = h.console.text;
    EXPECT_EQ(t.rfind("\r\nTrcLine Va Scr PC Ext CB Tg Rv TimeTg DP K    All Symbols", 0), 0u) << t;
    EXPECT_NE(t.find(std::string("\r\n008001: ") + kHalfColumns + "\r\n      : 0  000 0  00  0  0  0  000001 80 60 : "
                                                                 "12345678   305419896\r\n008002: "),
              std::string::npos)
        << t;
    h.Continue();
    EXPECT_EQ(h.device.Accesses().back().Word(3), 0x12300060u);
    EXPECT_NE(t.find("\r\n008003: "), std::string::npos);
    h.monitor->QuitKey();
    h.Pump();

    // At the page end the next page is written to the register and read
    // from the page base; downstream registers.
    h.Clear();
    h.Type("tdd 7FFF 2");
    std::vector<Request> d = h.device.Accesses();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].Word(3), 0x11400008u);
    EXPECT_EQ(Le32(d[0].payload.data() + 24), 0u);
    EXPECT_EQ(d[1].Word(3), 0x10300000u + 0x7FFFu * 32);
    EXPECT_EQ(d[1].Word(4), 32u);   // never beyond the page end
    EXPECT_NE(t.find("\r\n007FFF: "), std::string::npos);
    h.Continue();
    d = h.device.Accesses();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[2].Word(3), 0x11400008u);
    EXPECT_EQ(Le32(d[2].payload.data() + 24), 1u);
    EXPECT_EQ(d[3].Word(3), 0x10300000u);
    EXPECT_EQ(d[3].Word(4), 64u);
    EXPECT_NE(t.find("\r\n008000: "), std::string::npos);
}

TEST(DebugMonitor, TimeTagsRunUpToTheStopLine)
{
    for (const bool down : {false, true}) {
        MonitorHarness h(4);
        const std::uint32_t base = down ? 0x10300000 : 0x12300000;
        // Line n gets relative time n + 1 and absolute time 100 x n. Byte 22 is byte 6 of the
        // second half, where the word of a half with Va 0 lies. There are more lines than the stop
        // line needs, so a read beyond it would show.
        for (std::uint32_t n = 0; n < 0x40; ++n) {
            Bytes line(32, 0);
            Put32(line, 0, n + 1);         // relative time
            Put32(line, 22, 100 * n);      // absolute time
            line.resize(32);
            for (std::uint32_t i = 0; i < 32; ++i) h.device.memory[base + 32 * n + i] = line[i];
        }
        h.Clear();
        h.Type(down ? "ttd 10" : "ttu 10");
        const std::string& t = h.console.text;
        EXPECT_EQ(t.rfind("\r\nTrcLine RelTime  CalcAbsTime TraceAbsTime  DiffAbsTime\r\n"
                          "000000:       1            1            0            1\r\n",
                          0),
                  0u)
            << t;
        const std::vector<Request> a = h.device.Accesses();
        ASSERT_EQ(a.size(), 2u);
        EXPECT_EQ(a[0].Word(3), down ? 0x11400008u : 0x13400008u);
        EXPECT_EQ(Le32(a[0].payload.data() + 24), 0u);
        EXPECT_EQ(a[1].Word(3), base);
        // The stop line itself belongs to the output downstream but not upstream: 17 lines of 32
        // bytes are 0x220, 16 lines are 0x200.
        EXPECT_EQ(a[1].Word(4), down ? 0x220u : 0x200u);
        if (down) {
            EXPECT_NE(t.find("000010:      17          153         1600        -1447\r\n"), std::string::npos) << t;
            EXPECT_EQ(t.find("000011:"), std::string::npos);
        } else {
            EXPECT_NE(t.find("00000F:      16          136         1500        -1364\r\n"), std::string::npos) << t;
            EXPECT_EQ(t.find("000010:"), std::string::npos);
        }
        // The stop line reached: the command ended and the prompt follows.
        EXPECT_FALSE(h.monitor->IsCommandRunning());
        EXPECT_EQ(t.substr(t.size() - 14), "PCIe (Debug): ");
    }
    // With a size the blocks are Size x 32 bytes, never beyond the stop.
    MonitorHarness h(4);
    h.Clear();
    // Sixteen lines in blocks of six come as 6, 6 and 4: 0xC0 bytes twice, then 0x80. After the
    // last block the command ends without q.
    h.Type("ttu 10 6");
    EXPECT_EQ(h.device.Accesses().back().Word(4), 0xC0u);
    h.Continue();
    EXPECT_EQ(h.device.Accesses().back().Word(3), 0x123000C0u);
    h.Continue();
    EXPECT_EQ(h.device.Accesses().back().Word(3), 0x12300180u);
    EXPECT_EQ(h.device.Accesses().back().Word(4), 0x80u);
    EXPECT_FALSE(h.monitor->IsCommandRunning());
}

// A raw trace header reply: the mark, the two sizes, N bytes beyond 256 and
// the block size.
Bytes RawHeader(std::uint32_t size0, std::uint32_t size1, std::uint32_t extra, std::uint32_t block)
{
    // The header has a fixed part of 256 bytes, and the extra bytes follow it. They get distinct
    // values from E0 on, so a lost or moved byte shows in the comparison of the file.
    Bytes b(256 + extra, 0);
    std::memcpy(b.data(), "Raw Trace Memory", 16);
    Put32(b, 72, size0);
    Put32(b, 100, size1);
    Put32(b, 104, extra);
    Put32(b, 108, block);
    for (std::uint32_t i = 0; i < extra; ++i) b[256 + i] = static_cast<std::uint8_t>(0xE0 + i);
    return b;
}

TEST(DebugMonitor, RawTraceSaveWritesHeaderAndBlocks)
{
    TempFolder folder;
    MonitorHarness h;
    h.device.rawHeader = RawHeader(6, 5, 8, 8);
    // The two sizes add up to 11 bytes in blocks of 8. The second block therefore gives only its
    // first three bytes, and its FF filling must not reach the file.
    h.device.rawBlocks = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    const std::string path = folder.Path("trace.rts");
    h.Clear();
    h.Type("rs " + path);
    EXPECT_EQ(h.console.text, "\r\nSaving rawtrace to file. Please wait!\r\nRawtrace saved to file: " + path +
                                  "\r\n\r\nPCI (Debug): ");
    Bytes expected(h.device.rawHeader.begin(), h.device.rawHeader.begin() + 264);
    for (std::uint8_t b = 1; b <= 11; ++b) expected.push_back(b);
    EXPECT_EQ(plat::ReadFileBytes(path), expected);
    ASSERT_EQ(h.device.sent.size(), 4u);   // header, blocks 0 and 1, prompt
    EXPECT_EQ(h.device.sent[0].command, 41);
    EXPECT_EQ(h.device.sent[0].Word(0), 0xFFFFFFFFu);
    EXPECT_EQ(h.device.sent[1].Word(0), 0u);
    EXPECT_EQ(h.device.sent[2].Word(0), 1u);
    EXPECT_EQ(plat::ListFolder(folder.Root()).size(), 1u);   // no temporary left

    const struct {
        std::uint32_t size0, size1;
        const char* text;
    } refused[] = {
        {0, 0, "Not allowed to save rawtrace while analyzer is sampling or trace processing is done!\r\n"},
        {0xFFFFFFF0, 0xF, "Trace too big to save!\r\n"},
        {0xFFFFFFFF, 0x2, "Trace too big to save!\r\n"},   // summed in 64 bits, not wrapped to 1
    };
    // The sum of the two sizes decides. A sum of 0 is refused, and so is 0xFFFFFFFF from the
    // second row; the third gives 0x100000001. No file may be left under the chosen name.
    for (const auto& c : refused) {
        MonitorHarness g;
        g.device.rawHeader = RawHeader(c.size0, c.size1, 0, 0x10000);
        const std::string name = folder.Path("refused.rts");
        g.Clear();
        g.Type("rs " + name);
        EXPECT_EQ(g.console.text, std::string("\r\n") + c.text + "\r\nPCI (Debug): ");
        EXPECT_FALSE(plat::FileExists(name));
    }
    // A header that announces more than it holds is refused by the checked reader.
    MonitorHarness g;
    g.device.rawHeader = RawHeader(6, 5, 8, 8);
    g.device.rawHeader.resize(260);
    g.Clear();
    g.Type("rs " + folder.Path("short.rts"));
    EXPECT_EQ(g.console.text.rfind("\r\nUnable to save rawtrace. ", 0), 0u) << g.console.text;
    EXPECT_FALSE(plat::FileExists(folder.Path("short.rts")));
    // A short block ends the save and leaves no file.
    g.device.rawHeader = RawHeader(6, 5, 8, 8);
    g.device.rawBlocks = {{1, 2, 3}};
    g.Clear();
    g.Type("rs " + folder.Path("cut.rts"));
    EXPECT_NE(g.console.text.find("Unable to save rawtrace. "), std::string::npos);
    EXPECT_EQ(plat::ListFolder(folder.Root()).size(), 1u);
    // Alone: the Save dialog; Cancel saves nothing, a name gets ".rts".
    g.console.saveAnswer.reset();
    g.Clear();
    g.Type("rs");
    EXPECT_EQ(g.console.text, "\r\nNo rawtrace saved!\r\n\r\nPCI (Debug): ");
    EXPECT_EQ(g.console.dialogTitles.back(), "Save rawtrace");
    // The header of the step before stays in place, so this save has its two full blocks again and
    // can finish. The chosen name has no ending and gets .rts.
    g.device.rawBlocks = {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 0, 0, 0, 0, 0}};
    g.console.saveAnswer = folder.Path("chosen");
    g.Type("rs");
    EXPECT_TRUE(plat::FileExists(folder.Path("chosen.rts")));
}

TEST(DebugMonitor, RecordedScriptRunsAgain)
{
    TempFolder folder;
    const std::string script = folder.Path("s.txt");
    MonitorHarness h;
    for (std::uint32_t i = 0; i < 32; ++i) h.device.memory[0x100 + i] = static_cast<std::uint8_t>('a' + i % 26);
    h.Type("rec_scr");
    EXPECT_TRUE(h.monitor->IsRecording());
    h.Type("d 100,10");
    h.Continue();               // recorded as "r"
    EXPECT_FALSE(h.monitor->QuitKey());   // recorded as "q"
    h.Pump();
    h.Type("bogus");
    EXPECT_NE(h.console.text.find("Invalid Debug Command\r\nCommand ignored in script\r\n"), std::string::npos);
    h.console.saveAnswer = script;
    // The answer for the dialog has to be set first, because Escape ends the recording and asks
    // for the file name at once.
    h.monitor->Escape();
    h.Pump();
    EXPECT_FALSE(h.monitor->IsRecording());
    EXPECT_EQ(h.console.dialogTitles.back(), "Record Script");
    // The recorder writes tokens and not the typed text: the comma has become a blank and each
    // token is followed by one. The first q comes from the key, the second is added when the
    // recording ends and would close a command still waiting on replay. The unknown command is
    // left out.
    EXPECT_EQ(plat::ReadFileText(script), "d 100 10 \r\nr \r\nq \r\nq \r\n");

    MonitorHarness i;
    i.Type("rec_scr");
    i.Type("run_scr 1 x");
    EXPECT_NE(i.console.text.find("Illegal to start script when making a new script\r\n"), std::string::npos);
    EXPECT_FALSE(i.monitor->IsRunningScript());

    // Run twice: each pass shows both lines and ends the command with "q".
    MonitorHarness r;
    for (std::uint32_t i = 0; i < 32; ++i) r.device.memory[0x100 + i] = static_cast<std::uint8_t>('a' + i % 26);
    r.Clear();
    r.Type("run_scr 2 " + script);
    EXPECT_FALSE(r.monitor->IsRunningScript());
    const std::string& t = r.console.text;
    // In each pass d shows 100, r takes the place of Enter and shows 110, and q ends the command.
    // The last q finds no command waiting; it is passed over and not reported as unknown.
    EXPECT_EQ(Count(t, "PCI (Debug): d 100 10"), 2u) << t;
    EXPECT_EQ(Count(t, "00000100: 64636261 68676665 6C6B6A69 706F6E6D abcdefghijklmnop\r\n"), 2u) << t;
    EXPECT_EQ(Count(t, "00000110: 74737271 78777675 62617A79 66656463 qrstuvwxyzabcdef\r\n"), 2u) << t;
    EXPECT_EQ(t.find("Invalid Debug Command"), std::string::npos) << t;
    // The script's lines run as typed ones: the waiting "d" joins the history too.
    const std::deque<std::string> history = r.monitor->History();
    EXPECT_EQ(std::count(history.begin(), history.end(), "run_scr 2 " + script), 1);
    EXPECT_EQ(history.back(), "d 100 10");

    // Errors of run_scr.
    const std::string empty = folder.Path("empty.txt");
    ASSERT_TRUE(plat::WriteFileAtomic(empty, std::string_view()));
    r.Clear();
    r.Type("run_scr 1 " + folder.Path("none.txt"));
    r.Type("run_scr 1 " + empty);
    r.console.openAnswer.reset();
    r.Type("run_scr 1");
    EXPECT_NE(t.find("Unable to run script. File " + folder.Path("none.txt") + " does not exist\r\n"), std::string::npos);
    EXPECT_NE(t.find("Unable to run script. File " + empty + " is empty\r\n"), std::string::npos);
    EXPECT_NE(t.find("Unable to run script. Invalid file name!\r\n"), std::string::npos);
    EXPECT_EQ(r.console.dialogTitles.back(), "Load Script");
    // An unknown command in a script ends it.
    const std::string bad = folder.Path("bad.txt");
    ASSERT_TRUE(plat::WriteFileAtomic(bad, std::string_view("  nope  \n d 100 10\n")));
    r.Clear();
    // A count of 0 repeats forever, yet the first unknown command stops the whole run: the d in
    // the second line does not execute.
    r.Type("run_scr 0 " + bad);
    EXPECT_NE(t.find("Invalid Debug Command\r\nScript Terminated\r\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("00000100:"), std::string::npos);
    EXPECT_FALSE(r.monitor->IsRunningScript());
    // A forever loop of lines that run nothing ends instead of hanging.
    const std::string quits = folder.Path("q.txt");
    ASSERT_TRUE(plat::WriteFileAtomic(quits, std::string_view("q\nq\n")));
    // That this call returns at all is part of the check, as a script that never waits for a reply
    // would keep it from coming back.
    r.Type("run_scr 0 " + quits);
    EXPECT_FALSE(r.monitor->IsRunningScript());
}

TEST(DebugMonitor, HistoryKeepsTwentyFiveLines)
{
    MonitorHarness h;
    EXPECT_EQ(h.monitor->HistoryUp(), "");   // empty: the input is cleared
    EXPECT_EQ(h.monitor->HistoryDown(), "");
    for (int i = 0; i < 26; ++i) {
        // Each d has to be ended with q, or the next line would be taken as its input. Twenty-six
        // lines go in and the oldest, d 0, drops out.
        h.Type("d " + std::to_string(i));
        h.monitor->QuitKey();
        h.Pump();
    }
    ASSERT_EQ(h.monitor->History().size(), 25u);
    EXPECT_EQ(h.monitor->History().front(), "d 1");
    EXPECT_EQ(h.monitor->HistoryUp(), "d 25");
    EXPECT_EQ(h.monitor->HistoryUp(), "d 24");
    EXPECT_EQ(h.monitor->HistoryDown(), "d 25");
    EXPECT_EQ(h.monitor->HistoryDown(), "d 1");   // wraps
    // A new prompt starts afresh: Down takes the first line.
    h.Type("d 0");
    h.monitor->QuitKey();
    h.Pump();
    // Adding d 0 has pushed d 1 out, so the oldest line is now d 2, and Down starts there.
    EXPECT_EQ(h.monitor->HistoryDown(), "d 2");
}

TEST(DebugMonitor, NoDebugTargetStopsInputUntilEnter)
{
    MonitorHarness h;
    h.device.connection = 0;
    h.Clear();
    h.Type("d 0");
    EXPECT_EQ(h.console.text, "\r\nNo Debug Target\r\n");
    EXPECT_EQ(h.console.beeps, 1);
    EXPECT_FALSE(h.monitor->IsReady());
    EXPECT_FALSE(h.monitor->QuitKey());   // not accepted: a beep
    EXPECT_EQ(h.console.beeps, 2);
    h.device.connection = 1;
    // Enter asks for the prompt again and, with the connection back, its reply makes the monitor
    // ready. Both arguments are empty because no prompt stands on the line.
    h.monitor->Enter("", "");
    h.Pump();
    EXPECT_TRUE(h.monitor->IsReady());
    EXPECT_EQ(h.console.text.substr(h.console.text.size() - 13), "PCI (Debug): ");
}

TEST(DebugMonitor, HelpKeyAndQuitKeyRules)
{
    MonitorHarness h;
    EXPECT_TRUE(h.monitor->HelpKeyAllowed());
    h.Clear();
    h.monitor->HelpKeyTyped();
    h.Pump();
    EXPECT_EQ(h.console.text.rfind("\r\n--- Debug Monitor Commands", 0), 0u);
    // True leaves the key to be typed as a letter; false means the monitor has used or refused it.
    EXPECT_TRUE(h.monitor->QuitKey());   // no command: typed
    h.Type("d 0");
    EXPECT_FALSE(h.monitor->HelpKeyAllowed());   // a command waits: a beep
    EXPECT_EQ(h.console.beeps, 1);
}

} // namespace
