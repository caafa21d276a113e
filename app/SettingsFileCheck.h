#pragma once
// What is wrong with the settings file, told to the user at start-up: the
// store itself only logs it, and starts with empty settings.

#include <string>

namespace plat { class SettingsStore; }

namespace app {

struct SettingsFileProblem {
    enum class Kind { None, NotRegular, Unreadable, TooLarge, Damaged };
    Kind kind = Kind::None;
    std::string text;   // one sentence naming the file and the cause; "" for None
};

// Looks at the store's file without blocking on it (a FIFO or a device is
// never opened). A missing file is no problem.
SettingsFileProblem CheckSettingsFile(const plat::SettingsStore& store);

} // namespace app
