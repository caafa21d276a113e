// The bus model base: base answers, name lookups and tables shared by all
// objects of one model class.

#include "FieldTestSupport.h"
#include "model/CHexFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "model/DecodeContext.h"
#include "model/ParallelBusTables.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A model class with one shared field table, built by its first object.
class TestModel : public CModelDefinition {
public:
    // The call below reaches this class's own BuildFieldDefinitions, because a virtual call made
    // in a constructor resolves to the class under construction. Each object takes one share here
    // and gives it back in its destructor. The two must stay paired, or the shared table is freed
    // too early or not at all.
    TestModel()
    {
        busType_ = kBusVme;
        samplingModeCount_ = 2;
        BuildFieldDefinitions();
    }
    ~TestModel() override
    {
        // The callback runs only when the last object lets go. The table is static and outlives
        // the objects, so it must be cleared after the deletes: the next first object appends to
        // it and must not find dangling pointers there.
        share_.Release([] {
            for (CFieldDefinition* d : table_)
                delete d;
            table_.clear();
            ++frees_;
        });
    }
    int BuildFieldDefinitions() override
    {
        // Only the first user runs this builder; later users get 1 back and share the table
        // already built.
        return share_.Acquire([] {
            for (const char* name : {"Addr", "Data", "addr"}) {
                auto* d = new CHexFieldDefinition();
                // Wrapping name in std::string compares characters, where a bare == on two const
                // char* would compare addresses. Only "Data" is listed, although all three fields
                // cover the same bits.
                d->Init(std::string(name) == "Data" ? std::uint32_t(kFlagListed) : 0u, name, "", Positions(0, 8));
                table_.push_back(d);
            }
            ++builds_;
            return 1;
        });
    }
    // Mode and the last argument play no part here. The null answer for any table but 0 is what
    // makes a lookup in table 1 come back empty.
    const CFieldDefinitionArray* GetFieldDefinitions(int table, int, int) const override
    {
        return table == 0 ? &table_ : nullptr;
    }
    void GetListedFieldName(std::string& name, int table, int n) const override
    {
        name = ListedFieldName(GetFieldDefinitions(table, 0, 0), n);
    }
    const std::string& GetSamplingModeName(int mode) const override
    {
        return parallelbus::SamplingModeName(busType_, mode);
    }

    // State common to all objects of the class: the share count, the table that owns the
    // definitions through raw pointers, and two counters. The counters are never reset, so tests
    // compare them with values read at their own start.
    static ModelShare share_;
    static CFieldDefinitionArray table_;
    static int builds_, frees_;
};
ModelShare TestModel::share_;
CFieldDefinitionArray TestModel::table_;
int TestModel::builds_ = 0;
int TestModel::frees_ = 0;

TEST(ModelBase, BaseAnswers)
{
    CModelDefinition m;
    EXPECT_EQ(m.GetCapacity(), 2048);
    EXPECT_EQ(m.GetPacketTypeCount(), 1);
    EXPECT_EQ(m.GetPatternWordCount(), 20);
    EXPECT_EQ(m.GetSampleWordCount(), 10);
    EXPECT_EQ(m.GetPatternPlaneCount(), 5);
    EXPECT_EQ(m.GetStatusBytePosition(), 228);
    EXPECT_EQ(m.GetStatusByteMask(), 255);
    EXPECT_EQ(m.SupportsCharts(), 1);
    EXPECT_EQ(m.SupportsTraceCounting(), 0);
    EXPECT_EQ(m.TranslateCode(17), 17);
    EXPECT_EQ(m.GetFieldDefinitions(0, 0, 0), nullptr);
    EXPECT_EQ(m.FindFieldDefinition(0, 0, "Addr", 0), nullptr);
    EXPECT_EQ(m.GetProtocolRules(0), nullptr);
    EXPECT_EQ(m.BuildFieldDefinitions(), 1);
    EXPECT_EQ(m.GetTriggerPositionText(3), "");
    EXPECT_EQ(m.GetSamplingModeName(0), "");
    // The pointer value 1 and the counts of 5 are markers: they show that the call overwrites its
    // outputs. The pointer is only compared, never dereferenced.
    const std::string* table = reinterpret_cast<const std::string*>(1);
    int columns = 5, rows = 5;
    m.GetMnemonicTable(table, columns, rows);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(columns + rows, 0);
    DecodeContext ctx;
    // These values differ from the ones expected after the reset, so a skipped assignment shows
    // up. LinkWidth goes back to 1, not 0.
    ctx.FirstSymbolBit = 80;
    ctx.HeaderEndBit = 230;
    ctx.LinkWidth = 8;
    ctx.SymbolBits = 10;
    m.InitDecodeContext(ctx, {});
    EXPECT_EQ(ctx.FirstSymbolBit, 0);
    EXPECT_EQ(ctx.HeaderEndBit, 0u);
    EXPECT_EQ(ctx.LinkWidth, 1);
    EXPECT_EQ(ctx.SymbolBits, 10);   // nothing else is set
    std::string html = "x";
    std::uint64_t address = 0;
    std::vector<std::uint8_t> payload;
    int dwords = 9, first = 0, last = 0;
    m.GetPacketToolTip(0, ctx, {}, {}, 0, nullptr, html, address, payload, dwords, first, last);
    EXPECT_EQ(dwords, 0);
}

