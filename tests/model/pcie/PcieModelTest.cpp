/*
 * Checks the PCIe model object from outside: its field tables against the layout, how long those
 * tables live, how fields refer to sub-fields, the fixed numbers and names, and when a column
 * counts as absent. The tables are shared by the model objects, so the lifetime test watches
 * builds, live objects and definitions across several constructions. The build count is compared
 * with a starting value, but the instance count with plain numbers, so no other model may be alive
 * when that test runs.
 */
#include "model/pcie/CPCIeModelDefinition.h"

#include "model/CFieldDefinition.h"
#include "model/pcie/PcieFieldLayout.h"
#include "model/pcie/PcieProtocolRules.h"
#include "model/DecodeContext.h"
#include "platform/Archive.h"
#include "trace/CTraceField.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

using namespace pcie;

namespace {

// Every table of both families against the layout: the same names in the
// same order, and one object per definition number.
void ExpectTablesMatchLayout(const CPCIeModelDefinition& model) {
    const FieldLayout& layout = GetFieldLayout();
    // The map keeps the first object seen for each definition number and the set keeps the
    // distinct objects, so together they can show a one-to-one match.
    std::map<int, const CFieldDefinition*> objectOf;
    std::set<const CFieldDefinition*> objects;
    for (int set = 0; set < kFieldSetCount; ++set)
        for (int type = 0; type < kTableTypeCount; ++type) {
            const int t = TableIndex(set, type);
            for (int family = 0; family < 2; ++family) {
                const CFieldDefinitionArray* table =
                    family ? model.GetDefaultTraceFields(set, 0, type) : model.GetFieldDefinitions(set, 0, type);
                const std::vector<int>& expected = family ? layout.defaults[std::size_t(t)] : layout.available[std::size_t(t)];
                // An ASSERT that fails here leaves only this helper; the calling test goes on.
                ASSERT_NE(table, nullptr);
                ASSERT_EQ(table->size(), expected.size()) << set << "," << type << " family " << family;
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    const CFieldDefinition* d = (*table)[i];
                    EXPECT_EQ(d->GetName(), layout.definitions[std::size_t(expected[i])].name);
                    // emplace leaves an existing entry alone, so the first sight of a number
                    // compares d with itself and later sights compare it with the object stored
                    // first.
                    auto [it, inserted] = objectOf.emplace(expected[i], d);
                    EXPECT_EQ(it->second, d) << "definition " << expected[i] << " is one object";
                    objects.insert(d);
                }
            }
        }
    // Two numbers sharing one object would make the set smaller than the map, which the check
    // inside the loop cannot notice.
    EXPECT_EQ(objects.size(), objectOf.size());
}

} // namespace

TEST(PcieModel, TablesAreSharedAndRebuilt) {
    const unsigned builds = CPCIeModelDefinition::BuildCount();
    auto a = std::make_unique<CPCIeModelDefinition>();
    auto b = std::make_unique<CPCIeModelDefinition>();
    // Two constructions add one build, because the second object takes the tables that are already
    // there.
    EXPECT_EQ(CPCIeModelDefinition::BuildCount(), builds + 1);
    EXPECT_EQ(CPCIeModelDefinition::InstanceCount(), 2);
    EXPECT_EQ(CPCIeModelDefinition::DefinitionCount(), std::size_t(kDefinitionCount));
    EXPECT_EQ(a->GetFieldDefinitions(1, 0, 2), b->GetFieldDefinitions(1, 0, 2));
    ExpectTablesMatchLayout(*b);
    const CFieldDefinition* first = a->FindFieldDefinition(1, 0, "Address", 2);
    ASSERT_NE(first, nullptr);

    a.reset();   // the second object keeps the tables
    EXPECT_EQ(b->FindFieldDefinition(1, 0, "Address", 2), first);
    b.reset();
    EXPECT_EQ(CPCIeModelDefinition::InstanceCount(), 0);
    // The definitions go with the last object, so a pointer such as first must not be followed
    // from here on.
    EXPECT_EQ(CPCIeModelDefinition::DefinitionCount(), 0u);

    CPCIeModelDefinition c;   // built anew, each old object freed once (checked by the sanitizer)
    EXPECT_EQ(CPCIeModelDefinition::BuildCount(), builds + 2);
    EXPECT_EQ(CPCIeModelDefinition::DefinitionCount(), std::size_t(kDefinitionCount));
    ExpectTablesMatchLayout(c);
}

