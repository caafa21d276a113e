// The packet-type page's and the packet-pattern editor's rules, without
// widgets: the check-box state machine, binding and selection words, the
// selection block, and the editor's masks, spins, check limit, deletion,
// negation and packet-type change over a PCI Express search setup.

#include "SearchTestSupport.h"
#include "model/CBinFieldDefinition.h"
#include "model/CDecFieldDefinition.h"
#include "model/CHexFieldDefinition.h"
#include "model/CMnemonicFieldDefinition.h"
#include "search/CPacketTypeStates.h"
#include "search/SearchPacketRules.h"
#include "search/SearchRequest.h"

#include <gtest/gtest.h>

#include <numeric>

using searchpacket::CPacketTypeStates;

namespace {

// One column of n cells in the given states, heading state h.
CPacketTypeStates Column(std::vector<int> cells, int heading)
{
    CPacketTypeStates s;
    s.Resize(1, int(cells.size()));
    for (int r = 0; r < int(cells.size()); ++r)
        s.PutPicture(0, r, cells[std::size_t(r)]);
    s.PutPicture(0, -1, heading);
    return s;
}

std::vector<int> States(const CPacketTypeStates& s)
{
    std::vector<int> out;
    for (int r = 0; r < s.RowCount(); ++r)
        out.push_back(s.GetCellState(0, r));
    return out;
}

} // namespace

TEST(PacketTypeStates, ActionTimesStateTable)
{
    // Cell 0 of a column whose other cell is checked: each action on each
    // state, the new cell state and the heading it gives.
    const struct { int action; int state; int cell; int heading; } cases[] = {
        {0, 1, 2, 2}, {0, 3, 2, 2}, {0, 2, 2, -1}, {0, 4, 5, 5}, {0, 6, 5, 5}, {0, 7, 7, -1},
        {1, 2, 1, 3}, {1, 3, 1, 3}, {1, 1, 1, -1}, {1, 5, 4, 3}, {1, 6, 4, 3},
        {2, 1, 2, 2}, {2, 3, 2, 2}, {2, 2, 1, 3}, {2, 4, 5, 5}, {2, 6, 5, 5}, {2, 5, 4, 3}, {2, 7, 7, -1},
        {3, 1, 4, 3}, {3, 2, 5, 5}, {3, 3, 6, 3}, {3, 4, 4, -1},
        {4, 4, 1, 3}, {4, 5, 2, 2}, {4, 6, 3, 3}, {4, 1, 1, -1},
        {5, 1, 7, 2}, {5, 2, 7, 2}, {5, 7, 7, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " state " << c.state);
        CPacketTypeStates s = Column({c.state, 2}, 9 /* no picture */);
        s.PutPicture(0, -1, 0);
        const auto notices = s.ChangeCellState(0, 0, c.action);
        EXPECT_EQ(s.GetCellState(0, 0), c.cell);
        if (c.heading < 0) {
            EXPECT_TRUE(notices.empty());   // unchanged: the operation ends
            EXPECT_EQ(s.GetCellState(0, -1), 0);
        } else {
            ASSERT_FALSE(notices.empty());
            EXPECT_EQ(notices.front().row, 0);
            EXPECT_EQ(notices.front().state, c.cell);
            EXPECT_EQ(s.GetCellState(0, -1), c.heading);
        }
    }
}

