// The PCI, PCI-X and host master pages: the lines of Execute, the rules as
// tables, and the parser's payload of each shortest line against the line
// with every argument written. Expected values are written out by hand.
#include "PageTestSupport.h"

#include "exerciser/ExerciserCmdParser.h"
#include "exerciser/pages/MasterPageTables.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace exer::pages;
using pagetest::Choose;
using pagetest::MakeMaster;
using pagetest::SpySink;
using pagetest::Type;

// Plays user steps on master pages and checks the command lines and control states that result.
// One case table feeds two tests: the first compares the line sent by Execute with the expected
// shortest line, the second parses that line and its fully written form and compares command code
// and payload. A second table checks the rules that correct texts and selections, without Execute.
// The remaining tests cover what does not fit a table, such as memory files, visible controls,
// error messages and interactive answers. Each test builds its own pages and SpySink, so no state
// passes between them.
constexpr MasterBus kPci{0, false};
constexpr MasterBus kPcix{1, false};
// The flag marks the host exerciser, not the number: its bus type is 0, just as for PCI.
constexpr MasterBus kHost{0, true};

// Control ids of the master dialog.
enum : int {
    // The enum has no name and an int base, so the ids can be passed directly wherever a control
    // id is expected as int.
    Space = 1602, Start = 1604, Read = 1606, End = 1608, WriteCmd = 1610, Local = 1612, Channel = 1614, SrcInc = 1616,
    StartDma = 1618, DstInc = 1620, Burst = 1622, Size = 1625, Output = 1627, Value = 1629, Repeat = 1631, File = 1633,
    Bus = 1636, Device = 1638, Function = 1640, Reg = 1642, EndReg = 1644
};

// One step a user takes on a page: type into an edit (and leave it) or
// choose a list entry.
struct Act {
    int id;
    std::string text;   // edits
    // 0 is a valid list entry, so the marker for a text step has to be negative.
    int sel = -1;       // lists when >= 0
};
// Keeps sel at -1, which makes Apply type the text even when it is empty.
Act T(int id, std::string text) { return {id, std::move(text), -1}; }
Act S(int id, int sel) { return {id, {}, sel}; }

// Runs the steps strictly in order, because the page applies its rules after each one. Start 200
// followed by end 100 on a fill page, for example, ends with both at 100, as the end typed last
// pulls the start down.
void Apply(MasterPage& p, const std::vector<Act>& acts) {
    for (const Act& a : acts) {
        if (a.sel >= 0) Choose(p, a.id, a.sel);
        else Type(p, a.id, a.text);
    }
}

// The steps start from a freshly built page, so a control that is not named contributes its
// default to both lines. Name is used in failure messages and, with other characters replaced, as
// the test name.
struct LineCase {
    const char* name;
    std::uint32_t kind;
    MasterBus bus;
    std::vector<Act> acts;
    const char* line;   // the shortest line
    const char* full;   // every argument written (nullptr: not checked)
};

