/*
 * Keeps a window's geometry as the bytes Qt's saveGeometry produces and later hands them back to
 * restoreGeometry, which returns false for data it does not recognise.
 */
#include "uikit/DialogPlacement.h"

#include "platform/SettingsStore.h"

#include <QByteArray>
#include <QWidget>

namespace uikit {

bool RestoreDialogPlacement(QWidget& window, plat::SettingsStore* store, const std::string& key)
{
    if (!store) return false;
    const auto geometry = store->GetBinary(key, kDialogPlacementValue);
    // A missing value and an empty one both count as nothing kept, leaving the window untouched.
    if (!geometry || geometry->empty()) return false;
    return window.restoreGeometry(
        QByteArray(reinterpret_cast<const char*>(geometry->data()), static_cast<qsizetype>(geometry->size())));
}

void SaveDialogPlacement(const QWidget& window, plat::SettingsStore* store, const std::string& key)
{
    if (!store) return;
    const QByteArray geometry = window.saveGeometry();
    store->SetBinary(key, kDialogPlacementValue, geometry.constData(), static_cast<std::size_t>(geometry.size()));
}

} // namespace uikit
