/*
 * Pins down which fields the PCI model offers for each pair of table and sampling mode, in which
 * order, and how they refer to one another. The expected sizes, default columns and bit positions
 * are written out, so adding, moving or dropping a field means changing the numbers here as well.
 * Definitions are compared by address where sharing matters: one object may stand in several
 * tables, and related fields must point at the entries of the trace list. The last test covers the
 * model's names and its answers to arguments out of range.
 */
#include "PciTestSupport.h"

#include "model/CFieldDefinition.h"

#include <set>

namespace {

// The table is dereferenced unchecked, so callers must pass a pair of table and mode that exists.
// An empty table is fine and gives an empty list.
std::vector<std::string> Names(const CFieldDefinitionArray* table)
{
    std::vector<std::string> names;
    for (const CFieldDefinition* d : *table)
        names.push_back(d->GetName());
    return names;
}

} // namespace

TEST(PciFieldSet, Census)
{
    CPCIModelDefinition model;
    struct Case { int table; int mode; std::size_t all; std::size_t defaults; };
    // The waveform has no fields in TRANSFER mode, but its table still exists: the answer is an
    // empty array, not null.
    const Case cases[] = {
        {kEvent, kTransfer, 49, 6}, {kEvent, kStandard, 58, 12}, {kEvent, kClock, 126, 10},
        {kList, kTransfer, 56, 7},  {kList, kStandard, 62, 13},  {kList, kClock, 132, 11},
        {kWave, kTransfer, 0, 0},   {kWave, kStandard, 63, 10},  {kWave, kClock, 127, 10},
    };
    // Collects addresses, not names. The nine tables hold 673 entries in all but only 274
    // different objects, so a definition copied instead of shared would raise the count.
    std::set<const CFieldDefinition*> distinct;
    for (const Case& c : cases) {
        const CFieldDefinitionArray* all = model.GetFieldDefinitions(c.table, c.mode, 0);
        const CFieldDefinitionArray* defaults = model.GetDefaultTraceFields(c.table, c.mode, 0);
        // Stops the test before a null table is dereferenced below.
        ASSERT_TRUE(all && defaults);
        EXPECT_EQ(all->size(), c.all) << c.table << "/" << c.mode;
        EXPECT_EQ(defaults->size(), c.defaults) << c.table << "/" << c.mode;
        // Every default entry is an entry of the all-fields table, in the same relative order.
        std::size_t at = 0;
        // The position is not reset between entries, so one forward pass checks both membership
        // and order: an entry that comes too early in the full table is no longer found and runs
        // the index to the end.
        for (const CFieldDefinition* d : *defaults) {
            while (at < all->size() && (*all)[at] != d)
                ++at;
            EXPECT_LT(at, all->size()) << d->GetName();
        }
        distinct.insert(all->begin(), all->end());
    }
    EXPECT_EQ(distinct.size(), 274u);

    using L = std::vector<std::string>;
    // Three of the lists below share these rows, among them both waveforms, which show bus signals
    // even in STANDARD mode. The trace list of CLOCK mode has the same rows with "AbsTime" put in
    // after "State".
    const L clockRows = {"State", "AD[63:0]", "C/BE[7:0]#", "REQ64#", "ACK64#", "FRAME#", "IRDY#", "DEVSEL#", "TRDY#", "STOP#"};
    struct Defaults { int table; int mode; L names; };
    const Defaults lists[] = {
        {kEvent, kTransfer, {"Address", "Data", "Command", "BE#", "Transfer", "Status"}},
        {kEvent, kStandard, {"State", "Address", "Data", "Command", "BE#", "REQ64#", "ACK64#", "FRAME#", "IRDY#", "DEVSEL#", "TRDY#", "STOP#"}},
        {kEvent, kClock, clockRows},
        {kList, kTransfer, {"AbsTime", "Address", "Data", "Command", "BE#", "Transfer", "Status"}},
        {kList, kStandard, {"State", "AbsTime", "Address", "Data", "Command", "BE#", "REQ64#", "ACK64#", "FRAME#", "IRDY#", "DEVSEL#", "TRDY#", "STOP#"}},
        {kList, kClock, {"State", "AbsTime", "AD[63:0]", "C/BE[7:0]#", "REQ64#", "ACK64#", "FRAME#", "IRDY#", "DEVSEL#", "TRDY#", "STOP#"}},
        {kWave, kStandard, clockRows},
        {kWave, kClock, clockRows},
    };
    for (const Defaults& d : lists)
        EXPECT_EQ(Names(model.GetDefaultTraceFields(d.table, d.mode, 0)), d.names) << d.table << "/" << d.mode;

    const L clockList = Names(model.GetFieldDefinitions(kList, kClock, 0));
    EXPECT_EQ(L(clockList.begin(), clockList.begin() + 4), (L{"State", "MAbort", "RelTime", "AbsTime"}));
    EXPECT_EQ(clockList.back(), "AbstimeOverflow");
    const L transferEvents = Names(model.GetFieldDefinitions(kEvent, kTransfer, 0));
    EXPECT_EQ(transferEvents.front(), "MAbort");
    EXPECT_EQ(transferEvents.back(), "DAC");
    // State is a default column in the other two modes, but TRANSFER events must not offer it at
    // all.
    EXPECT_EQ(std::count(transferEvents.begin(), transferEvents.end(), "State"), 0);
    const L clockEvents = Names(model.GetFieldDefinitions(kEvent, kClock, 0));
    EXPECT_EQ(clockEvents.front(), "State");
    EXPECT_EQ(clockEvents.back(), "Burst");
    const L transferList = Names(model.GetFieldDefinitions(kList, kTransfer, 0));
    EXPECT_EQ(transferList.front(), "MAbort");
    EXPECT_EQ(transferList.back(), "AbstimeOverflow");

    // "Wait" only in the TRANSFER trace list; "ITLatency" in every trace table but TRANSFER's waveform.
    for (int t : {kList, kWave})
        for (int m : {kTransfer, kStandard, kClock}) {
            // Both sides are booleans, so the test also fails when a field turns up in a table
            // where it does not belong.
            EXPECT_EQ(model.FindFieldDefinition(t, m, "Wait", 0) != nullptr, t == kList && m == kTransfer);
            EXPECT_EQ(model.FindFieldDefinition(t, m, "ITLatency", 0) != nullptr, !(t == kWave && m == kTransfer));
        }
}

