#include "app/SettingsResetRule.h"

#include "app/AppVersion.h"
#include "app/Profile.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"

namespace app {

CSettingsResetRule::Result CSettingsResetRule::Apply(plat::SettingsStore& store) {
    Result result;
    result.storedVersion = store.GetString(kSettingsRoot, kVersionValue, "");
    if (result.storedVersion == kProgramVersion) return result;

    if (result.storedVersion.empty()) {
        // No version: a first start, or settings a user wrote by hand (the
        // README's recipe). Nothing is deleted; a non-zero internal-release
        // switch of the older program generation is carried over when this
        // generation has none.
        CProfile older(store, kOlderSettingsRoot);
        const std::uint32_t internalRelease = older.GetInt("Settings", "IsInternalRelease", 0);
        CProfile profile(store, kSettingsRoot);
        if (internalRelease != 0 && !store.ValueExists(std::string(kSettingsRoot) + "\\Settings", "IsInternalRelease"))
            result.ok &= profile.WriteInt("Settings", "IsInternalRelease", internalRelease);
        return result;
    }

    // Written by an older or newer version, or marked "Delete": only the
    // workspace file name and the internal-release switch are kept.
    CProfile readFrom(store, kSettingsRoot);
    const std::string workspace = readFrom.GetString("WorkSpace", "FileName", "");
    const std::uint32_t internalRelease = readFrom.GetInt("Settings", "IsInternalRelease", 0);

    if (store.KeyExists(kSettingsRoot) && !store.DeleteKey(kSettingsRoot)) {
        plat::Log(plat::LogLevel::Error, "Settings reset: the settings file cannot be written: " + store.FilePath());
        result.ok = false;
        return result;
    }
    result.reset = true;

    CProfile profile(store, kSettingsRoot);
    if (!workspace.empty()) result.ok &= profile.WriteString("WorkSpace", "FileName", workspace);
    if (internalRelease != 0) result.ok &= profile.WriteInt("Settings", "IsInternalRelease", internalRelease);
    plat::LogF(plat::LogLevel::Info, "Settings of version \"%s\" reset", result.storedVersion.c_str());
    return result;
}

bool CSettingsResetRule::WriteVersion(plat::SettingsStore& store, bool resetAtNextStart) {
    return store.SetString(kSettingsRoot, kVersionValue, resetAtNextStart ? kVersionDelete : kProgramVersion);
}

} // namespace app
