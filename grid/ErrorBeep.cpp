#include "grid/ErrorBeep.h"

#include <atomic>

namespace grid {

namespace {
std::atomic<ErrorBeepHook> gErrorBeepHook{nullptr};
}

void SetErrorBeepHook(ErrorBeepHook hook) { gErrorBeepHook.store(hook); }

ErrorBeepHook GetErrorBeepHook() { return gErrorBeepHook.load(); }

void ErrorBeep(int kind)
{
    if (ErrorBeepHook hook = gErrorBeepHook.load())
        hook(kind);
}

} // namespace grid