TEST(PacketTypeStates, HeadingSpreadsAndRecomputes)
{
    // A partly checked heading double-clicked (toggle) checks every enabled
    // cell; again unchecks them; disabled cells and cells without a picture stay.
    CPacketTypeStates s = Column({1, 2, 7, 1}, 3);
    s.PutPicture(0, 3, CPacketTypeStates::kNone);
    auto n = s.ChangeCellState(0, -1, 2);
    EXPECT_EQ(s.GetCellState(0, -1), 2);
    EXPECT_EQ(States(s), (std::vector<int>{2, 2, 7, 0}));
    EXPECT_EQ(n.size(), 2u);   // the heading and the one cell that changed
    s.ChangeCellState(0, -1, 2);
    EXPECT_EQ(s.GetCellState(0, -1), 1);
    EXPECT_EQ(States(s), (std::vector<int>{1, 1, 7, 0}));

    // Second-family headings: first-family cells take 1 for 4, 2 for 5.
    CPacketTypeStates t = Column({2, 1, 5}, 2);
    t.ChangeCellState(0, -1, 3);   // 2 -> 5
    EXPECT_EQ(States(t), (std::vector<int>{2, 2, 5}));
    t.ChangeCellState(0, -1, 2);   // 5 -> 4
    EXPECT_EQ(States(t), (std::vector<int>{1, 1, 4}));
    // A disabled heading disables its cells (never checks them).
    t.ChangeCellState(0, -1, 5);
    EXPECT_EQ(States(t), (std::vector<int>{7, 7, 7}));

    // Heading from cells: skipped 0 and 7; none left gives 2.
    const struct { std::vector<int> cells; int heading; } heads[] = {
        {{2, 2, 7}, 2}, {{2, 5}, 5}, {{1, 4, 0}, 1}, {{1, 2}, 3}, {{5, 1}, 6}, {{3, 1}, 3}, {{7, 0}, 2}, {{}, 2},
    };
    for (const auto& h : heads)
        EXPECT_EQ(Column(h.cells, 1).HeadingFromCells(0), h.heading);
}

TEST(PacketTypeStates, SpaceTogglesCurrentCellAndHeading)
{
    CPacketTypeStates s = Column({2, 2}, 2);
    s.ChangeCellState(0, 1, CPacketTypeStates::kToggle);
    EXPECT_EQ(s.GetCellState(0, 1), 1);
    EXPECT_EQ(s.GetCellState(0, -1), 3);
    s.ChangeCellState(0, 0, CPacketTypeStates::kToggle);
    EXPECT_EQ(s.GetCellState(0, -1), 1);
    // Outside the grid nothing happens and the state reads 0.
    EXPECT_TRUE(s.ChangeCellState(1, 0, 2).empty());
    EXPECT_EQ(s.GetCellState(0, 5), 0);
}

namespace {

// Two classes: "TLP" (MRd, MWr, Cpl), "DLLP" (Ack, -, Nak); a fifth class
// would have no counts.
searchpacket::PacketTypeTable Table()
{
    searchpacket::PacketTypeTable t;
    t.classes = 2;
    t.rows = 3;
    t.names = {"TLP", "MRd", "MWr", "Cpl", "DLLP", "Ack", "", "Nak"};
    return t;
}

} // namespace

TEST(PacketTypePage, BindingCountsStatesAndLoadedBitCleared)
{
    auto setup = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    setup->SetPatternSelected(0, 0, true);   // MRd
    setup->SetPatternSelected(0, 1, true);   // MWr: no packets, loaded from a file
    setup->SetPatternSelected(1, 1, true);   // the unnamed DLLP row
    const auto table = Table();
    // TLP total 7: MRd 5, MWr 0, Cpl 2; DLLP total 0: Ack 0, Nak 0.
    const auto counts = searchpacket::ReadTypeCounts(table, {7, 5, 0, 2, 0, 0, 0});
    CPacketTypeStates states;
    const auto layout = searchpacket::BindPacketTypes(table, counts, *setup, states);
    EXPECT_EQ(layout.headings, (std::vector<std::string>{"TLP (7)", "DLLP"}));
    EXPECT_EQ(layout.cells[0], (std::vector<std::string>{"MRd (5)", "MWr", "Cpl (2)"}));
    EXPECT_EQ(layout.cells[1], (std::vector<std::string>{"Ack", "", "Nak"}));
    EXPECT_EQ(states.GetCellState(0, 0), 2);
    EXPECT_EQ(states.GetCellState(0, 1), 7);   // no packets: disabled
    EXPECT_EQ(states.GetCellState(0, 2), 1);
    EXPECT_EQ(states.GetCellState(0, -1), 3);
    EXPECT_EQ(states.GetCellState(1, -1), 7);
    EXPECT_FALSE(states.HasPicture(1, 1));
    EXPECT_FALSE(setup->IsPatternSelected(1, 1));   // unnamed row cleared at binding
    EXPECT_TRUE(setup->IsPatternSelected(0, 1));    // kept until the next search

    // The disabled type is toggled by nobody; the next search clears its bit.
    EXPECT_TRUE(states.ChangeCellState(0, 1, 2).empty());
    states.ChangeCellState(0, 2, 2);
    searchpacket::StoreSelection(table, counts, states, *setup);
    EXPECT_EQ(setup->GetSelectionSets()[0], 0b101u);
    EXPECT_EQ(setup->GetSelectionSets()[1], 0u);
    // A checked picture on a type without packets is still never searched.
    states.PutPicture(0, 1, CPacketTypeStates::kChecked);
    searchpacket::StoreSelection(table, counts, states, *setup);
    EXPECT_EQ(setup->GetSelectionSets()[0], 0b101u);
}

