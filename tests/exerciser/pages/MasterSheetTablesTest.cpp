// The master sheet's pages and lists per exerciser, the memory file header
// probe, and the static tables left unchanged by every sheet.
#include "exerciser/pages/MasterPageTables.h"
#include "exerciser/pages/MemoryFileHeader.h"
#include "exerciser/pages/PageModel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace exer::pages;

// Returns the page titles in plan order, so one comparison checks both which pages a sheet has and
// where they stand.
std::vector<std::string> Titles(const std::vector<MasterPagePlan>& plan) {
    std::vector<std::string> t;
    for (const MasterPagePlan& p : plan) t.push_back(p.descriptor.title);
    return t;
}

// The descriptors hold a list as one text. Comparing the split entries keeps the expectations free
// of the separator.
std::vector<std::string> L(const char* text) { return SplitList(text); }

// A snapshot of the static table's texts.
std::vector<std::string> Snapshot() {
    // The texts are copied into strings, not kept as pointers, so a table text overwritten in
    // place would still differ from the snapshot. A null list is stored as "<null>", which keeps
    // it apart from an empty one and avoids building a string from a null pointer.
    std::vector<std::string> s;
    for (const MasterPageDescriptor& d : MasterDescriptors())
        for (const char* list : d.lists) s.push_back(list ? list : "<null>");
    return s;
}

TEST(MasterSheets, HostThenPciThenPcix) {
    // Taken before the first plan and compared again after each of the three sheets, so a plan
    // that edits the shared table is caught at the sheet that did it.
    const std::vector<std::string> before = Snapshot();
    MasterSheetMode host;
    host.host = true;
    const auto h = PlanMasterSheet(host);
    // The host sheet has ten pages against thirteen for PCI, so an index does not mean the same
    // page on both. Here h[3] is Fill and h[6] is Cycle Sequence.
    EXPECT_EQ(Titles(h), (std::vector<std::string>{"Display", "Modify", "Write", "Fill", "Test", "Compare",
                                                   "Cycle Sequence", "Exercise", "Load Memory", "Save Memory"}));
    EXPECT_EQ(L(h[0].descriptor.lists[kListRead]), std::vector<std::string>{"MemRd"});
    EXPECT_EQ(L(h[0].descriptor.lists[kListSpace]), (std::vector<std::string>{"Memory", "I/O", "Config"}));
    EXPECT_EQ(L(h[3].descriptor.lists[kListSpace]), (std::vector<std::string>{"Memory", "I/O"}));
    // On this page the read list carries the direction, not bus commands.
    EXPECT_EQ(L(h[6].descriptor.lists[kListRead]), (std::vector<std::string>{"Read", "Write"}));
    EXPECT_TRUE(h[0].addr64);
    EXPECT_EQ(Snapshot(), before);

    MasterSheetMode pci;
    const auto p = PlanMasterSheet(pci);
    // This has to stop the test, because the lines below index up to p[7].
    ASSERT_EQ(p.size(), 13u);
    EXPECT_EQ(L(p[0].descriptor.lists[kListRead]), (std::vector<std::string>{"MemRd", "MRdMul", "MRdLn"}));
    EXPECT_EQ(L(p[1].descriptor.lists[kListWrite]), (std::vector<std::string>{"MemWr", "MWrInv"}));
    // The first three pages split configuration space into two entries, while p[3] below keeps the
    // single "Config".
    for (int k : {0, 1, 2})
        EXPECT_EQ(L(p[static_cast<std::size_t>(k)].descriptor.lists[kListSpace]),
                  (std::vector<std::string>{"Memory", "I/O", "Config Addr", "Config ID"}));
    EXPECT_EQ(L(p[3].descriptor.lists[kListSpace]), (std::vector<std::string>{"Memory", "I/O", "Config"}));
    // Reads and writes share one list here, reads first, so the chosen entry also tells the
    // direction.
    EXPECT_EQ(L(p[7].descriptor.lists[kListRead]),
              (std::vector<std::string>{"MemRd", "MRdMul", "MRdLn", "MemWr", "MWrInv"}));
    EXPECT_FALSE(p[0].addr64);
    EXPECT_EQ(Snapshot(), before);

    MasterSheetMode pcix;
    pcix.busType = 1;
    // This yields false, as the EightByteData test shows, so the sheet is planned without the
    // 8-byte size and its size lists stop at "4 Bytes".
    pcix.allow8 = AllowEightByteData(1, true);   // bus width option 1 on a 64-bit board
    const auto x = PlanMasterSheet(pcix);
    EXPECT_EQ(L(x[0].descriptor.lists[kListRead]), (std::vector<std::string>{"MemRdDW", "AMRdBlk", "MRdBlk"}));
    EXPECT_EQ(L(x[2].descriptor.lists[kListWrite]), (std::vector<std::string>{"MemWr", "AMWrBlk", "MWrBlk"}));
    EXPECT_EQ(L(x[0].descriptor.lists[kListSize]), (std::vector<std::string>{"1 Byte", "2 Bytes", "4 Bytes"}));
    EXPECT_EQ(L(x[4].descriptor.lists[kListSize]), std::vector<std::string>{"4 Bytes"});
    EXPECT_FALSE(x[0].allow8);
    // 64-bit addressing does not depend on the data width: it stays on here although allow8 is
    // off.
    EXPECT_TRUE(x[0].addr64);
    EXPECT_EQ(Snapshot(), before);
}

