// The default column groups of the serial-trace packet grid.
#include "model/pcie/CPCIeModelDefinition.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

// One group as text: "name #colour: column #colour, ..." with "-" for no colour.
std::string GroupText(const std::vector<std::string>& group, const std::vector<std::uint32_t>& colours,
                      std::size_t& k) {
    // 80000000 marks an entry without a colour and prints as a dash; other values print as at
    // least six hex digits.
    auto colour = [](std::uint32_t c) {
        char b[16];
        if (c == 0x80000000)
            return std::string("-");
        std::snprintf(b, sizeof b, "%06X", c);
        return std::string(b);
    };
    std::string s;
    // colours is one flat list over all groups, so k is not reset here: it moves on by one per
    // string, and the caller passes the same k for the next group. The group Link with the entry
    // Handshake takes two colours and becomes "Link 8CB4D2: Handshake -".
    for (std::size_t i = 0; i < group.size(); ++i, ++k)
        s += (i == 0 ? "" : i == 1 ? ": " : ", ") + group[i] + " " + colour(colours[k]);
    return s;
}

} // namespace

TEST(PcieColumnGroups, EightGroupsInOrderEachNameOnce) {
    // The order of groups and of columns is part of the expectation, and so are the blanks around
    // Dir.
    const std::vector<std::string> golden = {
        "TLP FF6400: Seq# -, FmtType FF6400, TC -, TD -, EP -, Attr -, Length -, ReqID -, Tag -, LastBE -, FirstBE -, Address -, Payload -, BusNo -, DevNo -, FuncNo -, RegNo -, MsgCode -, DW2 -, DW3 -, VendorID -, CplID -, CplStatus -, BCM -, ByteCount -, LowerAddr -, DW1 -, R1 -, R2 -, R3 -, R4 -, ECRC -, LCRC -, R5 -, R6 -, R7 -",
        "DLLP 00FF00: Type 00FF00, VC# -, HdrFC -, DataFC -, VDData -, R9 -, CRC -, R8 -, R10 -, R11 -",
        "PLP 0064FF: ID 0064FF, Link# -, Lane# -, N_FTS -, RateID -, TrainCtl -, ID2 0064FF, ID3 0064FF, ID4 0064FF, ID5 0064FF, ID6 0064FF, ID7 0064FF, ID8 0064FF, ID9 0064FF, ID10 0064FF, Symbol 0064FF, Symbol2 0064FF, Symbol3 0064FF",
        "Link 8CB4D2: Handshake -",
        "Split FFFFB7: Status -",
        "Link Change 00C800: LinkChange -",
        "Undefined 0000FF: pktData 0000FF",
        "Other FFB7FF:   Dir   -, AbsTime FFB7B7, RelTime FFB7B7, IdleTime FFB7B7, PktLen -, Start -, End -, PChkErr -, EXT0 -, EXT1 -, EXT2 -, EXT3 -, EXT4 -, EXT5 -, LinkType -, SymbolValue -",
    };
    CPCIeModelDefinition m;
    std::vector<std::vector<std::string>> groups;
    std::vector<std::uint32_t> colours, second;
    m.GetTraceColumnNames(groups, colours, second);
    // Fatal, because golden is indexed by group below.
    ASSERT_EQ(groups.size(), golden.size());
    std::size_t strings = 0;
    for (const auto& g : groups)
        strings += g.size();
    // Fatal as well: GroupText reads one colour per string without checking the end of the list.
    ASSERT_EQ(colours.size(), strings);   // one entry per string, group names included
    ASSERT_EQ(second.size(), strings);
    std::size_t k = 0;
    for (std::size_t i = 0; i < groups.size(); ++i)
        EXPECT_EQ(GroupText(groups[i], colours, k), golden[i]);
    // The second colour list is as long as the first but holds nothing except the marker for no
    // colour.
    for (std::uint32_t c : second)
        EXPECT_EQ(c, 0x80000000u);
    // One set spans all groups, so a column may not appear in two of them either. Counting from 1
    // leaves out the group name at index 0.
    std::set<std::string> seen;
    for (const auto& g : groups)
        for (std::size_t i = 1; i < g.size(); ++i) {
            EXPECT_TRUE(seen.insert(g[i]).second) << g[i] << " twice";
            if (g[i] == "AbsTime") {
                EXPECT_EQ(g[0], "Other");
            }
        }
    // Without this the check on the group of AbsTime would pass if the column were gone
    // altogether.
    EXPECT_TRUE(seen.count("AbsTime"));
}