// Returns the table by reference. The static is built on the first call and lives until the
// program ends, so the size, the names and the tests all read the same rows.
const std::vector<LineCase>& LineCases() {
    // Arguments can be left out only from the end of a line, so a late one forces those before it:
    // burst 8 needs "m 4 8". The display end is dropped when it is start plus FF, as 10FF is for
    // 1000. From start 40 the page keeps its end FF, while the parser would assume 13F, so FF has
    // to be written. Settings a command can't use are not sent: a MemRd cycle ignores its local
    // output and stays "q 0 FFF". Host lines have neither a burst nor a bus command argument.
    static const std::vector<LineCase> cases = {
        {"display start", kMasterDisplay, kPci, {T(Start, "1000")}, "d 1000", "d 1000 m 4 4 r 10FF"},
        {"display burst 8", kMasterDisplay, kPci, {T(Start, "1000"), T(End, "10FF"), T(Burst, "8")}, "d 1000 m 4 8",
         "d 1000 m 4 8 r 10FF"},
        {"display end kept", kMasterDisplay, kPci, {T(Start, "0"), T(End, "20")}, "d 0 m 4 4 r 20", "d 0 m 4 4 r 20"},
        {"display MRdMul", kMasterDisplay, kPci, {T(Start, "40"), S(Read, 1)}, "d 40 m 4 4 rm FF", "d 40 m 4 4 rm FF"},
        {"display 2 bytes", kMasterDisplay, kPci, {T(Start, "40"), S(Size, 1)}, "d 40 m 2 2 r FF", "d 40 m 2 2 r FF"},
        {"config id", kMasterDisplay, kPci, {S(Space, 3), T(Bus, "0"), T(Device, "3")}, "cd 0 3", "cd 0 3 0 0 3F"},
        {"config id register", kMasterDisplay, kPci, {S(Space, 3), T(Device, "3"), T(Reg, "10")}, "cd 0 3 0 10 3F",
         "cd 0 3 0 10 3F"},
        {"config id register 0", kMasterDisplay, kPci, {S(Space, 3), T(Device, "3"), T(EndReg, "20")}, "cd 0 3 0 0 20",
         "cd 0 3 0 0 20"},
        {"config modify", kMasterModify, kPci, {S(Space, 3), T(Device, "2"), T(Function, "1")}, "cm 0 2 1", "cm 0 2 1 0"},
        {"config write", kMasterWrite, kPci, {S(Space, 3), T(Bus, "1"), T(Device, "2")}, "cw 1 2", "cw 1 2 0 0"},
        {"modify", kMasterModify, kPci, {T(Start, "100")}, "m 100", "m 100 m 4 r w"},
        {"modify MWrInv", kMasterModify, kPci, {T(Start, "100"), S(WriteCmd, 1)}, "m 100 m 4 r wi", "m 100 m 4 r wi"},
        {"modify io", kMasterModify, kPci, {T(Start, "100"), S(Space, 1)}, "m 100 i", "m 100 i 4 r w"},
        {"write", kMasterWrite, kPci, {T(Start, "200")}, "w 200", "w 200 m 4 4 w"},
        {"write burst", kMasterWrite, kPci, {T(Start, "200"), T(Burst, "16")}, "w 200 m 4 16", "w 200 m 4 16 w"},
        {"fill", kMasterFill, kPci, {T(Start, "0"), T(End, "FF"), T(Value, "5A")}, "f 0 FF 5A", "f 0 FF 5A m 4 4 w 0"},
        {"fill local 0", kMasterFill, kPci, {T(End, "FF"), S(Output, 5), T(Local, "0")}, "f 0 FF l", "f 0 FF l m 4 4 w 0"},
        {"fill local 200", kMasterFill, kPci, {T(End, "FF"), S(Output, 5), T(Local, "200")}, "f 0 FF l m 4 4 w 200",
         "f 0 FF l m 4 4 w 200"},
        {"fill random io", kMasterFill, kPci, {T(End, "FF"), S(Output, 4), S(Space, 1)}, "f 0 FF r i",
         "f 0 FF r i 4 4 w 0"},
        {"dma", kMasterDma, kPci,
         {S(Channel, 1), T(Start, "1000"), T(End, "0"), T(Local, "100")}, "dma 2 1000 0 100",
         "dma 2 1000 0 100 4 pp 1 0 r w 1 1 0"},
        {"dma pcix", kMasterDma, kPcix,
         {S(Channel, 1), T(Start, "1000"), T(End, "0"), T(Local, "100")}, "dma 2 1000 0 100 4 pp 1 4",
         "dma 2 1000 0 100 4 pp 1 4 r w 1 1 0"},
        {"dma on trigger", kMasterDma, kPci, {T(Start, "1000"), T(Local, "100"), S(StartDma, 1)},
         "dma 1 1000 0 100 4 pp 1 0 r w 1 1 1", "dma 1 1000 0 100 4 pp 1 0 r w 1 1 1"},
        {"dma repeat", kMasterDma, kPci, {T(Start, "1000"), T(Local, "100"), T(Repeat, "3")}, "dma 1 1000 0 100 4 pp 3",
         "dma 1 1000 0 100 4 pp 3 0 r w 1 1 0"},
        {"test", kMasterTest, kPci, {T(Start, "0"), T(End, "FFF")}, "t 0 FFF", "t 0 FFF o 1 m 4 4 r w 0"},
        {"test value", kMasterTest, kPci, {T(End, "FFF"), S(Output, 0), T(Value, "12")}, "t 0 FFF 12",
         "t 0 FFF 12 1 m 4 4 r w 0"},
        {"test repeat", kMasterTest, kPci, {T(End, "FFF"), T(Repeat, "0")}, "t 0 FFF o 0", "t 0 FFF o 0 m 4 4 r w 0"},
        {"compare walking one", kMasterCompare, kPci, {T(End, "FFF")}, "c 0 FFF", "c 0 FFF o 1 m 4 4 r 0"},
        {"compare walking zero", kMasterCompare, kPci, {T(End, "FFF"), S(Output, 1)}, "c 0 FFF z", "c 0 FFF z 1 m 4 4 r 0"},
        {"cycle MemRd", kMasterCycleSequence, kPci, {T(End, "FFF"), S(Output, 5), T(Local, "200")}, "q 0 FFF",
         "q 0 FFF 1 m 4 4 r"},
        {"cycle MemWr", kMasterCycleSequence, kPci, {T(End, "FFF"), S(Read, 3)}, "q 0 FFF 1 m 4 4 w",
         "q 0 FFF 1 m 4 4 w o"},
        {"cycle MemWr local", kMasterCycleSequence, kPci, {T(End, "FFF"), S(Read, 3), S(Output, 5), T(Local, "200")},
         "q 0 FFF 1 m 4 4 w l 200", "q 0 FFF 1 m 4 4 w l 200"},
        {"cycle io write", kMasterCycleSequence, kPci, {T(End, "FF"), S(Space, 1), S(Read, 1), S(Output, 0),
         T(Value, "7")}, "q 0 FF 1 i 4 4 w 7", "q 0 FF 1 i 4 4 w 7"},
        {"exercise", kMasterExercise, kPci, {T(End, "FF")}, "x 0 FF", "x 0 FF o 1 4 r w 0"},
        {"exercise MRdLn", kMasterExercise, kPci, {T(End, "FF"), S(Read, 2)}, "x 0 FF o 1 4 rl", "x 0 FF o 1 4 rl w 0"},
        {"special", kMasterSpecial, kPci, {}, "special", "special 0"},
        {"special value", kMasterSpecial, kPci, {T(Value, "1234")}, "special 1234", "special 1234"},
        {"intack", kMasterIntack, kPci, {}, "intack", "intack"},
        {"io display MRdLn", kMasterDisplay, kPci, {T(Start, "1000"), S(Read, 2), S(Space, 1)}, "d 1000 i",
         "d 1000 i 4 4 r 10FF"},
        {"io display MRdLn end", kMasterDisplay, kPci, {T(Start, "1000"), S(Read, 2), S(Space, 1), T(End, "1010")},
         "d 1000 i 4 4 r 1010", "d 1000 i 4 4 r 1010"},
        {"pcix display MRdBlk", kMasterDisplay, kPcix, {T(Start, "1000"), S(Read, 2)}, "d 1000 m 4 4 rb",
         "d 1000 m 4 4 rb 10FF"},
        {"pcix write AMWrBlk", kMasterWrite, kPcix, {T(Start, "8"), S(WriteCmd, 1)}, "w 8 m 4 4 wa", "w 8 m 4 4 wa"},
        // Host exerciser forms.
        {"host display", kMasterDisplay, kHost, {T(Start, "1000")}, "d 1000", "d 1000 m 4 10FF"},
        {"host display io end", kMasterDisplay, kHost, {T(Start, "10"), S(Space, 1), T(End, "20")}, "d 10 i 4 20",
         "d 10 i 4 20"},
        {"host config", kMasterDisplay, kHost, {S(Space, 2), T(Device, "4")}, "cd 0 4", "cd 0 4 0 0 3F"},
        {"host fill", kMasterFill, kHost, {T(End, "FF"), T(Value, "5A")}, "f 0 FF 5A", "f 0 FF 5A m 4 0"},
        {"host fill size", kMasterFill, kHost, {T(End, "FF"), T(Value, "5A"), S(Size, 0)}, "f 0 FF 5A m 1",
         "f 0 FF 5A m 1 0"},
        {"host test", kMasterTest, kHost, {T(End, "FFF")}, "t 0 FFF", "t 0 FFF o 1 m 4 0"},
        {"host test io", kMasterTest, kHost, {T(End, "FFF"), S(Space, 1)}, "t 0 FFF o 1 i", "t 0 FFF o 1 i 4 0"},
        {"host cycle read", kMasterCycleSequence, kHost, {T(End, "FFF")}, "q 0 FFF", "q 0 FFF 1 m 4 r"},
        {"host cycle write", kMasterCycleSequence, kHost, {T(End, "FFF"), S(Read, 1)}, "q 0 FFF 1 m 4 w",
         "q 0 FFF 1 m 4 w o"},
        {"host modify", kMasterModify, kHost, {T(Start, "10"), S(Size, 0)}, "m 10 m 1", "m 10 m 1"},
        {"host exercise", kMasterExercise, kHost, {T(End, "FF"), T(Repeat, "2")}, "x 0 FF o 2", "x 0 FF o 2 0"},
    };
    return cases;
}

