// The analyzer setup model: new setups per bus, event and sequencer edits,
// copies and the bus-type codes.

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/SetupBusType.h"
#include "setup/sequencer/CSequencer.h"
#include "SetupTestSupport.h"
#include "support/BusModels.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// One row holds what a fresh setup must contain for one bus code. subSetups is listed in
// sampling-mode order, because the test expects each sub-setup's mode to equal its index. events
// and packetTypes run in parallel by pattern number, and packetTypes is indexed without a bounds
// check, so a row needs one packet type per event name.
struct NewSetupCase {
    int bus;
    std::vector<std::string> subSetups;
    std::uint32_t traceSize;
    std::uint32_t cycleFilter;
    std::vector<std::string> events;
    std::vector<int> packetTypes;
};

// The fixture registers the bus models before each test, and New hands each test its own setup, so
// edits in one test can't reach another.
class SetupModel : public setuptest::Fixture {};

// Collects the names in list order, so comparing the result checks the order of the patterns as
// well as their presence.
std::vector<std::string> Names(const CSubSetup& s)
{
    std::vector<std::string> names;
    for (const CEventPattern* p : *s.GetEventPatterns())
        names.push_back(p->GetName());
    return names;
}

TEST_F(SetupModel, NewSetupPerBus)
{
    const std::vector<std::string> pci = {"Anything", "PCI0", "PCI1", "PCI2", "PCI3", "PCI4", "PCI5", "PCI6", "PCI7"};
    const std::vector<std::string> pcix = {"Anything", "PCIX0", "PCIX1", "PCIX2", "PCIX3",
                                           "PCIX4",    "PCIX5", "PCIX6", "PCIX7"};
    const std::vector<std::string> vme = {"Anything", "VME0", "VME1", "VME2", "VME3", "VME4", "VME5", "VME6", "VME7"};
    const std::vector<std::string> pcie = {"Anything", "PCIe0", "PCIe1", "PCIe2", "PCIe3",
                                           "PCIe4",    "PCIe5", "PCIe6", "PCIe7"};
    // Nine zeros, one for "Anything" and one for each of the eight numbered patterns.
    const std::vector<int> parallel(9, 0);
    // Bus 100 differs from the others in every column: one sub-setup, a larger trace, another
    // cycle filter and mixed packet types. Its pattern 5, "PCIe4", has type 16, while patterns 1
    // to 4 share type 1.
    const NewSetupCase cases[] = {
        {0, {"TRANSFER", "STANDARD", "CLOCK"}, 32, 0x7F, pci, parallel},
        {1, {"TRANSFER", "STANDARD", "CLOCK"}, 32, 0x7F, pcix, parallel},
        {3, {"STATE", "TIMING"}, 32, 0x7F, vme, parallel},
        {100, {"Standard"}, 256, 0x40, pcie, {0, 1, 1, 1, 1, 16, 21, 25, 26}},
    };
    for (const NewSetupCase& c : cases) {
        SCOPED_TRACE(c.bus);
        CSetup s = New(c.bus);
        EXPECT_EQ(s.GetBusType(), c.bus);
        EXPECT_NE(s.GetModelDefinition(), nullptr);
        EXPECT_EQ(s.GetTraceSize(), c.traceSize);
        EXPECT_EQ(s.GetCycleFilter(), c.cycleFilter);
        // These three words start as 1, 0, 0 on the parallel buses too, so they are not part of
        // the table.
        EXPECT_EQ(s.GetPcieWord(0), 1u);
        EXPECT_EQ(s.GetPcieWord(1), 0u);
        EXPECT_EQ(s.GetPcieWord(2), 0u);
        EXPECT_EQ(s.GetName(), "Analyzer Setup");
        EXPECT_EQ(s.GetNotes(), "You can add your personal notes here!");
        // Has to stop the test on a mismatch, since the loop below uses the sub-setup index to
        // read c.subSetups.
        ASSERT_EQ(s.GetSubSetupCount(), static_cast<int>(c.subSetups.size()));
        // A sub-setup index outside the range gives null on either side. Event pattern indexes
        // behave differently: there a bad index falls back to pattern 0.
        EXPECT_EQ(s.GetSubSetup(s.GetSubSetupCount()), nullptr);
        EXPECT_EQ(s.GetSubSetup(-1), nullptr);
        for (int i = 0; i < s.GetSubSetupCount(); ++i) {
            const CSubSetup& sub = *s.GetSubSetup(i);
            EXPECT_EQ(sub.GetName(), c.subSetups[static_cast<std::size_t>(i)]);
            // The sampling mode equals the position: on bus 0 TRANSFER is 0, STANDARD is 1 and
            // CLOCK is 2.
            EXPECT_EQ(sub.GetSamplingMode(), i);
            EXPECT_EQ(sub.GetBusType(), c.bus);
            EXPECT_EQ(Names(sub), c.events);
            for (int e = 0; e < sub.GetEventPatternCount(); ++e) {
                EXPECT_EQ(sub.GetEventPattern(e)->GetPacketType(), c.packetTypes[static_cast<std::size_t>(e)]);
                EXPECT_GT(sub.GetEventPattern(e)->GetFieldCount(), 0);
                // Only the parallel buses' "Anything" is locked.
                EXPECT_EQ(sub.GetEventPattern(e)->IsEditable(), e != 0 || c.bus == 100);
            }
            // Guards the unchecked use of sequencers 0 and 1 in the lines that follow.
            ASSERT_EQ(sub.GetSequencerCount(), 2);
            EXPECT_EQ(sub.GetSequencer(0)->GetName(), "Single Event");
            EXPECT_TRUE(sub.GetSequencer(0)->IsSingleEvent());
            EXPECT_EQ(sub.GetSequencer(1)->GetName(), "Sequencer");
            EXPECT_FALSE(sub.GetSequencer(1)->IsSingleEvent());
            // The back pointer must name the sub-setup inside this setup, also after New has
            // returned the setup by value.
            EXPECT_EQ(sub.GetSequencer(0)->GetOwner(), &sub);
        }
    }
}

