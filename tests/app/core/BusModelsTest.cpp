// The program's bus models are found by bus type once registered.

#include "app/BusModels.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"

#include <gtest/gtest.h>

TEST(BusModels, RegisteredByBusType)
{
    app::RegisterBusModels();
    struct Case { int busType; const char* name; int samplingModes; };
    for (const Case& c : {Case{0, "PCI", 3}, Case{1, "PCI-X", 3}, Case{3, "VME", 2}, Case{100, "PCIe", 1}}) {
        SCOPED_TRACE(c.busType);
        CModelDefinition* m = model::GetModelDefinition(c.busType);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetBusType(), c.busType);
        EXPECT_EQ(m->GetSamplingModeCount(), c.samplingModes);
    }
    EXPECT_EQ(model::GetModelDefinition(2), nullptr);
    EXPECT_EQ(model::GetModelDefinition(200), nullptr);
    // The same objects for the program's lifetime.
    CModelDefinition* pci = model::GetModelDefinition(0);
    app::RegisterBusModels();
    EXPECT_EQ(model::GetModelDefinition(0), pci);
}
