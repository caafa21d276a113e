// The preparation at start: everything the signal handler and the device
// failure report need that is not async-signal-safe to find out (paths,
// user, system texts, the fallback text) and the log folder itself.
#include "app/CrashHandler.h"
#include "app/CrashHandlerReportParts.h"
#include "app/CrashHandlerState.h"

#include "crashreport/LogFolder.h"
#include "platform/Files.h"
#include "platform/SafeWriter.h"
#include "platform/SettingsStore.h"

#include <ctime>
#include <execinfo.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace app::crashdetail {
namespace {

std::string ReadOsReleaseName()
{
    const auto text = plat::ReadFileText("/etc/os-release", 1 << 20);
    return text ? OsReleasePrettyName(*text) : std::string();
}

void PreparePaths(const std::string& logFolder, const std::string& supportAddress)
{
    plat::SafeCopy(g_logFolder, sizeof g_logFolder, logFolder.c_str());
    plat::SafeCopy(g_errorLogPath, sizeof g_errorLogPath, (logFolder + "ERRORLOG.TXT").c_str());
    plat::SafeCopy(g_dumpPath, sizeof g_dumpPath, (logFolder + "CRASH.DMP").c_str());
    std::string text = "The application has encountered a problem and needs to close.\r\n"
                       "The automatic error report failed to start!\r\nPlease send the files:\r\n\t'" +
                       logFolder + "CRASH.DMP'\r\n\t'" + logFolder + "ERRORLOG.TXT'\r\n\t'" + logFolder +
                       "DEVICEMESSAGES.LOG'\r\nto " + supportAddress + ".\r\n\r\nWe are sorry for the inconvenience.";
    plat::SafeCopy(g_fallbackCrash, sizeof g_fallbackCrash, text.c_str());
    // The whole path now, so that the first report on a fresh profile has
    // its folder; the reports make missing levels again (it may be removed
    // meanwhile). A folder that cannot be made shows when a report is written.
    (void)MakeFolderLevels(g_logFolder);
}


} // namespace
} // namespace app::crashdetail

namespace app {

void SetCrashReportLogFolder(const std::string& logFolder) { crashdetail::PreparePaths(logFolder, crashdetail::g_supportAddress); }

void PrepareCrashReport(const CrashHandlerConfig& config)
{
    using namespace crashdetail;
    const std::string program = config.programPath.empty() ? plat::ProgramPath() : config.programPath;
    plat::SafeCopy(g_programPath, sizeof g_programPath, program.empty() ? "Unknown" : program.c_str());
    std::string name = plat::FileNameOf(g_programPath);
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    plat::SafeCopy(g_programName, sizeof g_programName, name.empty() ? "Unknown" : name.c_str());
    const passwd* pw = ::getpwuid(::getuid());
    const char* user = pw && pw->pw_name ? pw->pw_name : ::getenv("USER");
    plat::SafeCopy(g_userName, sizeof g_userName, user && *user ? user : "Unknown");
    utsname un{};
    if (::uname(&un) == 0) {
        const std::string pretty = ReadOsReleaseName();
        plat::SafeCopy(g_osName, sizeof g_osName, (std::string(un.sysname) + (pretty.empty() ? "" : " ") + pretty).c_str());
        plat::SafeCopy(g_osVersion, sizeof g_osVersion, un.release);
        g_osKnown = true;
    }
    g_cpuCount = ::sysconf(_SC_NPROCESSORS_ONLN);
    if (g_cpuCount < 1) g_cpuCount = 1;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local)) g_utcOffset = local.tm_gmtoff;

    g_supportAddress = config.supportAddress.empty() ? crash::GetSupportAddress(plat::SettingsStore::User())
                                                     : config.supportAddress;
    PreparePaths(config.logFolder.empty() ? crash::GetLogFolderPath() : config.logFolder, g_supportAddress);
    const std::string reporter =
        config.reporterPath.empty() ? plat::ProgramFolder() + "ErrorHandling/QuorbitCrashReport" : config.reporterPath;
    plat::SafeCopy(g_reporterPath, sizeof g_reporterPath, reporter.c_str());

    // The unwinder (libgcc_s) is loaded now, not in the handler.
    void* frames[4];
    (void)::backtrace(frames, 4);
}

std::string OsReleasePrettyName(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        constexpr std::string_view kKey = "PRETTY_NAME=";
        if (line.substr(0, kKey.size()) != kKey)
            continue;
        std::string_view value = line.substr(kKey.size());
        if (!value.empty() && value.back() == '\r')
            value.remove_suffix(1);
        // Quoted parts and escapes as a shell reads them; a quote left open
        // runs to the line's end and loses nothing.
        std::string out;
        char quote = 0;
        for (std::size_t i = 0; i < value.size(); ++i) {
            const char c = value[i];
            if (quote == '\'') {
                if (c == '\'')
                    quote = 0;
                else
                    out += c;
            } else if (c == '\\' && i + 1 < value.size() &&
                       (quote == 0 || std::string_view("$\"\\`").find(value[i + 1]) != std::string_view::npos)) {
                out += value[++i];
            } else if (quote == '"') {
                if (c == '"')
                    quote = 0;
                else
                    out += c;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else {
                out += c;
            }
        }
        return out;
    }
    return {};
}

} // namespace app
