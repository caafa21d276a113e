// Trace Count over the simulator's recorded sample traces, as qb-simdata
// writes them: every record of the file goes through the count, and the
// figures are compared with a count of the bus cycles written out here.

#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "support/BusModels.h"
#include "tools/simdata/SampleTraceScript.h"
#include "tools/simdata/SimDataFiles.h"
#include "trace/parallel/TraceCountJob.h"
#include "trace/parallel/TraceCountReport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The records of a trace file image (sample bytes, then the 64-bit time).
class FileSource : public ITraceCountSource {
public:
    FileSource(const std::vector<std::uint8_t>& image, std::size_t first, std::uint32_t count)
        : image_(image), first_(first), count_(count) {}
    bool Read(std::uint32_t index, std::uint8_t* buffer, SampleWords& words, std::uint32_t& kind) override
    {
        if (index >= count_)
            return false;
        const std::size_t size = simdata::kSampleWidth + 8;
        std::memcpy(buffer, image_.data() + first_ + index * size, size);
        words = SampleWords(reinterpret_cast<const std::uint32_t*>(buffer), size / 4);
        kind = 0;
        return true;
    }
    bool MayRetry() override { return false; }

private:
    const std::vector<std::uint8_t>& image_;
    std::size_t first_;
    std::uint32_t count_;
};

// The figures a count line gives: its number without the unit.
double Value(const std::vector<TraceCountLine>& lines, const std::string& type, const std::string& item)
{
    std::string chart;
    for (const TraceCountLine& l : lines) {
        if (!l.type.empty())
            chart = l.type;
        if (chart == type && l.item == item)
            return std::strtod(l.value.c_str(), nullptr);
    }
    ADD_FAILURE() << "no line " << type << " / " << item;
    return -1;
}

struct Counted {
    std::vector<TraceCountLine> lines;
    simdata::TraceScript script;
};

// Trace Count over the whole of a recorded trace file (From the first line
// to the last, relative to the trigger as the dialog's range is).
Counted CountSampleTrace(int bus, int mode)
{
    qbtest::RegisterBusModels();
    Counted c;
    c.script = simdata::BuildTraceScript(bus, mode, simdata::kTriggerMiddle, simdata::kDefaultSamples);
    const simdata::TraceScript& s = c.script;
    const std::vector<std::uint8_t> image = simdata::TraceFileImage(s);
    const std::uint32_t n = std::uint32_t(s.samples.size());
    std::uint32_t firstRecord = 0;
    std::memcpy(&firstRecord, image.data() + 58, 4);
    FileSource source(image, firstRecord, n);
    CModelDefinition* m = model::GetModelDefinition(bus == simdata::kVme ? 3 : bus);
    EXPECT_NE(m, nullptr);
    if (!m)
        return c;
    TraceCountParameters p;
    p.trigger = s.trigger;
    p.from = -std::int32_t(s.trigger);
    p.to = std::int32_t(n - 1 - s.trigger);
    p.period = s.timeBase;
    p.modeValue = mode;
    EXPECT_EQ(RunTraceCount(*m, p, source, {}), TraceCountEnd::kDone);
    c.lines = BuildTraceCountLines(*m, mode);
    return c;
}

// The live statistics of the simulator: its chart samples of the bus and
// sampling mode over ten seconds, added up. Utilization in percent, the
// rate in MByte/s.
struct Live {
    double utilization = 0;
    double rate = 0;
};
Live LiveStatistics(int bus, int kind)
{
    const simdata::ChartScript chart = simdata::BuildChartScript(bus, kind, 100);
    double total = 0, busy = 0, bytes = 0, period = 0;
    for (const auto& c : chart.samples) {
        period = double(c[0]);
        total += double(c[1]);
        busy += double(c[16]);   // Transactions (PCI, PCI-X), DTB (VME)
        const std::size_t first = bus == simdata::kVme ? 36 : 20;   // the bytes by bus level or owner
        for (std::size_t k = first; k < first + 5; ++k)
            bytes += double(c[k]);
    }
    return Live{100.0 * busy / total, bytes * 1e6 / (total * period)};
}

