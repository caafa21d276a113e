#pragma once
// The settings version rule: settings written by another program version
// (or marked "Delete") are removed at start-up, keeping only the workspace
// file name and the internal-release switch.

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
    // Writes "Version" at exit: "Delete" when a reset was asked for, else the program version.
    static bool WriteVersion(plat::SettingsStore& store, bool resetAtNextStart);
};

} // namespace app
