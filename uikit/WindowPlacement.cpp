/*
 * Stores Qt's own geometry and bar state blobs under two names of one settings key and applies
 * them again. Restoring needs both values, and neither may be empty, before the window is touched.
 */
#include "uikit/WindowPlacement.h"

#include "platform/SettingsStore.h"

#include <QByteArray>
#include <QMainWindow>

namespace uikit {

namespace {
// restoreState refuses a state saved under another number, so raising this discards stored bar
// layouts.
constexpr int kStateVersion = 1;
constexpr const char* kPlacement = "WindowPlacement";
constexpr const char* kBarState = "BarState";
} // namespace

bool SaveWindowPlacement(const QMainWindow& window, plat::SettingsStore& store, const std::string& key) {
    const QByteArray geometry = window.saveGeometry();
    const QByteArray state = window.saveState(kStateVersion);
    return store.SetBinary(key, kPlacement, geometry.constData(), static_cast<std::size_t>(geometry.size())) &&
           store.SetBinary(key, kBarState, state.constData(), static_cast<std::size_t>(state.size()));
}

// The bars must already exist with their object names, by which Qt matches the saved state.
bool RestoreWindowPlacement(QMainWindow& window, const plat::SettingsStore& store, const std::string& key) {
    auto geometry = store.GetBinary(key, kPlacement);
    auto state = store.GetBinary(key, kBarState);
    if (!geometry || !state || geometry->empty() || state->empty()) return false;
    const QByteArray g(reinterpret_cast<const char*>(geometry->data()), static_cast<qsizetype>(geometry->size()));
    const QByteArray s(reinterpret_cast<const char*>(state->data()), static_cast<qsizetype>(state->size()));
    // Qt checks both blobs; a damaged one is refused without a change.
    bool ok = window.restoreGeometry(g);
    // Standing left of &&, restoreState runs even when the geometry was refused.
    ok = window.restoreState(s, kStateVersion) && ok;
    return ok;
}

} // namespace uikit
