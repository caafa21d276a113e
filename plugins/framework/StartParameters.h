#pragma once
// Process-wide start parameters, written by the interface object's Start and
// read by every module.

#include <cstddef>
#include <string>

namespace sim {

constexpr std::size_t kFolderCapacity = 512;   // at most 511 characters, always terminated

struct StartParameters {
    int busType = 0;        // 1 PCI, 2 PCI-X, 3 VME (4: the XMC generation)
    bool useMacSerial = false;
    std::string analyzerFolder;
    std::string checkerFolder;
    std::string statisticsFolder;
};

// Copies a folder text, cut to its first 511 characters.
std::string CutFolder(const char* folder);

void SetStartParameters(int busType, bool useMacSerial, const char* analyzerFolder,
                        const char* checkerFolder, const char* statisticsFolder);
int StartBusType();
bool StartUseMacSerial();
std::string AnalyzerFolder();
std::string CheckerFolder();
std::string StatisticsFolder();

} // namespace sim
