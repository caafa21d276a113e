#pragma once
// The program's command-line record: files to open and the standard
// switches. A parameter that starts with '-' is a switch (on this system a
// leading '/' begins a path, so it is never a switch prefix).

#include <string>
#include <vector>

namespace app {

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FileDDE, AppRegister, AppUnregister, FileNothing };

    CCommandLineInfo() = default;
    virtual ~CCommandLineInfo() = default;

    // Parses the arguments after the program name.
    void ParseCommandLine(const std::vector<std::string>& args);
    void ParseCommandLine(int argc, const char* const* argv);

    // One parameter, a switch arriving without its leading '-'.
    virtual void ParseParam(const std::string& param, bool isSwitch, bool isLast);

    ShellCommand m_nShellCommand = FileNew;
    std::string m_strFileName;                 // the first file named
    std::vector<std::string> m_fileNames;      // every file named, in order
    bool m_bRunEmbedded = false;
    bool m_bRunAutomated = false;
};

} // namespace app
