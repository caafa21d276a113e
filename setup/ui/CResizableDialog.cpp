#include "setup/ui/CResizableDialog.h"

#include "appbase/FrameServices.h"
#include "platform/SettingsStore.h"
#include "uikit/ModalDialog.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
constexpr const char* kPlacementValue = "WindowPlacement";
}

CResizableDialog::CResizableDialog(std::string section, QWidget* parent) : QDialog(parent), section_(std::move(section))
{
    setSizeGripEnabled(true);
}

int CResizableDialog::DoModal() { return uikit::RunModal(*this); }

void CResizableDialog::AddToolTip(QWidget* control, const QString& text)
{
    if (control && appbase::FrameServices().GetDialogToolTips())
        control->setToolTip(QStringLiteral("<p style='white-space:pre-wrap; width:300px'>%1</p>").arg(text.toHtmlEscaped()));
}

void CResizableDialog::showEvent(QShowEvent* event)
{
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
        adjustSize();
        if (widenOnly_) {
            const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
            const int width = screen ? screen->availableGeometry().width() : QWIDGETSIZE_MAX;
            setMinimumSize(size());
            setMaximumSize(std::max(width, this->width()), height());
        }
        appbase::IFrameServices& services = appbase::FrameServices();
        if (plat::SettingsStore* store = services.GetProfileStore())
            if (auto geometry = store->GetBinary(services.GetProfileSectionKey(section_), kPlacementValue))
                restoreGeometry(QByteArray(reinterpret_cast<const char*>(geometry->data()),
                                           static_cast<qsizetype>(geometry->size())));
    }
    QDialog::showEvent(event);
}

void CResizableDialog::done(int result)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    if (initialised_)
        if (plat::SettingsStore* store = services.GetProfileStore()) {
            const QByteArray geometry = saveGeometry();
            store->SetBinary(services.GetProfileSectionKey(section_), kPlacementValue, geometry.constData(),
                             static_cast<std::size_t>(geometry.size()));
        }
    QDialog::done(result);
}
