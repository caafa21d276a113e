#pragma once
// The crash handler and the error reports: when the program faults (SIGSEGV,
// SIGBUS, SIGFPE, SIGILL, SIGABRT), and when a connected instrument reports
// a failure (reply 37), ERRORLOG.TXT is written into the log folder and the
// crash report program ErrorHandling/QuorbitCrashReport is started with five
// arguments: its own path, the program's path, the version, the mode ("0"
// crash, "2" device failure) and "0x%8.8X" of the exception code (crash) or
// "%8.8X" of the device's address (device failure).
//
// Everything the signal handler needs is prepared by InstallCrashHandler:
// paths, user, system texts, the reporter's argument list and the fallback
// text. Inside the handler only async-signal-safe calls run (no heap, no
// locks, no stdio, no localtime): files are created with open(2) and written
// with write(2); the reporter is started with _Fork and execve. A crash also
// writes CRASH.DMP, the program's own dump: "QB5DUMP\0", then sections of a
// 32-bit tag, a 64-bit length and the bytes: 1 siginfo_t, 2 the mcontext
// general registers, 3 the text of /proc/self/maps, 4 a 64-bit address and
// up to 1 MiB of the stack from the stack pointer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace app {

struct CrashHandlerConfig {
    std::string programPath;      // empty: the running executable
    std::string logFolder;        // ends in '/'; empty: crash::GetLogFolderPath()
    std::string reporterPath;     // empty: <program folder>/ErrorHandling/QuorbitCrashReport
    std::string supportAddress;   // empty: the setting (crash::GetSupportAddress)
};

// Prepares the report state, makes the log folder (every missing level) and
// installs the handler for the five signals on an alternate stack of the
// calling (main) thread; worker threads get theirs from plat::WorkerThread.
// Called again it prepares anew (the log folder after the "Log" setting
// changed). The handler makes the folder's missing levels again when it is
// gone by the time of a report.
bool InstallCrashHandler(const CrashHandlerConfig& config = {});
// The preparation alone, without installing the handler (the device
// failure report needs only this; tests use it).
void PrepareCrashReport(const CrashHandlerConfig& config);
// The log folder changed: prepares its paths and the fallback text again
// and makes the folder.
void SetCrashReportLogFolder(const std::string& logFolder);

// The report state (static stores of 63, 127 and 8191 characters; longer
// texts are cut).
void SetCrashReportVersion(const char* text);
void SetCrashReportStatus(const char* text);
void SetCrashReportHwInfo(const char* text);
void SetCrashReportHiddenMode(bool on);
std::string GetCrashReportStatus();   // the stored connection status text
// The main frame's destructor has begun: later crashes pass without a report.
void SetCrashReportFrameGone();

// The system information lines of the crash report, from "%s, run by %s."
// to "%d MBytes user address space free." (for the problem report).
std::string FormatSystemInformationLines();

// The connection status text every report carries: "%s (Change Status: %s,
// Type: %s, Serial number: %s)" with the state's name ("Unconnected" 0,
// "Connected" 1, "Reconnected" 2, else "Undefined").
std::string FormatCrashStatusText(int state, const std::string& change, const std::string& type,
                                  const std::string& serial);
// Line breaks of a text as CR LF (a lone LF becomes CR LF).
std::string WithCrLf(const std::string& text);

// The device failure report (GUI thread, every time): true when the crash
// report program was started. Uses its own buffers, so a crash on another
// thread does not mix into it.
bool WriteDeviceFailureReport(std::uint32_t code, std::uint32_t address);

// The texts shown when the crash report program cannot be started.
std::string ReportFallbackText(bool deviceFailure);

// The exception code names, also for device failure codes.
const char* DescribeExceptionCode(std::uint32_t code);
// The exception code of a signal: SIGSEGV 0xC0000005, SIGFPE by si_code,
// SIGILL 0xC000001D (0xC0000096 for privileged ones), SIGBUS 0xC0000006
// (0x80000002 for a misaligned access), SIGABRT 0x40000015.
std::uint32_t ExceptionCodeOfSignal(int signo, int siCode);

// The operating system's name and version text (uname and os-release),
// prepared at install; false before.
bool GetOsVersionText(std::string& name, std::string& version);

// True while the handler runs on some thread (for allocation hooks in tests).
bool CrashHandlerRunning();

// The PRETTY_NAME of an os-release text (its quotes and escapes undone, as
// a shell reads the assignment); "" without one.
std::string OsReleasePrettyName(std::string_view text);

} // namespace app
