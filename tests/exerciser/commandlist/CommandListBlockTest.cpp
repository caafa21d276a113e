// The binary command list, the bus tables and the row limits, against the
// layouts and tables written out by hand.

#include "exerciser/commandlist/CommandListBlock.h"
#include "exerciser/commandlist/CommandListTables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

using namespace cmdlist;

namespace blocktest {

// Reads a little-endian word by shifting in the bytes from the highest down: 04 00 00 00 gives 4.
// The index is not checked, so the tests assert the block size before they call it.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

// The first member is the bus number: 0 for PCI, 1 for PCI-X, 2 for VME. The host list shares
// number 0 with PCI and differs from it in the second member.
const CmdListBus kPci{0, false, false}, kPciX{1, false, false}, kHost{0, true, false}, kVme{2, false, false};

} // namespace blocktest
using namespace blocktest;

// The header holds the row count, the repeat count and, except on VME, a third word of 1. Rows
// therefore start at offset 12, or at 8 on VME.
TEST(CommandListBlock, EmptyListIsTwelveBytesOrEightOnVme) {
    const auto pci = CommandListBlock::Build(kPci, 1, {});
    ASSERT_EQ(pci.size(), 12u);
    EXPECT_EQ(U32(pci, 0), 0u);
    EXPECT_EQ(U32(pci, 4), 1u);
    EXPECT_EQ(U32(pci, 8), 1u);
    const auto vme = CommandListBlock::Build(kVme, 7, {});
    ASSERT_EQ(vme.size(), 8u);
    EXPECT_EQ(U32(vme, 4), 7u);
}

// A PCI row takes 48 bytes after the 12-byte header. Addresses and the value are 64 bits wide with
// the low word first, so they fill two entries of the table below.
TEST(CommandListBlock, DefaultPciRowIsSixtyBytes) {
    const VmeExerciserDmaCommand_T row = DefaultCommand(false);
    const auto b = CommandListBlock::Build(kPci, 1, std::span(&row, 1));
    ASSERT_EQ(b.size(), 60u);
    // count 1, repeat 1, list word 1, start 0, end 0, size 4, burst 4, code 6 (MemRd), type 4, value 0, flags 0
    const std::uint32_t words[] = {1, 1, 1, 0, 0, 0, 0, 4, 4, 6, 4, 0, 0, 0, 0};
    for (std::size_t i = 0; i < std::size(words); ++i) EXPECT_EQ(U32(b, 4 * i), words[i]) << "word " << i;
}

// A VME row has one more word than a PCI row, the slave select, and the header one less: 8 + 52 is
// again 60. The size of a block therefore does not tell the two layouts apart.
TEST(CommandListBlock, DefaultVmeRowIsSixtyBytes) {
    const VmeExerciserDmaCommand_T row = DefaultCommand(true);
    const auto b = CommandListBlock::Build(kVme, 1, std::span(&row, 1));
    ASSERT_EQ(b.size(), 60u);
    // count 1, repeat 1, start, end, size 4, burst 1, code 13 (A32sD), type 4, value, flags 0, local 0, slave
    const std::uint32_t words[] = {1, 1, 0, 0, 0, 0, 4, 1, 13, 4, 0, 0, 0, 0, 0x3FFFFE};
    for (std::size_t i = 0; i < std::size(words); ++i) EXPECT_EQ(U32(b, 4 * i), words[i]) << "word " << i;
}

// The fields hold different values, so two swapped fields or a truncated 64-bit one would break
// the comparison. The command member is a position in the bus's table, not the code stored in the
// block: position 13 on VME is code 8209.
TEST(CommandListBlock, RoundTripKeepsEveryField) {
    VmeExerciserDmaCommand_T r;
    r.startAddress = 0x123456789ABCull;
    r.endAddress = 0xFEDCBA9876543210ull;
    r.dataSize = 8;
    r.burstLength = 0x40;
    r.command = 13;   // A32D64_2eSST
    r.dataType = 5;
    r.value = 0x1122334455667788ull;
    r.readToLocal = 1;
    r.localAddress = 0x7FFFFF;
    r.slaveSelect = 0x12;
    for (const CmdListBus& bus : {kPci, kVme}) {
        VmeExerciserDmaCommand_T in = r;
        // The PCI table has 11 commands, so position 13 does not exist there and 4 is used. A PCI
        // row does not store the slave select; it must hold the value Parse leaves in that member,
        // or the rows would differ.
        if (!bus.IsVme()) {
            in.command = 4;
            in.slaveSelect = 0x3FFFFE;
        }
        const auto b = CommandListBlock::Build(bus, 9, std::span(&in, 1));
        std::uint32_t repeat = 0;
        std::vector<VmeExerciserDmaCommand_T> out;
        std::string error;
        ASSERT_TRUE(CommandListBlock::Parse(bus, b, repeat, out, error));
        EXPECT_EQ(repeat, 9u);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], in);
    }
}

