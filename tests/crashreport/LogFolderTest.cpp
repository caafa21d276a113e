/*
 * Checks that GetLogFolderPath takes the folder from the settings store and otherwise builds a
 * default from XDG_DATA_HOME or the home folder. Each lookup uses its own store file in a
 * temporary folder, so no setting leaks from one case into the next. The environment variable has
 * to be set or removed before the call.
 */
#include "CrashTestSupport.h"

#include "crashreport/LogFolder.h"

#include <gtest/gtest.h>

using namespace crashtest;

namespace {

struct LogFolderCase {
    const char* what;
    bool hasSetting;
    std::string setting;
    std::string expected;   // "" = the default
};

TEST(LogFolder, SettingOrDefault)
{
    TempFolder dir;
    ::setenv("XDG_DATA_HOME", "/data/u", 1);
    const std::string fallback = "/data/u/TRELAX/Quorbit5/Log/";
    // A separator is appended without looking at the end of the text, hence "/srv/logs//" and a
    // bare "/" for an empty value. The limit counts the text before that: "/" and 259 letters make
    // 260 and pass, one more falls back to the default.
    const LogFolderCase cases[] = {
        {"no setting", false, "", fallback},
        {"plain folder", true, "/srv/logs", "/srv/logs/"},
        {"folder with separator", true, "/srv/logs/", "/srv/logs//"},
        {"empty value", true, "", "/"},
        {"260 characters", true, "/" + std::string(259, 'a'), "/" + std::string(259, 'a') + "/"},
        {"261 characters", true, "/" + std::string(260, 'a'), fallback},
        {"300 characters", true, "/" + std::string(299, 'a'), fallback},
    };
    for (const LogFolderCase& c : cases) {
        plat::SettingsStore store(dir.File(std::string(c.what) + ".reg"));
        if (c.hasSetting) {
            ASSERT_TRUE(store.SetString(crash::kLogFolderKey, "Log", c.setting));
        }
        EXPECT_EQ(crash::GetLogFolderPath(store), c.expected) << c.what;
    }
    // A number under the name is no folder text.
    plat::SettingsStore store(dir.File("dword.reg"));
    ASSERT_TRUE(store.SetDword(crash::kLogFolderKey, "Log", 7));
    EXPECT_EQ(crash::GetLogFolderPath(store), fallback);
}

TEST(LogFolder, DefaultUnderHomeWithoutXdgDataHome)
{
    TempFolder dir;
    ::unsetenv("XDG_DATA_HOME");
    plat::SettingsStore store(dir.File("s.reg"));
    EXPECT_EQ(crash::GetLogFolderPath(store), plat::JoinPath(plat::HomeFolder(), ".local/share") + "/TRELAX/Quorbit5/Log/");
    ::setenv("XDG_DATA_HOME", "/data/u/", 1);   // a trailing separator is not doubled
    EXPECT_EQ(crash::GetLogFolderPath(store), "/data/u/TRELAX/Quorbit5/Log/");
}

} // namespace
