// The VME master pages: the address modifier tables, the rules and the
// lines, with the parser reading each shortest line like the full one.
#include "PageTestSupport.h"

#include "exerciser/ExerciserCmdParser.h"
#include "exerciser/pages/VmeMasterPage.h"

#include <gtest/gtest.h>

namespace {

using namespace exer::pages;
using pagetest::Choose;
using pagetest::SpySink;
using pagetest::Type;

// Control ids of the VME pages, which is how the model finds its controls. The enum is unscoped so
// that the ids pass as int without a cast.
enum : int {
    VAm = 1874, VStart = 1876, VDir = 1878, VEnd = 1880, VTrig = 1882, VLocal = 1884, VBlock = 1886, VSize = 1889,
    VOutput = 1891, VValue = 1893, VRepeat = 1895, VSlave = 1898
};

// The kind indexes the descriptor and default tables alike, so both must keep the same order. The
// sink is set before OnInitDialog, so a command sent during set-up would be recorded too. The page
// is given a plain pointer to the spy, which therefore has to outlive it.
std::unique_ptr<VmeMasterPage> MakeVme(std::uint32_t kind, SpySink& spy) {
    auto p = std::make_unique<VmeMasterPage>(VmeMasterDescriptors()[kind], VmeMasterDefaults()[kind]);
    p->SetSink(&spy);
    p->OnInitDialog();
    return p;
}

// The list index of a mnemonic on a page.
int IndexOf(const VmeMasterPage& p, const std::string& mnemonic) {
    // The " - " is part of the match because one mnemonic can begin another: without it
    // "A32D64_2eSST" would also fit "A32D64_2eSSTBC - 2021". The search runs over the page's own
    // list, since the same modifier can stand at different indexes on different pages.
    const auto& items = p.C(VAm).items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].rfind(mnemonic + " - ", 0) == 0) return static_cast<int>(i);
    // A modifier the page does not offer gives -1, and Choose would pass that on as the selection.
    return -1;
}

// One expected modifier: its code, the address width in bits, whether it moves 64-bit data,
// whether it is a block transfer, and its list text.
struct Row {
    std::uint32_t code;
    const char* mnemonic;
    std::uint32_t bits;
    bool d64;
    bool block;
    const char* text;
};

// The full table, written out by hand.
const std::vector<Row> kRows = {
    {0x05, "A32LCK", 32, false, false, "A32LCK - 05xx"},
    {0x08, "A32nMBLT", 32, true, true, "A32nMBLT - 08xx"},
    {0x09, "A32nD", 32, false, false, "A32nD - 09xx"},
    {0x0A, "A32nP", 32, false, false, "A32nP - 0Axx"},
    {0x0B, "A32nBLT", 32, false, true, "A32nBLT - 0Bxx"},
    {0x0C, "A32sMBLT", 32, true, true, "A32sMBLT - 0Cxx"},
    {0x0D, "A32sD", 32, false, false, "A32sD - 0Dxx"},
    {0x0E, "A32sP", 32, false, false, "A32sP - 0Exx"},
    {0x0F, "A32sBLT", 32, false, true, "A32sBLT - 0Fxx"},
    {0x00, "A64MBLT", 64, true, true, "A64MBLT - 00xx"},
    {0x01, "A64D", 64, false, false, "A64D - 01xx"},
    {0x03, "A64BLT", 64, false, true, "A64BLT - 03xx"},
    {0x04, "A64LCK", 64, false, false, "A64LCK - 04xx"},
    {0x2011, "A32D64_2eSST", 32, true, true, "A32D64_2eSST - 2011"},
    {0x2012, "A64D64_2eSST", 64, true, true, "A64D64_2eSST - 2012"},
    {0x2021, "A32D64_2eSSTBC", 32, true, true, "A32D64_2eSSTBC - 2021"},
    {0x2022, "A64D64_2eSSTBC", 64, true, true, "A64D64_2eSSTBC - 2022"},
    {0x2F, "CRCSR", 24, false, false, "CRCSR - 2Fxx"},
    {0x32, "A24LCK", 24, false, false, "A24LCK - 32xx"},
    {0x38, "A24nMBLT", 24, true, true, "A24nMBLT - 38xx"},
    {0x39, "A24nD", 24, false, false, "A24nD - 39xx"},
    {0x3A, "A24nP", 24, false, false, "A24nP - 3Axx"},
    {0x3B, "A24nBLT", 24, false, true, "A24nBLT - 3Bxx"},
    {0x3C, "A24sMBLT", 24, true, true, "A24sMBLT - 3Cxx"},
    {0x3D, "A24sD", 24, false, false, "A24sD - 3Dxx"},
    {0x3E, "A24sP", 24, false, false, "A24sP - 3Exx"},
    {0x3F, "A24sBLT", 24, false, true, "A24sBLT - 3Fxx"},
    {0x29, "A16nD", 16, false, false, "A16nD - 29xx"},
    {0x2C, "A16LCK", 16, false, false, "A16LCK - 2Cxx"},
    {0x2D, "A16sD", 16, false, false, "A16sD - 2Dxx"},
};

