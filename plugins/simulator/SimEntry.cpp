// The library's entry: the single-instance guard taken at load and the one
// export. A second load of the library, in this process (another copy) or
// in another process, while the guard is held is refused: its
// GetSimInterface returns null, so the program has no simulator of this
// generation.

#include "plugins/simulator/Simulator.h"

#include "platform/Log.h"
#include "platform/NamedLock.h"

#include <new>

namespace {

plat::NamedLock* g_instanceLock = nullptr;
bool g_loadRefused = true;

__attribute__((constructor)) void OnLibraryLoad()
{
    g_instanceLock = new (std::nothrow) plat::NamedLock("halvarex_sim_mutex_qb5");
    g_loadRefused = !g_instanceLock || !g_instanceLock->TryAcquire();
    if (g_loadRefused)
        plat::Log(plat::LogLevel::Warning, "halvarexsim25x: another copy of the simulator is loaded; load refused");
}

__attribute__((destructor)) void OnLibraryUnload()
{
    if (g_instanceLock && g_instanceLock->IsHeld())
        g_instanceLock->Release();
    delete g_instanceLock;
    g_instanceLock = nullptr;
}

} // namespace

extern "C" __attribute__((visibility("default"))) ISimInterface* GetSimInterface(ISimObserver* observer)
{
    if (g_loadRefused)
        return nullptr;
    return new (std::nothrow) sim::CSimulator(observer);
}
