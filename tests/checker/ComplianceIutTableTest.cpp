// The IUT transaction prompt's table from the IUT_DATA lines.
#include "checker/compliance/ComplianceIutTable.h"

#include <gtest/gtest.h>

namespace {

using namespace compliance;

// Each base has a different value, so an address cell shows which window was added: ADDR_OFFSET in
// a memory command becomes 0xA0000000 + 0x10 = 0xA0000010, while offset 4 in an I/O command
// becomes 0x1004.
IutWindows Windows()
{
    IutWindows w;
    w.configAddress = 0x00010000;
    w.memoryBase = 0xA0000000;
    w.memoryBase64 = 0x100000000ull;
    w.ioBase = 0x00001000;
    w.addrOffset = 0x10;
    return w;
}

TEST(ComplianceIutTable, RowsOfTheGrammar)
{
    struct Case {
        const char* line;
        bool pcix;
        std::vector<std::string> cells;   // No., Address, Command, Size, Burst, Data...
    };
    // Widths depend on the command and the bus mode. DATASIZE_QWORD gives 8 bytes for MemWr but 4
    // for I/OWr, and a ConfRd of one byte is widened to 4 unless pcix is set. A # turns into two X
    // per byte, and two data words of 4 bytes make a burst of 8.
    const Case cases[] = {
        {"MemWr ADDR_OFFSET DATASIZE_BYTE 0x5A", false, {"1", "0xA0000010", "MemWr", "1", "1", "5A"}},
        {"MemRdDW 0x0", false, {"1", "Undefined", "Illegal command type", "", "", ""}},
        {"MemRdDW 0x8 DATASIZE_QWORD 1", true, {"1", "0xA0000008", "MemRdDW", "4", "4", "00000001"}},
        {"MemWr 0x20 MEM_BAR_ADDR64 0x1,0x2", false, {"1", "0x100000020", "MemWr", "4", "8", "00000001", "00000002"}},
        {"I/OWr 4 DATASIZE_QWORD 7", false, {"1", "0x1004", "I/OWr", "4", "4", "00000007"}},
        {"ConfRd 0x10 DATASIZE_BYTE #", false, {"1", "0x10010", "ConfRd", "4", "4", "XXXXXXXX"}},
        {"ConfRd 0x10 DATASIZE_BYTE #", true, {"1", "0x10010", "ConfRd", "1", "1", "XX"}},
        {"IntAck 0 DATASIZE_WORD", false, {"1", "", "IntAck", "4", "4", ""}},
        {"MemWr 12X 0x1", false, {"1", "Illegal Address!", "MemWr", "4", "4", "00000001"}},
        {"MemWr 0x1 DATASIZE_WORD 0X1234", false, {"1", "0xA0000001", "MemWr", "2", "2", "1234"}},
        {"MemWr 16 DATASIZE_QWORD 0xFFFFFFFF00000001", false, {"1", "0xA0000010", "MemWr", "8", "8", "FFFFFFFF00000001"}},
        {"MemWr", false, {"1", "Too few parameters!", "MemWr", "", "", ""}},
    };
    for (const Case& c : cases) {
        // Each line gets a table of its own, which is why the first cell is "1" in every case.
        const IutTable t = BuildIutTable({c.line}, c.pcix, Windows(), "");
        // This has to stop the test on a mismatch, because the next line indexes rows[0].
        ASSERT_EQ(t.rows.size(), 1u) << c.line;
        EXPECT_EQ(t.rows[0], c.cells) << c.line;
    }
}

TEST(ComplianceIutTable, BurstWithTwoAnyColumnsAsksToVerifyTheReads)
{
    // BURST_LEN sets the burst cell to 64 by itself: the data columns still follow the two #
    // given, not the 16 words such a burst would hold. With no DATASIZE the size is 4 bytes.
    const IutTable t = BuildIutTable({"MemRd 0x100 BURST_LEN 64 # #"}, false, Windows(), "");
    EXPECT_EQ(t.columns, (std::vector<std::string>{"No.", "Address", "Command", "Data Size (Bytes)",
                                                   "Burst Length (Bytes)", "Data[1]", "Data[2]"}));
    EXPECT_EQ(t.rows[0], (std::vector<std::string>{"1", "0xA0000100", "MemRd", "4", "64", "XXXXXXXX", "XXXXXXXX"}));
    EXPECT_TRUE(t.hasReads);
    EXPECT_EQ(t.instruction, "Please program the IUT to perform the transaction(s) specifed below and verify that data "
                             "from read cycle(s) is as specified.\r\nIf it is impossible to do the transaction(s), or "
                             "if data read is not correct, press Cancel.");
}

TEST(ComplianceIutTable, WritesOnlyTheInitTextAndNumbering)
{
    IutTable t = BuildIutTable({"MemWr 0 1", "I/OWr 0 2"}, false, Windows(), "");
    EXPECT_FALSE(t.hasReads);
    // When no row has more than one data word the heading carries no index, unlike the Data[1] and
    // Data[2] above.
    EXPECT_EQ(t.columns.back(), "Data");
    EXPECT_EQ(t.rows[1][0], "2");
    EXPECT_EQ(t.instruction, "Please program the IUT to perform the transaction(s) specifed below and press OK.\r\nIf "
                             "it is impossible to do the transaction(s), press Cancel.");
    // A text passed as the last argument replaces the built instruction completely, even for a
    // read that would otherwise ask for its data to be verified.
    t = BuildIutTable({"MemRd 0 #"}, false, Windows(), "Set the IUT up first");
    EXPECT_EQ(t.instruction, "Set the IUT up first");
}

} // namespace