TEST(PcieModel, SubFieldsAreWired) {
    CPCIeModelDefinition model;
    const CFieldDefinition* payload = model.FindFieldDefinition(1, 0, "Payload", 3);
    ASSERT_NE(payload, nullptr);
    ASSERT_EQ(payload->GetSubFieldCount(), 9);
    const char* names[] = {"Length", "FirstBE", "LastBE", "FmtType", "Address", "RegNo", "MsgCode", "LowerAddr",
                           "ByteCount"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(payload->GetSubField(i)->GetName(), names[i]);
    // Pointer equality: the sub-field is the very object that the lookup by name returns, not a
    // copy of it.
    EXPECT_EQ(payload->GetSubField(3), model.FindFieldDefinition(1, 0, "FmtType", 3));
    const CFieldDefinition* packet = model.FindFieldDefinition(0, 0, "Packet", 0);
    ASSERT_NE(packet, nullptr);
    ASSERT_EQ(packet->GetSubFieldCount(), 2);
    // An empty slot still counts towards the two, so code that walks sub-fields has to test for
    // null.
    EXPECT_EQ(packet->GetSubField(0), nullptr);
    EXPECT_EQ(packet->GetSubField(1)->GetName(), "FmtType");
    const CFieldDefinition* pktData = model.FindFieldDefinition(1, 0, "pktData", 40);
    ASSERT_NE(pktData, nullptr);
    EXPECT_EQ(pktData->GetSubField(0)->GetName(), "Ln0");
}

TEST(PcieModel, MembersAndNames) {
    CPCIeModelDefinition m;
    EXPECT_EQ(m.GetBusType(), 100);
    EXPECT_EQ(m.GetBusName(), "PCIe");
    EXPECT_EQ(m.GetBusIdentifier(), "PCIe");
    EXPECT_EQ(m.GetMaxEvents(), 8);
    EXPECT_EQ(m.GetSequencerLimit(), 16);
    EXPECT_EQ(m.GetSequencerItemLimit(), 3);
    EXPECT_EQ(m.GetSamplingModeCount(), 1);
    EXPECT_EQ(m.GetPacketTypeCount(), 41);
    // Positions run from 0 to 100 percent inclusive, so 100 is the last index with a text and 101
    // the first without one.
    EXPECT_EQ(m.GetTriggerPositionCount(), 101);
    EXPECT_EQ(m.GetCapacity(), 0x40000);
    EXPECT_EQ(m.GetPatternWordCount(), 14);
    EXPECT_EQ(m.GetSampleWordCount(), 12);
    EXPECT_EQ(m.GetPatternPlaneCount(), 2);
    EXPECT_EQ(m.GetAuxiliarySize(), 384);
    EXPECT_EQ(m.GetTriggerPositionText(0), "0%");
    EXPECT_EQ(m.GetTriggerPositionText(100), "100%");
    EXPECT_EQ(m.GetTriggerPositionText(101), "UNDEFINED");
    EXPECT_EQ(m.GetTriggerPositionText(-1), "UNDEFINED");
    EXPECT_EQ(m.GetSamplingModeName(0), "Standard");
    EXPECT_EQ(m.GetSamplingModeName(1), "UNDEFINED");
    EXPECT_EQ(m.GetSamplingModeName(5), "UNDEFINED");
    EXPECT_EQ(m.GetPacketTypeName(17, 1), " DLLP ");
    // The lookup is case-sensitive, so names must be spelled as in the layout.
    EXPECT_EQ(m.FindFieldDefinition(1, 0, "fmttype", 3), nullptr);
    EXPECT_NE(m.FindFieldDefinition(1, 0, "FmtType", 3), nullptr);
    EXPECT_EQ(m.GetStatusBytePosition(), 0);
    EXPECT_EQ(m.GetStatusByteMask(), 0);
    // Split statistics categories by chart index; none past the list.
    const std::pair<int, int> codes[] = {{0, 33}, {1, 34}, {2, 35}, {3, 36}, {4, 39}, {5, -1}, {-1, -1}};
    for (const auto& [code, category] : codes)
        EXPECT_EQ(m.TranslateCode(code), category) << code;
    EXPECT_EQ(m.GetPacketTypeName(13, 0), "TLP Completion W/Data");
    EXPECT_EQ(m.GetPacketTypeName(24, 1), "LNKCHG");
    // With 41 types the last index is 40. Outside the range a type name is an empty string,
    // whereas the sampling and trigger texts become UNDEFINED.
    EXPECT_EQ(m.GetPacketTypeName(41, 0), "");
    EXPECT_EQ(m.GetPacketTypeName(-5, 1), "");
    // A set or type outside the range gives null and not an empty table.
    EXPECT_EQ(m.GetFieldDefinitions(5, 0, 0), nullptr);
    EXPECT_EQ(m.GetDefaultTraceFields(1, 0, 41), nullptr);
    EXPECT_EQ(m.FindFieldDefinition(1, 0, "address", 2), nullptr);
    const std::string* grid = nullptr;
    int columns = 0, rows = 0;
    m.GetMnemonicTable(grid, columns, rows);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(columns, 4);
    EXPECT_EQ(rows, 19);
    EXPECT_EQ(grid[3], "MISC");
    // The grid is stored row by row, so row 7, column 2 is element 30. Row 0 is left out of the
    // count of 19, which is why row 19, starting at element 76, can still be read.
    EXPECT_EQ(grid[4 * 7 + 2], "Compliance Pattern");
    EXPECT_EQ(grid[4 * 19 + 0], "CplDLk");
    // The model hands the rules out under another pointer type, so a cast is needed to compare the
    // addresses.
    EXPECT_EQ(reinterpret_cast<const ProtocolRule*>(m.GetProtocolRules(1)), GetProtocolRules(1));
    EXPECT_TRUE(m.GetStatisticsOtherDefinitions()->empty());
}

TEST(PcieModel, EcrcColumnIsAbsentWithoutDigest) {
    CPCIeModelDefinition model;
    CFieldDefinition* ecrc = model.FindFieldDefinition(1, 0, "ECRC", 2);
    CFieldDefinition* lcrc = model.FindFieldDefinition(1, 0, "LCRC", 2);
    ASSERT_NE(ecrc, nullptr);
    ASSERT_NE(lcrc, nullptr);
    // Init ties a column to a definition object; the unbound pair gets no definition, just the
    // name that load reads in.
    CTraceField bound, boundOther, unbound, unboundOther;
    bound.Init(ecrc, 0);
    boundOther.Init(lcrc, 0);
    // A column read from a file but not bound answers by its stored name.
    auto load = [](CTraceField& column, const char* name) {
        // The values must be written in the order in which Serialize reads them; a second stream
        // then starts at the first of the written bytes.
        plat::MemoryStream out;
        plat::Archive store(out, plat::Archive::Mode::Store);
        store << std::uint32_t(1);
        store.WriteString(name);
        store << std::uint32_t(2);
        plat::MemoryStream in(out.Bytes());
        plat::Archive ar(in, plat::Archive::Mode::Load);
        column.Serialize(ar);
    };
    load(unbound, "ECRC");
    load(unboundOther, "LCRC");
    struct Case { const CTraceField* column; unsigned digest; int absent; } cases[] = {
        {&bound, 0, 1}, {&bound, 1, 0}, {&boundOther, 0, 0}, {&boundOther, 1, 0},
        {&unbound, 0, 1}, {&unbound, 1, 0}, {&unboundOther, 0, 0}, {nullptr, 0, 0},
    };
    // Of these cases just ECRC with digest 0 is absent, whether bound or known by name alone. LCRC
    // and a null column count as present.
    for (const Case& c : cases) {
        DecodeContext ctx{};
        ctx.Digest = c.digest;
        EXPECT_EQ(model.IsFieldAbsent(c.column, &ctx, {}), c.absent)
            << (c.column ? c.column->GetName() : "null") << " digest " << c.digest;
    }
    // Without a context there is no digest to judge by, so even ECRC counts as present.
    EXPECT_EQ(model.IsFieldAbsent(&bound, nullptr, {}), 0);
}
