// The search setup model over the real bus models: default patterns,
// matching, selection sets, the 64-bit default, parsing and propagation.

#include "SearchTestSupport.h"

#include "model/FieldTestSupport.h"
#include "model/CHexFieldDefinition.h"

#include <gtest/gtest.h>

using namespace searchtest;

namespace {

// Columns the model knows in table 0 and that do not carry flag 0x20.
int ExpectedFieldCount(int bus, const CFieldDefinitionArray& columns)
{
    // The count is worked out from the columns and the model alone, so it can check the fields
    // that Init makes. Null columns are skipped before their flags are read.
    int n = 0;
    for (CFieldDefinition* c : columns)
        if (c && !(c->GetFlags() & 0x20) && Model(bus)->FindFieldDefinition(0, 0, c->GetName(), 0))
            ++n;
    return n;
}

TEST(SearchSetup, ParallelBusSetupsHaveEightPatternsOnlyTheFirstEnabled)
{
    // Bus 100 is left out because its pattern count depends on the packet types; it has a test of
    // its own below.
    struct Case {
        int bus;
        const char* prefix;
    } cases[] = {{0, "SearchPCI"}, {1, "SearchPCIX"}, {3, "SearchVME"}};
    for (const Case& c : cases) {
        auto s = MakeSetup(c.bus);
        ASSERT_EQ(s->GetPatternCount(), 8) << c.prefix;
        const int fields = ExpectedFieldCount(c.bus, Columns(c.bus)[0]);
        // Without this lower bound, the field count comparison below would also pass for patterns
        // with no fields at all.
        ASSERT_GT(fields, 10);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(s->GetPatternName(i), std::string(c.prefix) + std::to_string(i));
            EXPECT_EQ(s->IsPatternEnabled(i), i == 0) << i;
            EXPECT_EQ(s->GetPattern(i)->GetFieldCount(), fields) << c.prefix;
        }
        EXPECT_EQ(s->GetName(), Model(c.bus)->GetSamplingModeName(0));
    }
}

TEST(SearchSetup, ColumnsWithFlag0x20AndUnknownColumnsGetNoField)
{
    CModelDefinition* m = Model(0);
    // Each of the two made-up columns breaks one rule only. "Address" is a name the model knows,
    // so flag 0x20 alone keeps it out; "NoSuchField" lacks that flag, so the failed name lookup
    // alone keeps it out.
    auto hidden = MakeField<CHexFieldDefinition>("Address", 64, 0x20);
    auto unknown = MakeField<CHexFieldDefinition>("NoSuchField", 8, 0x10);
    CFieldDefinitionArray columns = {hidden.get(), unknown.get(), m->FindFieldDefinition(1, 0, "Data", 0)};
    CSearchSetup s;
    s.Init(0, 0, {columns}, false, 0);
    ASSERT_EQ(s.GetPatternCount(), 8);
    ASSERT_EQ(s.GetPattern(0)->GetFieldCount(), 1);
    EXPECT_EQ(s.GetField(0, 0)->GetName(), "Data");
    // A field keeps two definitions: slot 1 is the very column passed to Init, and slot 0 is the
    // model's table 0 definition with the same name.
    EXPECT_EQ(s.GetField(0, 0)->GetFieldDefinition(1), columns[2]);
    EXPECT_EQ(s.GetField(0, 0)->GetFieldDefinition(0), m->FindFieldDefinition(0, 0, "Data", 0));
}

TEST(SearchSetup, PciExpressPatternsFollowThePacketTypesDefaults)
{
    auto s = MakeSetup(100);
    CModelDefinition* m = Model(100);
    // Every packet type from 1 up that has columns adds its parameter as a number of patterns. A
    // negative parameter counts as zero, and type 0 is left out.
    int expected = 0;
    for (int t = 1; t < m->GetPacketTypeCount(); ++t)
        if (!Columns(100)[std::size_t(t)].empty())
            expected += std::max(0, m->GetPacketTypeParameter(t));
    ASSERT_GT(expected, 0);
    EXPECT_EQ(s->GetPatternCount(), expected);
    EXPECT_TRUE(s->IsPatternEnabled(0));
    EXPECT_EQ(s->GetPatternName(0), "SearchPCIe0");
    EXPECT_EQ(s->GetPattern(0)->GetPacketType(), 1);
    EXPECT_EQ(s->GetViewType(), 0);

    CSearchSetup empty;
    // With an empty column list for every packet type no pattern is made, whatever the types'
    // parameters say.
    empty.Init(100, 0, std::vector<CFieldDefinitionArray>(41), false, 0);
    EXPECT_EQ(empty.GetPatternCount(), 0);
}

