// The generator's 25x sample traces against the program's own trace file
// reader.

#include "support/BusModels.h"
#include "tools/simdata/SimDataFiles.h"
#include "trace/CTraceFileReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

std::string GeneratedFilesFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qb-simdata-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern + "/" : std::string();
}

// Every trace the generator writes opens in the program's own trace file
// reader, with the script's samples, times, trigger and sampling mode.
TEST(GeneratedTraceFiles, EveryOneOpensInTheProgramsReader)
{
    qbtest::RegisterBusModels();   // as the program does at start
    const std::string folder = GeneratedFilesFolder();
    ASSERT_FALSE(folder.empty());
    simdata::Options options;
    options.traceSamples = 300;
    options.chartSamples = 2;
    options.pciePackets = 200;
    std::string error;
    ASSERT_TRUE(simdata::WriteSimulatorFiles(folder, options, &error)) << error;
    int opened = 0;
    for (int bus = simdata::kPci; bus <= simdata::kVme; ++bus)
        for (int mode = 0; mode < simdata::SamplingModeCount(bus); ++mode)
            for (int trigger : {simdata::kTriggerStart, simdata::kTriggerMiddle, simdata::kTriggerEnd}) {
                const std::string name = simdata::TraceFileName(bus, mode, trigger);
                SCOPED_TRACE(name);
                const simdata::TraceScript script = simdata::BuildTraceScript(bus, mode, trigger, 300);
                CTraceFileReader reader;
                ASSERT_TRUE(reader.Open(folder + name)) << "\"" << reader.GetErrorText() << "\"";
                ++opened;
                const CTraceFileHeader& h = reader.GetHeader();
                EXPECT_EQ(h.GetMainVersion(), 0u);
                EXPECT_EQ(h.GetSubVersion(), 5u);
                EXPECT_EQ(h.GetBusType(), static_cast<std::uint32_t>(bus));
                EXPECT_EQ(h.GetSampleCount(), 300u);
                EXPECT_EQ(h.GetTriggerPosition(), script.trigger);
                EXPECT_EQ(h.GetSamplingMode(), static_cast<std::uint32_t>(mode));
                EXPECT_EQ(h.GetClockPeriod(), script.timeBase);
                EXPECT_EQ(reader.GetTail().runValue1, static_cast<std::uint32_t>(mode));
                EXPECT_GT(reader.GetTail().setup.GetSubSetupCount(), mode);
                std::string tables;
                EXPECT_TRUE(reader.CheckTables(tables)) << tables;
                for (std::uint32_t i : {0u, script.trigger, 299u}) {
                    std::uint8_t record[40];
                    ASSERT_TRUE(reader.ReadRecord(i, record)) << i;
                    EXPECT_EQ(0, std::memcmp(record, script.samples[i].data(), 32)) << i;
                    std::uint64_t time = 0;
                    for (int b = 7; b >= 0; --b)
                        time = (time << 8) | record[32 + b];
                    EXPECT_EQ(time, script.times[i]) << i;
                }
            }
    EXPECT_EQ(opened, 24);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}


} // namespace
