/*
 * Prepares a dialog once, at its first show: the derived class fills its controls, the size is
 * fitted to them, a widen-only dialog gets its limits, and then the stored placement is restored.
 * Closing saves the placement under the section name held at that time.
 */
#include "setup/ui/CResizableDialog.h"

#include "appbase/FrameServices.h"
#include "uikit/DialogPlacement.h"
#include "uikit/ModalDialog.h"

#include <QGuiApplication>
#include <QScreen>

CResizableDialog::CResizableDialog(std::string section, QWidget* parent) : QDialog(parent), section_(std::move(section))
{
    setSizeGripEnabled(true);
}

int CResizableDialog::DoModal() { return uikit::RunModal(*this); }

void CResizableDialog::AddToolTip(QWidget* control, const QString& text)
{
    // The text is escaped, so a tip such as "<-" shows literally, and pre-wrap keeps its line
    // breaks.
    if (control && appbase::FrameServices().GetDialogToolTips())
        control->setToolTip(QStringLiteral("<p style='white-space:pre-wrap; width:300px'>%1</p>").arg(text.toHtmlEscaped()));
}

void CResizableDialog::showEvent(QShowEvent* event)
{
    if (!initialised_) {
        initialised_ = true;
        OnInitDialog();
        // The smallest size that shows every control whole: an explicit
        // minimum (a window's smallest) would otherwise let the layout's
        // own lapse, and a small or scaled screen cut the controls.
        setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
        adjustSize();
        if (widenOnly_) {
            const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
            const int width = screen ? screen->availableGeometry().width() : QWIDGETSIZE_MAX;
            setMinimumSize(size());
            // Equal smallest and largest heights fix the height. The larger width is taken so that
            // a 900 wide dialog on an 800 wide desktop keeps a valid range.
            setMaximumSize(std::max(width, this->width()), height());
        }
        appbase::IFrameServices& services = appbase::FrameServices();
        // Restored last, as adjustSize would overwrite the stored size.
        uikit::RestoreDialogPlacement(*this, services.GetProfileStore(), services.GetProfileSectionKey(section_));
    }
    QDialog::showEvent(event);
}

void CResizableDialog::done(int result)
{
    // A dialog that was never shown has no placement worth saving.
    if (initialised_) {
        appbase::IFrameServices& services = appbase::FrameServices();
        uikit::SaveDialogPlacement(*this, services.GetProfileStore(), services.GetProfileSectionKey(section_));
    }
    QDialog::done(result);
}
