// The command list grid's column rules on a row of cell texts.

#include "exerciser/commandlist/CommandListRow.h"

#include <gtest/gtest.h>

using namespace cmdlist;

namespace rowtest {

// The host bus carries type 0 like PCI, so the type alone does not pick a row's rules: only the
// two flags tell kRowHost from kRowPci.
const CmdListBus kRowPci{0, false, true}, kRowPciX{1, false, true}, kRowVme{2, false, false}, kRowHost{0, true, false};

// Each test starts from the row that FillRow makes of the bus's default record, with its choices
// and disabled flags in place. Writing a cell's text afterwards runs no rule, so the lists and
// flags stay as they were until a test calls one.
CommandListRow Row(const CmdListBus& bus) { return FillRow(bus, DefaultCommand(bus.IsVme())); }

} // namespace rowtest
using namespace rowtest;

TEST(CommandListRow, DefaultPciRowShowsItsRecord) {
    const CommandListRow r = Row(kRowPci);
    EXPECT_EQ(r[0].text, "0");
    EXPECT_EQ(r[2].text, "MemRd");
    EXPECT_EQ(r[3].text, "4");
    EXPECT_EQ(r[4].text, "4 Bytes");
    EXPECT_EQ(r[5].text, "Discard Data");   // a read command
    EXPECT_TRUE(r[6].disabled);
    EXPECT_EQ(r[6].text, "");
    const CommandListRow v = Row(kRowVme);
    EXPECT_EQ(v[2].text, "A32sD");
    EXPECT_EQ(v[3].text, "1");
    EXPECT_TRUE(v[3].disabled);   // single cycle
    EXPECT_EQ(v[5].text, "Write Value");
    EXPECT_EQ(v[6].text, "0");
    EXPECT_TRUE(v[7].disabled);
    EXPECT_EQ(v[7].text, "");
}

// PCI rounds the burst to a multiple of the data size; PCI-X does not.
TEST(CommandListRow, BurstLengthFollowsTheDataSize) {
    struct Case {
        CmdListBus bus;
        const char* size;
        const char* burst;
        const char* expected;
    } cases[] = {
        {kRowPci, "8 Bytes", "1", "0"}, {kRowPci, "8 Bytes", "2", "0"},  {kRowPci, "8 Bytes", "3", "0"},
        {kRowPci, "8 Bytes", "4", "0"}, {kRowPci, "8 Bytes", "C", "8"},  {kRowPci, "4 Bytes", "1", "4"},
        {kRowPci, "4 Bytes", "9", "8"}, {kRowPci, "2 Bytes", "7", "2"},  {kRowPci, "1 Byte", "7", "1"},
        {kRowPciX, "8 Bytes", "1", "4"}, {kRowPciX, "8 Bytes", "C", "C"}, {kRowPciX, "4 Bytes", "9", "9"},
    };
    for (const Case& c : cases) {
        CommandListRow r = Row(c.bus);
        // The command goes in before the size and burst because its rule can rewrite both cells,
        // as CfgRd shows. Set the other way round, the case's texts might not reach
        // UpdateBurstLength.
        r[2].text = "MemWr";
        OnColumnChanged(c.bus, r, kColCommand);
        r[4].text = c.size;
        // Burst texts are hexadecimal: C is 12 and drops to 8 at 8 bytes on PCI, while PCI-X keeps
        // C. At 4 bytes on PCI a burst of 1 comes up to 4 and 9 goes down to 8; at 2 bytes 7
        // becomes 2.
        r[3].text = c.burst;
        UpdateBurstLength(c.bus, r);
        EXPECT_EQ(r[3].text, c.expected) << c.bus.busType << " " << c.size << " " << c.burst;
    }
}

