#pragma once
// The settings version rule: settings written by another program version
// (or marked "Delete") are removed at start-up, keeping only the workspace
// file name and the internal-release switch. Settings without a version
// (a first start, a file written by hand) are kept. The version is written
// right after the rule, so that a crash in this session keeps the settings.

#include <string>

namespace plat { class SettingsStore; }

namespace app {

class CSettingsResetRule {
public:
    struct Result {
        bool reset = false;          // the settings key was deleted
        std::string storedVersion;   // as found ("" when absent)
        bool ok = true;              // false when the store could not be written
    };

    // Applies the rule at start-up.
    static Result Apply(plat::SettingsStore& store);
    // Writes "Version" (at start after Apply, and at exit): "Delete" when a
    // reset was asked for, else the program version.
    static bool WriteVersion(plat::SettingsStore& store, bool resetAtNextStart);
};

} // namespace app
