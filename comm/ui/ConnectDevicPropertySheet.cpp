/*
 * Hosts the device pages in one sheet and coordinates rescans between them. StartRescan locks the
 * buttons and posts a request to the message bus; OnRescanDone ends that state and refreshes the
 * active page. The pages share the sheet's facade and host name cache. SetComInterface supplies
 * the facade and may add the remote page, which is built in any case.
 */
#include "comm/ui/ConnectDevicPropertySheet.h"

#include "comm/CommDispatcher.h"
#include "comm/ScanInfo.h"
#include "comm/ui/ConnectDevicePropPage.h"
#include "comm/ui/DeviceRowText.h"
#include "comm/ui/DialogSettings.h"
#include "comm/ui/FixedDevicePropPage.h"
#include "comm/ui/HostNameCache.h"
#include "comm/ui/RemoteControlDevicPropPage.h"
#include "platform/MessageBus.h"
#include "platform/SettingsStore.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QPushButton>

CConnectDevicPropertySheet::CConnectDevicPropertySheet(const std::string& caption, QWidget* parent, int firstPage)
    : uikit::PropertySheet(QString::fromStdString(caption), parent, firstPage),
      hostNames_(std::make_unique<CHostNameCache>()),
      devices_(std::make_unique<CConnectDevicePropPage>(*this)),
      fixed_(std::make_unique<CFixedDevicePropPage>(*this)),
      remote_(std::make_unique<CRemoteControlDevicPropPage>(*this)) {
    setObjectName(QStringLiteral("ConnectDevicPropertySheet"));
    AddPage(devices_.get());
    AddPage(fixed_.get());
    SetStateKey(plat::SettingsStore::User(), commui::DialogSettingsKey(kSettingsSection));
    resize(720, 420);
}

CConnectDevicPropertySheet::~CConnectDevicPropertySheet() {
    // The tab widget must not delete the pages the sheet owns.
    for (int i = PageCount() - 1; i >= 0; --i) Page(i)->setParent(nullptr);
    // The pages stop listening first; then the cache stops its worker without
    // waiting for a lookup that hangs.
    remote_.reset();
    fixed_.reset();
    devices_.reset();
    hostNames_.reset();
}

void CConnectDevicPropertySheet::SetComInterface(ICOMInterface* com, bool withRemotePage) {
    com_ = com;
    // The page is added once, however often this is called, and a later call with false does not
    // remove it.
    if (withRemotePage && !withRemotePage_) AddPage(remote_.get());
    withRemotePage_ = withRemotePage_ || withRemotePage;
}

int CConnectDevicPropertySheet::DoModal() { return uikit::RunModal(*this); }

std::uint16_t CConnectDevicPropertySheet::GetSelectedDevice() const { return devices_->GetChosenDevice(); }

void CConnectDevicPropertySheet::OnInitDialog() {
    ShowApplyButton(QStringLiteral("Rescan"));
    // When the sheet opens on another page the buttons start disabled; the Devices page enables
    // them in its OnSetActive.
    EnableButtons(GetActivePage() == devices_.get());
}

void CConnectDevicPropertySheet::StartRescan() {
    EnableButtons(false);
    (bus_ ? *bus_ : plat::MessageBus::Main()).Post(plat::WM_COMMAND, kCmdConnectSheetRescan, 0);
    rescanning_ = true;
}

void CConnectDevicPropertySheet::OnRescanDone() {
    // Cleared before the refresh, because the Devices page keeps its old rows while IsRescanning
    // is true.
    rescanning_ = false;
    if (GetActivePage() == devices_.get()) {
        devices_->PostRefresh();
        // On the other pages the buttons are not touched here. Switching to the Devices page
        // enables them.
        EnableButtons(true);
    } else if (GetActivePage() == fixed_.get()) {
        fixed_->Refresh();
    } else if (GetActivePage() == remote_.get()) {
        remote_->Refresh();
    }
}

void CConnectDevicPropertySheet::accept() {
    // The check applies to the Devices page alone; OK on another page goes straight to the base
    // class.
    if (GetActivePage() == devices_.get() && devices_->GetCheckedRow() < 0) {
        // With a device connected, OK without a checked row disconnects it.
        bool connected = false;
        for (const auto& d : devices_->Devices()) connected = connected || commui::IsActive(*d);
        if (!connected) {
            uikit::MessageBox(kNothingCheckedText, windowTitle().toStdString(), uikit::MB_ICONINFORMATION, this);
            return;
        }
    }
    uikit::PropertySheet::accept();
}

void CConnectDevicPropertySheet::EnableButtons(bool enable) {
    ApplyButton()->setEnabled(enable);
    OkButton()->setEnabled(enable);
    CancelButton()->setEnabled(enable);
}
