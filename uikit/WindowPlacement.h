#pragma once
// Window and bar placement of a main window, kept in the settings store as
// two binary values of a settings key.

#include <string>

class QMainWindow;

namespace plat { class SettingsStore; }

namespace uikit {

bool SaveWindowPlacement(const QMainWindow& window, plat::SettingsStore& store, const std::string& key);
// false (and nothing changed) when the key holds no usable placement.
bool RestoreWindowPlacement(QMainWindow& window, const plat::SettingsStore& store, const std::string& key);

} // namespace uikit