TEST(PacketTypePage, ShortCountsAreAbsentNotRead)
{
    const auto table = Table();
    const struct { std::vector<std::uint32_t> words; bool tlp; bool dllp; } cases[] = {
        {{}, false, false}, {{7, 5, 0}, false, false}, {{7, 5, 0, 2}, true, false}, {{7, 5, 0, 2, 1, 1, 0}, true, true},
    };
    for (const auto& c : cases) {
        const auto counts = searchpacket::ReadTypeCounts(table, c.words);
        EXPECT_EQ(counts.hasCounts[0], c.tlp);
        EXPECT_EQ(counts.hasCounts[1], c.dllp);
    }
    searchpacket::PacketTypeTable five;
    five.classes = 5;
    five.rows = 1;
    five.names = {"A", "a", "B", "b", "C", "c", "D", "d", "E", "e"};
    const auto counts = searchpacket::ReadTypeCounts(five, std::vector<std::uint32_t>(20, 3));
    EXPECT_TRUE(counts.hasCounts[3]);
    EXPECT_FALSE(counts.hasCounts[4]);   // classes after the fourth have no counts
}

TEST(PacketTypePage, SelectionBlockIsTheBareHead)
{
    auto setup = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    for (int w = 0; w < 4; ++w)
        setup->SetPatternSelected(w, w + 1, true);
    setup->SetSearchDirection(1);
    setup->SetWrapAround(1);
    setup->SetStreamDirection(0);
    const auto block = searchpacket::BuildPacketSearchBlock(*setup, 2, 1234);
    ASSERT_EQ(block.size(), CSearchSetup::kHeadSize);
    using namespace searchrequest;
    EXPECT_EQ(ReadWord(block, kOffStart), 1234u);
    EXPECT_EQ(ReadWord(block, kOffWrap), 1u);
    EXPECT_EQ(ReadWord(block, kOffDirection), 1u);
    EXPECT_EQ(ReadWord(block, kOffStreamDirection), 0u);
    EXPECT_EQ(ReadWord(block, kOffSelection), 2u);
    EXPECT_EQ(ReadWord(block, kOffSelection + 4), 4u);
    EXPECT_EQ(ReadWord(block, kOffSelection + 8), 0u);    // not below the column count
    EXPECT_EQ(ReadWord(block, kOffSelection + 12), 0u);
    EXPECT_EQ(ReadWord(block, kOffPatternCount), 0u);
}

namespace {

CSearchField* FieldNamed(CSearchSetup& s, int row, const std::string& name)
{
    CSearchEventPattern* p = s.GetPattern(row);
    const int i = searchtest::FieldIndex(*p, name);
    return i < 0 ? nullptr : p->GetField(i);
}

} // namespace