// The parameter is an index into LineCases, not the case itself, which keeps it cheap to copy and
// easy to turn into a name.
class MasterLines : public ::testing::TestWithParam<std::size_t> {};

// Takes each case through page, steps and Execute. It demands exactly one line, so an extra
// command fails as well as a missing one.
TEST_P(MasterLines, ExecuteSendsTheShortestLine) {
    const LineCase& c = LineCases()[GetParam()];
    SpySink spy;
    auto page = MakeMaster(c.kind, c.bus, spy);
    // Apply dereferences the page, so a null result has to end the test here.
    ASSERT_TRUE(page) << c.name;
    Apply(*page, c.acts);
    page->OnExecute();
    ASSERT_EQ(spy.lines.size(), 1u) << c.name;
    EXPECT_EQ(spy.lines[0], c.line) << c.name;
}

// The parser reads the shortest line and the fully written one the same:
// only arguments equal to the parser's own defaults were left out.
TEST_P(MasterLines, ShortestLineMeansTheFullLine) {
    const LineCase& c = LineCases()[GetParam()];
    // A row without a full line is reported as skipped, so the gap stays visible in the results
    // instead of counting as a pass.
    if (!c.full) GTEST_SKIP() << "no full line for " << c.name;
    const int bus = c.bus.host ? 0 : c.bus.busType;
    // Two separate parsers are used, so the first command leaves nothing behind that could
    // influence the second. The host form is chosen with 1 in the second argument.
    CExerciserCmdParser shortest(bus, c.bus.host ? 1 : 0, 0, nullptr);
    CExerciserCmdParser full(bus, c.bus.host ? 1 : 0, 0, nullptr);
    // ParseCommand returns 1 for an accepted line. Asserting it stops two rejected lines from
    // passing as equal because both left the same payload.
    ASSERT_EQ(shortest.ParseCommand(c.line), 1) << c.name << ": " << shortest.GetErrorText();
    ASSERT_EQ(full.ParseCommand(c.full), 1) << c.name << ": " << full.GetErrorText();
    // Compared in addition to the payload, since two different commands could carry the same
    // bytes.
    EXPECT_EQ(shortest.GetCommandCode(), full.GetCommandCode()) << c.name;
    // Copied into vectors so that the comparison goes by content and a failure prints the bytes.
    const std::vector<std::uint8_t> a(shortest.Payload().begin(), shortest.Payload().end());
    const std::vector<std::uint8_t> b(full.Payload().begin(), full.Payload().end());
    EXPECT_EQ(a, b) << c.name << ": " << c.line << " vs " << c.full;
}

