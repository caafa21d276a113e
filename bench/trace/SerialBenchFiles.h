#pragma once
// The serial trace file of a benchmark size (one data packet each, so the
// data display has rows), written once to /tmp and shared by the serial
// grid, packet display and window benchmarks. Its tail carries the packet
// columns a trace uploaded from the board starts with (the PCI Express
// model's default fields of view types 1 to 4, as qb-simdata's traces
// hold them), so that every display paints its rows with their cells.

#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// The column sets (view type * 41 + packet type) of an upload's tail:
// each default field as a bound column with only its decode flag (2).
inline std::vector<std::vector<qbtest::GoldenColumn>> SerialUploadColumns(int samplingMode)
{
    std::vector<std::vector<qbtest::GoldenColumn>> sets(5 * 41);
    qbtest::RegisterBusModels();
    const CModelDefinition* pcie = model::GetModelDefinition(CModelDefinition::kBusPcie);
    if (!pcie)
        std::abort();
    for (int v = 1; v <= 4; ++v)
        for (int t = 0; t < 41; ++t)
            if (const CFieldDefinitionArray* defaults = pcie->GetDefaultTraceFields(v, samplingMode, t))
                for (CFieldDefinition* d : *defaults)
                    sets[std::size_t(v) * 41 + std::size_t(t)].push_back({d->GetName(), 2, 1});
    return sets;
}

// WriteBigSerialTraceFile's file with the upload's columns in its tail: the
// writer's tail (empty column sets) is checked to be the file's end and
// replaced. Written beside path and renamed over it when complete.
inline bool WriteSerialBenchTrace(const std::string& path, std::uint32_t packets, std::uint32_t blockPackets,
                                  bool dataPackets)
{
    const std::string part = path + ".part";
    if (!qbtest::WriteBigSerialTraceFile(part, packets, blockPackets, dataPackets))
        return false;
    qbtest::GoldenSerialTrace bare;
    bare.setupBytes = qbtest::GoldenSerialSetupBytes();
    const std::vector<std::uint8_t> bareTail = qbtest::GoldenSerialTailBytes(bare);
    qbtest::GoldenSerialTrace upload = bare;
    upload.columns = SerialUploadColumns(static_cast<int>(bare.samplingMode));
    const std::vector<std::uint8_t> tail = qbtest::GoldenSerialTailBytes(upload);
    const std::uintmax_t size = std::filesystem::file_size(part);
    if (size < bareTail.size())
        return false;
    const std::uintmax_t tailAt = size - bareTail.size();
    std::vector<std::uint8_t> found(bareTail.size());
    std::FILE* f = std::fopen(part.c_str(), "rb");
    const bool read = f && std::fseek(f, static_cast<long>(tailAt), SEEK_SET) == 0 &&
                      std::fread(found.data(), 1, found.size(), f) == found.size();
    if (f)
        std::fclose(f);
    if (!read || found != bareTail)
        return false;
    std::filesystem::resize_file(part, tailAt);
    f = std::fopen(part.c_str(), "ab");
    const bool written = f && std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
    if (!f || std::fclose(f) != 0 || !written)
        return false;
    std::filesystem::rename(part, path);
    return true;
}

inline std::string SerialBenchFile(std::uint32_t packets)
{
    const std::string path = "/tmp/qb-serial-bench-upload-" + std::to_string(packets) + ".str";
    if (!std::filesystem::exists(path)) {
        qbtest::RegisterBusModels();
        if (!WriteSerialBenchTrace(path, packets, 4096, true))
            std::abort();
    }
    return path;
}
