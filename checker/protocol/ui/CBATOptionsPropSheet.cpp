/*
 * Joins the option pages to a checker document and carries out the result of OK. The constructor
 * presets the mode page from the document's setup, and Run shows the sheet modally. After OK, Run
 * applies the run control, turns the controls into a mode change, stores that in the setup and
 * sends the resulting mode to the device.
 */
#include "checker/protocol/ui/CBATOptionsPropSheet.h"

#include "appbase/FrameServices.h"
#include "checker/protocol/BatCheckTree.h"
#include "checker/protocol/BatLayoutRules.h"
#include "checker/protocol/ui/CBATOptionsControlPropPg.h"
#include "checker/protocol/ui/CBATOptionsOperatingModesPropPg.h"
#include "checker/protocol/ui/CBatDocument.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "platform/SettingsStore.h"
#include "uikit/ModalDialog.h"

#include <QDialog>

namespace pchk {

CBATOptionsPropSheet::CBATOptionsPropSheet(CBatDocument& document, QWidget* parent)
    : uikit::PropertySheet(QStringLiteral("Protocol Checker Options"), parent), document_(document)
{
    setObjectName(QStringLiteral("BATOptionsPropSheet"));
    // modes_ stays null on PCI Express, so users of OperatingModesPage must expect null.
    if (document.Setup().GetBusMode() != kBusPcie) {
        modes_ = new CBATOptionsOperatingModesPropPg(this);
        modes_->SetControls(ControlsOfOperatingMode(document.Setup().GetOperatingMode()));
        AddPage(modes_);
    }
    control_ = new CBATOptionsControlPropPg(this);
    AddPage(control_);
    if (plat::SettingsStore* store = appbase::FrameServices().GetProfileStore())
        SetStateKey(*store, appbase::FrameServices().GetProfileSectionKey("BATOptionsPropSheet"));
}

CBATOptionsPropSheet::~CBATOptionsPropSheet() = default;

bool CBATOptionsPropSheet::Run(CBatDocument& document, QWidget* parent)
{
    CBATOptionsPropSheet sheet(document, parent);
    // Leaving here on Cancel comes before the first write, so neither the workspace, the document
    // nor the device is touched.
    if (uikit::RunModal(sheet) != QDialog::Accepted) return false;
    sheet.control_->Apply();
    // Without the page the masks come from the preset values, so the mode
    // is sent as it is.
    const OperatingModeControls controls =
        sheet.modes_ ? sheet.modes_->Controls() : ControlsOfOperatingMode(document.Setup().GetOperatingMode());
    const OperatingModeChange change = OperatingModeOfControls(controls);
    // The change is passed as a set mask and a clear mask, not as a whole mode value.
    document.Setup().UpdateOperatingMode(change.set, change.clear);
    document.uikit::Document::SetModifiedFlag(true);
    // Read again after the update, so the device gets the same mode that the setup now holds.
    const std::uint32_t mode = document.Setup().GetOperatingMode();
    auto* message = new CMessage(HOST_CMD_PCHK_SETUP, 0, sizeof mode, &mode);
    appbase::FrameServices().SendDeviceMessage(&message);
    delete message;
    return true;
}

} // namespace pchk
