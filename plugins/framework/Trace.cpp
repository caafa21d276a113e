/*
 * Formats printf-style trace lines and logs them one at a time, or drops them before any
 * formatting when tracing is off.
 */
#include "plugins/framework/Trace.h"

#include "platform/Log.h"
#include "platform/Text.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace sim {
namespace {

std::mutex& TraceLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

bool TraceEnabled()
{
    // Evaluated at the first call and then kept, so changing the variable later has no effect on
    // the running process.
    static const bool enabled = [] {
        const char* value = std::getenv("QB_SIM_TRACE");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return enabled;
}

void Trace(const char* format, ...)
{
    if (!TraceEnabled())
        return;
    va_list args;
    va_start(args, format);
    std::string text = plat::FormatV(format, args);
    va_end(args);
    std::lock_guard<std::mutex> lock(TraceLock());
    plat::Log(plat::LogLevel::Debug, text);
}

} // namespace sim
