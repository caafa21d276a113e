/*
 * Keeps a dialog's geometry as one binary value in a profile section. Both functions fetch the
 * profile store anew on each call and do nothing when there is none. A restore finds what was
 * saved only if both are given the same section name.
 */
#include "exerciser/commandlist/ui/DialogPlacement.h"

#include "appbase/FrameServices.h"
#include "platform/SettingsStore.h"

#include <QByteArray>
#include <QWidget>

namespace cmdlistui {

namespace {
constexpr const char* kPlacementValue = "WindowPlacement";
}

void RestoreDialogPlacement(QWidget& dialog, const std::string& section) {
    appbase::IFrameServices& services = appbase::FrameServices();
    // With no store or no saved value the dialog keeps the geometry it already has.
    if (plat::SettingsStore* store = services.GetProfileStore())
        if (auto geometry = store->GetBinary(services.GetProfileSectionKey(section), kPlacementValue))
            dialog.restoreGeometry(
                QByteArray(reinterpret_cast<const char*>(geometry->data()), static_cast<qsizetype>(geometry->size())));
}

void SaveDialogPlacement(const QWidget& dialog, const std::string& section) {
    appbase::IFrameServices& services = appbase::FrameServices();
    if (plat::SettingsStore* store = services.GetProfileStore()) {
        const QByteArray geometry = dialog.saveGeometry();
        store->SetBinary(services.GetProfileSectionKey(section), kPlacementValue, geometry.constData(),
                         static_cast<std::size_t>(geometry.size()));
    }
}

} // namespace cmdlistui
