// Column sets of a trace: the model's defaults, insertion, deep copies, the
// stored form with its count check, and binding by name with "EXT0" for
// names the model does not know.

#include "model/CFieldDefinition.h"
#include "platform/Archive.h"
#include "support/ArchiveTestSupport.h"
#include "support/BusModels.h"
#include "trace/CTraceColumnSet.h"

#include <gtest/gtest.h>

namespace {

class TraceColumnSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qbtest::RegisterBusModels();
        pci_ = model::GetModelDefinition(CModelDefinition::kBusPci);
        ASSERT_NE(pci_, nullptr);
    }
    CModelDefinition* pci_ = nullptr;
};

TEST_F(TraceColumnSetTest, DefaultsFollowTheModelWithTheDecodeFlag)
{
    for (int mode = 0; mode < pci_->GetSamplingModeCount(); ++mode)
        for (int table : {CTraceColumnSet::kPrimaryTable, CTraceColumnSet::kSecondaryTable}) {
            CTraceColumnSet set;
            set.ResetToDefaults(pci_, table, mode);
            const CFieldDefinitionArray* defaults = pci_->GetDefaultTraceFields(table, mode, 0);
            ASSERT_EQ(set.GetCount(), defaults ? defaults->size() : 0u) << mode << " " << table;
            for (std::size_t i = 0; i < set.GetCount(); ++i) {
                EXPECT_EQ(set.GetAt(i)->GetDefinition(), (*defaults)[i]);
                EXPECT_EQ(set.GetAt(i)->GetFlags(), CTraceField::kFlagDecode);
            }
        }
    CTraceColumnSet none;
    none.ResetToDefaults(nullptr, 1, 0);
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST_F(TraceColumnSetTest, InsertTakesOwnershipOnlyAtAValidIndex)
{
    CTraceColumnSet set;
    set.ResetToDefaults(pci_, 1, 1);
    const std::size_t n = set.GetCount();
    ASSERT_GE(n, 2u);
    auto column = std::make_unique<CTraceField>();
    CTraceField* raw = column.get();
    EXPECT_TRUE(set.Insert(1, std::move(column)));
    EXPECT_EQ(set.GetAt(1), raw);
    EXPECT_FALSE(set.Insert(n + 2, std::make_unique<CTraceField>()));
    EXPECT_TRUE(set.Insert(n + 1, std::make_unique<CTraceField>()));   // at the end
    EXPECT_FALSE(set.Insert(0, nullptr));
    EXPECT_EQ(set.GetCount(), n + 2);
    EXPECT_EQ(set.GetColumns().size(), n + 2);
    EXPECT_EQ(set.GetAt(n + 2), nullptr);
    set.Clear();
    EXPECT_EQ(set.GetCount(), 0u);
}

TEST_F(TraceColumnSetTest, CopiesAreDeepAndShareTheDefinitions)
{
    CTraceColumnSet set;
    set.ResetToDefaults(pci_, 1, 0);
    CTraceColumnSet copy(set);
    ASSERT_EQ(copy.GetCount(), set.GetCount());
    for (std::size_t i = 0; i < set.GetCount(); ++i) {
        EXPECT_NE(copy.GetAt(i), set.GetAt(i));
        EXPECT_EQ(copy.GetAt(i)->GetDefinition(), set.GetAt(i)->GetDefinition());
    }
    copy.GetAt(0)->SetFlags(0x99);
    EXPECT_EQ(set.GetAt(0)->GetFlags(), CTraceField::kFlagDecode);
}

TEST_F(TraceColumnSetTest, StoredFormRoundTripsAndBindsByName)
{
    CTraceColumnSet set;
    set.ResetToDefaults(pci_, 1, 2);
    set.GetAt(0)->SetFlags(0x42);
    const std::vector<std::uint8_t> bytes = Store(set);
    CTraceColumnSet loaded;
    Load(loaded, bytes);
    ASSERT_EQ(loaded.GetCount(), set.GetCount());
    EXPECT_EQ(loaded.GetAt(0)->GetDefinition(), nullptr);   // unbound until Bind
    EXPECT_EQ(loaded.GetAt(0)->GetName(), set.GetAt(0)->GetName());
    loaded.Bind(pci_, 1, 2);
    for (std::size_t i = 0; i < set.GetCount(); ++i)
        EXPECT_EQ(loaded.GetAt(i)->GetDefinition(), set.GetAt(i)->GetDefinition());
    EXPECT_EQ(loaded.GetAt(0)->GetFlags(), 0x42u);
    EXPECT_EQ(Store(loaded), bytes);
}

TEST_F(TraceColumnSetTest, UnknownNamesBindToExt0)
{
    Bytes b;
    b.U32(2).U32(1).Text("NO SUCH FIELD").U32(2).U32(1).Text("EXT0").U32(6);
    CTraceColumnSet set;
    Load(set, b.b);
    for (int table : {1, 2}) {
        set.Bind(pci_, table, 0);   // mode 0 has no waveform rows: the list table's EXT0
        ASSERT_NE(set.GetAt(0)->GetDefinition(), nullptr) << table;
        EXPECT_EQ(set.GetAt(0)->GetName(), "EXT0");
        EXPECT_EQ(set.GetAt(0)->GetDefinition(), pci_->FindFieldDefinition(1, 0, "EXT0", 0));
    }
    set.Bind(nullptr, 1, 0);
    EXPECT_EQ(set.GetAt(0)->GetDefinition(), nullptr);
}

TEST_F(TraceColumnSetTest, BadCountsFailBeforeAnyAllocationAndChangeNothing)
{
    CTraceColumnSet set;
    set.ResetToDefaults(pci_, 1, 0);
    const std::size_t n = set.GetCount();
    const std::vector<std::vector<std::uint8_t>> bodies = {
        Bytes().U32(0xFFFFFFFF).b,                          // claims 16 GiB of columns
        Bytes().U32(3).U32(1).Text("AD").U32(2).b,          // one column of three
        Bytes().U32(1).U32(1).Text("AD").b,                 // flags missing
        {0x01, 0x00},                                       // count cut
    };
    for (const auto& body : bodies) {
        EXPECT_THROW(Load(set, body), plat::ArchiveError);
        EXPECT_EQ(set.GetCount(), n);
    }
}

} // namespace