TEST(ModelBase, LookupsAreCaseSensitive)
{
    TestModel m;
    ASSERT_NE(m.FindFieldDefinition(0, 0, "Addr", 0), nullptr);
    EXPECT_EQ(m.FindFieldDefinition(0, 0, "Addr", 0)->GetName(), "Addr");
    EXPECT_EQ(m.FindFieldDefinition(0, 0, "addr", 0)->GetName(), "addr");
    // "Addr" and "addr" are separate entries, and a third spelling matches neither of them.
    EXPECT_EQ(m.FindFieldDefinition(0, 0, "ADDR", 0), nullptr);
    EXPECT_EQ(m.FindFieldDefinition(1, 0, "Addr", 0), nullptr);
    std::string name;
    // The index counts listed fields only: 0 gives "Data" although it stands second in the table.
    // Index 1 is past the last one and must clear the name left from the first call.
    m.GetListedFieldName(name, 0, 0);
    EXPECT_EQ(name, "Data");
    m.GetListedFieldName(name, 0, 1);
    EXPECT_EQ(name, "");
    EXPECT_EQ(m.GetSamplingModeName(1), "TIMING");
    EXPECT_EQ(m.GetSamplingModeName(2), "UNDEFINED");
    EXPECT_EQ(m.GetSamplingModeName(-1), "UNDEFINED");
}

TEST(ModelBase, TablesSharedAndFreedWithTheLastObject)
{
    // Earlier tests may already have built and freed the table, so only differences from these
    // values count.
    const int builds = TestModel::builds_, frees = TestModel::frees_;
    {
        auto first = std::make_unique<TestModel>();
        const CFieldDefinition* addr = first->FindFieldDefinition(0, 0, "Addr", 0);
        auto second = std::make_unique<TestModel>();
        EXPECT_EQ(TestModel::builds_, builds + 1);
        EXPECT_EQ(TestModel::share_.UseCount(), 2);
        EXPECT_EQ(second->FindFieldDefinition(0, 0, "Addr", 0), addr);
        // This drops the count from 2 to 1, so nothing is freed and the definition found through
        // the first object stays valid for the second.
        first.reset();
        EXPECT_EQ(TestModel::frees_, frees);
        EXPECT_EQ(second->FindFieldDefinition(0, 0, "Addr", 0), addr);   // still alive
    }
    EXPECT_EQ(TestModel::frees_, frees + 1);
    EXPECT_TRUE(TestModel::table_.empty());
    // The count fell to zero at the end of the block above, so this object has to build the table
    // anew.
    TestModel again;
    EXPECT_EQ(TestModel::builds_, builds + 2);
}

TEST(ModelBase, ObjectsOfOneClassMadeOnSeveralThreads)
{
    const int builds = TestModel::builds_;
    // Holds one share for the whole test. Without it the count could reach zero between two of the
    // 200 short-lived objects, and the number of rebuilds would depend on thread timing.
    TestModel keeper;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) {
                TestModel m;
                ASSERT_NE(m.FindFieldDefinition(0, 0, "Data", 0), nullptr);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(TestModel::builds_, builds + 1);
    EXPECT_EQ(TestModel::share_.UseCount(), 1);
}