TEST(SearchSetup, MatchesByBusSamplingModeAndViewType)
{
    // View type 0 fits only the alphanumeric view, 1 only the waveform view and 2 both. Bus 0 in
    // mode 1 takes its type from the waveform argument, while in mode 0 it gets type 2. Bus 100
    // stays at 0 even when initialised for a waveform.
    struct Case {
        int bus, mode;
        bool initWaveform;
        int viewType;
        bool asAlpha, asWave;
    } cases[] = {
        {0, 1, true, 1, false, true},  {0, 1, false, 0, true, false}, {1, 1, true, 1, false, true},
        {0, 0, true, 2, true, true},   {3, 1, true, 2, true, true},   {100, 0, true, 0, true, false},
    };
    for (const Case& c : cases) {
        auto s = MakeSetup(c.bus, c.mode, c.initWaveform);
        EXPECT_EQ(s->GetViewType(), c.viewType) << c.bus << "/" << c.mode;
        EXPECT_EQ(s->Matches(c.bus, c.mode, false), c.asAlpha) << c.bus << "/" << c.mode;
        EXPECT_EQ(s->Matches(c.bus, c.mode, true), c.asWave) << c.bus << "/" << c.mode;
        // A neighbouring mode or another bus is refused even where the view would fit, as with bus
        // 0, mode 0 and view type 2.
        EXPECT_FALSE(s->Matches(c.bus, c.mode + 1, false));
        EXPECT_FALSE(s->Matches(c.bus == 0 ? 1 : 0, c.mode, false));
    }
}

TEST(SearchSetup, SelectionBitsAndSetsOutsideTheArrayAreIgnored)
{
    // The selection sets can be used without Init; there are four of them with 32 bits each.
    CSearchSetup s;
    struct Case {
        int set, bit;
        bool kept;
    } cases[] = {{0, 0, true}, {3, 31, true}, {1, 32, false}, {4, 0, false}, {-1, 0, false}, {0, -1, false}};
    for (const Case& c : cases) {
        s.SetPatternSelected(c.set, c.bit, true);
        EXPECT_EQ(s.IsPatternSelected(c.set, c.bit), c.kept) << c.set << "/" << c.bit;
    }
    // Only the two accepted writes show: bit 0 of set 0 gives 1, and bit 31 of set 3 gives
    // 0x80000000. The zeros between them prove that an ignored write does not spill over, for
    // instance from bit 32 of set 1 into set 2.
    EXPECT_EQ(s.GetSelectionSets(), (std::vector<std::uint32_t>{1, 0, 0, 0x80000000u}));
    s.SetPatternSelected(0, 0, false);
    EXPECT_FALSE(s.IsPatternSelected(0, 0));
}

TEST(SearchSetup, SixtyFourBitDefaultByCapabilityNameAndFlag0x8000)
{
    // The flag needs capability 2 and a field that qualifies. "Data" on bus 0 goes from 0 to 1
    // when the capability is there, but "Address" on the same bus and "Data" on bus 3 stay at 0
    // with it.
    struct Case {
        int bus;
        std::uint32_t capabilities;
        const char* field;
        int use64;
    } cases[] = {
        {0, 0, "Address", 0}, {0, 0, "Data", 0}, {0, 2, "Address", 0}, {0, 2, "Data", 1},
        {0, 2, "Command", 1}, {3, 2, "Data", 0}, {3, 0, "Data", 0},    {1, 2, "Data", 1},
    };
    for (const Case& c : cases) {
        auto s = MakeSetup(c.bus, 0, false, c.capabilities);
        const int i = FieldIndex(*s->GetPattern(0), c.field);
        ASSERT_GE(i, 0) << c.field;
        EXPECT_EQ(s->GetField(0, i)->GetWidthFlag(), c.use64) << c.bus << " " << c.field << " " << c.capabilities;
    }
}

TEST(SearchSetup, ParseResultsOnASixtyFourBitField)
{
    // The width flag sets how many digits each end of a range needs. With 1, eight digits are
    // refused with -2 and sixteen give a full 64-bit mask; with 0, eight digits are accepted and
    // the mask covers 32 bits. A Not in front of a text of don't-cares gives -3.
    struct Case {
        int use64;
        const char* text;
        int result;
        std::uint64_t mask;   // after an accepted range
    } cases[] = {
        {1, "00000010-00000001", -2, 0},
        {1, "0000000000000010-0000000000000010", 0, ~0ull},
        {0, "00000010-00000fff", 0, 0xFFFFFFFFull},
        {1, "!xxxxxxxx", -3, 0},
    };
    for (const Case& c : cases) {
        auto s = MakeSetup(0, 0, false, 2);
        CSearchField* f = s->GetField(0, FieldIndex(*s->GetPattern(0), "Data"));
        f->SetWidthFlag(c.use64);
        // A known pattern is put in first, so that the refused texts can be shown to leave the
        // text, value and mask as they were.
        ASSERT_EQ(f->ParseText("12345678"), 0);
        const FieldPattern before = f->Pattern();
        const std::string beforeText = f->GetText(0);
        EXPECT_EQ(f->ParseText(c.text), c.result) << c.text;
        if (c.result != 0) {
            EXPECT_EQ(f->GetText(0), beforeText) << c.text;
            EXPECT_EQ(f->Pattern().value, before.value);
            EXPECT_EQ(f->Pattern().mask, before.mask);
        } else {
            EXPECT_EQ(f->Pattern().range, 1) << c.text;
            EXPECT_EQ(f->Pattern().mask, c.mask) << c.text;
        }
    }
}

