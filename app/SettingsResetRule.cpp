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

    // Without a version of this generation, the two kept values come from the older one.
    const bool noVersion = result.storedVersion.empty();
    CProfile readFrom(store, noVersion ? kOlderSettingsRoot : kSettingsRoot);
    const std::string workspace = readFrom.GetString("WorkSpace", "FileName", "");
    const std::uint32_t internalRelease = readFrom.GetInt("Settings", "IsInternalRelease", 0);

    if (store.KeyExists(kSettingsRoot) && !store.DeleteKey(kSettingsRoot)) {
        plat::Log(plat::LogLevel::Error, "Settings reset: the settings file cannot be written: " + store.FilePath());
        result.ok = false;
        return result;
    }
    result.reset = true;

    CProfile profile(store, kSettingsRoot);
    if (!noVersion && !workspace.empty()) result.ok &= profile.WriteString("WorkSpace", "FileName", workspace);
    if (internalRelease != 0) result.ok &= profile.WriteInt("Settings", "IsInternalRelease", internalRelease);
    plat::LogF(plat::LogLevel::Info, "Settings of version \"%s\" reset", result.storedVersion.c_str());
    return result;
}

bool CSettingsResetRule::WriteVersion(plat::SettingsStore& store, bool resetAtNextStart) {
    return store.SetString(kSettingsRoot, kVersionValue, resetAtNextStart ? kVersionDelete : kProgramVersion);
}

} // namespace app
