// The ".ccs" setup file: written on one bus mode and read on another, old
// and newer versions, another magic, an empty file, a file cut at every
// byte or with counts beyond the items, and the round trip.
#include "checker/compliance/ComplianceSetupFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace compliance;

// An independent writer of the archive form: counted texts (one length
// byte below 255) and little-endian 32-bit words.
struct CcsBytes {
    // Holds the raw file so far; Text and Word append to it and return the object, so a chain of
    // calls reads in file order.
    std::vector<std::uint8_t> b;
    CcsBytes& Text(const std::string& s)
    {
        b.push_back(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Lowest byte first: 0x80001000 is stored as 00 10 00 80.
    CcsBytes& Word(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
};

// A setup block (device 1, repeat 1, tests 3 and 5, node 0 expanded, rev 2)
// and a settings block, as the file holds them.
CcsBytes Blocks(CcsBytes head, std::uint32_t selectedCount = 2)
{
    head.Word(1).Word(1).Word(selectedCount).Word(3).Word(5).Word(1).Word(0).Word(2);
    // After the folder come remove old logs, 64-bit, master, I/O base and 32-bit memory base. The
    // 64-bit base follows as low word 0 and high word 2, which gives 0x200000000, then the master
    // cycles and the report flag.
    head.Text("/logs").Word(1).Word(0).Word(1).Word(0x80001000).Word(0xA0002000).Word(0x00000000).Word(0x2).Word(5).Word(0);
    return head;
}

// Pass a null mode for versions before 2.0, whose files have no bus mode text between the version
// and the blocks.
CcsBytes Head(int major, int minor, const char* mode)
{
    CcsBytes b;
    b.Text("Quorbit Compliance Checker Setup File").Word(static_cast<std::uint32_t>(major)).Word(static_cast<std::uint32_t>(minor));
    if (mode)
        b.Text(mode);
    return b;
}

TEST(ComplianceSetupFile, VersionsMagicAndBusModes)
{
    struct Case {
        const char* what;
        CcsBytes file;
        bool pcix;
        SetupFileRead expected;
        const char* error;
    };
    const Case cases[] = {
        {"2.0 PCI on PCI", Blocks(Head(2, 0, "PCI")), false, SetupFileRead::Read, ""},
        {"2.0 PCI on PCI-X", Blocks(Head(2, 0, "PCI")), true, SetupFileRead::Refused,
         "This is not a PCI-X mode Compliance Checker Setup file!"},
        {"2.0 PCI-X on PCI", Blocks(Head(2, 0, "PCI-X")), false, SetupFileRead::Refused,
         "This is not a PCI mode Compliance Checker Setup file!"},
        {"2.0 PCI-X on PCI-X", Blocks(Head(2, 0, "PCI-X")), true, SetupFileRead::Read, ""},
        {"1.0 on PCI", Blocks(Head(1, 0, nullptr)), false, SetupFileRead::Read, ""},
        {"1.0 on PCI-X", Blocks(Head(1, 0, nullptr)), true, SetupFileRead::Refused,
         "This is not a PCI-X mode Compliance Checker Setup file!"},
        {"2.1", Blocks(Head(2, 1, "PCI")), false, SetupFileRead::Refused,
         "Unsupported version of the Compliance Checker Setup file!"},
        {"3.0", Blocks(Head(3, 0, "PCI")), false, SetupFileRead::Refused,
         "Unsupported version of the Compliance Checker Setup file!"},
        {"1.1", Blocks(Head(1, 1, nullptr)), false, SetupFileRead::Refused,
         "Unsupported version of the Compliance Checker Setup file!"},
        {"0.5 reads as 1.0, also on PCI-X", Blocks(Head(0, 5, nullptr)), true, SetupFileRead::Read, ""},
        {"another magic", Blocks([] { CcsBytes b; b.Text("Quorbit Protocol Checker Setup File").Word(2).Word(0).Text("PCI"); return b; }()),
         false, SetupFileRead::Refused, "This is not a Compliance Checker Setup file!"},
        {"empty", CcsBytes{}, false, SetupFileRead::Empty, ""},
    };
    for (const Case& c : cases) {
        SetupFileContent content;
        // A marker: if a refused or empty file still wrote into the content, this text would be
        // gone.
        content.settings.reportFolder = "untouched";
        std::string error;
        // The 10 is the number of items the indices may refer to, so 3, 5 and 0 are all inside the
        // range.
        EXPECT_EQ(ReadSetupFile(c.file.b, c.pcix, 10, content, error), c.expected) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        if (c.expected == SetupFileRead::Read) {
            EXPECT_EQ(content.setup.deviceIndex, 1u) << c.what;
            EXPECT_EQ(content.setup.selected, (std::vector<std::uint32_t>{3, 5})) << c.what;
            EXPECT_EQ(content.setup.expanded, (std::vector<std::uint32_t>{0})) << c.what;
            EXPECT_EQ(content.setup.specRevision, 2u) << c.what;
            EXPECT_EQ(content.settings.reportFolder, "/logs") << c.what;
            EXPECT_EQ(content.settings.iutIoBase, 0x80001000u) << c.what;
            EXPECT_EQ(content.settings.iutMem64Base, 0x200000000ull) << c.what;
            EXPECT_EQ(content.settings.iutMasterCycles, 5u) << c.what;
            EXPECT_EQ(content.settings.showHtmlReport, 0u) << c.what;
        } else {
            EXPECT_EQ(content.settings.reportFolder, "untouched") << c.what;
        }
    }
}

TEST(ComplianceSetupFile, ACutFileOrHugeCountsApplyNothing)
{
    const std::vector<std::uint8_t> whole = Blocks(Head(2, 0, "PCI")).b;
    // Starts at 1 because a file of no bytes is reported as Empty, not as Refused.
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
        SetupFileContent content;
        content.settings.reportFolder = "untouched";
        std::string error;
        const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(ReadSetupFile(part, false, 10, content, error), SetupFileRead::Refused) << cut;
        EXPECT_FALSE(error.empty()) << cut;
        EXPECT_EQ(content.settings.reportFolder, "untouched") << cut;
    }
    // 11 is one above the ten items passed in, and 0xFFFFFFFF is the largest count a word can
    // hold; both must be refused with no index taken over.
    for (std::uint32_t count : {0xFFFFFFFFu, 11u}) {
        SetupFileContent content;
        std::string error;
        EXPECT_EQ(ReadSetupFile(Blocks(Head(2, 0, "PCI"), count).b, false, 10, content, error), SetupFileRead::Refused)
            << count;
        EXPECT_TRUE(content.setup.selected.empty());
    }
    // An expanded count of 0xFFFFFFFF (the second list).
    CcsBytes b = Head(2, 0, "PCI");
    // Device, repeat and selected count are 0, so the fourth word is read as the count of expanded
    // nodes, and the file ends right after it.
    b.Word(0).Word(0).Word(0).Word(0xFFFFFFFFu);
    SetupFileContent content;
    std::string error;
    EXPECT_EQ(ReadSetupFile(b.b, false, 10, content, error), SetupFileRead::Refused);
}

TEST(ComplianceSetupFile, IndicesOutsideTheItemsAreDroppedAndARevisionOutsideBecomes22)
{
    CcsBytes b = Head(2, 0, "PCI");
    // Selected are 1, 9 and 4, expanded is 7, and the revision is 5. With five items the valid
    // indices are 0 to 4, so 9 and 7 drop out, the order of the rest is kept, and the revision
    // becomes 0.
    b.Word(0).Word(0).Word(3).Word(1).Word(9).Word(4).Word(1).Word(7).Word(5);
    b.Text("").Word(0).Word(0).Word(0).Word(0).Word(0).Word(0).Word(1).Word(31).Word(1);
    SetupFileContent content;
    std::string error;
    ASSERT_EQ(ReadSetupFile(b.b, false, 5, content, error), SetupFileRead::Read) << error;
    EXPECT_EQ(content.setup.selected, (std::vector<std::uint32_t>{1, 4}));
    EXPECT_TRUE(content.setup.expanded.empty());
    EXPECT_EQ(content.setup.specRevision, 0u);
}

// Comparing with the bytes built by hand catches an error that writer and reader share, which a
// round trip alone would let through.
TEST(ComplianceSetupFile, SaveLoadSaveIsByteIdenticalAndMatchesTheIndependentForm)
{
    SetupFileContent content;
    // The same values as in Blocks, in the same order: device, repeat, selected, expanded,
    // revision.
    content.setup = {1, 1, {3, 5}, {0}, 2};
    content.settings.reportFolder = "/logs";
    content.settings.removeOldLogs = 1;
    content.settings.iut64Bit = 0;
    content.settings.iutMaster = 1;
    content.settings.iutIoBase = 0x80001000;
    content.settings.iutMem32Base = 0xA0002000;
    content.settings.iutMem64Base = 0x200000000ull;
    content.settings.iutMasterCycles = 5;
    content.settings.showHtmlReport = 0;
    const std::vector<std::uint8_t> first = WriteSetupFile(content, false);
    EXPECT_EQ(first, Blocks(Head(2, 0, "PCI")).b);
    SetupFileContent read;
    std::string error;
    ASSERT_EQ(ReadSetupFile(first, false, 10, read, error), SetupFileRead::Read);
    EXPECT_EQ(read, content);
    EXPECT_EQ(WriteSetupFile(read, false), first);
    // A long folder takes the 0xFF and 16-bit length form.
    content.settings.reportFolder = std::string(300, 'a');
    const std::vector<std::uint8_t> longer = WriteSetupFile(content, true);
    // Reads into the object that still holds "/logs", so the check below also shows that a second
    // read replaces the old folder. This file is written and read in PCI-X mode.
    ASSERT_EQ(ReadSetupFile(longer, true, 10, read, error), SetupFileRead::Read);
    EXPECT_EQ(read.settings.reportFolder, content.settings.reportFolder);
}

} // namespace
