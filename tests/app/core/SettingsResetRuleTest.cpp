#include "app/AppVersion.h"
#include "app/SettingsResetRule.h"
#include "app/TestEnv.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

namespace {

constexpr const char* kRoot = "Software\\TRELAX\\Quorbit5";
constexpr const char* kOld = "Software\\TRELAX\\Quorbit";

struct ResetCase {
    const char* name;
    std::optional<std::string> version;       // nullopt: no "Version" value
    std::string workspace;                    // WorkSpace\FileName of this generation
    std::uint32_t internal;                   // Settings\IsInternalRelease of this generation
    std::string oldWorkspace;                 // ... of the older generation
    std::uint32_t oldInternal;
    bool expectReset;
    std::optional<std::string> expectWorkspace;
    std::optional<std::uint32_t> expectInternal;
};

class SettingsResetRuleTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(SettingsResetRuleTest, KeepsOnlyWhatTheRuleKeeps) {
    const ResetCase& c = GetParam();
    qbtest::TestEnv env;
    plat::SettingsStore& s = env.Store();
    if (c.version) s.SetString(kRoot, "Version", *c.version);
    if (!c.workspace.empty()) s.SetString(std::string(kRoot) + "\\WorkSpace", "FileName", c.workspace);
    s.SetDword(std::string(kRoot) + "\\Settings", "IsInternalRelease", c.internal);
    s.SetDword(std::string(kRoot) + "\\CustomizeMiscellaneous", "RecentFiles", 4);
    s.SetBinary(std::string(kRoot) + "\\CustomizeWorkspaceState\\Bars", "State", "ab", 2);
    if (!c.oldWorkspace.empty()) s.SetString(std::string(kOld) + "\\WorkSpace", "FileName", c.oldWorkspace);
    s.SetDword(std::string(kOld) + "\\Settings", "IsInternalRelease", c.oldInternal);

    const std::string before = s.ExportText(kRoot);
    const auto result = app::CSettingsResetRule::Apply(s);
    const std::string after = s.ExportText(kRoot);
    std::cout << "---- " << c.name << " before:\n" << before << "---- after:\n" << after;

    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.reset, c.expectReset);
    if (!c.expectReset) {
        EXPECT_EQ(before, after);
        return;
    }
    EXPECT_FALSE(s.ValueExists(kRoot, "Version"));
    EXPECT_FALSE(s.ValueExists(std::string(kRoot) + "\\CustomizeMiscellaneous", "RecentFiles"));
    EXPECT_FALSE(s.KeyExists(std::string(kRoot) + "\\CustomizeWorkspaceState"));
    EXPECT_EQ(s.GetString(std::string(kRoot) + "\\WorkSpace", "FileName"), c.expectWorkspace);
    EXPECT_EQ(s.GetDword(std::string(kRoot) + "\\Settings", "IsInternalRelease"), c.expectInternal);
    // The older generation's key is only read.
    EXPECT_TRUE(s.KeyExists(std::string(kOld) + "\\Settings"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsResetRuleTest,
    ::testing::Values(
        ResetCase{"same version", "5.40.000", "/w/a.wsp", 1, "", 0, false, {}, {}},
        ResetCase{"older version", "5.30.000", "/w/a.wsp", 1, "/old/b.wsp", 0, true, "/w/a.wsp", 1u},
        ResetCase{"older version, nothing to keep", "5.30.000", "", 0, "", 0, true, std::nullopt, std::nullopt},
        ResetCase{"no version: a file made by hand is kept", std::nullopt, "/w/a.wsp", 0, "/old/b.wsp", 2, false, {}, {}},
        ResetCase{"Delete forces the reset", "Delete", "/w/a.wsp", 0, "", 0, true, "/w/a.wsp", std::nullopt}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// No version and no internal-release switch of this generation: the older
// generation's non-zero one is carried over, nothing is deleted and its
// workspace file name is not taken.
TEST(SettingsResetRule, NoVersionKeepsEverythingAndCarriesTheOlderSwitch) {
    qbtest::TestEnv env;
    plat::SettingsStore& s = env.Store();
    s.SetDword(std::string(kRoot) + "\\Communication", "DiscoveryScope", 1);
    s.SetString(std::string(kOld) + "\\WorkSpace", "FileName", "/old/b.wsp");
    s.SetDword(std::string(kOld) + "\\Settings", "IsInternalRelease", 2);
    const auto result = app::CSettingsResetRule::Apply(s);
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.reset);
    EXPECT_EQ(s.GetDword(std::string(kRoot) + "\\Communication", "DiscoveryScope"), std::optional<std::uint32_t>(1));
    EXPECT_EQ(s.GetDword(std::string(kRoot) + "\\Settings", "IsInternalRelease"), std::optional<std::uint32_t>(2));
    EXPECT_FALSE(s.ValueExists(std::string(kRoot) + "\\WorkSpace", "FileName"));
    EXPECT_TRUE(s.KeyExists(std::string(kOld) + "\\Settings"));
}

TEST(SettingsVersion, ExitWritesVersionOrDelete) {
    qbtest::TestEnv env;
    ASSERT_TRUE(app::CSettingsResetRule::WriteVersion(env.Store(), false));
    EXPECT_EQ(env.Store().GetString(kRoot, "Version"), std::optional<std::string>("5.40.000"));
    ASSERT_TRUE(app::CSettingsResetRule::WriteVersion(env.Store(), true));
    EXPECT_EQ(env.Store().GetString(kRoot, "Version"), std::optional<std::string>("Delete"));
    EXPECT_TRUE(app::CSettingsResetRule::Apply(env.Store()).reset);
}

} // namespace
