// Stored and template forms of the analyzer setup: byte-exact round trips
// per bus, older versions, bad bodies with their messages, and bodies cut
// short; a refused body leaves the setup as it was.

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/SetupFileError.h"
#include "setup/sequencer/CSequencer.h"
#include "support/ArchiveTestSupport.h"
#include "SetupTestSupport.h"
#include "support/BusModels.h"

#include <gtest/gtest.h>

namespace {

class SetupArchive : public setuptest::Fixture {};

// The body's fixed part up to the sub-setups, by hand.
Bytes Head(std::uint32_t version, std::uint32_t bus, std::uint32_t count, std::uint32_t traceSize = 32)
{
    Bytes b;
    b.U32(version).U32(bus).Text("Analyzer Setup").U32(count).U32(0x7F).U32(traceSize).U32(0).U32(0).U32(0);
    b.Text("notes");
    b.b.push_back(0);   // no external-input names (16-bit count)
    b.b.push_back(0);
    return b;
}

std::vector<std::uint8_t> SubSetupBody(CSubSetup& sub) { return Store(sub); }

// Loading the bytes fails with the message and leaves the setup unchanged.
void ExpectRefused(CSetup& s, const std::vector<std::uint8_t>& bytes, const std::string& message)
{
    const std::vector<std::uint8_t> before = Store(s);
    try {
        Load(s, bytes);
        ADD_FAILURE() << "loaded";
    } catch (const setup::SetupFileError& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_EQ(Store(s), before);
}

TEST_F(SetupArchive, RoundTripPerBus)
{
    for (int bus : {0, 1, 3, 100}) {
        SCOPED_TRACE(bus);
        CSetup s = New(bus);
        s.SetExternalInputName(1, "Strobe");
        s.SetNotes("Line 1\r\nLine 2");
        s.SetPcieWord(2, 5);
        const std::vector<std::uint8_t> first = Store(s);
        CSetup loaded;
        Load(loaded, first);
        EXPECT_EQ(Store(loaded), first);
        EXPECT_EQ(loaded.GetBusType(), bus);
        EXPECT_EQ(loaded.GetModelDefinition(), s.GetModelDefinition());
        EXPECT_EQ(loaded.GetSequencer(0, 0)->GetOwner(), loaded.GetSubSetup(0));
        EXPECT_EQ(loaded.GetPcieWord(2), bus == 100 ? 5u : 0u);
        // Every field is bound again.
        for (int i = 0; i < loaded.GetSubSetupCount(); ++i)
            for (const CEventPattern* p : *loaded.GetSubSetup(i)->GetEventPatterns())
                for (const CField* f : p->GetFields())
                    EXPECT_NE(f->GetDefinition(), nullptr);

        // After renaming an event and inserting a sequencer.
        CSubSetup& sub = *loaded.GetSubSetup(0);
        sub.GetSequencer(0)->SetSingleEventExpression(sub.GetEventPattern(2)->GetName());
        ASSERT_TRUE(sub.InsertSequencer(0, "Second", true, false));
        ASSERT_TRUE(sub.RenameEventPattern(2, "Renamed"));
        const std::vector<std::uint8_t> second = Store(loaded);
        CSetup again;
        Load(again, second);
        EXPECT_EQ(Store(again), second);
        EXPECT_NE(again.GetSequencer(0, 1)->GetText().find("Renamed"), std::string::npos);
    }
}

TEST_F(SetupArchive, OlderPcieVersionsTakeDefaultWords)
{
    CSetup s = New(100);
    for (std::uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        Bytes b = Head(version, 100, 1, 256);
        const std::vector<std::uint8_t> sub = SubSetupBody(*s.GetSubSetup(0));
        b.b.insert(b.b.end(), sub.begin(), sub.end());
        CSetup loaded;
        Load(loaded, b.b);
        EXPECT_EQ(loaded.GetPcieWord(0), 1u);
        EXPECT_EQ(loaded.GetPcieWord(1), 0u);
        EXPECT_EQ(loaded.GetPcieWord(2), 0u);
        EXPECT_EQ(loaded.GetSubSetupCount(), 1);
    }
}

TEST_F(SetupArchive, BadBodiesAreRefused)
{
    CSetup pci = New(0);
    std::vector<std::uint8_t> subs;
    for (int i = 0; i < 3; ++i) {
        const std::vector<std::uint8_t> b = SubSetupBody(*pci.GetSubSetup(i));
        subs.insert(subs.end(), b.begin(), b.end());
    }
    auto with = [&](Bytes head, const std::vector<std::uint8_t>& tail) {
        head.b.insert(head.b.end(), tail.begin(), tail.end());
        return head.b;
    };
    std::vector<std::uint8_t> subVersion3 = subs;
    subVersion3[0] = 3;
    CSetup farTrigger = New(0);
    farTrigger.GetSequencer(0, 1)->SetTriggerPosition(101);
    struct Case { const char* what; std::vector<std::uint8_t> bytes; std::string message; };
    const Case cases[] = {
        {"version 0", with(Head(0, 0, 3), subs), setup::kUnknownVersionText},
        {"version 4", with(Head(4, 0, 3), subs), setup::kUnknownVersionText},
        {"sub-setup version 3", with(Head(3, 0, 3), subVersion3), setup::kUnknownVersionText},
        {"bus type 2", with(Head(3, 2, 3), subs), setup::kWrongModelText},
        {"bus type 7", with(Head(3, 7, 3), subs), setup::kUnableToLoadText},
        {"bus type 200", with(Head(3, 200, 3), subs), setup::kUnableToLoadText},
        {"two sub-setups on PCI", with(Head(3, 0, 2), subs), "The setup file holds 2 sub-setups, but the PCI bus has 3."},
        {"trace size 0", with(Head(3, 0, 3, 0), subs), "The trace size 0 K of the setup file is outside 1 to 2048 K."},
        {"trace size past the capacity", with(Head(3, 0, 3, 2049), subs),
         "The trace size 2049 K of the setup file is outside 1 to 2048 K."},
        {"trigger position 101", Store(farTrigger),
         "The trigger position 101% of sequencer \"Sequencer\" is outside 0 to 100%."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSetup s = New(3);
        ExpectRefused(s, c.bytes, c.message);
        CSetup empty;
        ExpectRefused(empty, c.bytes, c.message);
    }
    // The full trace size is taken.
    CSetup s;
    Load(s, with(Head(3, 0, 3, 2048), subs));
    EXPECT_EQ(s.GetTraceSize(), 2048u);
}

TEST_F(SetupArchive, FieldsBindByName)
{
    CSetup s = New(0);
    const CModelDefinition& m = *s.GetModelDefinition();
    // The first sampling mode whose table has both names.
    int mode = 0;
    while (mode < 3 && !(m.FindFieldDefinition(0, mode, "AD[63:0]", 0) && m.FindFieldDefinition(0, mode, "EXT0", 0)))
        ++mode;
    ASSERT_LT(mode, 3);
    CFieldDefinition* ext0 = m.FindFieldDefinition(0, mode, "EXT0", 0);
    CEventPattern& p = *s.GetEventPattern(mode, 1);
    auto named = [](const char* name) {
        auto f = std::make_unique<CField>();
        f->SetName(name);
        return f;
    };
    const int fields = p.GetFieldCount();
    ASSERT_TRUE(p.InsertField(fields, named("AD[31:0]")));
    ASSERT_TRUE(p.InsertField(fields + 1, named("NoSuchField")));
    CSetup loaded;
    Load(loaded, Store(s));
    EXPECT_EQ(loaded.GetField(mode, 1, fields)->GetDefinition()->GetName(), "AD[63:0]");
    EXPECT_EQ(loaded.GetField(mode, 1, fields + 1)->GetDefinition(), ext0);
}

TEST_F(SetupArchive, CutBodiesFailAndChangeNothing)
{
    // VME's is the smallest body; every cut is tried.
    CSetup vme = New(3);
    const std::vector<std::uint8_t> body = Store(vme);
    CSetup target = New(0);
    const std::vector<std::uint8_t> before = Store(target);
    for (std::size_t cut = 0; cut < body.size(); ++cut) {
        std::vector<std::uint8_t> part(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(Load(target, part), plat::ArchiveError) << cut;
    }
    EXPECT_EQ(Store(target), before);
}

TEST_F(SetupArchive, Templates)
{
    for (int bus : {0, 1, 3, 100}) {
        SCOPED_TRACE(bus);
        CSetup s = New(bus);
        // The layout source: pattern 0 on a parallel bus; on PCI Express the
        // first pattern of packet type 1, whose layout pattern 2 shares.
        CEventPattern& source = *s.GetEventPattern(0, bus == 100 ? 1 : 0);
        ASSERT_TRUE(source.MoveField(source.GetFieldCount() - 1, 1));
        const std::vector<std::uint8_t> layout = Store(s, &CSetup::SerializeTemplate);

        CSetup fresh = New(bus);
        const std::string firstName = fresh.GetField(0, 1, 1)->GetName();
        Load(fresh, layout, &CSetup::SerializeTemplate);
        EXPECT_EQ(Store(fresh, &CSetup::SerializeTemplate), layout);
        EXPECT_NE(fresh.GetField(0, 1, 1)->GetName(), firstName);
        EXPECT_EQ(fresh.GetField(0, 1, 1)->GetName(), source.GetField(1)->GetName());
        EXPECT_EQ(fresh.GetField(0, 2, 1)->GetName(), source.GetField(1)->GetName());
        for (const CEventPattern* p : *fresh.GetSubSetup(0)->GetEventPatterns())
            for (const CField* f : p->GetFields())
                EXPECT_NE(f->GetDefinition(), nullptr);

        // A template of another bus changes nothing.
        CSetup other = New(bus == 0 ? 3 : 0);
        const std::vector<std::uint8_t> otherBefore = Store(other);
        try {
            Load(other, layout, &CSetup::SerializeTemplate);
            ADD_FAILURE() << "loaded";
        } catch (const setup::SetupFileError& e) {
            EXPECT_STREQ(e.what(), setup::kTemplateOtherBusText);
        }
        EXPECT_EQ(Store(other), otherBefore);

        // Cut templates fail and change nothing.
        CSetup target = New(bus);
        const std::vector<std::uint8_t> before = Store(target);
        for (std::size_t cut = 0; cut < layout.size(); cut += (bus == 100 ? 7 : 1)) {
            std::vector<std::uint8_t> part(layout.begin(), layout.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_THROW(Load(target, part, &CSetup::SerializeTemplate), plat::ArchiveError) << cut;
        }
        EXPECT_EQ(Store(target), before);
    }
}

TEST_F(SetupArchive, TemplateCounts)
{
    CSetup s = New(0);
    CSetup empty;
    Bytes none;
    none.U32(3).U32(0).U32(0);
    Load(s, none.b, &CSetup::SerializeTemplate);   // an empty template succeeds
    EXPECT_EQ(s.GetSubSetupCount(), 3);
    Bytes tooMany;
    tooMany.U32(3).U32(0).U32(4);
    const std::vector<std::uint8_t> before = Store(s);
    try {
        Load(s, tooMany.b, &CSetup::SerializeTemplate);
        ADD_FAILURE() << "loaded";
    } catch (const setup::SetupFileError& e) {
        EXPECT_STREQ(e.what(), "The setup template holds 4 sub-setups, but this setup has 3.");
    }
    EXPECT_EQ(Store(s), before);
}

} // namespace
