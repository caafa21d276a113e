// qb-firmwaregen <firmware folder>: writes the firmware images that the
// program ships for its simulated boards. qb-firmwaregen --all <folder>
// writes every file of the image tables (for upgrade tests and the
// simulators' flash). The 25x and 27x simulators' main
// images carry each simulator's own firmware version, so the plug-in check
// accepts exactly that plug-in.

#include "comm/FirmwareFolderWriter.h"
#include "comm/FirmwareImageWriter.h"

#include "comm/FirmwareImageReaders.h"
#include "comm/FirmwareImageTables.h"
#include "plugins/simulator/Simulator.h"
#include "plugins/simulator/board27x/XmcSimulator.h"

#include "platform/Files.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--all") {
        qbfw::FirmwareFolderVersions versions;
        versions.main25x[0] = sim::CSimulator::kVersionMajor;
        versions.main25x[1] = sim::CSimulator::kVersionMinor;
        versions.main27x[0] = sim::CXmcSimulator::kVersionMajor;
        versions.main27x[1] = sim::CXmcSimulator::kVersionMinor;
        std::string failed;
        if (!qbfw::WriteFirmwareFolder(argv[2], versions, &failed)) {
            std::fprintf(stderr, "qb-firmwaregen: cannot write %s\n", failed.c_str());
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: qb-firmwaregen [--all] <firmware folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string main25x = plat::JoinPath(folder, PciImageTable()[FIRMWARE_DEST_MAIN]);
    const auto image = qbfw::BuildCeImage(CeImageLoadAddress(kCeImageMain, true), sim::CSimulator::kVersionMajor,
                                          sim::CSimulator::kVersionMinor);
    if (!qbfw::WriteImage(main25x, image)) {
        std::fprintf(stderr, "qb-firmwaregen: cannot write %s\n", main25x.c_str());
        return 1;
    }
    const std::string main27x = plat::JoinPath(folder, XmcImageTable(kProductXmc, 0)[FIRMWARE_DEST_MAIN]);
    const auto image27x = qbfw::BuildCeImage(CeImageLoadAddress(kCeImageMain, false), sim::CXmcSimulator::kVersionMajor,
                                             sim::CXmcSimulator::kVersionMinor);
    if (!qbfw::WriteImage(main27x, image27x)) {
        std::fprintf(stderr, "qb-firmwaregen: cannot write %s\n", main27x.c_str());
        return 1;
    }
    return 0;
}
