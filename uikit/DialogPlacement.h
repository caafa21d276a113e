#pragma once
// A window's size and position kept under a key of a settings store (the
// program's profile): restored when it first shows, saved when it goes.
// Without a store nothing is kept; a value that does not restore leaves the
// window where it is.

#include <string>

class QWidget;
namespace plat { class SettingsStore; }

namespace uikit {

// The value the placement is kept under, inside the window's key.
inline constexpr const char* kDialogPlacementValue = "WindowPlacement";

// True when a kept placement was applied.
bool RestoreDialogPlacement(QWidget& window, plat::SettingsStore* store, const std::string& key);
void SaveDialogPlacement(const QWidget& window, plat::SettingsStore* store, const std::string& key);

} // namespace uikit