// The VME sample traces: the bytes and the rate are those of the data
// transfers the cycles made (32-bit transfers acknowledged with DTACK*),
// counted here from the cycles as the script wrote them; the cycles that
// ended without data (the bus errors) are the Retry/BErr share of the
// blocks; the rate lies near the simulator's live statistics.
TEST(SampleTraceCount, VmeCountsTheDataTransfersOfTheRecordedCycles)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode == 0 ? "state sampling" : "timing sampling");
        const Counted c = CountSampleTrace(simdata::kVme, mode);
        const simdata::TraceScript& s = c.script;
        ASSERT_FALSE(s.tags.empty());
        std::uint64_t transfers = 0, blocks = 1, empty = 0;   // the stretch before the first cycle: a block without data
        bool withData = true;
        if (!s.tags[0].start)
            withData = false;
        for (std::size_t p = 0; p < s.tags.size(); ++p) {
            if (s.tags[p].start && p > 0) {
                empty += withData ? 0 : 1;
                ++blocks;
                withData = false;
            }
            if (s.tags[p].dataPhase) {
                ++transfers;
                withData = true;
            }
        }
        empty += withData ? 0 : 1;
        const double bytes = 4.0 * double(transfers);
        const double micros = double(s.times.back() - s.times.front()) / 1e6;
        const double rate = bytes / micros;
        ASSERT_GT(transfers, 1000u);
        const Live live = LiveStatistics(simdata::kVme, mode);
        if (mode == 0) {
            EXPECT_EQ(Value(c.lines, "Transfer Rate per Bus Level", "Bytes Transferred"), bytes);
            EXPECT_NEAR(Value(c.lines, "Transfer Rate per Bus Level", "Total"), rate, 0.006);
            EXPECT_NEAR(Value(c.lines, "Transfer Rate per Transfer Type", "Total"), rate, 0.006);
            const double failed = Value(c.lines, "Block Length Distribution", "Retry/BErr");
            EXPECT_NEAR(failed, 100.0 * double(empty) / double(blocks), 0.006);
            EXPECT_LT(failed, 10.0) << "a bus where most cycles end well, as the live statistics count it";
            // Within half of the live rate either way.
            EXPECT_GT(rate, live.rate / 2);
            EXPECT_LT(rate, live.rate * 1.5);
        } else {
            const double utilization = Value(c.lines, "Bus Utilization", "Utilization");
            EXPECT_GT(utilization, 20.0);
            EXPECT_LT(utilization, 95.0);
            EXPECT_NEAR(utilization, live.utilization, 30.0);
        }
    }
}

// Every shipped sample trace counts plausible bus traffic: bytes moved, a
// rate below what the bus can carry and a utilization between idle and
// full; the table of the count beside the live statistics is printed.
TEST(SampleTraceCount, EverySampleTraceCountsPlausibleTraffic)
{
    const char* busName[] = {"PCI", "PCI-X", "VME"};
    std::printf("%-6s %-5s | %-7s %-9s %-8s | %-7s %-9s\n", "bus", "mode", "util %", "MByte/s", "bytes", "live %",
                "live MB/s");
    for (int bus : {simdata::kPci, simdata::kPcix, simdata::kVme}) {
        for (int mode = 0; mode < simdata::SamplingModeCount(bus); ++mode) {
            SCOPED_TRACE(std::string(busName[bus]) + " mode " + std::to_string(mode));
            const Counted c = CountSampleTrace(bus, mode);
            const bool vme = bus == simdata::kVme;
            const bool hasRate = !vme || mode == 0;
            const bool hasUtilization = !vme || mode == 1;
            const double rate = hasRate ? Value(c.lines, vme ? "Transfer Rate per Bus Level" : "Transfer Rate", "Total") : -1;
            const double bytes =
                hasRate ? Value(c.lines, vme ? "Transfer Rate per Bus Level" : "Transfer Rate", "Bytes Transferred") : -1;
            const double utilization = hasUtilization ? Value(c.lines, "Bus Utilization", "Utilization") : -1;
            const Live live = LiveStatistics(bus, mode);
            std::printf("%-6s %-5d | %7.2f %9.2f %8.0f | %7.2f %9.2f\n", busName[bus], mode, utilization, rate, bytes,
                        live.utilization, live.rate);
            // A 32-bit bus at the recorded clock (15 ns PCI, PCI-X; 10 ns VME) moves at most 4 bytes a clock.
            const double most = 4.0 * 1e6 / simdata::SampleClockPeriod(bus);
            if (hasRate) {
                EXPECT_GT(bytes, 0);
                EXPECT_GT(rate, most / 20);
                EXPECT_LT(rate, most);
            }
            if (hasUtilization) {
                EXPECT_GT(utilization, 20.0);
                EXPECT_LT(utilization, 100.0);
            }
        }
    }
}

} // namespace
