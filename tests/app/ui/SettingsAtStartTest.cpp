// The settings file at start-up: a file the user wrote by hand is kept, the
// version is on disk as soon as the program is up, and a file the store
// cannot use is told in the window (status log and one box), not only in
// the log. A file of the command line that cannot be opened says why and
// the program starts without it.
#include "app/ui/AppFixture.h"

#include "panes/logs/ui/CStatusLog.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qbtest::AppFixture;
constexpr const char* kAtStartRoot = "Software\\TRELAX\\Quorbit5";

std::string ReadWholeFile(const std::string& path) { return plat::ReadFileText(path).value_or(std::string()); }

class SettingsAtStartTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        showTipAtStart = true;   // the fixture writes nothing into the file; the tip's dialog is cancelled
    }
    // The "Version" value as it stands in the file (a reader of its own).
    std::string VersionOnDisk() const {
        const std::string text = ReadWholeFile(env.Store().FilePath());
        const std::string key = "[Software\\\\TRELAX\\\\Quorbit5]\n\"Version\"=\"";
        const std::size_t at = text.find(key);
        if (at == std::string::npos) return {};
        const std::size_t start = at + key.size();
        return text.substr(start, text.find('"', start) - start);
    }
};

// The README's recipe for the network discovery scope, on a first start.
TEST_F(SettingsAtStartTest, ReadmeRecipeIsKeptAndTheVersionIsWrittenAtStart) {
    const std::string path = env.Store().FilePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "QUORBIT5 SETTINGS 1\n"
                           "[Software\\\\TRELAX\\\\Quorbit5\\\\Communication]\n"
                           "\"DiscoveryScope\"=dword:00000001\n";
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(env.Store().GetDword(std::string(kAtStartRoot) + "\\Communication", "DiscoveryScope"),
              std::optional<std::uint32_t>(1));
    // On disk while the program runs: a crash from here on keeps the settings.
    EXPECT_EQ(VersionOnDisk(), "5.40.000");
    EXPECT_NE(ReadWholeFile(path).find("\"DiscoveryScope\"=dword:00000001"), std::string::npos);
    EXPECT_TRUE(boxes.empty());
}

// The settings a session wrote survive its crash: the next start finds this
// version on disk and keeps them.
TEST_F(SettingsAtStartTest, SettingsOfASessionThatNeverEndedAreKept) {
    env.Store().SetString(kAtStartRoot, "Version", "5.30.000");   // an older version's settings: reset at this start
    env.Store().SetDword(std::string(kAtStartRoot) + "\\CustomizeMiscellaneous", "RecentFiles", 2);
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(env.Store().GetDword(std::string(kAtStartRoot) + "\\CustomizeMiscellaneous", "RecentFiles"),
              std::optional<std::uint32_t>(6));   // the default again
    env.Store().SetDword(std::string(kAtStartRoot) + "\\CustomizeMiscellaneous", "RecentFiles", 3);   // the user's choice
    // The file as the session leaves it when it ends without its exit.
    const std::string crashed = ReadWholeFile(env.Store().FilePath());
    app->Finish();
    app.reset();
    std::ofstream(env.Store().FilePath(), std::ios::binary | std::ios::trunc) << crashed;
    EXPECT_EQ(VersionOnDisk(), "5.40.000");
    ASSERT_TRUE(Start({}));
    EXPECT_EQ(env.Store().GetDword(std::string(kAtStartRoot) + "\\CustomizeMiscellaneous", "RecentFiles"),
              std::optional<std::uint32_t>(3));
}

// What the store cannot use is said once, in a box and the status log, and
// the program starts with default settings.
TEST_F(SettingsAtStartTest, SettingsFileTheStoreCannotUseIsToldInTheWindow) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* cause;
    };
    const Case cases[] = {
        {"damaged", [](const std::string& p) { std::ofstream(p) << "QUORBIT5 SETTINGS 1\n[unterminated\n"; }, " is damaged and is ignored; "},
        {"foreign", [](const std::string& p) { std::ofstream(p) << "Windows Registry Editor Version 5.00\n"; }, " is damaged and is ignored; "},
        {"folder", [](const std::string& p) { std::filesystem::create_directories(p); }, " is not a regular file; "},
        {"oversized",
         [](const std::string& p) {
             std::ofstream(p) << "QUORBIT5 SETTINGS 1\n";
             std::filesystem::resize_file(p, (std::uintmax_t{64} << 20) + 1);
         },
         " is larger than 64 MiB and is ignored; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = env.Store().FilePath();
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        c.make(path);
        boxes.clear();
        ASSERT_TRUE(Start({}));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.rfind("The settings file " + path + c.cause, 0), 0u) << boxes[0].text;
        EXPECT_EQ(boxes[0].type & 0xF0, uikit::MB_ICONWARNING);
        EXPECT_TRUE(Frame()->isVisible());
        ASSERT_NE(Frame()->GetStatusLog(), nullptr);
        int kind = 0;
        EXPECT_TRUE(Frame()->GetStatusLog()->LastLine(&kind).toStdString().ends_with("] " + boxes[0].text))
            << Frame()->GetStatusLog()->LastLine().toStdString();   // after its time
        EXPECT_EQ(kind, 2);   // red
        app->Finish();
        app.reset();
        std::filesystem::remove_all(path, ec);
    }
}

// A file given on the command line that cannot be opened: its box, then the
// program's window as on any start (exit code 0 at the end).
TEST_F(SettingsAtStartTest, CommandLineFileThatCannotBeOpenedLeavesTheProgramRunning) {
    const std::string damaged = env.Path("damaged.sch");
    std::ofstream(damaged) << "not a chart";
    const std::string missing = env.Path("missing.trc");
    ASSERT_TRUE(Start({damaged, missing}));
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "This is not a Statistics Chart file!");
    EXPECT_NE(boxes[1].text.find(missing), std::string::npos) << boxes[1].text;
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_EQ(app->Finish(), 0);
    app.reset();
    EXPECT_EQ(ReadWholeFile(damaged), "not a chart");
}

} // namespace
