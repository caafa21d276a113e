#include "plugins/framework/LibraryInstance.h"

#include "platform/Log.h"
#include "platform/NamedLock.h"

#include <new>
#include <string>

namespace sim {

namespace {

// Releases the guard when the library is unloaded (or the process ends).
struct InstanceLockHolder {
    plat::NamedLock* lock;
    ~InstanceLockHolder()
    {
        if (lock && lock->IsHeld())
            lock->Release();
        delete lock;
    }
};

} // namespace

bool AcquireLibraryInstance(const char* lockName, const char* libraryName)
{
    plat::NamedLock* lock = new (std::nothrow) plat::NamedLock(lockName);
    const bool acquired = lock && lock->TryAcquire();
    // Made after the lock's own process-wide state, so destroyed before it.
    static InstanceLockHolder holder{lock};
    if (!acquired && lock && !lock->Problem().empty())
        plat::Log(plat::LogLevel::Error, std::string(libraryName) + ": " + lock->Problem() + "; load refused");
    else if (!acquired)
        plat::Log(plat::LogLevel::Warning, std::string(libraryName) + ": another copy is loaded; load refused");
    return acquired;
}

} // namespace sim
