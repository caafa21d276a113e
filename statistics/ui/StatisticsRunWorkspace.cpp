/*
 * Keeps one process-wide workspace pointer in a function-local static, so Get gives null until
 * Install has been called.
 */
#include "statistics/ui/StatisticsRunWorkspace.h"

namespace stats_ui {

namespace {
IStatisticsRunWorkspace*& Installed()
{
    static IStatisticsRunWorkspace* workspace = nullptr;
    return workspace;
}
} // namespace

IStatisticsRunWorkspace* IStatisticsRunWorkspace::Get() { return Installed(); }
void IStatisticsRunWorkspace::Install(IStatisticsRunWorkspace* workspace) { Installed() = workspace; }

} // namespace stats_ui