TEST(CommandListRow, VmeBlockBursts) {
    struct Case {
        const char* command;
        const char* size;
        const char* burst;
        const char* expected;
    } cases[] = {
        {"A32D64_2eSST", "8 Bytes", "3", "4"}, {"A32D64_2eSST", "8 Bytes", "101", "100"},
        {"A32sBLT", "4 Bytes", "FFF", "100"},   {"A32sBLT", "2 Bytes", "20", "1"},
        {"A32sBLT", "4 Bytes", "0", "1"},       {"A32sBLT", "4 Bytes", "7", "7"},
        {"A24sD", "4 Bytes", "20", "1"},
    };
    for (const Case& c : cases) {
        CommandListRow r = Row(kRowVme);
        // The bursts are hexadecimal here too. A block transfer stops at 100 (256), so FFF becomes
        // 100, and 0 comes up to 1. The single cycle A24sD goes to 1 whatever was typed, and so
        // does A32sBLT at 2 bytes.
        r[2].text = c.command;
        r[4].text = c.size;
        // The command rule is not run in this loop, so the size list is set by hand. A size text
        // missing from its list would read as the default 4 bytes and the 2eSST cases would test
        // the wrong size.
        r[4].choices = DataSizeChoices(true);
        r[3].text = c.burst;
        UpdateBurstLength(kRowVme, r);
        EXPECT_EQ(r[3].text, c.expected) << c.command << " " << c.burst;
    }
    // The 2eSST modifiers run at 8 bytes, disabled.
    CommandListRow r = Row(kRowVme);
    r[2].text = "A32D64_2eSST";
    OnColumnChanged(kRowVme, r, kColCommand);
    EXPECT_EQ(r[4].text, "8 Bytes");
    EXPECT_TRUE(r[4].disabled);
    EXPECT_FALSE(r[3].disabled);
}

TEST(CommandListRow, BroadcastTurnsReadIntoWriteValueAndFillsSlaveSelect) {
    CommandListRow r = Row(kRowVme);
    r[5].text = "Read Local Memory";
    r[2].text = "A32D64_2eSSTBC";
    OnColumnChanged(kRowVme, r, kColCommand);
    EXPECT_EQ(r[5].text, "Write Value");
    EXPECT_EQ(r[5].choices.size(), 6u);
    // The cell was empty, so the rule fills in the full mask. 3FFFFE has bits 1 to 21 set and bit
    // 0 clear.
    EXPECT_EQ(r[7].text, "3FFFFE");
    EXPECT_FALSE(r[7].disabled);
    r[7].text = "12";
    OnColumnChanged(kRowVme, r, kColCommand);
    EXPECT_EQ(r[7].text, "12");   // a filled slave select stays
    // Leaving the broadcast modifier empties the cell as well as disabling it, so the typed 12 is
    // lost.
    r[2].text = "A32sD";
    OnColumnChanged(kRowVme, r, kColCommand);
    EXPECT_TRUE(r[7].disabled);
    EXPECT_EQ(r[7].text, "");
}

TEST(CommandListRow, CfgRdForcesFourBytesAndDisablesSizeAndBurst) {
    CommandListRow r = Row(kRowPci);
    r[4].text = "8 Bytes";
    // Burst 10 is 16 bytes. With the size forced to 4 the burst has to follow it down to 4,
    // otherwise the disabled cells would show a pair that the user cannot correct.
    r[3].text = "10";
    r[2].text = "CfgRd";
    OnColumnChanged(kRowPci, r, kColCommand);
    EXPECT_EQ(r[4].text, "4 Bytes");
    EXPECT_TRUE(r[4].disabled);
    EXPECT_TRUE(r[3].disabled);
    EXPECT_EQ(r[3].text, "4");
    // PCI-X config commands are positions 8 and 9.
    CommandListRow x = Row(kRowPciX);
    x[2].text = "CfgWr";
    OnColumnChanged(kRowPciX, x, kColCommand);
    EXPECT_TRUE(x[4].disabled);
    // The disabled flag is worked out again at each command change, so leaving a config command
    // must give the size cell back.
    x[2].text = "IOWr";
    OnColumnChanged(kRowPciX, x, kColCommand);
    EXPECT_FALSE(x[4].disabled);
}

TEST(CommandListRow, ValueCellKeepsItsRightDigitsAndMasksLocalAddresses) {
    CommandListRow r = Row(kRowPci);
    r[2].text = "MemWr";
    OnColumnChanged(kRowPci, r, kColCommand);
    r[4].text = "4 Bytes";
    r[5].text = "Value";
    // At 4 bytes the cell holds eight hex digits, two for each byte. Of these nine the leading 1
    // is dropped and the right eight stay.
    r[6].text = "123456789";
    UpdateValueCell(kRowPci, r);
    EXPECT_EQ(r[6].text, "23456789");
    r[5].text = "Local Memory";
    r[6].text = "FFFFFFFF";
    UpdateValueCell(kRowPci, r);
    // 7FFFFF is the last offset of an 8 MB range, so the upper bits of the typed address are gone.
    EXPECT_EQ(r[6].text, "7FFFFF");
    r[5].text = "Random";
    UpdateValueCell(kRowPci, r);
    EXPECT_TRUE(r[6].disabled);
    EXPECT_EQ(r[6].text, "");
    // a read command to local memory
    r[2].text = "MemRd";
    // Random is no choice for a read, so the change of command moves the type to Discard Data. The
    // value cell is still empty from Random, which is why picking Local Memory has to put a 0 into
    // it.
    OnColumnChanged(kRowPci, r, kColCommand);
    EXPECT_EQ(r[5].text, "Discard Data");
    r[5].text = "Local Memory";
    OnColumnChanged(kRowPci, r, kColType);
    EXPECT_EQ(r[6].text, "0");
    EXPECT_FALSE(r[6].disabled);
}

