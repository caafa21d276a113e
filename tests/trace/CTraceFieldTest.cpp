// Trace columns: binding, names, copies and the stored form.

#include "model/CHexFieldDefinition.h"
#include "model/FieldTestSupport.h"
#include "platform/Archive.h"
#include "support/ArchiveTestSupport.h"
#include "trace/CTraceField.h"

#include <gtest/gtest.h>

namespace {

TEST(TraceField, InitAddsTheDecodeFlagAndBinds)
{
    auto d = MakeField<CHexFieldDefinition>("Address", 32);
    struct Case { std::uint32_t flags, expected; } cases[] = {{0, 2}, {2, 2}, {0x11, 0x13}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        CTraceField column;
        EXPECT_TRUE(column.Init(d.get(), c.flags));
        EXPECT_EQ(column.GetFlags(), c.expected) << c.flags;
        EXPECT_EQ(column.GetDefinition(), d.get());
        EXPECT_EQ(column.GetName(), "Address");
        EXPECT_EQ(column.GetDisplayWidth(), d->GetDisplayWidth());
        EXPECT_FALSE(column.IsSingleBit());
    }
    auto bit = MakeField<CHexFieldDefinition>("FRAME#", 1);
    CTraceField column;
    column.SetDefinition(bit.get());
    EXPECT_EQ(column.GetFlags(), 0u);   // SetDefinition leaves the flags
    EXPECT_TRUE(column.IsSingleBit());
}

TEST(TraceField, UnboundColumnAnswersWithoutADefinition)
{
    CTraceField column;
    EXPECT_EQ(column.GetName(), "");
    EXPECT_EQ(column.GetFlags(), 0u);
    EXPECT_EQ(column.GetDisplayWidth(), 0);
    EXPECT_FALSE(column.IsSingleBit());
}

TEST(TraceField, RoundTripsByteForByte)
{
    auto d = MakeField<CHexFieldDefinition>("Address", 32);
    CTraceField column;
    column.Init(d.get(), 0x40);
    const std::vector<std::uint8_t> body = Store(column);
    EXPECT_EQ(body, Bytes().U32(1).Text("Address").U32(0x42).b);
    CTraceField loaded;
    Load(loaded, body);
    EXPECT_EQ(loaded.GetDefinition(), nullptr);   // the reader binds it by name
    EXPECT_EQ(loaded.GetName(), "Address");
    EXPECT_EQ(loaded.GetFlags(), 0x42u);
    EXPECT_EQ(Store(loaded), body);               // an unbound column keeps its stored name
    loaded.SetDefinition(d.get());
    EXPECT_EQ(Store(loaded), body);
}

TEST(TraceField, LoadedNameGivesWayToTheBoundDefinition)
{
    auto ext = MakeField<CHexFieldDefinition>("EXT0", 1);
    CTraceField column;
    Load(column, Bytes().U32(1).Text("Gone").U32(2).b);
    EXPECT_EQ(column.GetName(), "Gone");
    column.SetDefinition(ext.get());
    EXPECT_EQ(column.GetName(), "EXT0");
    // A copy carries definition and flags, not the stored name.
    CTraceField copy(column);
    EXPECT_EQ(copy.GetName(), "EXT0");
    EXPECT_EQ(copy.GetFlags(), 2u);
    copy.SetDefinition(nullptr);
    EXPECT_EQ(copy.GetName(), "");
    CTraceField assigned;
    assigned = column;
    assigned.SetDefinition(nullptr);
    EXPECT_EQ(assigned.GetName(), "");
    EXPECT_EQ(assigned.GetFlags(), 2u);
}

TEST(TraceField, OtherVersionsLoadAsAnEmptyColumn)
{
    auto d = MakeField<CHexFieldDefinition>("Address", 32);
    for (std::uint32_t version : {0u, 2u, 0xFFFFFFFFu}) {
        CTraceField column;
        column.Init(d.get(), 0x10);
        Load(column, Bytes().U32(version).Text("Address").U32(7).b);
        EXPECT_EQ(column.GetName(), "") << version;
        EXPECT_EQ(column.GetFlags(), 0u) << version;
        EXPECT_EQ(column.GetDefinition(), nullptr) << version;
    }
}

TEST(TraceField, TruncatedBodiesFailAndChangeNothing)
{
    auto d = MakeField<CHexFieldDefinition>("Address", 32);
    const std::vector<std::uint8_t> body = Bytes().U32(1).Text("Data").U32(0x1234).b;
    for (std::size_t cut = 0; cut < body.size(); ++cut) {
        SCOPED_TRACE(cut);
        CTraceField column;
        column.Init(d.get(), 0x10);
        EXPECT_THROW(Load(column, std::vector<std::uint8_t>(body.begin(), body.begin() + std::ptrdiff_t(cut))),
                     plat::ArchiveError);
        EXPECT_EQ(column.GetDefinition(), d.get());
        EXPECT_EQ(column.GetName(), "Address");
        EXPECT_EQ(column.GetFlags(), 0x12u);
    }
    CTraceField column;
    Load(column, body);
    EXPECT_EQ(column.GetName(), "Data");
}

} // namespace