TEST(VmeModifiers, LookupByIndexAndByCode) {
    // The loop below reads table 0 at each index of kRows, so a different count has to stop the
    // test here.
    ASSERT_EQ(VmeModifierCount(0), 30u);
    EXPECT_EQ(VmeModifierCount(1), 28u);
    EXPECT_EQ(VmeModifierCount(2), 16u);
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const Row& r = kRows[i];
        // A plain int and not a constant, because the lookup takes the index by reference and may
        // write it back.
        int index = static_cast<int>(i);
        // A code of -1 asks for a lookup by index; any other code, as in the second lookup below,
        // is searched for and its position written to the index.
        const VmeLookup a = LookupAddressModifier(-1, index, 0);
        EXPECT_EQ(a.code, r.code) << i;
        EXPECT_STREQ(a.mnemonic, r.mnemonic) << i;
        EXPECT_EQ(a.bits, r.bits) << i;
        EXPECT_EQ(a.data64, r.d64) << i;
        EXPECT_EQ(a.block, r.block) << i;
        EXPECT_EQ(VmeModifierText(VmeModifierAt(0, i)), r.text) << i;
        int found = -1;
        const VmeLookup b = LookupAddressModifier(r.code, found, 0);
        EXPECT_EQ(found, static_cast<int>(i)) << r.mnemonic;
        EXPECT_EQ(b.block, r.block) << r.mnemonic;
    }
    // An unknown code falls back to A32sD and moves the index to it, which is 6 in table 0.
    int index = 0;
    EXPECT_STREQ(LookupAddressModifier(0x77, index, 0).mnemonic, "A32sD");
    EXPECT_EQ(index, 6);
    // Table 0 ends at index 29, so 30 is the first one out of range and takes the same fallback.
    index = 30;
    EXPECT_STREQ(LookupAddressModifier(-1, index, 0).mnemonic, "A32sD");
    EXPECT_EQ(index, 6);
    // The fallback is found by modifier and not by a fixed position: in the 16-entry table A32sD
    // is the fourth entry, index 3.
    index = 16;
    EXPECT_STREQ(LookupAddressModifier(-1, index, 2).mnemonic, "A32sD");
    EXPECT_EQ(index, 3);
    index = 28;
    EXPECT_STREQ(LookupAddressModifier(-1, index, 1).mnemonic, "A32sD");
    EXPECT_EQ(index, 6);
    // Table 2, in its own order.
    const std::vector<std::uint32_t> single = {0x05, 0x09, 0x0A, 0x0D, 0x0E, 0x01, 0x04, 0x2F,
                                               0x32, 0x39, 0x3A, 0x3D, 0x3E, 0x29, 0x2C, 0x2D};
    for (std::size_t i = 0; i < single.size(); ++i) EXPECT_EQ(VmeModifierAt(2, i).code, single[i]) << i;
}

