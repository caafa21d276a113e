#pragma once
// The trace files of a benchmark run: generated once per size in a folder
// of their own (also the trace cache folder), removed at the run's end.

#include "support/GoldenTraceFile.h"
#include "trace/TraceCacheFiles.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

struct TraceBenchFiles {
    std::string folder;
    TraceBenchFiles()
    {
        char pattern[] = "/tmp/qb-trace-bench-XXXXXX";
        folder = ::mkdtemp(pattern) ? std::string(pattern) + "/" : std::string("/tmp/");
        tracefiles::SetTempFolder(folder);
    }
    ~TraceBenchFiles()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    TraceBenchFiles(const TraceBenchFiles&) = delete;
    TraceBenchFiles& operator=(const TraceBenchFiles&) = delete;
    // A PCI trace file of the given number of samples.
    std::string Path(std::uint32_t samples)
    {
        const std::string path = folder + "bench-" + std::to_string(samples) + ".trc";
        if (!std::filesystem::exists(path) && !qbtest::WriteBigTraceFile(path, samples))
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return path;
    }
    static TraceBenchFiles& Get()
    {
        static TraceBenchFiles files;
        return files;
    }
};
