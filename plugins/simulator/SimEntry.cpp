// The library's entry: the single-instance guard taken at load and the one
// export. A second load of the library, in this process (another copy) or
// in another process, while the guard is held is refused: its
// GetSimInterface returns null, so the program has no simulator of this
// generation.

#include "plugins/simulator/Simulator.h"

#include <new>

namespace {

bool g_loadRefused = true;

__attribute__((constructor)) void OnLibraryLoad()
{
    g_loadRefused = !sim::AcquireLibraryInstance("halvarex_sim_mutex_qb5", "halvarexsim25x");
}

} // namespace

extern "C" __attribute__((visibility("default"))) ISimInterface* GetSimInterface(ISimObserver* observer)
{
    if (g_loadRefused)
        return nullptr;
    return new (std::nothrow) sim::CSimulator(observer);
}