TEST(CommandListRow, SpecialCycleShowsValueDisabled) {
    CommandListRow r = Row(kRowPci);
    r[2].text = "Special";
    OnColumnChanged(kRowPci, r, kColCommand);
    EXPECT_EQ(r[5].text, "Value");
    EXPECT_TRUE(r[5].disabled);
    EXPECT_FALSE(r[6].disabled);
    r[2].text = "MemWr";
    r[5].text = "Discard Data";
    // The command text changed without OnColumnChanged, so UpdateDataType must read the command
    // from the row itself. Discard Data belongs to reads, and on MemWr it falls back to Value.
    UpdateDataType(kRowPci, r);
    EXPECT_EQ(r[5].text, "Value");
}

TEST(CommandListRow, HostRowsRunAtFourBytes) {
    const CommandListRow r = Row(kRowHost);
    EXPECT_EQ(r[2].choices.size(), 4u);
    EXPECT_EQ(r[3].text, "4");
    EXPECT_TRUE(r[3].disabled);
    EXPECT_EQ(r[4].choices.size(), 3u);
}

// A text that is no choice of its list reads as the row default's value;
// the data size then is 4 bytes, not 2^-1.
TEST(CommandListRow, TextsOffTheListReadAsTheRowDefault) {
    CommandListRow r = Row(kRowPci);
    r[2].text = "Bogus";
    r[4].text = "3 Bytes";
    r[5].text = "Something";
    const VmeExerciserDmaCommand_T rec = ReadRow(kRowPci, r);
    // The record holds the command's position in the bus's list, not the code that is sent: MemRd
    // is position 0 on PCI. The VME default A32sD is position 6 in its own list.
    EXPECT_EQ(rec.command, 0u);
    EXPECT_EQ(rec.dataSize, 4u);
    EXPECT_EQ(rec.dataType, 4u);   // a read row keeps the default's data type
    EXPECT_EQ(rec.readToLocal, 0u);
    CommandListRow v = Row(kRowVme);
    v[2].text = "";
    v[4].text = "";
    v[5].text = "x";
    const VmeExerciserDmaCommand_T vrec = ReadRow(kRowVme, v);
    EXPECT_EQ(vrec.command, 6u);
    EXPECT_EQ(vrec.dataSize, 4u);
    EXPECT_EQ(vrec.dataType, 4u);
}

TEST(CommandListRow, ReadRowGivesBackTheFilledRecord) {
    VmeExerciserDmaCommand_T r = DefaultCommand(true);
    r.startAddress = 0x1000;
    r.endAddress = 0x1FFF;
    r.command = 15;
    r.dataSize = 8;
    r.burstLength = 0x10;
    r.dataType = 7;
    r.readToLocal = 1;
    r.localAddress = 0x400;
    r.slaveSelect = 0x24;
    r.dataType = 5;
    r.readToLocal = 0;
    // The record goes out as hex texts and list choices and must come back equal in every compared
    // field. A field that FillRow and ReadRow treat differently breaks this.
    EXPECT_EQ(ReadRow(kRowVme, FillRow(kRowVme, r)), r);
}

TEST(CommandListRow, EditLimits) {
    CommandListRow r = Row(kRowPci);
    // Limits count hex digits: 8 for a 32-bit PCI address, 16 for a 64-bit one on PCI-X. A value
    // gets two digits per byte, so 2 Bytes allows 4, and a local address up to 7FFFFF needs 6.
    EXPECT_EQ(EditLimit(kRowPci, r, 0), 8);
    EXPECT_EQ(EditLimit(kRowPciX, r, 1), 16);
    EXPECT_EQ(EditLimit(kRowPci, r, 3), 3);
    r[5].text = "Value";
    r[4].text = "2 Bytes";
    EXPECT_EQ(EditLimit(kRowPci, r, 6), 4);
    r[5].text = "Read Local Memory";
    EXPECT_EQ(EditLimit(kRowVme, r, 6), 6);
    EXPECT_EQ(EditLimit(kRowVme, r, 7), 6);
}