TEST(PacketEditorRules, TlpTypeEditKeepsNameCheckAndSharedFields)
{
    auto s = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    CModelDefinition* model = s->GetModelDefinition();
    // Row 1 first becomes a memory read (type 2) and takes a tag.
    CSearchField* type = FieldNamed(*s, 1, "FmtType");
    ASSERT_TRUE(type);
    ASSERT_EQ(type->ParseText("00"), 0);
    const int mrd = searchpacket::PacketTypeOfField(*model, 1, *type);
    EXPECT_EQ(mrd, 2);
    s->SetPatternEnabled(1, true);
    ASSERT_TRUE(searchpacket::ChangePacketType(*s, 1, mrd, 3));
    ASSERT_EQ(s->GetPattern(1)->GetPacketType(), 2);
    ASSERT_EQ(FieldNamed(*s, 1, "Tag")->ParseText("12"), 0);
    ASSERT_EQ(FieldNamed(*s, 1, "Seq#")->ParseText("3A5"), 0);
    const std::string tag = FieldNamed(*s, 1, "Tag")->GetText(0);

    // Now a write (type 3): name, place, check and every shared field stay.
    type = FieldNamed(*s, 1, "FmtType");
    ASSERT_EQ(type->ParseText("40"), 0);
    const int mwr = searchpacket::PacketTypeOfField(*model, 2, *type);
    EXPECT_EQ(mwr, 3);
    const int count = s->GetPatternCount();
    ASSERT_TRUE(searchpacket::ChangePacketType(*s, 1, mwr, 3));
    EXPECT_EQ(s->GetPatternCount(), count);
    EXPECT_EQ(s->GetPatternName(1), "SearchPCIe1");
    EXPECT_EQ(s->GetPattern(1)->GetPacketType(), 3);
    EXPECT_TRUE(s->IsPatternEnabled(1));
    EXPECT_EQ(FieldNamed(*s, 1, "Tag")->GetText(0), tag);
    EXPECT_EQ(FieldNamed(*s, 1, "Seq#")->GetText(0), "3A5");
    EXPECT_EQ(FieldNamed(*s, 1, "FmtType")->GetText(0), "MWr");
    EXPECT_NE(FieldNamed(*s, 1, "Payload"), nullptr);
    EXPECT_FALSE(s->GetPattern(1)->IsAllDontCare());
    // The other rows are untouched.
    EXPECT_EQ(s->GetPattern(0)->GetPacketType(), 1);
    EXPECT_EQ(s->GetPatternName(2), "SearchPCIe2");
}

TEST(PacketEditorRules, NegationTwiceRestores)
{
    auto s = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    CMnemonicFieldDefinition negatable;
    std::vector<std::uint16_t> bits(2);
    std::iota(bits.begin(), bits.end(), std::uint16_t(0));
    negatable.Init(0x80 | 1, "Kind", "kind", bits, {{"Mem", 1, 3}, {"IO", 2, 3}});
    CSearchField* f = FieldNamed(*s, 0, "PChkErr");
    ASSERT_TRUE(f);
    // Without flag 0x80 "!" changes nothing.
    EXPECT_FALSE(searchpacket::ToggleFieldNegation(*s, 0, 4));
    f->SetDefinition(&negatable, f->GetFieldDefinition(1), 1);
    ASSERT_EQ(f->ParseText("IO"), 0);
    EXPECT_TRUE(searchpacket::ToggleFieldNegation(*s, 0, 4));
    EXPECT_EQ(f->GetText(0), "!IO");
    EXPECT_TRUE(searchpacket::ToggleFieldNegation(*s, 0, 4));
    EXPECT_EQ(f->GetText(0), "IO");
}

TEST(PacketEditorRules, NinthEnableRefused)
{
    auto s = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    while (s->GetPatternCount() < 10)
        ASSERT_TRUE(s->InsertPattern(s->GetPatternCount(), "P" + std::to_string(s->GetPatternCount()), 1));
    std::string message;
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(searchpacket::SetPatternChecked(*s, i, true, 8, &message)) << i;
    EXPECT_TRUE(message.empty());
    EXPECT_FALSE(searchpacket::SetPatternChecked(*s, 8, true, 8, &message));
    EXPECT_FALSE(s->IsPatternEnabled(8));
    EXPECT_EQ(message, "Too many search patterns selected.\nMaximum number of patterns to search simultaneously for "
                       "are 8!");
    // Unchecking one makes room again.
    EXPECT_FALSE(searchpacket::SetPatternChecked(*s, 0, false, 8, nullptr));
    EXPECT_TRUE(searchpacket::SetPatternChecked(*s, 8, true, 8, nullptr));
}

TEST(PacketEditorRules, DeletingAllRowsLeavesOneMessageOnce)
{
    auto s = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    const std::string last = s->GetPatternName(0);
    std::vector<int> rows(std::size_t(s->GetPatternCount()));
    std::iota(rows.begin(), rows.end(), 0);
    const auto messages = searchpacket::DeleteEvents(*s, rows);
    EXPECT_EQ(s->GetPatternCount(), 1);
    EXPECT_EQ(s->GetPatternName(0), last);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The trace search setup must at least contain one event!");
}