TEST(PciFieldSet, DefinitionsAndRelatedFields)
{
    CPCIModelDefinition model;
    // The trace SERR# is the only edge field among the single trace signals.
    EXPECT_EQ(Def(model, kList, kStandard, "SERR#").GetKind(), kKindEdgeBit);
    EXPECT_EQ(Def(model, kList, kStandard, "PERR#").GetKind(), kKindBinaryBit);
    // The same kind of signal differs by table: events need edges, while the trace PERR# above is
    // a plain bit.
    EXPECT_EQ(Def(model, kEvent, kStandard, "FRAME#").GetKind(), kKindEdgeBit);
    const CFieldDefinition& state = Def(model, kList, kStandard, "State");
    // Positions and the names in the description run in parallel, most significant bit first: 183
    // is Start and has weight 0x100, while 207 is TRDY# with weight 0x01. Reordering one list
    // without the other would mislabel every state.
    EXPECT_EQ(state.GetBitPositions(), (std::vector<std::uint16_t>{183, 184, 181, 210, 209, 180, 178, 196, 207}));
    EXPECT_EQ(state.GetDescription(0), "Start, DAC, FRAME#, IRDY#, Retry, MAbort, DEVSEL#, STOP#, TRDY#");
    // The EXT signals are not laid out in one run: EXT3 is at 223 and EXT9 at 249, so a position
    // cannot be computed from the signal number.
    EXPECT_EQ(Def(model, kList, kClock, "EXT9").GetBitPositions(), (std::vector<std::uint16_t>{249}));
    EXPECT_EQ(Def(model, kList, kClock, "EXT3").GetBitPositions(), (std::vector<std::uint16_t>{223}));
    EXPECT_EQ(Def(model, kEvent, kClock, "C/BE7#").GetBitPositions(), (std::vector<std::uint16_t>{199}));

    // List F: four entries, nothing at index 2.
    const CFieldDefinition& command = Def(model, kList, kStandard, "Command");
    // The empty slot counts towards the size and reads as null. It keeps D64 at index 3, because
    // decoders find related fields by index.
    ASSERT_EQ(command.GetSubFieldCount(), 4);
    EXPECT_EQ(command.GetSubField(0), &state);
    EXPECT_EQ(command.GetSubField(2), nullptr);
    EXPECT_EQ(command.GetSubField(3), &Def(model, kList, kStandard, "D64"));
    const CFieldDefinition& data = Def(model, kList, kStandard, "Data");
    ASSERT_EQ(data.GetSubFieldCount(), 6);
    EXPECT_EQ(data.GetSubField(5), &Def(model, kList, kStandard, "Address"));
    // The event State has related fields while the trace State has none, so the two cannot be one
    // object.
    EXPECT_EQ(Def(model, kEvent, kStandard, "State").GetSubFieldCount(), 4);
    EXPECT_EQ(state.GetSubFieldCount(), 0);
    EXPECT_EQ(Def(model, kList, kStandard, "AbsTime").GetSubFieldCount(), 1);
    EXPECT_EQ(Def(model, kList, kStandard, "ITLatency").GetSubField(3), &Def(model, kList, kStandard, "RelTime"));
    // An index outside the sub-field list is refused, not read.
    EXPECT_THROW(command.GetSubField(4), std::out_of_range);
    EXPECT_THROW(state.GetSubField(0), std::out_of_range);
}

