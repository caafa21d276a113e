/*
 * Sorts the arguments into switches and file names and settles on one shell command. Both
 * ParseCommandLine forms end in ParseParam, one call per argument in order, and results add to
 * what the members already hold.
 */
#include "app/CommandLineInfo.h"

#include "platform/Text.h"

namespace app {

void CCommandLineInfo::ParseCommandLine(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" is too short to be a switch and is taken as a file name.
        const bool isSwitch = arg.size() > 1 && arg[0] == '-';
        ParseParam(isSwitch ? arg.substr(1) : arg, isSwitch, i + 1 == args.size());
    }
}

void CCommandLineInfo::ParseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // A null entry becomes an empty argument, which ParseParam drops.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    ParseCommandLine(args);
}

void CCommandLineInfo::ParseParam(const std::string& param, bool isSwitch, bool /*isLast*/) {
    if (isSwitch) {
        if (plat::EqualsNoCase(param, "dde")) m_nShellCommand = FileDDE;
        else if (plat::EqualsNoCase(param, "Embedding")) m_bRunEmbedded = true;
        else if (plat::EqualsNoCase(param, "Automation")) m_bRunAutomated = true;
        else if (plat::EqualsNoCase(param, "Unregister") || plat::EqualsNoCase(param, "Unregserver"))
            m_nShellCommand = AppUnregister;
        else if (plat::EqualsNoCase(param, "Register") || plat::EqualsNoCase(param, "Regserver"))
            m_nShellCommand = AppRegister;
        // Every other switch is ignored.
        return;
    }
    if (param.empty()) return;
    m_fileNames.push_back(param);
    if (m_strFileName.empty()) {
        m_strFileName = param;
        // The first file turns only the default command into FileOpen; after "-dde" the command
        // stays FileDDE. A command switch after the file still replaces FileOpen.
        if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
    }
}

} // namespace app