TEST(MasterSheets, EightByteData) {
    // Option 2 allows eight bytes even when the board flag is false, option 1 refuses them even
    // when it is true, and option 0 follows the flag.
    EXPECT_TRUE(AllowEightByteData(2, false));
    EXPECT_FALSE(AllowEightByteData(1, true));
    EXPECT_TRUE(AllowEightByteData(0, true));
    EXPECT_FALSE(AllowEightByteData(0, false));
}

TEST(MasterSheets, DefaultsAsWritten) {
    // The table is indexed by page kind, so reordering the kMaster constants without the rows
    // would hand a page another page's defaults.
    const auto& d = MasterDefaults();
    EXPECT_EQ(d[kMasterDisplay].end, 0xFFu);
    EXPECT_EQ(d[kMasterDisplay].endReg, 0x3Fu);
    EXPECT_EQ(d[kMasterDma].local, 4u);
    EXPECT_EQ(d[kMasterDma].burst, 0u);
    EXPECT_EQ(d[kMasterFill].output, 0u);
    EXPECT_EQ(d[kMasterTest].output, 2u);
    EXPECT_EQ(d[kMasterLoadMemory].output, 2u);
    EXPECT_EQ(d[kMasterTest].write, 3u);
}

TEST(MemoryFileHeader, Probe) {
    // start and end are compared only for accepted headers, so the zeros in refused rows are
    // fillers.
    struct Case {
        const char* head;
        bool vme;
        bool ok;
        std::uint64_t start, end;
    };
    // The accepted rows cover both line endings and short numbers, read as hex: "10" gives 0x10.
    // The refused ones are a VME header without the vme flag, version 2, START without its colon,
    // a missing END line, an empty text, and a START of 17 hex digits, which needs more than the
    // 64 bits of the result.
    const std::vector<Case> cases = {
        {"PCI MEMORY VERSION 1\nSTART: 00001000\nEND  : 000010FF\n", false, true, 0x1000, 0x10FF},
        {"LOCAL MEMORY VERSION 1\r\nSTART: 10\r\nEND  : 20\r\n", false, true, 0x10, 0x20},
        {"VME MEMORY VERSION 1\nSTART: 10\nEND  : 20\n", false, false, 0, 0},
        {"VME MEMORY VERSION 1\nSTART: 10\nEND  : 20\n", true, true, 0x10, 0x20},
        {"PCI MEMORY VERSION 2\nSTART: 10\nEND  : 20\n", false, false, 0, 0},
        {"PCI MEMORY VERSION 1\nSTART 10\nEND  : 20\n", false, false, 0, 0},
        {"PCI MEMORY VERSION 1\nSTART: 10\n", false, false, 0, 0},
        {"PCI MEMORY VERSION 1\nSTART: 12345678123456789\nEND  : 20\n", false, false, 0, 0},
        {"", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto r = ProbeMemoryFileHeader(c.head, c.vme);
        EXPECT_EQ(r.has_value(), c.ok) << c.head;
        // EXPECT_EQ above does not end the test, so r must be checked again before it is
        // dereferenced.
        if (r && c.ok) {
            EXPECT_EQ(r->start, c.start) << c.head;
            EXPECT_EQ(r->end, c.end) << c.head;
        }
    }
}

} // namespace
