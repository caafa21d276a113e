// The crash handler's prepared state and its setters.
#include "app/CrashHandler.h"
#include "app/CrashHandlerState.h"

#include "platform/SafeWriter.h"

namespace app {

namespace crashdetail {

// The report state.
char g_version[64] = "5.40.000";
char g_status[128] = "Unconnected";
char g_hwInfo[8192] = "";
// Of this type so that a signal handler interrupting the setter reads either the old or the new
// value.
volatile sig_atomic_t g_hiddenMode = 0;

// Prepared at install.
char g_programPath[kPathSize] = "Unknown";
char g_programName[256] = "Unknown";
char g_userName[198] = "Unknown";
char g_osName[256] = "";
char g_osVersion[128] = "";
// Set only once uname has succeeded; until then GetOsVersionText gives no texts.
bool g_osKnown = false;
long g_cpuCount = 1;
// 7200 stands for two hours east. WriteTime adds it to UTC, and it keeps its value until the next
// preparation.
long g_utcOffset = 0;   // seconds east of UTC at install
char g_logFolder[kPathSize] = "";
// The 16 extra bytes hold the file name after the longest folder: "ERRORLOG.TXT" takes 12.
char g_errorLogPath[kPathSize + 16] = "";
char g_dumpPath[kPathSize + 16] = "";
char g_reporterPath[kPathSize] = "";
char g_fallbackCrash[16384] = "";

// Kept so that SetCrashReportLogFolder can build the fallback text again without the
// configuration.
std::string g_supportAddress;

} // namespace crashdetail

void SetCrashReportVersion(const char* text) { plat::SafeCopy(crashdetail::g_version, sizeof crashdetail::g_version, text); }
void SetCrashReportStatus(const char* text) { plat::SafeCopy(crashdetail::g_status, sizeof crashdetail::g_status, text); }
void SetCrashReportHwInfo(const char* text) { plat::SafeCopy(crashdetail::g_hwInfo, sizeof crashdetail::g_hwInfo, text); }
std::string GetCrashReportStatus() { return crashdetail::g_status; }
void SetCrashReportHiddenMode(bool on) { crashdetail::g_hiddenMode = on ? 1 : 0; }

bool GetOsVersionText(std::string& name, std::string& version)
{
    using namespace crashdetail;
    // Both strings stay unchanged in this case.
    if (!g_osKnown) return false;
    name = g_osName;
    version = g_osVersion;
    return true;
}

} // namespace app