TEST(VmeRules, Table) {
    SpySink spy;
    {
        auto p = MakeVme(kVmeDisplay, spy);
        // Size index 0 is chosen first so that the odd address is left as typed and not aligned.
        Choose(*p, VSize, 0);
        Type(*p, VStart, "1234567");
        Choose(*p, VAm, IndexOf(*p, "A24sD"));
        // 24 address bits make six hex digits. The seven digits already typed are cut from the
        // left, so 1234567 becomes 234567.
        EXPECT_EQ(p->C(VStart).limit, 6);
        EXPECT_EQ(p->C(VStart).text, "234567");
    }
    {
        auto p = MakeVme(kVmeTest, spy);
        Choose(*p, VAm, IndexOf(*p, "A32D64_2eSST"));
        // Index 3 is the 8-byte size, the only one for this modifier, so the control is set and
        // locked.
        EXPECT_EQ(p->C(VSize).sel, 3);
        EXPECT_FALSE(p->C(VSize).enabled);
        // Blocks go in pairs here: two 8-byte items make a 16-byte unit. A block of 3 is raised to
        // 4, the start 1234 drops to 1230, and the end 1F01 grows to 1F0F, the last byte of its
        // unit.
        Type(*p, VBlock, "3");
        EXPECT_EQ(p->C(VBlock).text, "4");
        Type(*p, VStart, "1234");
        EXPECT_EQ(p->C(VStart).text, "1230");
        Type(*p, VEnd, "1FFF");
        EXPECT_EQ(p->C(VEnd).text, "1FFF");   // the last byte of its 16-byte unit
        Type(*p, VEnd, "1F01");
        EXPECT_EQ(p->C(VEnd).text, "1F0F");
        // Going back to a single-cycle modifier has to undo what the block modifier set: the block
        // returns to 1 and is locked, and the 8-byte size leaves the list.
        Choose(*p, VAm, IndexOf(*p, "A32sD"));
        EXPECT_EQ(p->C(VBlock).text, "1");
        EXPECT_FALSE(p->C(VBlock).enabled);
        EXPECT_EQ(p->C(VSize).items.size(), 3u);
    }
    {
        auto p = MakeVme(kVmeDisplay, spy);
        Choose(*p, VAm, IndexOf(*p, "A32sBLT"));
        // The block is capped at 256 for this modifier.
        Type(*p, VBlock, "300");
        EXPECT_EQ(p->C(VBlock).text, "256");
        // Block and size pull on each other and the last edit wins. The smallest size forces the
        // block to 1, and a block of 8 then brings the size back to 4 bytes.
        Choose(*p, VSize, 0);
        EXPECT_EQ(p->C(VBlock).text, "1");
        Type(*p, VBlock, "8");
        EXPECT_EQ(p->C(VSize).sel, 2);   // 4 bytes
    }
    {
        auto p = MakeVme(kVmeDma, spy);
        EXPECT_TRUE(p->C(VDir).enabled);
        // A broadcast modifier can only write to VME, so the direction is set to index 1, local to
        // VME, and locked. The slave field opens at the same time.
        Choose(*p, VAm, IndexOf(*p, "A32D64_2eSSTBC"));
        EXPECT_EQ(p->C(VDir).sel, 1);
        EXPECT_FALSE(p->C(VDir).enabled);
        EXPECT_TRUE(p->C(VSlave).enabled);
    }
    {
        auto p = MakeVme(kVmeModify, spy);
        // Modify offers the 16 modifiers of table 2, which holds no block transfers.
        EXPECT_EQ(p->C(VAm).items.size(), 16u);
        auto w = MakeVme(kVmeWrite, spy);
        EXPECT_FALSE(w->C(VSlave).enabled);
        // Type writes straight into the model, so it works even on a disabled control. The value
        // comes out as 3FFFFE, the slave value that the full lines below also carry.
        Type(*w, VSlave, "FFFFFFFF");
        EXPECT_EQ(w->C(VSlave).text, "3FFFFE");
    }
    // Editing alone sends nothing; in these tests a line goes out through OnExecute.
    EXPECT_TRUE(spy.lines.empty());
}

// line is what the page must send, and full is the same command with its optional arguments
// spelled out.
struct VmeLine {
    const char* name;
    std::uint32_t kind;
    std::vector<std::pair<int, std::string>> texts;   // typed and left, in order
    std::vector<std::pair<int, std::string>> modifiers;
    std::vector<std::pair<int, int>> sels;
    const char* line;
    const char* full;
};

