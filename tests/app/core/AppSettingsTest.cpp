/*
 * Checks the settings object, the recent file list and the option tables through their public
 * calls. Most settings tests set a value on a fresh object and read back what is derived from it,
 * with no store behind it. Where folders, the store or the profile are involved, a TestEnv is
 * created first, before the objects that use them. The list tests build on most-recent-first
 * order, and the table test pins sizes and one position.
 */
#include "app/AppSettings.h"
#include "app/Profile.h"
#include "app/ProgramTables.h"
#include "app/RecentFileList.h"
#include "app/TestEnv.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

namespace {

TEST(AppSettings, ProgramFolders) {
    app::CAppSettings s;
    s.SetProgramFolder("/opt/quorbit5");
    // The folder goes in without a final slash and comes back with one; the other folders are
    // built by appending to that form. A slash already there is not doubled, as "/p/" in the help
    // file test shows.
    EXPECT_EQ(s.GetProgramFolder(), "/opt/quorbit5/");
    EXPECT_EQ(s.GetDataFolder(), "/opt/quorbit5/Data/");
    EXPECT_EQ(s.GetSimulatorFolder(), "/opt/quorbit5/Simulator/");
    EXPECT_EQ(s.GetPontalisFolder(), "/opt/quorbit5/Pontalis/");
    EXPECT_EQ(s.GetIpmiDecoderFolder(), "/opt/quorbit5/IpmiDecoder/");
    EXPECT_EQ(s.GetHelpFile(), "/opt/quorbit5/Help/HalvarexPCI.chm");
}

TEST(AppSettings, UserFoldersAreMadeToExist) {
    qbtest::TestEnv env;
    app::CAppSettings s;
    s.SetDocumentsFolder(env.Path("docs/deep"));
    // The flag chooses only the form: false gives the path as set, true adds the final slash. Both
    // missing levels exist once the getter has returned.
    EXPECT_EQ(s.GetDocumentsFolder(false), env.Path("docs/deep"));
    EXPECT_TRUE(plat::FolderExists(env.Path("docs/deep")));
    EXPECT_EQ(s.GetDocumentsFolder(true), env.Path("docs/deep/"));
    // Not even root can make folders under /proc, so the getter yields an empty string instead of
    // an unusable path.
    s.SetLogFolder("/proc/not/allowed");
    EXPECT_EQ(s.GetLogFolder(true), "");
    s.SetTemplatesFolder("");
    EXPECT_EQ(s.GetTemplatesFolder(true), "");
}

TEST(AppSettings, HelpFileByBusKind) {
    app::CAppSettings s;
    s.SetProgramFolder("/p/");
    // Kinds 0 and 1 share the PCI help, 2 and 3 the VME help; a number outside the known kinds,
    // here 9, falls back to PCI.
    const std::pair<int, const char*> cases[] = {{0, "HalvarexPCI.chm"}, {1, "HalvarexPCI.chm"}, {2, "HalvarexVME.chm"},
                                                 {3, "HalvarexVME.chm"}, {4, "HalvarexPCIe.chm"}, {9, "HalvarexPCI.chm"}};
    for (auto [kind, file] : cases) {
        s.SelectHelpFile(kind);
        EXPECT_EQ(s.GetHelpFile(), std::string("/p/Help/") + file) << kind;
    }
}

TEST(AppSettings, ReportTexts) {
    app::CAppSettings s;
    EXPECT_EQ(s.GetDeviceStatus(), "Unconnected");
    s.SetDeviceStatus(7, "Connection lost", "PCI", "1234");
    // The leading word comes from the number, not from the text: 7 is no known status and gives
    // "Undefined", while 2 below gives "Reconnected" although the text says "Connected".
    EXPECT_EQ(s.GetDeviceStatus(), "Undefined (Change Status: Connection lost, Type: PCI, Serial number: 1234)");
    s.SetDeviceStatus(2, "Connected", "VME", "9");
    EXPECT_EQ(s.GetDeviceStatus().rfind("Reconnected (", 0), 0u);
    // Each line end becomes CR LF and the empty line is dropped, so three line feeds give two
    // lines.
    s.SetReportHardwareInfo("line one\n\nline two\n");
    EXPECT_EQ(s.GetReportHardwareInfo(), "line one\r\nline two\r\n");
}

TEST(AppSettings, ResetAtNextStartWritesDeleteAtOnce) {
    qbtest::TestEnv env;
    app::CAppSettings s;
    s.SetResetAtNextStart(0, env.Store());
    EXPECT_FALSE(env.Store().ValueExists("Software\\TRELAX\\Quorbit5", "Version"));
    s.SetResetAtNextStart(1, env.Store());
    EXPECT_EQ(env.Store().GetString("Software\\TRELAX\\Quorbit5", "Version"), std::optional<std::string>("Delete"));
}

TEST(AppSettings, BeepKinds) {
    app::CAppSettings s;
    s.SetBeepSettings(1, 0);
    EXPECT_TRUE(s.ShouldBeep(0));
    EXPECT_FALSE(s.ShouldBeep(1));
    EXPECT_FALSE(s.ShouldBeep(2));
}

TEST(RecentFileList, ResizeKeepsTheMostRecent) {
    app::CRecentFileList list(8);
    for (int i = 1; i <= 8; ++i) list.Add("/d/f" + std::to_string(i));
    const app::CRecentFileList small = list.Resized(4);
    EXPECT_EQ(small.Files(), (std::vector<std::string>{"/d/f8", "/d/f7", "/d/f6", "/d/f5"}));
    // f3 is already listed, and Resized returned a new list, so all eight entries are still here:
    // f3 moves to the front and the count stays eight.
    list.Add("/d/f3");
    EXPECT_EQ(list.Files().front(), "/d/f3");
    EXPECT_EQ(list.Files().size(), 8u);
}

TEST(RecentFileList, SavedAndLoadedThroughTheProfile) {
    qbtest::TestEnv env;
    app::CProfile profile;
    app::CRecentFileList list(4);
    list.Add("/a.stp");
    list.Add("/b.trc");
    ASSERT_TRUE(list.Save(profile));
    // Two entries were saved and the list holds four, so slot 3 is within range: the entry is
    // dropped for its relative path, not for want of room.
    profile.WriteString("Recent File List", "File3", "relative.stp");   // not usable: ignored
    app::CRecentFileList loaded(4);
    loaded.Load(profile);
    EXPECT_EQ(loaded.Files(), (std::vector<std::string>{"/b.trc", "/a.stp"}));
}

TEST(ProgramTables, OptionListCounts) {
    using namespace app::tables;
    EXPECT_EQ(OptionCount(kVmeAddressModifiers), 30u);
    EXPECT_EQ(OptionCount(kVmeAddressModifiersNoBroadcast), 28u);
    EXPECT_EQ(OptionCount(kVmeAddressModifiersSingle), 16u);
    EXPECT_EQ(OptionCount(kVmeCycles), 33u);
    EXPECT_EQ(MasterCommands().size(), 11u);
    EXPECT_EQ(MasterVmeCommands().size(), 11u);
    EXPECT_EQ(LocalCommands().size(), 6u);
    // Position 4 is pinned together with its size list, so an entry inserted ahead of it shows up
    // even where the count is corrected.
    EXPECT_EQ(MasterCommands()[4].name, "DMA");
    EXPECT_EQ(MasterCommands()[4].size, kDmaSizes);
}

} // namespace
