#pragma once
// The reporter's command line and the texts that depend on it.
//
// argv[1] the reporting program's path (untrusted: only its base name is
// used), argv[2] its version text, argv[3] the mode ("%d"), argv[4] the
// exception code or address ("%X", a leading 0x accepted). Fewer than four
// arguments: no report. Later arguments are ignored; a mode or code that
// does not parse (or a code above 32 bits) stays 0.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crash {

struct CrashArguments {
    std::string programPath;
    std::string version;
    int mode = 0;
    std::uint32_t code = 0;
};

std::optional<CrashArguments> ParseCrashArguments(const std::vector<std::string>& argv);
std::optional<CrashArguments> ParseCrashArguments(int argc, const char* const* argv);

int ParseModeText(const std::string& text);
std::uint32_t ParseCodeText(const std::string& text);

std::string CrashTitleText(const CrashArguments& args);
std::string CrashMailSubject(const CrashArguments& args);
bool CrashDumpListed(int mode);

} // namespace crash
