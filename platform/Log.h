#pragma once
// Diagnostic log of the program's own code (not the status log pane).
// Lines go to stderr unless a sink is installed (tests capture them).

#include <functional>
#include <string>

namespace plat {

enum class LogLevel { Debug, Info, Warning, Error };

void Log(LogLevel level, const std::string& text);
void LogF(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

using LogSink = std::function<void(LogLevel, const std::string&)>;
// Replaces the sink (empty: back to stderr); returns the previous one.
LogSink SetLogSink(LogSink sink);

} // namespace plat