TEST(CommandListBlock, UnknownCodeReadsAsTheRowDefaultCommand) {
    VmeExerciserDmaCommand_T r = DefaultCommand(false);
    auto b = CommandListBlock::Build(kPci, 1, std::span(&r, 1));
    // The code lies 24 bytes into a row, after two 8-byte addresses, the data size and the burst
    // length. One byte is enough to change it, as the default code 6 has zeros above.
    b[12 + 24] = 99;   // no PCI code 99
    std::uint32_t repeat = 0;
    std::vector<VmeExerciserDmaCommand_T> out;
    std::string error;
    ASSERT_TRUE(CommandListBlock::Parse(kPci, b, repeat, out, error));
    // The unknown code is replaced by position 0, MemRd, and is not kept: building the list again
    // writes 6, not 99.
    EXPECT_EQ(out[0].command, 0u);
    // and it stores the default's code again
    const auto again = CommandListBlock::Build(kPci, 1, out);
    EXPECT_EQ(U32(again, 12 + 24), 6u);
    b = CommandListBlock::Build(kVme, 1, std::span(&r, 1));
    b[8 + 24] = 2;   // VME has no code 2
    // The vector still holds the PCI row from above, so this also requires Parse to replace old
    // rows and not append to them. The VME fallback is position 6, A32sD.
    ASSERT_TRUE(CommandListBlock::Parse(kVme, b, repeat, out, error));
    EXPECT_EQ(out[0].command, 6u);
}

TEST(CommandListBlock, ShortBlocksAreRefused) {
    std::uint32_t repeat = 0;
    std::vector<VmeExerciserDmaCommand_T> out;
    std::string error;
    std::vector<std::uint8_t> b(11, 0);
    EXPECT_FALSE(CommandListBlock::Parse(kPci, b, repeat, out, error));
    EXPECT_EQ(error, "Failed to read command list header data");
    // The header announces one row of 48 bytes but 47 follow. The header passes and the row data
    // fails, which gives the second error text.
    b.assign(12 + 47, 0);
    b[0] = 1;
    EXPECT_FALSE(CommandListBlock::Parse(kPci, b, repeat, out, error));
    EXPECT_EQ(error, "Failed to read command list data");
    // The count claims 4294967295 rows with no row bytes behind it; the call must fail and leave
    // no rows.
    b.assign(12, 0xFF);   // row count 0xFFFFFFFF
    EXPECT_FALSE(CommandListBlock::Parse(kPci, b, repeat, out, error));
    EXPECT_TRUE(out.empty());
}

// Every table in both directions: position -> code -> position.
TEST(CommandListTables, PositionsAndCodesConvertBothWays) {
    // Texts and codes run in parallel, and the index is the position stored in a row. The order is
    // neither sorted by code nor shared between buses, so inserting or moving an entry changes the
    // meaning of stored positions.
    const std::vector<std::tuple<ListKind, std::vector<std::string>, std::vector<std::uint32_t>>> tables = {
        {ListKind::kPci,
         {"MemRd", "MRdMul", "MRdLn", "MemWr", "MWrInv", "IORd", "IOWr", "CfgRd", "CfgWr", "Special", "IntAck"},
         {6, 12, 14, 7, 15, 2, 3, 10, 11, 1, 0}},
        {ListKind::kPciX,
         {"MemRdDW", "AMRdBlk", "MRdBlk", "MemWr", "AMWrBlk", "MWrBlk", "IORd", "IOWr", "CfgRd", "CfgWr", "Special",
          "IntAck"},
         {6, 8, 14, 7, 9, 15, 2, 3, 10, 11, 1, 0}},
        {ListKind::kHost, {"MemRd", "MemWr", "IORd", "IOWr"}, {6, 7, 2, 3}},
        {ListKind::kVme,
         {"A32LCK", "A32nMBLT", "A32nD", "A32nP", "A32nBLT", "A32sMBLT", "A32sD", "A32sP", "A32sBLT", "A64MBLT", "A64D",
          "A64BLT", "A64LCK", "A32D64_2eSST", "A64D64_2eSST", "A32D64_2eSSTBC", "A64D64_2eSSTBC", "CRCSR", "A24LCK",
          "A24nMBLT", "A24nD", "A24nP", "A24nBLT", "A24sMBLT", "A24sD", "A24sP", "A24sBLT", "A16nD", "A16LCK", "A16sD",
          "A40D", "A40LCK", "A40BLT"},
         {5,  8,  9,  10, 11, 12, 13, 14, 15, 0,  1,  3,  4,  8209, 8210, 8225, 8226,
          47, 50, 56, 57, 58, 59, 60, 61, 62, 63, 41, 44, 45, 52, 53, 55}},
    };
    for (const auto& [kind, texts, codes] : tables) {
        EXPECT_EQ(CommandChoices(kind), texts);
        ASSERT_EQ(texts.size(), codes.size());
        for (std::size_t p = 0; p < codes.size(); ++p) {
            // Checking both directions also requires the codes of a table to be unique: with a
            // duplicate, the lookup could return just one of the two positions.
            EXPECT_EQ(GetCommandCode(kind, static_cast<std::uint32_t>(p)), codes[p]);
            EXPECT_EQ(GetCommandIndex(kind, codes[p]), static_cast<int>(p));
        }
    }
    // The host code table goes on with 10 and 11.
    EXPECT_EQ(GetCommandCode(ListKind::kHost, 4), 10u);
    // These positions have codes but no text in CommandChoices, so the host code table is longer
    // than its list of choices. A code that is not in a table gives -1, and the caller has to
    // choose the fallback.
    EXPECT_EQ(GetCommandCode(ListKind::kHost, 5), 11u);
    EXPECT_EQ(GetCommandIndex(ListKind::kPci, 99), -1);
}