TEST(SearchSetup, PropagateCopiesToFieldsOfTheSameDefinition)
{
    // The order d, e, d gives fields 0 and 2 the same definition and field 1 another. The fields
    // are handed plain pointers to d and e, which are declared before the pattern and so outlive
    // it.
    auto d = MakeField<CHexFieldDefinition>("F", 16);
    auto e = MakeField<CHexFieldDefinition>("G", 16);
    CSearchEventPattern p;
    for (CFieldDefinition* def : {d.get(), e.get(), d.get()}) {
        auto f = std::make_unique<CSearchField>();
        f->SetDefinition(def, def, 1);
        // Inserting at the current count appends, and the pattern takes ownership of the field.
        ASSERT_TRUE(p.InsertField(p.GetFieldCount(), std::move(f)));
    }
    ASSERT_EQ(p.GetField(0)->ParseText("12x4"), 0);
    EXPECT_TRUE(p.PropagateField(0));
    // The copy goes by definition and not by position: field 2 takes the text of field 0, while
    // field 1, which lies between them, keeps its own.
    EXPECT_EQ(p.GetField(2)->GetText(0), p.GetField(0)->GetText(0));
    EXPECT_NE(p.GetField(1)->GetText(0), p.GetField(0)->GetText(0));
    EXPECT_FALSE(p.PropagateField(1));   // nothing shares G, and the hex kind updates nothing
    EXPECT_THROW(p.PropagateField(3), std::out_of_range);
}

TEST(SearchSetup, PatternListEdits)
{
    auto s = MakeSetup(0);
    EXPECT_FALSE(s->InsertPattern(1, "SearchPCI3", 0));     // name taken
    EXPECT_FALSE(s->InsertPattern(9, "New", 0));            // beyond the end
    // Position 8 equals the count, so this appends. The new pattern starts disabled and has as
    // many fields as pattern 0.
    ASSERT_TRUE(s->InsertPattern(8, "New", 0));
    EXPECT_FALSE(s->IsPatternEnabled(8));
    EXPECT_EQ(s->GetPattern(8)->GetFieldCount(), s->GetPattern(0)->GetFieldCount());
    EXPECT_FALSE(s->RenamePattern(8, "SearchPCI0"));
    // Giving a pattern the name it already has succeeds, so the check for taken names does not
    // count the pattern itself.
    EXPECT_TRUE(s->RenamePattern(8, "New"));
    EXPECT_TRUE(s->RemovePattern(8));
    EXPECT_FALSE(s->RemovePattern(8));
    // An index out of range is answered in two ways: GetPattern and GetField return null, which a
    // caller has to test for, while GetPatternName throws.
    EXPECT_EQ(s->GetPattern(8), nullptr);
    EXPECT_EQ(s->GetField(0, 999), nullptr);
    EXPECT_THROW(s->GetPatternName(8), std::out_of_range);

    const int n = s->GetPattern(0)->GetFieldCount();
    // Fields are removed and inserted in all patterns together. Looking at pattern 7, the last
    // one, shows that the change reaches past the first.
    ASSERT_TRUE(s->RemoveFieldFromAll(0));
    EXPECT_EQ(s->GetPattern(7)->GetFieldCount(), n - 1);
    CFieldDefinition* address = Model(0)->FindFieldDefinition(1, 0, "Address", 0);
    ASSERT_TRUE(s->InsertFieldInAll(0, address));
    EXPECT_EQ(s->GetField(7, 0)->GetName(), "Address");
    // The removal and the insertion cancel out, so there are n fields again and n + 5 lies beyond
    // the end.
    EXPECT_FALSE(s->InsertFieldInAll(n + 5, address));
}

TEST(SearchSetup, ExternalInputNamesExpandFieldNames)
{
    CSearchSetup s;
    s.SetExtInputName(2, "Strobe");
    // Only the exact form EXT plus the number of a named input is replaced. Inputs without a name,
    // a missing number, trailing characters and lower case all return the text unchanged.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"EXT2", "Strobe"}, {"EXT1", "EXT1"}, {"EXT3", "EXT3"}, {"EXT", "EXT"}, {"EXT2x", "EXT2x"},
                 {"ext2", "ext2"}, {"Data", "Data"}};
    for (const Case& c : cases)
        EXPECT_EQ(s.ExpandExtFieldName(c.in), c.out) << c.in;
}

} // namespace
