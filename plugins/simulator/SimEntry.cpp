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

bool g_loadRefused = true;

// Releases the guard when the library is unloaded (or the process ends).
// Made after the first TryAcquire, so it goes before the lock's own
// process-wide bookkeeping.
struct InstanceLockHolder {
    plat::NamedLock* lock;
    ~InstanceLockHolder()
    {
        if (lock && lock->IsHeld())
            lock->Release();
        delete lock;
    }
};

__attribute__((constructor)) void OnLibraryLoad()
{
    plat::NamedLock* lock = new (std::nothrow) plat::NamedLock("halvarex_sim_mutex_qb5");
    g_loadRefused = !lock || !lock->TryAcquire();
    static InstanceLockHolder holder{lock};
    if (g_loadRefused)
        plat::Log(plat::LogLevel::Warning, "halvarexsim25x: another copy of the simulator is loaded; load refused");
}

} // namespace

extern "C" __attribute__((visibility("default"))) ISimInterface* GetSimInterface(ISimObserver* observer)
{
    if (g_loadRefused)
        return nullptr;
    return new (std::nothrow) sim::CSimulator(observer);
}