TEST(ModelShareTest, FailedBuildCountsNothing)
{
    ModelShare share;
    // A throwing builder must leave the count at zero, so that the next Acquire builds again. The
    // lambda needs its explicit int return type, since a body that only throws would deduce void.
    EXPECT_THROW(share.Acquire([]() -> int { throw std::runtime_error("no"); }), std::runtime_error);
    EXPECT_EQ(share.UseCount(), 0);
    EXPECT_EQ(share.Acquire([] { return 7; }), 7);
    // The second builder is not run: the answer is 1, not 9.
    EXPECT_EQ(share.Acquire([] { return 9; }), 1);
    int freed = 0;
    share.Release([&] { ++freed; });
    share.Release([&] { ++freed; });
    share.Release([&] { ++freed; });   // one too many: ignored
    EXPECT_EQ(freed, 1);
}

TEST(ParallelBusTables, ShapesNamesAndTexts)
{
    using namespace parallelbus;
    const struct { int bus; int modes; int tables; const char* mode0; const char* last; } cases[] = {
        {kBusPci, 3, 9, "TRANSFER", "CLOCK"}, {kBusPcix, 3, 9, "TRANSFER", "CLOCK"}, {kBusVme, 2, 6, "STATE", "TIMING"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bus);
        EXPECT_EQ(SamplingModeCount(c.bus), c.modes);
        EXPECT_EQ(FieldTableCount(c.bus), c.tables);
        EXPECT_EQ(SamplingModeName(c.bus, 0), c.mode0);
        EXPECT_EQ(SamplingModeName(c.bus, c.modes - 1), c.last);
        EXPECT_EQ(SamplingModeName(c.bus, c.modes), "UNDEFINED");
        EXPECT_EQ(SamplingModeName(c.bus, -1), "UNDEFINED");
        // Indexes run through the modes of one table before the next table: table * modes + mode.
        // With three modes, table 2 and mode 2 give 8; with two modes, table 2 and mode 1 give 5.
        // A table or mode out of range gives -1.
        EXPECT_EQ(FieldTableIndex(c.bus, 2, c.modes - 1), c.tables - 1);
        EXPECT_EQ(FieldTableIndex(c.bus, 1, 1), c.modes + 1);
        EXPECT_EQ(FieldTableIndex(c.bus, 3, 0), -1);
        EXPECT_EQ(FieldTableIndex(c.bus, 0, c.modes), -1);
    }
    EXPECT_EQ(SamplingModeName(100, 0), "UNDEFINED");
    EXPECT_EQ(TriggerPositionText(0), "0%");
    EXPECT_EQ(TriggerPositionText(100), "100%");
    EXPECT_EQ(TriggerPositionText(101), "UNDEFINED");
    EXPECT_EQ(TriggerPositionText(-5), "UNDEFINED");

    ASSERT_EQ(VmeRuleTexts().size(), 24u);
    // Rules are found by number, not by position: the 24 entries include rule 50 but have no rule
    // 27.
    const VmeRuleText* r22 = FindVmeRuleText(22);
    ASSERT_NE(r22, nullptr);
    EXPECT_STREQ(r22->name, "IRQ3* Aborted");
    EXPECT_STREQ(r22->subject, "Interrupt line IRQ3* ");
    EXPECT_EQ(r22->Identifier(), 12022);
    EXPECT_STREQ(FindVmeRuleText(50)->name, "2.37 DSx*  off <30ns");
    // EXPECT_EQ on two C strings compares addresses, so these three checks ask for the very same
    // text object, unlike the EXPECT_STREQ checks around them.
    EXPECT_EQ(FindVmeRuleText(49)->message, FindVmeRuleText(28)->message);   // shared text
    EXPECT_EQ(FindVmeRuleText(44)->message, FindVmeRuleText(43)->message);
    EXPECT_EQ(FindVmeRuleText(7)->message, FindVmeRuleText(0)->message);
    EXPECT_STREQ(FindVmeRuleText(48)->message,
                 " inactive for an insufficient time between successive bus cycles (<30 ns).");
    EXPECT_EQ(FindVmeRuleText(27), nullptr);
    for (const VmeRuleText& r : VmeRuleTexts())
        EXPECT_EQ(r.message[0], ' ') << r.rule;
}

} // namespace
