#pragma once
// The firmware's diagnostic trace: one routine for every module.
// Lines go to the program's diagnostic log at debug level when the
// environment variable QB_SIM_TRACE is set to a non-empty value other than
// "0"; otherwise they are dropped.

namespace sim {

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool TraceEnabled();

} // namespace sim