// Bus code 2 gives a setup without a model or sub-setups. Lookups that go through sub-setup 0 must
// then answer null, so callers have to test the result before using it.
TEST_F(SetupModel, NoModelNoSubSetups)
{
    CSetup s = New(2);
    EXPECT_EQ(s.GetSubSetupCount(), 0);
    EXPECT_EQ(s.GetModelDefinition(), nullptr);
    EXPECT_EQ(s.GetSequencer(0, 0), nullptr);
    EXPECT_EQ(s.GetEventPattern(0, 0), nullptr);
    EXPECT_EQ(s.GetField(0, 0, 0), nullptr);
}

// The rows all edit the same sub-setup and run in table order, so each one relies on what the
// accepted edits before it left behind. Moving or removing a row can change the result of later
// ones.
TEST_F(SetupModel, EventEdits)
{
    CSetup s = New(0);
    CSubSetup& sub = *s.GetSubSetup(0);
    // Taken before any edit, so it stays 9 while the list grows. Rows that need the current end
    // ask for the count again inside their lambda.
    const int count = sub.GetEventPatternCount();
    // The edit is stored as a function and runs only in the loop below; building the table changes
    // nothing.
    struct Case { const char* what; std::function<bool()> edit; bool ok; };
    // The two insert calls read their index differently. An event pattern takes the given
    // position, so the count itself is valid and appends. A sequencer goes behind the given one:
    // with two present, index 1 is accepted and index 2 refused. Renaming to the present name also
    // differs: it succeeds for an event and fails for a sequencer.
    const Case cases[] = {
        {"insert at the count appends", [&] { return sub.InsertEventPattern(count, "Last", 0); }, true},
        {"insert at count + 1", [&] { return sub.InsertEventPattern(sub.GetEventPatternCount() + 1, "X", 0); }, false},
        {"insert at -1", [&] { return sub.InsertEventPattern(-1, "X", 0); }, false},
        {"insert a taken name", [&] { return sub.InsertEventPattern(1, "PCI3", 0); }, false},
        {"names are case-sensitive", [&] { return sub.InsertEventPattern(1, "pci3", 0); }, true},
        {"rename to its own name", [&] { return sub.RenameEventPattern(2, sub.GetEventPattern(2)->GetName()); }, true},
        {"rename to another's name", [&] { return sub.RenameEventPattern(2, "PCI5"); }, false},
        {"rename past the end", [&] { return sub.RenameEventPattern(sub.GetEventPatternCount(), "Y"); }, false},
        {"delete past the end", [&] { return sub.DeleteEventPattern(sub.GetEventPatternCount(), true); }, false},
        {"rename a sequencer to its own name", [&] { return sub.RenameSequencer(1, "Sequencer"); }, false},
        {"rename a sequencer to another's", [&] { return sub.RenameSequencer(1, "Single Event"); }, false},
        {"rename a sequencer", [&] { return sub.RenameSequencer(1, "Main"); }, true},
        {"insert a sequencer with a taken name", [&] { return sub.InsertSequencer(1, "Main", true, true); }, false},
        {"insert a sequencer past the end", [&] { return sub.InsertSequencer(2, "S", true, true); }, false},
        {"insert a sequencer after the last", [&] { return sub.InsertSequencer(1, "S", true, true); }, true},
        {"delete a sequencer past the end", [&] { return sub.DeleteSequencer(3); }, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.edit(), c.ok) << c.what;
    EXPECT_EQ(sub.GetEventPattern(count + 1)->GetName(), "Last");   // after the one inserted at 1
    EXPECT_EQ(sub.GetEventPattern(1)->GetName(), "pci3");
    // A newly inserted pattern starts with as many fields as pattern 0.
    EXPECT_EQ(sub.GetEventPattern(1)->GetFieldCount(), sub.GetEventPattern(0)->GetFieldCount());
    // Past the end and negative indexes give pattern 0.
    EXPECT_EQ(sub.GetEventPattern(sub.GetEventPatternCount()), sub.GetEventPattern(0));
    EXPECT_EQ(sub.GetEventPattern(-1), sub.GetEventPattern(0));
    // "S" was inserted with index 1 and therefore sits at 2, behind "Main".
    EXPECT_EQ(sub.GetSequencer(2)->GetName(), "S");
    // A sub-setup built directly has no patterns, so there is no pattern 0 to fall back on and the
    // lookup throws.
    CSubSetup empty(0);
    EXPECT_THROW(empty.GetEventPattern(0), std::out_of_range);
}

// Follows one event, PCI3, through the in-use check and a rename. The second argument of
// DeleteEventPattern switches that check on.
TEST_F(SetupModel, UsedEventsAndRenames)
{
    CSetup s = New(0);
    CSubSetup& sub = *s.GetSubSetup(0);
    sub.GetSequencer(0)->SetSingleEventExpression("PCI3");
    // Only the single-event sequencer uses PCI3: deleting it is allowed.
    ASSERT_TRUE(sub.InsertEventPattern(9, "Spare", 0));
    sub.GetSequencer(0)->SetSingleEventExpression("Spare");
    EXPECT_TRUE(sub.DeleteEventPattern(9, true));

    // A copy of the single-event sequencer is an ordinary program using PCI3.
    sub.GetSequencer(0)->SetSingleEventExpression("PCI3");
    // The copy lands behind sequencer 0, at index 1, and takes over the expression that was just
    // set back to PCI3.
    ASSERT_TRUE(sub.InsertSequencer(0, "Copy", true, false));
    CSequencer* copy = sub.GetSequencer(1);
    EXPECT_FALSE(copy->IsSingleEvent());
    EXPECT_NE(copy->GetText().find("PCI3"), std::string::npos);
    // PCI3 is pattern 4, since "Anything" occupies 0 and PCI0 starts at 1. The copy's text names
    // it, which is enough to refuse the delete, and the list must stay as it was.
    EXPECT_FALSE(sub.DeleteEventPattern(4, true));
    EXPECT_EQ(sub.GetEventPattern(4)->GetName(), "PCI3");

    // A rename reaches every sequencer.
    ASSERT_TRUE(sub.RenameEventPattern(4, "Start"));
    EXPECT_EQ(sub.GetEventPattern(4)->GetName(), "Start");
    // Sequencer 0 holds the name as its single-event expression and sequencer 1 in its program
    // text; both must lose the old name and show the new one.
    for (int q : {0, 1}) {
        const std::string text = sub.GetSequencer(q)->GetText();
        EXPECT_EQ(text.find("PCI3"), std::string::npos) << q;
        EXPECT_NE(text.find("Start"), std::string::npos) << q;
    }
    // Without the check a used event goes.
    EXPECT_TRUE(sub.DeleteEventPattern(4, false));
}

// Covers the copy constructor, assignment to itself and assignment to a default-constructed setup.
TEST_F(SetupModel, CopiesAreDeep)
{
    CSetup s = New(100);
    s.SetPcieWord(1, 7);
    s.SetPcieWord(2, 9);
    s.SetExternalInputName(2, "Trig");
    CSetup copy(s);
    EXPECT_EQ(copy.GetPcieWord(1), 7u);
    EXPECT_EQ(copy.GetPcieWord(2), 9u);
    EXPECT_EQ(copy.GetExternalInputName(2), "Trig");
    // The copied sequencer must point at the copy's own sub-setup. A pointer taken over unchanged
    // would still lead into s.
    EXPECT_EQ(copy.GetSequencer(0, 0)->GetOwner(), copy.GetSubSetup(0));
    EXPECT_TRUE(copy.GetSequencer(0, 0)->IsSingleEvent());
    // Renaming in the copy must leave the source's pattern 1 as "PCIe0"; shared patterns would
    // show the new name in both.
    ASSERT_TRUE(copy.GetSubSetup(0)->RenameEventPattern(1, "Changed"));
    EXPECT_EQ(s.GetEventPattern(0, 1)->GetName(), "PCIe0");
    const CSetup& self = copy;   // assignment to itself
    // An assignment that dropped its own sub-setups before reading the source would end up with
    // none here.
    copy = self;
    EXPECT_EQ(copy.GetSubSetupCount(), 1);
    CSetup assigned;
    assigned = s;
    EXPECT_EQ(assigned.GetSequencer(0, 1)->GetOwner(), assigned.GetSubSetup(0));
}

TEST_F(SetupModel, ExternalInputNames)
{
    CSetup s = New(0);
    // Naming input 1 first makes the list two long, with an empty name in slot 0. Reading an
    // unnamed, too high or negative input also gives an empty string.
    s.SetExternalInputName(1, "Strobe");
    EXPECT_EQ(s.GetExternalInputNames().size(), 2u);
    EXPECT_EQ(s.GetExternalInputName(0), "");
    EXPECT_EQ(s.GetExternalInputName(5), "");
    EXPECT_EQ(s.GetExternalInputName(-1), "");
    struct Case { const char* name; const char* expanded; };
    // Only upper-case EXT with a number is replaced, and only if that input has a name. EXT0 is
    // unnamed and EXT2 lies past the list, so both stay as they are. Characters behind the number
    // are dropped: "EXT1x" gives "Strobe".
    for (const Case& c : {Case{"EXT1", "Strobe"}, Case{"EXT0", "EXT0"}, Case{"EXT2", "EXT2"}, Case{"EXT1x", "Strobe"},
                          Case{"EXT", "EXT"}, Case{"AD", "AD"}, Case{"ext1", "ext1"}})
        EXPECT_EQ(s.ExpandExtFieldName(c.name), c.expanded) << c.name;
}

TEST_F(SetupModel, FieldEditsInAllPatterns)
{
    CSetup s = New(0);
    CSubSetup& sub = *s.GetSubSetup(0);
    const int fields = sub.GetEventPattern(0)->GetFieldCount();
    // The definition already belongs to field 0, so the insert below also shows that one
    // definition may appear twice in a pattern.
    CFieldDefinition* d = sub.GetEventPattern(0)->GetField(0)->GetDefinition();
    // The field count itself is the last valid position and appends; one more is refused.
    EXPECT_FALSE(sub.InsertFieldIntoAll(fields + 1, d));
    ASSERT_TRUE(sub.InsertFieldIntoAll(fields, d));
    for (const CEventPattern* p : *sub.GetEventPatterns())
        EXPECT_EQ(p->GetFieldCount(), fields + 1);
    // Moves the appended field from the last position to the front. The reset afterwards must
    // bring the count back to the original, which removes the extra field.
    EXPECT_TRUE(sub.MoveFieldInAll(fields, 0));
    sub.ResetFieldLayout();
    for (const CEventPattern* p : *sub.GetEventPatterns())
        EXPECT_EQ(p->GetFieldCount(), fields);
    EXPECT_FALSE(sub.RemoveFieldFromAll(fields + 3));
}

TEST(SetupBusTypes, Conversions)
{
    using setup::BoardBusType;
    using setup::SetupBusType;
    // Setup and board codes number the buses differently: 0 and 1 agree, but setup 3 is board 2
    // and setup 100 is board 4.
    struct Case { int setup; int board; };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 2}, Case{100, 4}}) {
        ASSERT_TRUE(setup::SetupBusTypeFromCode(c.setup));
        EXPECT_EQ(static_cast<int>(*setup::SetupBusTypeFromBoard(c.board)), c.setup);
        EXPECT_EQ(static_cast<int>(setup::BoardBusTypeFromSetup(c.setup)), c.board);
    }
    // 2 and 4 are valid board codes but not setup codes, so mixing up the two numberings is caught
    // here.
    for (int bad : {2, 4, 5, 200, -1})
        EXPECT_FALSE(setup::SetupBusTypeFromCode(bad)) << bad;
    // 3 is the reverse case, a setup code that no board uses.
    for (int bad : {3, 5, 6, -1})
        EXPECT_FALSE(setup::SetupBusTypeFromBoard(bad)) << bad;
    // This direction has no empty result; an unknown setup code gives Undefined instead.
    EXPECT_EQ(setup::BoardBusTypeFromSetup(2), BoardBusType::Undefined);
    EXPECT_EQ(setup::BoardBusTypeFromSetup(200), BoardBusType::Undefined);
}

} // namespace
