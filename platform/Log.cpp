// Diagnostic log: stderr or an installed sink, one line at a time.
#include "platform/Log.h"

#include "platform/Text.h"

#include <pthread.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace plat {
namespace {

std::mutex& LogMutex()
{
    static std::mutex* mutex = new std::mutex;   // outlives every static user
    return *mutex;
}

// Callers hold LogMutex() while they use the returned reference. An empty sink means stderr.
LogSink& LogCurrentSink()
{
    static LogSink* sink = new LogSink;
    return *sink;
}

// A sink that logs from inside itself must not dead-lock on the log mutex.
thread_local bool tlsInsideSink = false;

const char* LogLevelPrefix(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

void LogWriteToStderr(LogLevel level, const std::string& text)
{
    char name[32] = {};
    if (pthread_getname_np(pthread_self(), name, sizeof name) != 0)
        name[0] = '\0';
    // A thread without a name, or a failed name query, shows as "?": "[?] error: text".
    std::string line = Format("[%s] %s: ", LogLevelPrefix(level), name[0] ? name : "?");
    line += text;
    if (line.empty() || line.back() != '\n')
        line += '\n';
    // One fwrite for the whole line keeps it in one piece, even when a nested call from a sink
    // writes without the log mutex.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

void Log(LogLevel level, const std::string& text)
{
    if (tlsInsideSink) {
        LogWriteToStderr(level, text);
        return;
    }
    // Held while the sink runs, so sink calls from different threads do not overlap. A sink must
    // not call SetLogSink, which takes the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(LogMutex());
    LogSink& sink = LogCurrentSink();
    if (!sink) {
        LogWriteToStderr(level, text);
        return;
    }
    tlsInsideSink = true;
    // An exception stops here, so it cannot skip the reset of tlsInsideSink, which would send this
    // thread's later lines to stderr.
    try {
        sink(level, text);
    } catch (...) {
        LogWriteToStderr(LogLevel::Error, "log sink threw; line was: " + text);
    }
    tlsInsideSink = false;
}

void LogF(LogLevel level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    Log(level, text);
}

LogSink SetLogSink(LogSink sink)
{
    // Waits for a running sink call to end, so the previous sink is idle when it is handed back.
    std::lock_guard<std::mutex> lock(LogMutex());
    LogSink previous = std::move(LogCurrentSink());
    LogCurrentSink() = std::move(sink);
    return previous;
}

} // namespace plat
