#pragma once
// Shared pieces of the analyzer setup tests: the bus models registered as
// the program does at start, and a new setup per bus.

#include "setup/analyzer/CSetup.h"
#include "support/BusModels.h"

#include <gtest/gtest.h>

namespace setuptest {

class Fixture : public ::testing::Test {
protected:
    void SetUp() override { qbtest::RegisterBusModels(); }
    static CSetup New(int bus)
    {
        CSetup s;
        s.InitForBus(bus, 0);
        return s;
    }
};

} // namespace setuptest