// The range excludes its end and takes its size from the table, so a new row becomes a test
// without a change here.
INSTANTIATE_TEST_SUITE_P(Table, MasterLines, ::testing::Range<std::size_t>(0, LineCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string n = LineCases()[info.param].name;
                             // Test names may hold only letters, digits and underscores, so
                             // "display burst 8" becomes "display_burst_8". Case names must still
                             // differ after this, because duplicate test names are not accepted.
                             // The cast in the loop is needed since isalnum is undefined for
                             // negative char values.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Writes a real file and lets the page read it, with no reader stub set. The parameterized tests
// run as Table/MasterLines, so a plain TEST can use the same suite name without a clash of
// fixtures.
TEST(MasterLines, LoadAndSaveLinesReadAsWritten) {
    const std::string path = "pages_load.drd";   // in the test's working folder
    // The stream is a temporary that closes at the end of this statement, so the content is on
    // disk before the page opens the file.
    std::ofstream(path) << "PCI MEMORY VERSION 1\nSTART: 00000100\nEND  : 000001FC\n";
    SpySink spy;
    auto load = MakeMaster(kMasterLoadMemory, kPci, spy);
    Type(*load, File, path);   // the header sets start and end
    load->OnExecute();
    ASSERT_EQ(spy.lines.size(), 1u);
    // The header's leading zeros do not reach the line: 00000100 becomes 100 and 000001FC becomes
    // 1FC.
    EXPECT_EQ(spy.lines[0], "l 100 1FC " + path);
    CExerciserCmdParser a(0, 0, 0, nullptr), b(0, 0, 0, nullptr);
    ASSERT_EQ(a.ParseCommand(spy.lines[0]), 1) << a.GetErrorText();
    // The same addresses with leading zeros must parse to the same command, so dropping the zeros
    // is harmless.
    ASSERT_EQ(b.ParseCommand("l 0100 01FC " + path), 1) << b.GetErrorText();
    EXPECT_EQ(a.GetCommandCode(), b.GetCommandCode());
    EXPECT_EQ(std::vector<std::uint8_t>(a.Payload().begin(), a.Payload().end()),
              std::vector<std::uint8_t>(b.Payload().begin(), b.Payload().end()));
    std::remove(path.c_str());
}

// The name is sent unquoted with its blank, as the last argument. The test writes no such file, so
// start and end stay 0.
TEST(MasterLines, LoadAndSaveKeepTheFileNameAsTyped) {
    SpySink spy;
    auto load = MakeMaster(kMasterLoadMemory, kPci, spy);
    Type(*load, File, "my file.drd");
    load->OnExecute();
    auto save = MakeMaster(kMasterSaveMemory, kPci, spy);
    save->OnExecute();
    ASSERT_EQ(spy.lines.size(), 2u);
    EXPECT_EQ(spy.lines[0], "l 0 0 my file.drd");
    // An empty name still leaves the separating blank at the end of the line.
    EXPECT_EQ(spy.lines[1], "s 0 0 ");
}

// ---- Rules

struct RuleCase {
    const char* name;
    std::uint32_t kind;
    MasterBus bus;
    // Tells whether 8 byte transfers are offered. Burst 16 at one byte picks size entry 3 with it,
    // but entry 1 without it.
    bool allow8;
    std::vector<Act> acts;
    // Only the controls listed in these two fields are checked; a row says nothing about the
    // others.
    std::vector<std::pair<int, std::string>> texts;   // control, expected text
    std::vector<std::pair<int, int>> sels;            // control, expected selection
};

// The address rows follow from small sums. A display end below start 1000 becomes 1000 + FF =
// 10FF, and one too far away is cut to 1000 + FFFF = 10FFF. Load rounds 2003 to 2000 and 1001 to
// 1000, and the lower end then pulls the start down to 1000. A DMA of 100 bytes into local memory
// must fit below 800000, so local 900000 becomes 7FFF00. Local 1234567 keeps its low 23 bits,
// 234567.
const std::vector<RuleCase>& RuleCases() {
    // Burst and size correct each other. At 4 bytes, burst 4095 is rounded down to 4092, while
    // PCI-X keeps 4095 with the block read; 4096 turns into 0 on both. Burst 2 is too short for 8
    // bytes, so the size drops to entry 1, two bytes. Burst 5 at one byte ends as burst 4 with
    // size entry 2. Going the other way, choosing one byte after burst 64 sets the burst to 1. I/O
    // space allows at most burst 4 and 4 bytes, so it cuts both.
    static const std::vector<RuleCase> cases = {
        {"display end below start", kMasterDisplay, kPci, true, {T(Start, "1000"), T(End, "FFF")}, {{End, "10FF"}}, {}},
        {"display start moves end", kMasterDisplay, kPci, true, {T(End, "FFF"), T(Start, "1000")}, {{End, "10FF"}}, {}},
        {"display end too far", kMasterDisplay, kPci, true, {T(Start, "1000"), T(End, "21000")}, {{End, "10FFF"}}, {}},
        {"load aligns", kMasterLoadMemory, kPci, true, {T(Start, "2003"), T(End, "1001")},
         {{Start, "1000"}, {End, "1000"}}, {}},
        {"fill end pulls start", kMasterFill, kPci, true, {T(Start, "200"), T(End, "100")},
         {{Start, "100"}, {End, "100"}}, {}},
        {"dma pci to local", kMasterDma, kPci, true, {S(Space, 2), T(End, "100"), T(Local, "900000")},
         {{Local, "7FFF00"}}, {}},
        {"dma size 1 at 8 bytes", kMasterDma, kPci, true, {S(Size, 1), T(Local, "1")}, {{Local, "8"}}, {}},
        {"dma local to pci masks source", kMasterDma, kPci, true, {S(Space, 1), T(Start, "801000")},
         {{Start, "1000"}}, {}},
        {"pci burst 4095", kMasterDisplay, kPci, true, {T(Burst, "4095")}, {{Burst, "4092"}}, {{Size, 2}}},
        {"pci burst 4096", kMasterDisplay, kPci, true, {T(Burst, "4096")}, {{Burst, "0"}}, {}},
        {"pcix burst 4096", kMasterDisplay, kPcix, true, {S(Read, 1), T(Burst, "4096")}, {{Burst, "0"}}, {}},
        {"pcix burst 4095", kMasterDisplay, kPcix, true, {S(Read, 1), T(Burst, "4095")}, {{Burst, "4095"}}, {}},
        {"burst 2 at 8 bytes", kMasterDisplay, kPci, true, {S(Size, 3), T(Burst, "2")}, {{Burst, "2"}}, {{Size, 1}}},
        {"burst 16 at 1 byte", kMasterDisplay, kPci, true, {S(Size, 0), T(Burst, "16")}, {{Burst, "16"}}, {{Size, 3}}},
        {"burst 16 at 1 byte no 8", kMasterDisplay, kPci, false, {S(Size, 0), T(Burst, "16")}, {{Burst, "16"}},
         {{Size, 1}}},
        {"burst 5 at 1 byte", kMasterDisplay, kPci, true, {S(Size, 0), T(Burst, "5")}, {{Burst, "4"}}, {{Size, 2}}},
        {"size 1 byte sets burst 1", kMasterWrite, kPci, true, {T(Burst, "64"), S(Size, 0)}, {{Burst, "1"}}, {}},
        {"value cut to size", kMasterFill, kPci, true, {T(Value, "123456789A"), S(Size, 0)}, {{Value, "9A"}}, {}},
        {"pcix MemRdDW burst 8", kMasterDisplay, kPcix, true, {S(Read, 1), T(Burst, "8"), S(Read, 0)}, {{Burst, "4"}}, {{Size, 2}}},
        {"host register end", kMasterDisplay, kHost, true, {S(Space, 2), T(Reg, "10"), T(EndReg, "08")},
         {{EndReg, "4F"}}, {}},
        {"pci register end", kMasterDisplay, kPci, true, {S(Space, 3), T(Reg, "10"), T(EndReg, "08")},
         {{EndReg, "F"}}, {}},
        {"pci register masked", kMasterDisplay, kPci, true, {S(Space, 3), T(Reg, "45")}, {{Reg, "5"}}, {}},
        {"device and function", kMasterDisplay, kPci, true, {S(Space, 3), T(Device, "3F"), T(Function, "9")},
         {{Device, "1F"}, {Function, "1"}}, {}},
        {"io burst and size", kMasterDisplay, kPci, true, {S(Size, 3), T(Burst, "64"), S(Space, 1)},
         {{Burst, "4"}}, {{Size, 2}}},
        {"config sizes fixed", kMasterDisplay, kPci, true, {S(Size, 0), S(Space, 2)}, {}, {{Size, 2}}},
        {"io sizes at most 4", kMasterDisplay, kPci, true, {S(Size, 3), S(Space, 1)}, {}, {{Size, 2}}},
        {"display local masked", kMasterFill, kPci, true, {S(Output, 5), T(Local, "1234567")}, {{Local, "234567"}}, {}},
    };
    return cases;
}

// Takes an index into RuleCases, in the same way as MasterLines does for its table.
class MasterRules : public ::testing::TestWithParam<std::size_t> {};

// Plays the steps without pressing Execute, so the corrections seen here come from editing and
// choosing alone.
TEST_P(MasterRules, Table) {
    const RuleCase& c = RuleCases()[GetParam()];
    SpySink spy;
    auto page = MakeMaster(c.kind, c.bus, spy, c.allow8);
    ASSERT_TRUE(page);
    Apply(*page, c.acts);
    for (const auto& [id, text] : c.texts) EXPECT_EQ(page->C(id).text, text) << c.name << " control " << id;
    for (const auto& [id, sel] : c.sels) EXPECT_EQ(page->C(id).sel, sel) << c.name << " control " << id;
    // Correcting a value has to be silent: neither a command nor a message box may result from it.
    EXPECT_TRUE(spy.lines.empty());
    EXPECT_TRUE(spy.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, MasterRules, ::testing::Range<std::size_t>(0, RuleCases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string n = RuleCases()[info.param].name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// Returns a copy of the list entries, which lets a whole list be compared in one expectation.
std::vector<std::string> Items(const MasterPage& p, int id) { return p.C(id).items; }

TEST(MasterRules, PcixMemRdDwTurnsBurstOffAndOffersNoEightBytes) {
    SpySink spy;
    auto page = MakeMaster(kMasterDisplay, kPcix, spy);
    // A new PCI-X display page starts on read entry 0, MemRdDW, so the restriction must hold
    // before anything has been chosen.
    EXPECT_FALSE(page->C(Burst).enabled);
    EXPECT_EQ(Items(*page, Size), (std::vector<std::string>{"1 Byte", "2 Bytes", "4 Bytes"}));
    Choose(*page, Read, 1);   // AMRdBlk
    EXPECT_TRUE(page->C(Burst).enabled);
    EXPECT_EQ(Items(*page, Size), (std::vector<std::string>{"1 Byte", "2 Bytes", "4 Bytes", "8 Bytes"}));
}

TEST(MasterRules, IntackShowsOnlyNoParameters) {
    SpySink spy;
    auto page = MakeMaster(kMasterIntack, kPci, spy);
    // Collecting each visible control, rather than testing a few known ones, makes any control
    // left visible by mistake fail the test.
    std::vector<int> shown;
    for (int id : page->Order())
        if (page->C(id).shown) shown.push_back(id);
    EXPECT_EQ(shown, std::vector<int>{1601});
    EXPECT_EQ(page->C(1601).text, "No Parameters");
}

TEST(MasterRules, ConfigIdShowsTheNumbersInsteadOfTheAddresses) {
    SpySink spy;
    auto page = MakeMaster(kMasterDisplay, kPci, spy);
    EXPECT_TRUE(page->C(Start).shown);
    EXPECT_FALSE(page->C(Bus).shown);
    // Entry 3 addresses configuration space by bus, device and function on PCI. The host list is
    // shorter and has it at entry 2.
    Choose(*page, Space, 3);
    EXPECT_FALSE(page->C(Start).shown);
    EXPECT_FALSE(page->C(End).shown);
    // The number fields must be enabled as well as visible, or they could be seen but not filled
    // in.
    for (int id : {Bus, Device, Function, Reg, EndReg}) EXPECT_TRUE(page->C(id).shown && page->C(id).enabled) << id;
    EXPECT_EQ(page->C(Bus).limit, 2);
    EXPECT_EQ(page->C(Function).limit, 1);
    // Going back to memory space has to undo the switch, not just add the address fields again.
    Choose(*page, Space, 0);
    EXPECT_TRUE(page->C(Start).shown);
    EXPECT_FALSE(page->C(Bus).shown);
}

TEST(MasterRules, AddressLimitsFollowTheBusAndShrinkKeepingTheLastDigits) {
    SpySink spy;
    auto pci = MakeMaster(kMasterDisplay, kPci, spy);
    // Eight hexadecimal digits cover a 32-bit address; the PCI-X page below takes 16 for 64 bits.
    EXPECT_EQ(pci->C(Start).limit, 8);
    auto pcix = MakeMaster(kMasterDma, kPcix, spy);
    EXPECT_EQ(pcix->C(Start).limit, 16);
    Type(*pcix, Start, "123456789");
    Choose(*pcix, Space, 1);   // Local to PCI: start 6 digits
    EXPECT_EQ(pcix->C(Start).limit, 6);
    // The lowest digits stay, because they are the offset within local memory: 123456789 loses its
    // leading 123.
    EXPECT_EQ(pcix->C(Start).text, "456789");
}

TEST(MasterRules, MemoryFileHeaderSetsStartAndEnd) {
    SpySink spy;
    auto page = MakeMaster(kMasterLoadMemory, kPci, spy);
    // The stub answers by path: one file with the known first line, one with an unknown one, and
    // no content for other names.
    page->SetFileReader([](const std::string& path) -> std::optional<std::string> {
        if (path == "a.drd") return std::string("PCI MEMORY VERSION 1\nSTART: 00001000\nEND  : 000010FF\n00\n");
        if (path == "b.drd") return std::string("SOMETHING ELSE\nSTART: 2\nEND  : 3\n");
        return std::nullopt;
    });
    // The first line of this file is not a memory file header, so its START and END are ignored
    // and start keeps 0. It comes before the good file, which would otherwise have set the field
    // already.
    page->C(File).text = "b.drd";
    // Writing to the control's text does not notify the page, so the change event is raised by
    // hand.
    page->OnTextChanged(File);
    EXPECT_EQ(page->C(Start).text, "0");
    page->C(File).text = "a.drd";
    page->OnTextChanged(File);
    EXPECT_EQ(page->C(Start).text, "1000");
    EXPECT_EQ(page->C(End).text, "10FF");
}

TEST(MasterRules, EmptyBurstShowsTheMessageAndExecuteKeepsTheOldValues) {
    SpySink spy;
    auto page = MakeMaster(kMasterDisplay, kPci, spy);
    // Type also leaves the edit, so 1000 is accepted by the page. The two direct assignments below
    // stay pending until Execute reads the controls.
    Type(*page, Start, "1000");
    page->C(Burst).text = "";
    page->C(Start).text = "2000";   // behind the empty edit: not read
    // The empty burst stops the reading of the edits, yet one line still goes out, built from the
    // last accepted values. The message appears once, burst returns to 4 and the focus is
    // requested for the field at fault.
    page->OnExecute();
    ASSERT_EQ(spy.messages.size(), 1u);
    EXPECT_EQ(spy.messages[0], "|Enter a positive integer.");
    ASSERT_EQ(spy.lines.size(), 1u);
    EXPECT_EQ(spy.lines[0], "d 1000");
    EXPECT_EQ(page->C(Burst).text, "4");
    EXPECT_EQ(page->TakeFocusRequest(), Burst);
}

// ---- Interactive commands

TEST(MasterInteractive, PromptsShowTheAddressAndAnswer) {
    SpySink spy;
    auto page = MakeMaster(kMasterModify, kPci, spy);
    // Entering the interactive state fills address and value from the running command, locks
    // settings such as the space list and asks for the focus on the value.
    page->SetInteractiveState(true, true, "2000", "12345678", true);
    EXPECT_EQ(page->C(Start).text, "2000");
    EXPECT_EQ(page->C(Value).text, "12345678");
    EXPECT_TRUE(page->C(Value).shown && page->C(Value).enabled);
    EXPECT_FALSE(page->C(Space).enabled);
    EXPECT_EQ(page->TakeFocusRequest(), Value);
    // A typed value is sent in upper case with code 529.
    page->C(Value).text = "ab";
    page->OnReturnKey(Value);
    // An empty value means going on without a change, the same answer 525 as button 2124.
    page->C(Value).text = "";
    page->OnReturnKey(Value);
    page->C(Start).text = "3f0";
    page->OnReturnKey(Start);
    page->OnCommand(2124);
    page->OnCommand(2125);
    page->OnCommand(2126);
    page->OnCommand(2123);
    // Answers without data carry a single blank, not an empty text. The last four pairs come from
    // the buttons, which use the same codes as on the local pages.
    const std::vector<std::pair<std::uint32_t, std::string>> expected = {
        {529, "AB"}, {525, " "}, {528, "3F0"}, {525, " "}, {524, " "}, {526, " "}, {527, " "}};
    EXPECT_EQ(spy.steps, expected);
    // Ending the state unlocks the settings and hides the value field again.
    page->SetInteractiveState(false, false, "", "", false);
    EXPECT_TRUE(page->C(Space).enabled);
    EXPECT_FALSE(page->C(Value).shown);
    page->C(Value).text = "1";
    page->OnReturnKey(Value);   // no longer interactive
    // The count is unchanged, so the Return just pressed was dropped.
    EXPECT_EQ(spy.steps.size(), expected.size());
}

TEST(MasterInteractive, DisplayEndMovesWithTheAddress) {
    SpySink spy;
    auto page = MakeMaster(kMasterDisplay, kPci, spy);
    // Start 1000 moves the end to 10FF, which gives the prompt below a range to shift.
    Type(*page, Start, "1000");
    page->SetInteractiveState(true, false, "1040", "", false);
    EXPECT_EQ(page->C(Start).text, "1040");
    // The end is worked out anew from the prompted address: 1040 + FF = 113F.
    EXPECT_EQ(page->C(End).text, "113F");
    // 0 means that no control asks for the focus; this call passed false as its last argument.
    EXPECT_EQ(page->TakeFocusRequest(), 0);
}

TEST(MasterInteractive, DmaQuitAbortsTheDma) {
    SpySink spy;
    auto page = MakeMaster(kMasterDma, kPci, spy);
    // Outside an interactive command, the quit button of the DMA page sends a command line instead
    // of the answer 527.
    page->OnCommand(2123);
    EXPECT_EQ(spy.lines, std::vector<std::string>{"dma_abort"});
    EXPECT_TRUE(spy.steps.empty());
    // Channels count from 1 and list entries from 0, so channel 2 is entry 1.
    page->SelectDmaChannel(2);
    EXPECT_EQ(page->C(Channel).sel, 1);
    // There is no channel 3 to select, so the earlier choice must stay as it was.
    page->SelectDmaChannel(3);
    EXPECT_EQ(page->C(Channel).sel, 1);
}

} // namespace