TEST(VmeLines, ShortestLinesAndThePayloadOfTheFullLine) {
    // Arguments are dropped only from the end, and only while they equal the parser's default. "d
    // 1000" stands for A32sD, size 4, block 1 and end 10FF, which is 1000 plus FF. The broadcast
    // write drops the slave 3FFFFE, but with slave 6 the line has to keep all that comes before
    // it.
    const std::vector<VmeLine> cases = {
        {"display", kVmeDisplay, {{VStart, "1000"}}, {}, {}, "d 1000", "d 1000 A32sD 4 1 10FF"},
        {"display A24sD", kVmeDisplay, {{VStart, "1000"}}, {{VAm, "A24sD"}}, {}, "d 1000 A24sD", "d 1000 A24sD 4 1 10FF"},
        {"write broadcast", kVmeWrite, {}, {{VAm, "A64D64_2eSSTBC"}}, {}, "w 0 A64D64_2eSSTBC 8 2",
         "w 0 A64D64_2eSSTBC 8 2 3FFFFE"},
        {"write broadcast block slave", kVmeWrite, {{VBlock, "16"}, {VSlave, "6"}}, {{VAm, "A64D64_2eSSTBC"}}, {},
         "w 0 A64D64_2eSSTBC 8 16 6", "w 0 A64D64_2eSSTBC 8 16 6"},
        {"modify", kVmeModify, {{VStart, "20"}}, {}, {{VSize, 1}}, "m 20 A32sD 2", "m 20 A32sD 2"},
        {"fill", kVmeFill, {{VEnd, "FF"}, {VValue, "5A"}}, {}, {}, "f 0 FF 5A", "f 0 FF 5A A32sD 4 1 0 3FFFFE"},
        {"test", kVmeTest, {{VEnd, "FFF"}}, {}, {}, "t 0 FFF", "t 0 FFF o 1 A32sD 4 1 0"},
        {"compare zero", kVmeCompare, {{VEnd, "FFF"}}, {}, {{VOutput, 1}}, "c 0 FFF z", "c 0 FFF z 1 A32sD 4 1 0"},
        {"cycle write", kVmeCycleSequence, {{VEnd, "FF"}}, {}, {{VDir, 1}}, "q 0 FF o w",
         "q 0 FF o w 1 A32sD 4 1 0 3FFFFE"},
        {"exercise", kVmeExercise, {{VEnd, "FF"}, {VRepeat, "3"}}, {}, {}, "x 0 FF o 3", "x 0 FF o 3 A32sD 1 0"},
        {"dma", kVmeDma, {{VStart, "1000"}, {VLocal, "100"}}, {}, {}, "dma 1000 0 100 vv",
         "dma 1000 0 100 vv 1 A32sD 4 1 0 3FFFFE"},
        {"dma local to vme", kVmeDma, {{VStart, "100"}, {VLocal, "100"}}, {}, {{VDir, 1}}, "dma 100 0 100 lv",
         "dma 100 0 100 lv 1 A32sD 4 1 0 3FFFFE"},
    };
    for (const VmeLine& c : cases) {
        SpySink spy;
        auto p = MakeVme(c.kind, spy);
        // The order matters. A modifier resets size and block and opens or locks fields, so it
        // goes first; texts go last, so that a typed block of 16 or slave of 6 is not overwritten.
        for (const auto& [id, m] : c.modifiers) Choose(*p, id, IndexOf(*p, m));
        for (const auto& [id, sel] : c.sels) Choose(*p, id, sel);
        for (const auto& [id, t] : c.texts) Type(*p, id, t);
        p->OnExecute();
        // The next line reads the first entry, so a page that sent nothing has to stop the test
        // here.
        ASSERT_EQ(spy.lines.size(), 1u) << c.name;
        EXPECT_EQ(spy.lines[0], c.line) << c.name;
        // Both parsers are built with the same arguments, so a difference in payload can only come
        // from the lines. Two objects are used so that the first result is still there when the
        // second line has been parsed.
        CExerciserCmdParser a(2, 0, 6, nullptr), b(2, 0, 6, nullptr);
        ASSERT_EQ(a.ParseCommand(spy.lines[0]), 1) << c.name << ": " << a.GetErrorText();
        ASSERT_EQ(b.ParseCommand(c.full), 1) << c.name << ": " << b.GetErrorText();
        EXPECT_EQ(a.GetCommandCode(), b.GetCommandCode()) << c.name;
        // Equal bytes show that the parser fills in each dropped argument with the very value the
        // page left out.
        EXPECT_EQ(std::vector<std::uint8_t>(a.Payload().begin(), a.Payload().end()),
                  std::vector<std::uint8_t>(b.Payload().begin(), b.Payload().end()))
            << c.name << ": " << spy.lines[0] << " vs " << c.full;
    }
}

TEST(VmeFiles, VmeMemoryFilesSetTheRange) {
    SpySink spy;
    auto p = MakeVme(kVmeLoadMemory, spy);
    // The stub ignores the path, so no file is needed, and returns a header without data. The
    // return type is spelled out because the body yields a plain string where the reader must give
    // an optional.
    p->SetFileReader([](const std::string&) -> std::optional<std::string> {
        return std::string("VME MEMORY VERSION 1\nSTART: 00002000\nEND  : 000020FF\n");
    });
    // 1900 is the file name control. The text change alone is enough to read the header: no focus
    // change follows before the range is checked.
    p->C(1900).text = "v.drd";
    p->OnTextChanged(1900);
    // The range is written without the leading zeros of the file, 00002000 becoming 2000.
    EXPECT_EQ(p->C(VStart).text, "2000");
    EXPECT_EQ(p->C(VEnd).text, "20FF");
    p->OnExecute();
    // The modifier and slave are defaults, yet they stay in the line because the file name comes
    // after them.
    EXPECT_EQ(spy.Last(), "l 2000 20FF A32sD 3FFFFE v.drd");
}

} // namespace
