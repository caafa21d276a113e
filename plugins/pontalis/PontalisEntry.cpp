// The library's entry: the single-instance guard taken at load and the one
// export. A second load of the library while the guard is held (another
// copy in this process, or another process) is refused: its
// GetPontalisInterface returns null, so the program has no host exerciser.

#include "plugins/pontalis/Pontalis.h"

#include <new>

namespace {

bool g_loadRefused = true;

__attribute__((constructor)) void OnLibraryLoad() { g_loadRefused = !pontalis::AcquireInstanceLock(); }

} // namespace

extern "C" __attribute__((visibility("default"))) IPontalisInterface* GetPontalisInterface(void* observer)
{
    if (g_loadRefused)
        return nullptr;
    return new (std::nothrow) pontalis::CPontalis(static_cast<ISimObserver*>(observer));
}
