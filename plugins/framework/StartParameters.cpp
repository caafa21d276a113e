/*
 * Keeps the start parameters for the whole process: the bus type and serial flag as atomics, the
 * three folders as strings behind one mutex.
 */
#include "plugins/framework/StartParameters.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace sim {
namespace {

std::atomic<int> g_busType{0};
std::atomic<bool> g_useMacSerial{false};

struct Folders {
    std::mutex lock;
    std::string analyzer, checker, statistics;
};

Folders& TheFolders()
{
    // Built on first use, so it is ready even for a caller that runs during static initialisation.
    static Folders folders;
    return folders;
}

} // namespace

std::string CutFolder(const char* folder)
{
    if (!folder)
        return {};
    // Reads at most 511 characters, so a longer text needs no terminator within that range.
    return std::string(folder, strnlen(folder, kFolderCapacity - 1));
}

void SetStartParameters(int busType, bool useMacSerial, const char* analyzerFolder,
                        const char* checkerFolder, const char* statisticsFolder)
{
    g_busType.store(busType);
    g_useMacSerial.store(useMacSerial);
    Folders& f = TheFolders();
    // Covers the folders only; the two atomics above can be seen with their new values before the
    // folders change.
    std::lock_guard<std::mutex> lock(f.lock);
    f.analyzer = CutFolder(analyzerFolder);
    f.checker = CutFolder(checkerFolder);
    f.statistics = CutFolder(statisticsFolder);
}

int StartBusType() { return g_busType.load(); }
bool StartUseMacSerial() { return g_useMacSerial.load(); }

std::string AnalyzerFolder()
{
    std::lock_guard<std::mutex> lock(TheFolders().lock);
    // The returned copy is made before the lock is released, so a later SetStartParameters cannot
    // change it.
    return TheFolders().analyzer;
}

std::string CheckerFolder()
{
    std::lock_guard<std::mutex> lock(TheFolders().lock);
    return TheFolders().checker;
}

std::string StatisticsFolder()
{
    std::lock_guard<std::mutex> lock(TheFolders().lock);
    return TheFolders().statistics;
}

} // namespace sim
