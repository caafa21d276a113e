#pragma once
// Shared pieces of the chart document tests: bus models registered, a
// document on a new setup of a bus, a scratch folder.
#include "chart/doc/CStatisticsSamples.h"
#include "support/BusModels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace charttest {

inline CStatisticsSetup NewSetup(int bus, std::uint32_t counterMode = 0)
{
    qbtest::RegisterBusModels();
    CStatisticsSetup s;
    s.InitForBus(bus, 0);
    s.SetCounterMode(counterMode);
    return s;
}

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qb-chartdoc-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace charttest
