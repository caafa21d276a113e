// The XMC simulator library's entry: the single-instance guard taken at
// load and the one export (see the PCI, PCI-X and VME simulator's entry).

#include "plugins/simulator/board27x/XmcSimulator.h"

#include <new>

namespace {

bool g_xmcLoadRefused = true;

__attribute__((constructor)) void OnXmcLibraryLoad()
{
    g_xmcLoadRefused = !sim::AcquireLibraryInstance("xmc_sim_mutex_qb5", "halvarexsim27x");
}

} // namespace

extern "C" __attribute__((visibility("default"))) ISimInterface* GetSimInterface(ISimObserver* observer)
{
    if (g_xmcLoadRefused)
        return nullptr;
    return new (std::nothrow) sim::CXmcSimulator(observer);
}
