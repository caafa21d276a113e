#pragma once
// A sample reader of the XMC board's counter hardware: the PCI Express
// statistics chart file, whose data start it finds by the start text.

#include "plugins/simulator/common/ChartSampleReader.h"

#include <cstdint>
#include <string>

namespace sim {

class CXmcSampleReader : public CChartSampleReader {
public:
    static constexpr std::uint32_t kCounters = 84;
    // Where the data start lies in a file without the start text.
    static constexpr std::uint64_t kDefaultDataStart = 242;

    // The data start of a chart image: just past the first 27 bytes whose
    // first 26 are those of "STATISTICS CHART DATA START", found in one
    // pass; kDefaultDataStart when no such 27 bytes are there.
    static std::uint64_t FindDataStart(const std::uint8_t* data, std::uint64_t size);

    // Opens the chart file at path: the counter count at the data start D is
    // skipped, M is the u32 at D + 4 and sample 0 lies at D + 8.
    bool OpenChart(const std::string& path);
    std::uint64_t DataStart() const { return dataStart_; }

    // Counter register writes reach the reader, which has no use for them.
    void WriteRegister(std::uint32_t, std::uint32_t) {}

private:
    std::uint64_t dataStart_ = 0;
};

} // namespace sim
