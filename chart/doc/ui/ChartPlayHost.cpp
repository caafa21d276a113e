/*
 * Keeps the installed play host, which it does not own; null until one is installed.
 */
#include "chart/doc/ui/ChartPlayHost.h"

namespace {
IChartPlayHost*& Slot()
{
    static IChartPlayHost* host = nullptr;
    return host;
}
} // namespace

void IChartPlayHost::Install(IChartPlayHost* host) { Slot() = host; }
IChartPlayHost* IChartPlayHost::Get() { return Slot(); }
