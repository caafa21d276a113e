// qb-simdata <simulator folder> [--samples N] [--chart-samples M]
//            [--pcie-packets P] [--pcie-raw]: writes the recorded traces,
// protocol checker samples, statistics chart samples and configuration scan
// files that the simulated 25x board plays back, the PCI Express traces
// and checker samples of the 27x board (--pcie-raw: as raw trace memory files),
// and beside the simulator folder the program folder's "Example Data/" (one
// example setup and workspace per bus). The output depends only on the options.
//
// qb-simdata --parallel-trace <file.trc> --samples N [--bus PCI|PCIX|VME] [--mode M]
// qb-simdata --serial-trace <file.str> --packets N [--flow-control-share P]
//   write one trace file of any size that the program opens (BigTraceFiles.h).

#include "tools/simdata/BigTraceFiles.h"
#include "tools/simdata/ExampleData.h"
#include "tools/simdata/ScanFiles.h"
#include "tools/simdata/SimDataFiles.h"
#include "platform/Files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool ParseCount(const char* text, std::uint32_t* out)
{
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (!end || *end || end == text || v == 0 || v > 0xFFFFEull)
        return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

// On standard error with status 2 for a wrong command line; on standard
// output with status 0 when asked for.
int Usage(bool asked = false)
{
    std::fprintf(asked ? stdout : stderr,
                 "usage: qb-simdata <simulator folder> [--samples N] [--chart-samples M]"
                 " [--pcie-packets P] [--pcie-raw]\n"
                 "       qb-simdata --parallel-trace <file.trc> --samples N [--bus PCI|PCIX|VME] [--mode M]\n"
                 "       qb-simdata --serial-trace <file.str> --packets N [--flow-control-share P]\n");
    return asked ? 0 : 2;
}

bool ParseBig(const char* text, std::uint64_t limit, std::uint32_t* out)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno || !end || *end || end == text || *text == '-' || v == 0 || v > limit)
        return false;
    *out = static_cast<std::uint32_t>(v);
    return true;
}

// --parallel-trace / --serial-trace: one trace file.
int WriteOneTrace(int argc, char** argv)
{
    const bool serial = std::strcmp(argv[1], "--serial-trace") == 0;
    if (argc < 3 || !*argv[2])
        return Usage();
    std::uint32_t count = 0, mode = 0;
    int bus = simdata::kPci;
    int flowControlShare = -1;
    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[i + 1];
        if (std::strcmp(argv[i], serial ? "--packets" : "--samples") == 0) {
            if (!ParseBig(value, serial ? simdata::kMaxSerialPackets : simdata::kMaxParallelSamples, &count))
                return Usage();
        } else if (!serial && std::strcmp(argv[i], "--bus") == 0) {
            if (std::strcmp(value, "PCI") == 0)
                bus = simdata::kPci;
            else if (std::strcmp(value, "PCIX") == 0)
                bus = simdata::kPcix;
            else if (std::strcmp(value, "VME") == 0)
                bus = simdata::kVme;
            else
                return Usage();
        } else if (serial && std::strcmp(argv[i], "--flow-control-share") == 0) {
            std::uint32_t share = 0;
            if (std::strcmp(value, "0") != 0 && !ParseBig(value, 100, &share))
                return Usage();
            flowControlShare = static_cast<int>(share);
        } else if (!serial && std::strcmp(argv[i], "--mode") == 0) {
            if (std::strcmp(value, "0") != 0 && !ParseBig(value, 2, &mode))
                return Usage();
        } else {
            return Usage();
        }
    }
    if (count == 0)
        return Usage();
    std::string error;
    const bool ok = serial ? simdata::WriteBigSerialTrace(argv[2], count, &error, {}, flowControlShare)
                           : simdata::WriteBigParallelTrace(argv[2], bus, static_cast<int>(mode), count, &error);
    if (!ok) {
        std::fprintf(stderr, "qb-simdata: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
        return Usage(true);
    if (std::strcmp(argv[1], "--parallel-trace") == 0 || std::strcmp(argv[1], "--serial-trace") == 0) {
        try {
            return WriteOneTrace(argc, argv);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "qb-simdata: %s\n", e.what());
            return 1;
        }
    }
    // A folder named like an option is a mistyped option, not a folder to
    // write into.
    if (argv[1][0] == '-' || !argv[1][0])
        return Usage();
    simdata::Options options;
    for (int i = 2; i < argc; ++i) {
        std::uint32_t* target = nullptr;
        if (std::strcmp(argv[i], "--pcie-raw") == 0) {
            options.pcieRaw = true;
            continue;
        }
        if (std::strcmp(argv[i], "--pcie-packets") == 0)
            target = &options.pciePackets;
        else if (std::strcmp(argv[i], "--samples") == 0)
            target = &options.traceSamples;
        else if (std::strcmp(argv[i], "--chart-samples") == 0)
            target = &options.chartSamples;
        if (!target || i + 1 >= argc || !ParseCount(argv[i + 1], target))
            return Usage();
        ++i;
    }
    std::string error;
    try {
        // The examples go beside the simulator folder, into the program folder's "Example Data/".
        std::string simulator = argv[1];
        while (simulator.size() > 1 && simulator.back() == '/')
            simulator.pop_back();
        if (!simdata::WriteSimulatorFiles(argv[1], options, &error) || !simdata::WriteScanFiles(argv[1], &error) ||
            !simdata::WriteExampleData(plat::FolderOf(simulator), &error)) {
            std::fprintf(stderr, "qb-simdata: %s\n", error.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qb-simdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
