// The packet display's rows without widgets: glyph codes and heights of
// the link and split layers, box clicks, the collapse exceptions behind
// the checks of the four collapse commands, PacketIndexToRow from the
// packet-to-first-row index against the reference scan, and the cell
// labels ("LNKCHG", TRIG/HALT/-1, Status ".").

#include "SerialTraceTestSource.h"
#include "trace/serial/CSerialPacketRowIndex.h"
#include "trace/serial/CSerialPacketRows.h"
#include "trace/serial/SerialPacketLabels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Table = std::vector<_SerialRemap_T>;
using RowsOfPackets = CSerialPacketRows;
constexpr int kShown = 20;

// The row state over plain arrays.
class RowSink final : public ISerialPacketRowSink {
public:
    // Level-0 box codes, level-1 box codes and heights, one entry per row. SetRowCount resizes the
    // three together, so the size of h stands for all of them.
    std::vector<int> g0, g1, h;
    std::int32_t RowCount() const override { return static_cast<std::int32_t>(h.size()); }
    void SetRowCount(std::int32_t count) override
    {
        // resize touches only the rows it adds: they start with code 0 on both levels and shown,
        // while earlier rows keep their values.
        g0.resize(count, 0);
        g1.resize(count, 0);
        h.resize(count, kShown);
    }
    int Glyph(std::int32_t row, int level) const override { return level == 0 ? g0.at(row) : g1.at(row); }
    void SetGlyph(std::int32_t row, int level, int code) override { (level == 0 ? g0 : g1).at(row) = code; }
    int Height(std::int32_t row) const override { return h.at(row); }
    void SetHeight(std::int32_t row, int height) override { h.at(row) = height; }
    void SetHeights(std::int32_t first, std::int32_t count, int height, bool onlyShown) override
    {
        // A negative height leaves the rows alone, in line with the -1 case of the link layer,
        // where all rows stay shown.
        if (height < 0)
            return;
        // With onlyShown set, rows at height 0 are passed over, so the call cannot reveal a hidden
        // row.
        for (std::int32_t r = first; r < first + count; ++r)
            if (!onlyShown || h.at(r) != 0)
                h.at(r) = height;
    }
    int DefaultHeight() const override { return kShown; }
};

// Builds a remap table from kinds alone, giving row i packet i. In these tables 0 is a packet, 1 a
// split header, 2 a link header and 3 a link header inside a split; adding 4 gives a member of
// that header, so 5 belongs to 1, 6 to 2 and 7 to 3.
Table Kinds(const std::vector<int>& kinds)
{
    Table t;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        t.push_back({kinds[i], static_cast<std::int32_t>(i)});
    return t;
}

// Starts from an empty sink, so ApplyCollapse has to size it as well as fill it. link and split
// are the heights for the members of each group type: 0 collapses, kShown expands, -1 leaves them.
RowSink Applied(const Table& t, int layer, int link, int split)
{
    RowSink sink;
    CSerialRemapRowsOf<Table> rows(t);
    RowsOfPackets::ApplyCollapse(rows, layer, link, split, sink);
    return sink;
}

constexpr int H = kShown;

TEST(SerialPacketRows, LinkLayerGlyphsAndHeights)
{
    // Level-0 codes, traced on the first case: the packets at rows 0 and 4 get 1, the group at
    // rows 1 to 3 gets 2, 4, 8 for collapsed header, member and last member, and the group that
    // ends the table gets 6, 9, 10. An expanded header is one higher, 3 or 7. A packet on the last
    // row gets 5.
    struct Case {
        const char* name;
        std::vector<int> kinds;
        // With -1 the headers keep code 0, as neither state is asked for, yet member and packet
        // rows still get their codes.
        int link;
        std::vector<int> g0, h;
    } cases[] = {
        {"collapsed, last group a link group", {0, 2, 6, 6, 0, 2, 6, 6}, 0,
         {1, 2, 4, 8, 1, 6, 9, 10}, {H, H, 0, 0, H, H, 0, 0}},
        {"expanded", {0, 2, 6, 6, 0, 2, 6, 6}, H, {1, 3, 4, 8, 1, 7, 9, 10}, {H, H, H, H, H, H, H, H}},
        {"last row a packet", {2, 6, 2, 6, 6, 0}, 0, {2, 8, 2, 4, 8, 5}, {H, 0, H, 0, 0, H}},
        {"link height -1 keeps headers and heights", {2, 6, 0, 2, 6}, -1, {0, 8, 1, 0, 10}, {H, H, H, H, H}},
    };
    for (const Case& c : cases) {
        const RowSink s = Applied(Kinds(c.kinds), 2, c.link, -1);
        EXPECT_EQ(s.g0, c.g0) << c.name;
        EXPECT_EQ(s.g1, std::vector<int>(c.kinds.size(), 0)) << c.name;
        EXPECT_EQ(s.h, c.h) << c.name;
    }
    // The packet layer writes nothing per row.
    RowSink none;
    CSerialRemapRowsOf<Table> rows(Table{});
    RowsOfPackets::ApplyCollapse(rows, 0, 0, 0, none);
    EXPECT_EQ(none.RowCount(), 0);
}

