// qb-simdata <simulator folder> [--samples N] [--chart-samples M]
//            [--pcie-packets P] [--pcie-raw]: writes the recorded traces,
// protocol checker samples, statistics chart samples and configuration scan
// files that the simulated 25x board plays back, and the PCI Express traces
// and checker samples of the 27x board (--pcie-raw: as raw trace memory files). The output depends
// only on the options.

#include "tools/simdata/ScanFiles.h"
#include "tools/simdata/SimDataFiles.h"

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

int Usage()
{
    std::fprintf(stderr, "usage: qb-simdata <simulator folder> [--samples N] [--chart-samples M]"
                         " [--pcie-packets P] [--pcie-raw]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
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
        if (!simdata::WriteSimulatorFiles(argv[1], options, &error) || !simdata::WriteScanFiles(argv[1], &error)) {
            std::fprintf(stderr, "qb-simdata: %s\n", error.c_str());
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qb-simdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