TEST(PacketEditorRules, InsertEventClassesAndSpins)
{
    const struct { int dialogClass; int type; } kinds[] = {{0, 1}, {1, 16}, {2, 21}, {3, 1}, {4, 1}, {-1, 1}};
    for (const auto& k : kinds)
        EXPECT_EQ(searchpacket::InsertEventPacketType(k.dialogClass), k.type) << k.dialogClass;

    auto s = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    CSearchField* bit = FieldNamed(*s, 0, "EXT0");
    ASSERT_TRUE(bit);
    const struct { const char* from; bool up; const char* to; } bitCycle[] = {
        {"0", true, "1"}, {"1", true, "x"}, {"x", true, "0"}, {"1", false, "0"}, {"0", false, "x"}, {"x", false, "1"},
    };
    for (const auto& c : bitCycle)
        EXPECT_EQ(searchpacket::SpinField(*bit, c.from, c.up), c.to) << c.from << c.up;

    CBinFieldDefinition edgeDef;
    edgeDef.Init(kFlagEdgeOrTimeTag, "E", "", {0});
    ASSERT_EQ(edgeDef.GetKind(), kKindEdgeBit);
    CSearchField edge(&edgeDef, nullptr);
    const char* up[] = {"0", "1", "x", "f", "r", "a", "0"};
    for (int i = 0; i + 1 < 7; ++i) {
        EXPECT_EQ(searchpacket::SpinField(edge, up[i], true), up[i + 1]);
        EXPECT_EQ(searchpacket::SpinField(edge, up[i + 1], false), up[i]);
    }
}

TEST(PacketEditorRules, EditMasks)
{
    auto s = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    ASSERT_TRUE(s->InsertPattern(0, "Rd", 2));
    const struct { const char* field; const char* text; const char* mask; } cases[] = {
        {"Seq#", "3A5", "xxx"},            // hexadecimal, no range
        {"Seq#", "!3A5", "!xxx"},          // a negation stays literal
        {"Seq#", "1(0x01)", "x(BBBB)"},    // a group of four binary digits
        {"LastBE", "1x0x", "bbbb"},        // binary
        {"EXT0", "1", "B"},                // single bit
        {"FmtType", "4A", "xx"},           // drop list with hexadecimal values, typed
    };
    for (const auto& c : cases) {
        CSearchField* f = FieldNamed(*s, 0, c.field);
        if (!f)
            f = FieldNamed(*s, 1, c.field);   // the TLP pattern after "Rd"
        ASSERT_TRUE(f) << c.field;
        EXPECT_EQ(searchpacket::EditMaskOf(*f, c.text), c.mask) << c.field << " " << c.text;
    }
    // Ranges without and with flag 0x40, and decimal: made-up definitions of those kinds.
    CHexFieldDefinition rangeDef;
    rangeDef.Init(0x200, "R", "", {0, 1, 2, 3, 4, 5, 6, 7});
    CSearchField range(&rangeDef, nullptr);
    EXPECT_EQ(searchpacket::EditMaskOf(range, "1-2"), "q-q");
    EXPECT_EQ(searchpacket::EditMaskOf(range, "12"), "qq");
    CHexFieldDefinition wideRangeDef;
    wideRangeDef.Init(0x240, "W", "", {0, 1, 2, 3, 4, 5, 6, 7});
    CSearchField wideRange(&wideRangeDef, nullptr);
    EXPECT_EQ(searchpacket::EditMaskOf(wideRange, "00-FF"), "rr-rr");
    EXPECT_EQ(searchpacket::EditMaskOf(wideRange, "!00-FF"), "!rr-rr");
    CDecFieldDefinition decimalDef;
    decimalDef.Init(0, "D", "", {0, 1, 2, 3, 4, 5, 6, 7}, "");
    CSearchField decimal(&decimalDef, nullptr);
    EXPECT_EQ(searchpacket::EditMaskOf(decimal, "129"), "###");
    // Mnemonic without typed values: no mask (drop list only).
    CSearchField* dropOnly = FieldNamed(*s, 1, "PChkErr");
    ASSERT_TRUE(dropOnly);
    EXPECT_EQ(searchpacket::EditMaskOf(*dropOnly, "x"), "");
}
