#pragma once
// The serial trace file of a benchmark size (one data packet each, so the
// data display has rows), written once to /tmp and shared by the serial
// grid, packet display and window benchmarks.

#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string SerialBenchFile(std::uint32_t packets)
{
    const std::string path = "/tmp/qb-serial-grid-bench-" + std::to_string(packets) + ".str";
    if (!std::filesystem::exists(path)) {
        qbtest::RegisterBusModels();
        if (!qbtest::WriteBigSerialTraceFile(path, packets, 4096, true))
            std::abort();
    }
    return path;
}
