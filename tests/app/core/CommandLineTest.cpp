/*
 * Runs argument lists through the command line parser and checks both places where results end up.
 * File names, the shell command and the embedded flag stay in the parser object, while the device
 * list path and the extension registration go into the settings object given to its constructor.
 * So the settings must exist first and are read only after parsing.
 */
#include "app/AppSettings.h"
#include "app/QuorbitCommandLineInfo.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

using app::CCommandLineInfo;

struct LineCase {
    std::string args;                          // blank separated
    std::string deviceList;
    std::vector<std::string> files;
    int extensionRegistration;
    CCommandLineInfo::ShellCommand shell;
    bool embedded;
};

class CommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, Parses) {
    const LineCase& c = GetParam();
    app::CAppSettings settings;
    // A preset path tells a missing -c from an empty one: "-c" alone clears the path, no -c leaves
    // "unset".
    settings.SetDeviceListPath("unset");
    app::CQuorbitCommandLineInfo info(settings);
    std::vector<std::string> args;
    for (const std::string& a : plat::Split(c.args, ' '))
        if (!a.empty()) args.push_back(a);
    info.ParseCommandLine(args);
    EXPECT_EQ(settings.GetDeviceListPath(), c.deviceList);
    EXPECT_EQ(info.m_fileNames, c.files);
    EXPECT_EQ(info.m_strFileName, c.files.empty() ? std::string() : c.files.front());
    EXPECT_EQ(settings.GetFileExtensionRegistration(), c.extensionRegistration);
    EXPECT_EQ(info.m_nShellCommand, c.shell);
    EXPECT_EQ(info.m_bRunEmbedded, c.embedded);
}

// The value of -c is attached to it and its letter may have either case, but -vistafileextreg must
// match exactly. Unknown switches are skipped, and a file name turns FileNew into FileOpen.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineTest,
    ::testing::Values(
        LineCase{"-cdevlist.ini a.stp", "devlist.ini", {"a.stp"}, 0, CCommandLineInfo::FileOpen, false},
        LineCase{"-c", "", {}, 0, CCommandLineInfo::FileNew, false},
        LineCase{"-C/etc/q/quorbitcomm.ini", "/etc/q/quorbitcomm.ini", {}, 0, CCommandLineInfo::FileNew, false},
        LineCase{"-vistafileextreg", "unset", {}, 1, CCommandLineInfo::FileNew, false},
        LineCase{"-VistaFileExtReg", "unset", {}, 0, CCommandLineInfo::FileNew, false},
        LineCase{"-Embedding", "unset", {}, 0, CCommandLineInfo::FileNew, true},
        LineCase{"-Unregister", "unset", {}, 0, CCommandLineInfo::AppUnregister, false},
        LineCase{"/home/u/a.stp b.ssp", "unset", {"/home/u/a.stp", "b.ssp"}, 0, CCommandLineInfo::FileOpen, false},
        LineCase{"-dde", "unset", {}, 0, CCommandLineInfo::FileDDE, false},
        LineCase{"-unknown x.trc", "unset", {"x.trc"}, 0, CCommandLineInfo::FileOpen, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