TEST(SerialPacketRows, SplitLayerGlyphsAndHeights)
{
    struct Case {
        const char* name;
        std::vector<int> kinds;
        // The split height also reaches the members of an inner link group: with link 0 and split
        // H they end at H although their level-1 box reads 2. With both 0, only split headers,
        // outer link headers and packets stay shown.
        int link, split;
        // g1 is non-zero only on the rows of an inner link group, kinds 3 and 7. It uses the
        // level-0 codes, with 6 and 10 where the inner group closes its split: kinds 1, 5, 3, 7
        // give g1 0, 0, 6, 10, while g0 keeps its 8 on row 1, the last member of kind 5.
        std::vector<int> g0, g1, h;
    } cases[] = {
        {"collapsed: split with an inner link group, packet, link group, last split",
         {1, 3, 7, 7, 5, 5, 0, 2, 6, 1, 5, 5}, 0, 0,
         {2, 4, 4, 4, 4, 8, 1, 2, 8, 6, 9, 10},
         {0, 2, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0},
         {H, 0, 0, 0, 0, 0, H, H, 0, H, 0, 0}},
        {"expanded", {1, 3, 7, 7, 5, 5, 0, 2, 6, 1, 5, 5}, H, H,
         {3, 4, 4, 4, 4, 8, 1, 3, 8, 7, 9, 10},
         {0, 3, 4, 8, 0, 0, 0, 0, 0, 0, 0, 0},
         std::vector<int>(12, H)},
        {"split expanded, inner link collapsed", {1, 3, 7, 7, 5, 0}, 0, H,
         {3, 4, 4, 4, 8, 5}, {0, 2, 4, 8, 0, 0}, {H, H, H, H, H, H}},
        {"inner link group closing a split: last-group box 6 and 10", {1, 5, 3, 7, 0}, 0, 0,
         {2, 8, 4, 4, 5}, {0, 0, 6, 10, 0}, {H, 0, 0, 0, H}},
        {"a link group after the last split closes the layer", {1, 5, 0, 2, 6, 6}, 0, 0,
         {2, 8, 1, 6, 9, 10}, {0, 0, 0, 0, 0, 0}, {H, 0, H, H, 0, 0}},
        {"last split whose first member is an inner link group", {0, 1, 3, 7, 5}, 0, 0,
         {1, 6, 9, 9, 10}, {0, 0, 2, 8, 0}, {H, H, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RowSink s = Applied(Kinds(c.kinds), 1, c.link, c.split);
        EXPECT_EQ(s.g0, c.g0) << c.name;
        EXPECT_EQ(s.g1, c.g1) << c.name;
        EXPECT_EQ(s.h, c.h) << c.name;
    }
}

TEST(SerialPacketRows, BoxClicks)
{
    // Split 0 (collapsed) holds inner link group 1..3 (collapsed) and
    // members 4, 5; then a packet.
    const Table t = Kinds({1, 3, 7, 7, 5, 5, 0});
    RowSink s = Applied(t, 1, 0, 0);
    bool expanded = false;
    std::int32_t count = 0;
    // A level-0 click expands the split but keeps the inner group's members hidden.
    ASSERT_TRUE(RowsOfPackets::ToggleGroup(0, 0, H, s, expanded, count));
    EXPECT_TRUE(expanded);
    EXPECT_EQ(s.g0[0], 3);
    EXPECT_EQ(s.h, (std::vector<int>{H, H, 0, 0, H, H, H}));
    // The count covers rows 1 to 5, including rows 2 and 3 that remain hidden, so it measures the
    // group and not what became visible.
    EXPECT_EQ(count, 5);
    // A level-1 click expands only that link group.
    ASSERT_TRUE(RowsOfPackets::ToggleGroup(1, 1, H, s, expanded, count));
    EXPECT_EQ(s.g1[1], 3);
    EXPECT_EQ(s.h, std::vector<int>(7, H));
    EXPECT_EQ(count, 2);
    // Collapsing the split hides every member.
    ASSERT_TRUE(RowsOfPackets::ToggleGroup(0, 0, H, s, expanded, count));
    EXPECT_FALSE(expanded);
    EXPECT_EQ(s.h, (std::vector<int>{H, 0, 0, 0, 0, 0, H}));
    // No header at that level: nothing.
    EXPECT_FALSE(RowsOfPackets::ToggleGroup(6, 0, H, s, expanded, count));
    // Row 0 has a split box on level 0, but its level-1 code is 0, so the click is refused.
    EXPECT_FALSE(RowsOfPackets::ToggleGroup(0, 1, H, s, expanded, count));

    // Link layer: the last group (6) and an earlier one (2).
    RowSink l = Applied(Kinds({2, 6, 6, 0, 2, 6}), 2, 0, -1);
    ASSERT_TRUE(RowsOfPackets::ToggleGroup(4, 0, H, l, expanded, count));
    // The box of the last group goes from 6 to 7, not to 3: a toggle has to keep the last-group
    // form.
    EXPECT_EQ(l.g0[4], 7);
    EXPECT_EQ(count, 1);
    ASSERT_TRUE(RowsOfPackets::ToggleGroup(0, 0, H, l, expanded, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(l.h, std::vector<int>(6, H));
}

TEST(SerialPacketRows, ExceptionsDriveTheCollapseCommandChecks)
{
    // Three link groups, the collapse-link setting 0 (expanded).
    const Table t = Kinds({2, 6, 2, 6, 2, 6});
    CSerialRemapRowsOf<Table> rows(t);
    // Maps a header row to its member count and holds only the groups whose state differs from the
    // default.
    RowsOfPackets::Exceptions ex;
    RowSink s = Applied(t, 2, H, -1);
    bool expanded = false;
    std::int32_t count = 0;
    // ToggleGroup must come first, since it yields the new state and the member count that
    // SetCollapseException then records.
    const auto click = [&](std::int32_t row) {
        ASSERT_TRUE(RowsOfPackets::ToggleGroup(row, 0, H, s, expanded, count));
        RowsOfPackets::SetCollapseException(ex, false, row, count, expanded, s.RowCount());
    };
    // Row -1 checks the state before a click. With expanded as the default, clicks on 0, 2 and 4
    // grow ex to 1, 2 and 3 entries; at 3 of 3 groups Collapse All is checked. Clicking 4, 0 and 2
    // again empties ex, so Expand All is checked once more.
    struct Step {
        std::int32_t row;
        bool collapseChecked, expandChecked;
    } steps[] = {{-1, false, true}, {0, false, false}, {2, false, false}, {4, true, false},
                 {4, false, false}, {0, false, false}, {2, false, true}};
    for (const Step& st : steps) {
        if (st.row >= 0)
            click(st.row);
        EXPECT_EQ(RowsOfPackets::CollapseAllChecked(false, ex.size(), 3), st.collapseChecked) << st.row;
        EXPECT_EQ(RowsOfPackets::ExpandAllChecked(false, ex.size(), 3), st.expandChecked) << st.row;
    }
    // Default collapsed: expanding adds, collapsing removes.
    RowsOfPackets::Exceptions c;
    RowsOfPackets::SetCollapseException(c, true, 1, 4, true, 10);
    EXPECT_EQ(c.at(1), 4);
    // With a collapsed default the sizes read the other way round: Collapse All needs an empty
    // map, and one expanded group is enough to clear the check.
    EXPECT_FALSE(RowsOfPackets::CollapseAllChecked(true, c.size(), 2));
    RowsOfPackets::SetCollapseException(c, true, 1, 4, false, 10);
    EXPECT_TRUE(c.empty());
    EXPECT_TRUE(RowsOfPackets::CollapseAllChecked(true, c.size(), 2));
    RowsOfPackets::SetCollapseException(c, true, 10, 1, true, 10); // past the last row
    EXPECT_TRUE(c.empty());
    // Enabling by layer; split headers use the split exceptions.
    EXPECT_FALSE(RowsOfPackets::LinkCommandsEnabled(0));
    EXPECT_TRUE(RowsOfPackets::LinkCommandsEnabled(2));
    EXPECT_FALSE(RowsOfPackets::SplitCommandsEnabled(2));
    EXPECT_TRUE(RowsOfPackets::SplitCommandsEnabled(1));
    // Row 0 is a split header and row 1 a link header inside that split. Only the first belongs to
    // the split exceptions.
    const Table split = Kinds({1, 3, 7, 5});
    CSerialRemapRowsOf<Table> splitRows(split);
    EXPECT_TRUE(RowsOfPackets::IsSplitException(splitRows, 1, 0));
    EXPECT_FALSE(RowsOfPackets::IsSplitException(splitRows, 1, 1));
    EXPECT_FALSE(RowsOfPackets::IsSplitException(rows, 2, 0));
}

TEST(SerialPacketRows, ReapplyCollapseAfterASearchDisplay)
{
    const Table t = Kinds({2, 6, 6, 2, 6, 1, 5, 0});
    CSerialRemapRowsOf<Table> rows(t);
    struct Case {
        const char* name;
        int link, split;
        // Keys are header rows and values member counts, as SetCollapseException stores them. An
        // exception reverses the default for its own members: with all collapsed, {0, 2} shows
        // rows 1 and 2; with all expanded, {3, 1} hides row 4 and {5, 1} hides row 6.
        RowsOfPackets::Exceptions linkEx, splitEx;
        std::vector<int> h;
    } cases[] = {
        {"collapsed, no exceptions", 0, 0, {}, {}, {H, 0, 0, H, 0, H, 0, H}},
        {"collapsed, first link group an exception", 0, 0, {{0, 2}}, {}, {H, H, H, H, 0, H, 0, H}},
        {"expanded, second link group collapsed by the user", H, H, {{3, 1}}, {}, {H, H, H, H, 0, H, H, H}},
        {"split collapsed by the user", H, H, {}, {{5, 1}}, {H, H, H, H, H, H, 0, H}},
    };
    for (const Case& c : cases) {
        RowSink s = Applied(t, 1, H, H); // every row shown, as after a search display
        RowsOfPackets::ReapplyCollapse(rows, 1, c.link, c.split, c.linkEx, c.splitEx, false, s);
        EXPECT_EQ(s.h, c.h) << c.name;
    }
}

TEST(SerialPacketRows, RowCountsAndRemapLookups)
{
    // Each group adds one header row to the packets: layer 2 counts the 3 link groups, 10 + 3 =
    // 13, and layer 1 the 2 splits as well, 10 + 3 + 2 = 15.
    EXPECT_EQ(RowsOfPackets::RowCount(0, 10, 3, 2), 10);
    EXPECT_EQ(RowsOfPackets::RowCount(1, 10, 3, 2), 15);
    EXPECT_EQ(RowsOfPackets::RowCount(2, 10, 3, 2), 13);
    const Table t{{0, 0}, {2, 1}, {6, 1}, {6, 2}};
    CSerialRemapRowsOf<Table> rows(t);
    struct Case {
        int layer;
        // Layer 0 ignores the table, so row 2 is packet 2 although the table says 1. Rows outside
        // the table, 4 and -1, come back unchanged as the packet, with kind 0.
        std::int64_t row, packet;
        int kind;
    } cases[] = {{2, 0, 0, 0}, {2, 2, 1, 6}, {2, 3, 2, 6}, {2, 4, 4, 0}, {0, 2, 2, 0}, {1, -1, -1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(RowsOfPackets::RowToPacketIndex(rows, c.layer, c.row), c.packet) << c.row;
        EXPECT_EQ(RowsOfPackets::RowKind(rows, c.layer, c.row), c.kind) << c.row;
    }
}

// The index answers as the scan for every packet, skip and start.
void ExpectIndexEqualsScan(const Table& t, std::int64_t packets, const char* name)
{
    CSerialRemapRowsOf<Table> rows(t);
    CSerialPacketRowIndex index;
    ASSERT_TRUE(index.Build(rows, packets));
    // This is the last packet index, so the loop also asks for two packets beyond the saved range
    // and, with -1, for one below it.
    const std::int64_t saved = packets - 1;
    for (std::int64_t p = -1; p <= packets + 1; ++p)
        for (int skip = 0; skip <= 2; ++skip)
            for (std::int64_t start : {std::int64_t(-1), std::int64_t(0), p, p + 3, std::int64_t(t.size()) - 1})
                ASSERT_EQ(index.PacketIndexToRow(rows, p, skip, start, saved),
                          RowsOfPackets::ScanPacketIndexToRow(rows, 1, p, skip, start, saved))
                    << name << " packet " << p << " skip " << skip << " start " << start;
}

TEST(SerialPacketRows, PacketIndexToRowFromTheIndexEqualsTheScan)
{
    const qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
    const qbtest::SerialLayers layers = qbtest::WholeFileLayers(golden);
    // With an empty layer the loop over its rows below would pass without checking anything.
    ASSERT_FALSE(layers.link.empty());
    ASSERT_FALSE(layers.split.empty());
    const std::int64_t n = static_cast<std::int64_t>(golden.packets.size());
    ExpectIndexEqualsScan(layers.link, n, "golden link layer");
    ExpectIndexEqualsScan(layers.split, n, "golden split layer");
    // Headers sharing their packet, a packet on rows apart (the scan's
    // wrap), a packet on no row, and a long run.
    ExpectIndexEqualsScan(Table{{1, 0}, {3, 0}, {5, 0}, {0, 1}, {6, 3}, {0, 2}, {6, 3}}, 5, "hand table");
    Table longRun(300, {6, 1});
    longRun.insert(longRun.begin(), {0, 0});
    ExpectIndexEqualsScan(longRun, 2, "long run");
    // Every fixture row maps back to a row of its own packet.
    CSerialRemapRowsOf<Table> rows(layers.split);
    CSerialPacketRowIndex index;
    ASSERT_TRUE(index.Build(rows, n));
    for (std::size_t r = 0; r < layers.split.size(); ++r) {
        const std::int64_t p = layers.split[r].Packet;
        // Several rows can share a packet, so the row found need not be r; only its packet has to
        // match.
        EXPECT_EQ(layers.split[index.PacketIndexToRow(rows, p, 0, -1, n - 1)].Packet, p) << r;
    }
    // A packet past the saved range gives row 0; the packet layer the packet.
    EXPECT_EQ(index.PacketIndexToRow(rows, n + 5, 0, -1, n - 1), 0);
    EXPECT_EQ(RowsOfPackets::ScanPacketIndexToRow(rows, 0, 3, 0, -1, n - 1), 3);
    std::atomic<bool> stop{true};
    // The flag is already set, so Build gives up, and the index built above must be emptied rather
    // than kept.
    EXPECT_FALSE(index.Build(rows, n, &stop));
    EXPECT_TRUE(index.Empty());
}

TEST(SerialPacketRows, CellLabels)
{
    using namespace serialpacketlabels;
    struct Case {
        const char* name;
        // Each label is six characters wide, blanks included, and is compared exactly.
        const char* label;
        KindBitmap bitmap;
        const char* key;
    } cases[] = {
        {"MWr32 TLP", " TLP  ", KindBitmap::Tlp, "TLP"},
        {"Ack DLLP", " DLLP ", KindBitmap::Dllp, "DLLP"},
        {"TS1 PLP", " PLP  ", KindBitmap::Plp, "PLP"},
        {"Link Change", "LNKCHG", KindBitmap::LinkChange, "Link Change"},
        {"Link Transaction", " LINK ", KindBitmap::Link, "Link"},
        {"Split Transaction", " SPLIT", KindBitmap::Split, "Split"},
        {"Undefined Packet", " UDEF ", KindBitmap::Other, "Undefined"},
        {"", " OTHER", KindBitmap::Other, "Other"},
    };
    for (const Case& c : cases) {
        const KindLabel l = PacketKindLabel(c.name);
        EXPECT_EQ(std::string(l.label), c.label) << c.name;
        EXPECT_EQ(l.bitmap, c.bitmap) << c.name;
        EXPECT_EQ(ColourKey(c.name), c.key) << c.name;
    }
    // The text is the distance from the trigger, 4 - 5 = -1 and 9 - 5 = 4. At distance 0 the flag
    // chooses between TRIG and HALT.
    struct Number {
        std::int64_t packet, trigger;
        bool triggered;
        const char* text;
    } numbers[] = {{5, 5, true, "TRIG"}, {5, 5, false, "HALT"}, {4, 5, true, "-1"}, {9, 5, false, "4"}};
    for (const Number& n : numbers)
        EXPECT_EQ(PacketNumberText(n.packet, n.trigger, n.triggered), n.text) << n.packet;
    // Status: first distance 0 gives "." (-1); else the chain's end.
    const std::vector<std::uint32_t> forward{0, 2, 0, 1, 0, 9};
    // The subscript is unchecked, so StatusPacket must compare a target with the packet count
    // before asking for its distance.
    const auto distance = [&](std::int64_t p) { return forward[static_cast<std::size_t>(p)]; };
    EXPECT_EQ(StatusPacket(0, 6, distance), -1);
    EXPECT_EQ(StatusPacket(1, 6, distance), 4);
    EXPECT_EQ(StatusPacket(5, 6, distance), 5); // a distance past the trace ends the walk
    EXPECT_STREQ(kStatusNone, ".");
}

} // namespace