TEST(CommandListTables, RowLimitsAndHeadings) {
    // RowLimit takes the bus number, not the list kind. PCI-X allows 5460 rows, the other two
    // 2048.
    EXPECT_EQ(RowLimit(0), 2048u);
    EXPECT_EQ(RowLimit(1), 5460u);
    EXPECT_EQ(RowLimit(2), 2048u);
    EXPECT_STREQ(ColumnHeading(kVme, 2), "AM/XAM");
    EXPECT_STREQ(ColumnHeading(kVme, 5), "Direction/Data Type");
    EXPECT_STREQ(ColumnHeading(kVme, 7), "Slave Select");
    // Lists other than VME have seven columns, 0 to 6, so column 7 gives an empty heading and not
    // a null pointer. On VME it is the slave select.
    EXPECT_STREQ(ColumnHeading(kPci, 7), "");
    EXPECT_STREQ(ColumnHeading(kPciX, 6), "Value/Local Address");
    EXPECT_EQ(ColumnCount(kHost), 7);
}

TEST(CommandListTables, CommandClasses) {
    // These functions take positions, not codes. On PCI the reads are the three memory reads,
    // IORd, CfgRd and IntAck; PCI-X has one more memory write, which moves the later commands up
    // by one.
    for (int p : {0, 1, 2, 5, 7, 10}) EXPECT_TRUE(IsReadCommand(ListKind::kPci, p)) << p;
    for (int p : {3, 4, 6, 8, 9}) EXPECT_FALSE(IsReadCommand(ListKind::kPci, p)) << p;
    for (int p : {0, 1, 2, 6, 8, 11}) EXPECT_TRUE(IsReadCommand(ListKind::kPciX, p)) << p;
    EXPECT_TRUE(IsSpecialCycle(ListKind::kPci, 9));
    EXPECT_TRUE(IsSpecialCycle(ListKind::kPciX, 10));
    EXPECT_FALSE(IsSpecialCycle(ListKind::kHost, 9));
    // VME: every modifier except the MBLT and 2eSST ones is limited to 4 bytes.
    const std::uint32_t wide[] = {0, 8, 12, 56, 60, 8209, 8210, 8225, 8226};
    for (std::uint32_t p = 0; p < 33; ++p) {
        // The wide list holds codes while IsDwordCommand takes a position, so the position is
        // converted for the lookup.
        const std::uint32_t code = GetCommandCode(ListKind::kVme, p);
        EXPECT_EQ(IsDwordCommand(ListKind::kVme, static_cast<int>(p)),
                  std::find(std::begin(wide), std::end(wide), code) == std::end(wide))
            << code;
    }
    // IsBlockCommand and Is2eSSTCommand take the code, unlike the functions above: 55 is A40BLT,
    // 52 is A40D, 8225 is A32D64_2eSSTBC and 63 is A24sBLT.
    EXPECT_TRUE(IsBlockCommand(55));
    EXPECT_FALSE(IsBlockCommand(52));
    EXPECT_TRUE(Is2eSSTCommand(8225));
    EXPECT_FALSE(Is2eSSTCommand(63));
}
