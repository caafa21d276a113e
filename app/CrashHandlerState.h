#pragma once
// The crash handler's prepared state: the texts and paths the signal handler
// and the device failure report write, filled at start (CrashHandlerPrepare)
// and by the setters of CrashHandler.h. Static stores only: the handler reads
// them without locks or heap.

#include <csignal>
#include <cstddef>
#include <string>

namespace app::crashdetail {

inline constexpr std::size_t kPathSize = 4096;

// The report state.
extern char g_version[64];
extern char g_status[128];
extern char g_hwInfo[8192];
extern volatile sig_atomic_t g_hiddenMode;

// Prepared at install.
extern char g_programPath[kPathSize];
extern char g_programName[256];
extern char g_userName[198];
extern char g_osName[256];
extern char g_osVersion[128];
extern bool g_osKnown;
extern long g_cpuCount;
extern long g_utcOffset;   // seconds east of UTC at install
extern char g_logFolder[kPathSize];
extern char g_errorLogPath[kPathSize + 16];
extern char g_dumpPath[kPathSize + 16];
extern char g_reporterPath[kPathSize];
extern char g_fallbackCrash[16384];

extern std::string g_supportAddress;   // only outside the handler

} // namespace app::crashdetail
