#pragma once
// Shared pieces of the statistics setup tests: the bus models registered as
// the program does at start, and a new setup per bus.

#include "statistics/model/CStatisticsSetup.h"
#include "support/BusModels.h"

#include <gtest/gtest.h>

namespace statstest {

class Fixture : public ::testing::Test {
protected:
    void SetUp() override { qbtest::RegisterBusModels(); }
    static CStatisticsSetup New(int bus, std::uint32_t capability = 0)
    {
        CStatisticsSetup s;
        s.InitForBus(bus, capability);
        return s;
    }
};

} // namespace statstest
