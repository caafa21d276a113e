// The local memory pages, the interrupt pages and the retrain fields: lines
// and rules written out by hand.
#include "PageTestSupport.h"

#include "exerciser/pages/InterruptPages.h"
#include "exerciser/pages/LocalPage.h"
#include "exerciser/pages/RetrainRules.h"

#include <gtest/gtest.h>

namespace {

using namespace exer::pages;
using pagetest::Choose;
using pagetest::SpySink;
using pagetest::Type;

// Drives the local memory and interrupt pages through their controls and compares what they send
// with lines written by hand. MakeLocal and MakeIrq build a page, attach a SpySink and run
// OnInitDialog, after which a test sets controls and triggers Execute, Return or a button. The spy
// gathers command lines, message boxes and interactive answers in separate lists, so a test can
// also prove that nothing was sent. It is attached by address and must stay alive while the page
// is in use. The PCI interrupt and retrain rules are plain functions and are checked without a
// page.
enum : int { LStart = 1646, LEnd = 1648, LDest = 1650, LSize = 1652, LOutput = 1654, LValue = 1656, LFile = 1658 };

// Kind indexes both the descriptor and the default table, so the two must keep the same order. The
// sink is set before OnInitDialog, so that anything sent during setup would be recorded too.
std::unique_ptr<LocalPage> MakeLocal(std::uint32_t kind, SpySink& spy, bool small = false) {
    auto p = std::make_unique<LocalPage>(LocalDescriptors()[kind], LocalDefaults()[kind], small);
    p->SetSink(&spy);
    p->OnInitDialog();
    return p;
}

struct LocalCase {
    const char* name;
    std::uint32_t kind;
    // Texts are set first and selections made after them, in the order listed; controls not named
    // keep the defaults of a new page.
    std::vector<std::pair<int, std::string>> texts;
    std::vector<std::pair<int, int>> sels;
    const char* line;
};

TEST(LocalPages, ExecuteLines) {
    // Leading zeros are dropped ("0100" becomes "100", "0012" becomes "12") and the 4 byte size is
    // left out of the line. The copy destination is written even when it is 0. A file name goes
    // last and unquoted, so blanks in it survive, and an empty name leaves the blank before it.
    const std::vector<LocalCase> cases = {
        {"display 4 bytes", kLocalDisplay, {{LStart, "0100"}}, {}, "ld 100"},
        {"display 2 bytes", kLocalDisplay, {{LStart, "0100"}}, {{LSize, 1}}, "ld 100 2"},
        {"modify 8 bytes", kLocalModify, {{LStart, "20"}}, {{LSize, 3}}, "lm 20 8"},
        {"fill walking one", kLocalFill, {{LStart, "0"}, {LEnd, "FF"}}, {{LOutput, 2}, {LSize, 3}}, "lf 0 FF o 8"},
        {"fill value", kLocalFill, {{LStart, "0"}, {LEnd, "FF"}, {LValue, "0012"}}, {}, "lf 0 FF 12"},
        {"fill random", kLocalFill, {{LEnd, "10"}}, {{LOutput, 4}}, "lf 0 10 r"},
        {"copy keeps destination 0", kLocalCopy, {{LStart, "0"}, {LEnd, "FF"}}, {}, "lc 0 FF 0"},
        {"load empty file", kLocalLoadMemory, {}, {}, "ll 0 0 "},
        {"save file with blanks", kLocalSaveMemory, {{LEnd, "10"}, {LFile, "a b.drd"}}, {}, "ls 0 10 a b.drd"},
    };
    for (const LocalCase& c : cases) {
        SpySink spy;
        auto p = MakeLocal(c.kind, spy);
        for (const auto& [id, text] : c.texts) p->C(id).text = text;   // typed, not left
        for (const auto& [id, sel] : c.sels) Choose(*p, id, sel);
        p->OnExecute();
        // An assertion rather than an expectation, because the next line reads the first entry of
        // the list.
        ASSERT_EQ(spy.lines.size(), 1u) << c.name;
        EXPECT_EQ(spy.lines[0], c.line) << c.name;
    }
}

TEST(LocalPages, Rules) {
    SpySink spy;
    auto fill = MakeLocal(kLocalFill, spy);
    fill->C(LValue).text = "1234";
    // Entry 0 is one byte, so the value keeps its last two digits: 1234 becomes 34.
    Choose(*fill, LSize, 0);
    EXPECT_EQ(fill->C(LValue).text, "34");
    EXPECT_EQ(fill->C(LValue).limit, 2);
    // Output entry 1 makes its own data and has no use for a typed value; entry 0 takes it from
    // the edit.
    Choose(*fill, LOutput, 1);
    EXPECT_FALSE(fill->C(LValue).enabled);
    Choose(*fill, LOutput, 0);
    EXPECT_TRUE(fill->C(LValue).enabled);

    auto load = MakeLocal(kLocalLoadMemory, spy);
    // Load rounds the start down to a multiple of 4, and the end, still 0, is raised to the new
    // start.
    Type(*load, LStart, "1003");
    EXPECT_EQ(load->C(LStart).text, "1000");
    EXPECT_EQ(load->C(LEnd).text, "1000");

    auto small = MakeLocal(kLocalDisplay, spy, true);
    EXPECT_EQ(small->C(LStart).limit, 4);
    // The small memory ends at 1FFF. The end is clamped to it; masking 5000 would have given 1000.
    Type(*small, LEnd, "5000");
    EXPECT_EQ(small->C(LEnd).text, "1FFF");
    auto big = MakeLocal(kLocalDisplay, spy);
    EXPECT_EQ(big->C(LStart).limit, 6);
    Type(*big, LStart, "300");   // end FF below it rises to the start
    EXPECT_EQ(big->C(LEnd).text, "300");
    // The spy served the four pages above, so this shows that editing alone sends no line.
    EXPECT_TRUE(spy.lines.empty());
}

TEST(LocalPages, MemoryFileOnSmallMemory) {
    SpySink spy;
    auto p = MakeLocal(kLocalLoadMemory, spy, true);
    // The stub returns the same header for whatever path it gets, so no file is needed on disk.
    p->SetFileReader([](const std::string&) -> std::optional<std::string> {
        return std::string("LOCAL MEMORY VERSION 1\nSTART: 00010000\nEND  : 000100FF\n");
    });
    p->C(LFile).text = "x.drd";
    // Assigning the text does not notify the page, so the change is reported by hand.
    p->OnTextChanged(LFile);
    // The header addresses are masked to the small memory: 10000 & 1FFF = 0 and 100FF & 1FFF = FF.
    EXPECT_EQ(p->C(LStart).text, "0");
    EXPECT_EQ(p->C(LEnd).text, "FF");
}

TEST(LocalPages, NoLocalMemoryShowsTheBoxAndSendsNothing) {
    SpySink spy;
    auto p = MakeLocal(kLocalDisplay, spy);
    p->SetMemorySize(0);
    p->OnExecute();
    EXPECT_TRUE(spy.lines.empty());
    ASSERT_EQ(spy.messages.size(), 1u);
    EXPECT_EQ(spy.messages[0], "No local memory is allocated!|Use Target command to allocate local memory.");
}

TEST(LocalPages, InteractiveAnswers) {
    SpySink spy;
    auto p = MakeLocal(kLocalModify, spy);
    // Only the low 23 bits of the address are kept: 801234 & 7FFFFF = 1234.
    p->SetInteractive(true, true, "801234", "AABBCCDD", true);
    EXPECT_EQ(p->C(LStart).text, "1234");   // masked with the 8 MiB memory
    EXPECT_EQ(p->C(LValue).text, "AABBCCDD");
    EXPECT_TRUE(p->C(LValue).shown);
    EXPECT_EQ(p->TakeFocusRequest(), LValue);
    // Return on an empty value answers 525, the code of the "n" key in the input pane. A typed
    // value goes out in upper case with 529, and Return in the start field sends the address with
    // 528.
    p->C(LValue).text = "";
    p->OnReturnKey(LValue);
    p->C(LValue).text = "ef";
    p->OnReturnKey(LValue);
    p->OnReturnKey(LStart);
    // The buttons map to answers as 2125 to 524, 2124 to 525, 2126 to 526 and 2123 to 527.
    for (int c : {2125, 2124, 2126, 2123}) p->OnCommand(c);
    const std::vector<std::pair<std::uint32_t, std::string>> expected = {
        {525, " "}, {529, "EF"}, {528, "1234"}, {524, " "}, {525, " "}, {526, " "}, {527, " "}};
    EXPECT_EQ(spy.steps, expected);
    p->SetInteractive(false, false, "", "", false);
    EXPECT_FALSE(p->C(LValue).shown);
    // Once the interactive state is over, Return must not add a step, so the count stays the same.
    p->OnReturnKey(LValue);
    EXPECT_EQ(spy.steps.size(), expected.size());
}

// MakeLocal picks descriptors by kind, so moving an entry in the table would give pages the wrong
// title and rules.
TEST(LocalPages, TitlesInOrder) {
    std::vector<std::string> titles;
    for (const LocalPageDescriptor& d : LocalDescriptors()) titles.push_back(d.title);
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Display", "Modify", "Fill", "Copy", "Load Memory", "Save Memory"}));
}

// ---- Interrupts

TEST(PciInterrupts, Lines) {
    struct Case {
        // The first array is the wanted state, the second the current one, both in the order a to
        // d.
        std::array<bool, 4> checked, asserted;
        std::vector<std::string> lines;
    };
    // Only differing letters are sent, with releases before requests. In the first case A is on
    // but unchecked and C is checked but off, which gives "int 0 a" and then "int 1 c". Equal
    // arrays give no line.
    const std::vector<Case> cases = {
        {{false, false, true, false}, {true, false, false, false}, {"int 0 a", "int 1 c"}},
        {{true, false, true, false}, {true, false, true, false}, {}},
        {{true, true, true, true}, {false, false, false, false}, {"int 1 abcd"}},
        {{false, false, false, false}, {false, true, false, true}, {"int 0 bd"}},
    };
    for (const Case& c : cases) EXPECT_EQ(PciInterruptLines(c.checked, c.asserted), c.lines);
}

// Page 0 is the request page and page 1 the acknowledge page.
std::unique_ptr<InterruptVmePage> MakeIrq(int page, SpySink& spy) {
    auto p = std::make_unique<InterruptVmePage>(InterruptDescriptors()[static_cast<std::size_t>(page)]);
    p->SetSink(&spy);
    p->OnInitDialog();
    return p;
}

TEST(VmeInterrupts, RequestAndAcknowledge) {
    SpySink spy;
    auto request = MakeIrq(0, spy);
    request->C(IrqCheckId(2)).checked = true;
    request->C(IrqCheckId(5)).checked = true;
    // The line carries the vector with its three low bits cleared: A9 & F8 = A8. Those bits belong
    // to the level.
    request->C(1903).text = "A9";
    request->OnCommand(2122);
    // The unchecked levels 1, 3, 4, 6 and 7 are released first, then 2 and 5 are requested with
    // the shared vector base.
    EXPECT_EQ(spy.lines, (std::vector<std::string>{"int 0 13467", "int 1 25 a8"}));
    spy.lines.clear();
    auto ack = MakeIrq(1, spy);
    // With no level checked there is nothing to acknowledge, so no line goes out.
    ack->OnCommand(2122);
    EXPECT_TRUE(spy.lines.empty());
    ack->C(IrqCheckId(3)).checked = true;
    ack->C(IrqCheckId(7)).checked = true;
    ack->OnCommand(2122);
    EXPECT_EQ(spy.lines, std::vector<std::string>{"intack 37"});
    EXPECT_FALSE(ack->C(1903).shown);
    EXPECT_FALSE(ack->C(1922).shown);
    EXPECT_TRUE(ack->C(IrqCheckId(1)).shown);
}

TEST(VmeInterrupts, VectorsShareTheirHighBits) {
    SpySink spy;
    auto p = MakeIrq(0, spy);
    // The ids of the vector edits for levels 1 to 7 are not evenly spaced, so they are listed
    // rather than computed.
    const int ids[7] = {1903, 1905, 1908, 1911, 1914, 1917, 1920};
    EXPECT_EQ(p->C(ids[0]).text, "01");
    EXPECT_EQ(p->C(ids[6]).text, "07");
    // Typed into level 4, 3F gives the high part 38, and each level adds its own number. Level 4
    // itself therefore shows 3C, not the 3F typed.
    Type(*p, ids[3], "3F");
    const char* expected[7] = {"39", "3A", "3B", "3C", "3D", "3E", "3F"};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(p->C(ids[k]).text, expected[k]) << k;
    // Text that is not hexadecimal counts as 0, which brings back 01 to 07.
    Type(*p, ids[0], "ZZ");
    for (int k = 0; k < 7; ++k) EXPECT_EQ(p->C(ids[k]).text, "0" + std::to_string(k + 1)) << k;
    EXPECT_EQ(p->C(ids[2]).limit, 2);
}

TEST(Retrain, FieldsAreMasked) {
    // The device number keeps five bits: 3F & 1F = 1F.
    EXPECT_EQ(RetrainDeviceText("3F"), "1F");
    EXPECT_EQ(RetrainDeviceText("1"), "1");
    // The function number keeps three bits, so 9 & 7 = 1, and an empty field counts as 0.
    EXPECT_EQ(RetrainFunctionText("9"), "1");
    EXPECT_EQ(RetrainFunctionText(""), "0");
}

} // namespace
