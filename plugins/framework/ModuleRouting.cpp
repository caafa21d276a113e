#include "plugins/framework/MsgInterfaces.h"

#include <atomic>

namespace sim {
namespace {
std::atomic<int> g_debugAccessModule{kModuleControl};
} // namespace

void RouteDebugAccessTo(int module) { g_debugAccessModule.store(module); }

int ModuleForCommand(std::uint32_t command)
{
    if (command == 0 || command > 900)
        return -1;
    if (command == 13)
        return g_debugAccessModule.load();
    if (command == 41 || (command >= 101 && command <= 105) || command == 110 || command == 111 ||
        (command >= 113 && command <= 400))
        return kModuleAnalyzer;
    if (command <= 100)
        return kModuleControl;
    if (command == 106 || command == 107 || (command >= 601 && command <= 800))
        return kModuleStatistics;
    if (command == 108 || command == 109 || command == 112 || (command >= 501 && command <= 600))
        return kModuleExerciser;
    if (command >= 401 && command <= 500)
        return kModuleChecker;
    return kModuleHostLink;   // 801-900
}

} // namespace sim
