// The editors' accessors forward to the setup and answer missing objects as
// documented: null or empty for sequencers, fields and input names, an
// out-of-range failure for everything else.

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/CSetupInterface.h"
#include "setup/sequencer/CSequencer.h"
#include "support/BusModels.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class SetupInterfaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        qbtest::RegisterBusModels();
        setup.InitForBus(0, 0);
    }
    CSetup setup;
    CSetupInterface options{&setup};
    CEventPatternInterface events{&setup};
};

TEST_F(SetupInterfaces, OptionsReachTheSetup)
{
    EXPECT_EQ(options.GetBusType(), 0);
    EXPECT_EQ(options.GetModelDefinition(), setup.GetModelDefinition());
    EXPECT_EQ(options.GetSubSetupCount(), 3);
    EXPECT_EQ(options.GetSubSetupName(2), "CLOCK");
    EXPECT_EQ(options.GetSamplingMode(1), 1);
    options.SetCycleFilter(0x15);
    options.SetTraceSize(512);
    options.SetTriggerOutputMode(2);
    options.SetRunShowMode(1);
    options.SetExternalInputLatch(0x6);
    options.SetNotes("n");
    options.SetExternalInputName(3, "Gate");
    EXPECT_EQ(setup.GetCycleFilter(), 0x15u);
    EXPECT_EQ(options.GetTraceSize(), 512u);
    EXPECT_EQ(options.GetTriggerOutputMode(), 2);
    EXPECT_EQ(options.GetRunShowMode(), 1);
    EXPECT_EQ(setup.GetLatchMask(), 0x6u);
    EXPECT_EQ(options.GetExternalInputLatch(), 0x6u);
    EXPECT_EQ(options.GetNotes(), "n");
    EXPECT_EQ(setup.GetExternalInputNames().size(), 4u);
    EXPECT_EQ(options.GetExternalInputName(3), "Gate");
    EXPECT_EQ(options.GetExternalInputName(9), "");
    EXPECT_EQ(options.ExpandExtFieldName("EXT3"), "Gate");

    EXPECT_EQ(options.GetSequencer(0, 1), setup.GetSequencer(0, 1));
    EXPECT_EQ(options.GetSequencer(0, 2), nullptr);
    EXPECT_EQ(options.GetSequencer(3, 0), nullptr);
    EXPECT_TRUE(options.InsertSequencer(1, 1, "More", true, true));
    EXPECT_FALSE(options.RenameSequencer(1, 2, "More"));
    EXPECT_TRUE(options.RenameSequencer(1, 2, "Most"));
    EXPECT_TRUE(options.DeleteSequencer(1, 2));
    EXPECT_FALSE(options.DeleteSequencer(1, 2));
    EXPECT_THROW(options.GetSubSetupName(3), std::out_of_range);
    EXPECT_THROW(options.InsertSequencer(-1, 0, "X", false, true), std::out_of_range);
}

TEST_F(SetupInterfaces, EventsReachThePatterns)
{
    EXPECT_EQ(events.GetEventPatternCount(0), 9);
    EXPECT_EQ(events.GetEventPatterns(0), setup.GetSubSetup(0)->GetEventPatterns());
    EXPECT_EQ(events.GetEventPatternName(0, 4), "PCI3");
    EXPECT_EQ(events.GetPacketType(0, 4), 0);
    EXPECT_TRUE(events.IsDontCare(0, 4));
    EXPECT_TRUE(events.InsertEventPattern(0, 9, "Tail", 0));
    EXPECT_FALSE(events.RenameEventPattern(0, 9, "PCI3"));
    EXPECT_TRUE(events.RenameEventPattern(0, 9, "End"));
    EXPECT_TRUE(events.DeleteEventPattern(0, 9, true));

    const int fields = events.GetFieldCount(0, 1);
    ASSERT_GT(fields, 0);
    CFieldDefinitionArray defs;
    EXPECT_TRUE(events.GetFieldDefinitions(0, 1, defs));
    EXPECT_EQ(static_cast<int>(defs.size()), fields);
    EXPECT_EQ(events.GetField(0, 1, 0), setup.GetField(0, 1, 0));
    EXPECT_EQ(events.GetField(0, 1, fields), nullptr);
    EXPECT_EQ(events.GetField(5, 1, 0), nullptr);
    EXPECT_EQ(events.GetFieldDisplayName(0, 1, 0), setup.GetField(0, 1, 0)->GetName());
    EXPECT_EQ(events.GetFieldDefinitionId(0, 1, 0), setup.GetField(0, 1, 0)->GetDefinitionId());
    EXPECT_EQ(events.GetFieldText(0, 1, 0, 0), setup.GetField(0, 1, 0)->GetText(0));
    // The locked "Anything" event answers option word 0.
    EXPECT_EQ(events.GetFieldOptionWord(0, 0, 0), 0u);
    EXPECT_EQ(events.GetFieldOptionWord(0, 1, 0), setup.GetField(0, 1, 0)->GetOptionWord());

    EXPECT_THROW(events.GetEventPatternName(0, 9), std::out_of_range);
    EXPECT_THROW(events.GetFieldText(0, 1, fields, 0), std::out_of_range);
    EXPECT_THROW(events.GetEventPatternCount(3), std::out_of_range);
}

TEST_F(SetupInterfaces, ExternalInputsShowTheirNames)
{
    // A field of the first external input, added to a sampling mode that has one.
    const CModelDefinition& m = *setup.GetModelDefinition();
    int sub = 0;
    while (sub < 3 && !m.FindFieldDefinition(0, sub, "EXT0", 0))
        ++sub;
    ASSERT_LT(sub, 3);
    const int f = events.GetFieldCount(sub, 1);
    ASSERT_TRUE(events.InsertFieldIntoAll(sub, f, m.FindFieldDefinition(0, sub, "EXT0", 0)));
    EXPECT_EQ(events.GetFieldDisplayName(sub, 1, f), "EXT0");
    options.SetExternalInputName(0, "Trigger In");
    EXPECT_EQ(events.GetFieldDisplayName(sub, 1, f), "Trigger In");
    EXPECT_EQ(events.GetField(sub, 1, f)->GetName(), "EXT0");
}

} // namespace