TEST(PciModel, NamesAndBadArguments)
{
    CPCIModelDefinition model;
    EXPECT_EQ(model.GetBusName(), "PCI");
    EXPECT_EQ(model.GetBusIdentifier(), "PCI");
    EXPECT_EQ(model.GetBusType(), 0);
    EXPECT_EQ(model.GetSamplingModeCount(), 3);
    EXPECT_EQ(model.GetMaxEvents(), 8);
    EXPECT_EQ(model.GetTriggerPositionCount(), 101);
    struct Mode { int mode; const char* name; };
    for (const Mode& m : {Mode{0, "TRANSFER"}, Mode{1, "STANDARD"}, Mode{2, "CLOCK"}, Mode{3, "UNDEFINED"},
                          Mode{-1, "UNDEFINED"}})
        EXPECT_EQ(model.GetSamplingModeName(m.mode), m.name) << m.mode;
    EXPECT_EQ(model.GetTriggerPositionText(100), "100%");
    EXPECT_EQ(model.GetTriggerPositionText(101), "UNDEFINED");
    EXPECT_EQ(model.GetStatusBytePosition(), 228);
    // 247 is 0xF7: bit 3 is masked out of the status byte, whereas the base model keeps all eight
    // bits.
    EXPECT_EQ(model.GetStatusByteMask(), 247);
    EXPECT_EQ(model.FindFieldDefinition(kList, kStandard, "state", 0), nullptr);
    EXPECT_EQ(model.FindFieldDefinition(kList, kStandard, "STATE", 0), nullptr);
    EXPECT_NE(model.FindFieldDefinition(kList, kStandard, "State", 0), nullptr);
    // A table or mode outside 0 to 2 gives null from the table getter, and a lookup by name passes
    // that on as not found.
    EXPECT_EQ(model.FindFieldDefinition(3, 0, "State", 0), nullptr);
    EXPECT_EQ(model.GetFieldDefinitions(kList, 3, 0), nullptr);
    EXPECT_EQ(model.GetFieldDefinitions(-1, 0, 0), nullptr);
    std::string name = "x";
    // The second argument is the sampling mode here. CLOCK lists "AD[63:0]" where STANDARD lists
    // "Data", and an index past the last listed field empties the string.
    model.GetListedFieldName(name, kClock, 0);
    EXPECT_EQ(name, "AD[63:0]");
    model.GetListedFieldName(name, kStandard, 0);
    EXPECT_EQ(name, "Data");
    model.GetListedFieldName(name, kStandard, 1);
    EXPECT_EQ(name, "");
    // There is an array, but it has no entries, so callers can loop over it without a null check.
    ASSERT_NE(model.GetStatisticsOtherDefinitions(), nullptr);
    EXPECT_TRUE(model.GetStatisticsOtherDefinitions()->empty());
    // Code 207 is translated to 129; codes without a translation, negative ones included, come
    // back unchanged.
    EXPECT_EQ(model.TranslateCode(207), 129);
    EXPECT_EQ(model.TranslateCode(300), 300);
    EXPECT_EQ(model.TranslateCode(-1), -1);
}
