#pragma once
// The connect sheet: the devices found or known ("Devices"), the devices
// with a fixed address ("Advanced") and, in debug mode, the devices that
// another host holds ("Remote Control"). The dispatcher runs it modally and
// connects the device chosen on the Devices page.

#include "uikit/PropertySheet.h"

#include <cstdint>
#include <memory>
#include <string>

class ICOMInterface;
class CHostNameCache;
class CConnectDevicePropPage;
class CFixedDevicePropPage;
class CRemoteControlDevicPropPage;
namespace plat { class MessageBus; }

class CConnectDevicPropertySheet : public uikit::PropertySheet {
    Q_OBJECT
public:
    static constexpr const char* kSettingsSection = "ConnectDevicPropertySheet";

    CConnectDevicPropertySheet(const std::string& caption, QWidget* parent = nullptr, int firstPage = 0);
    ~CConnectDevicPropertySheet() override;

    // The facade, and whether the Remote Control page is added; before the sheet is shown.
    void SetComInterface(ICOMInterface* com, bool withRemotePage);
    ICOMInterface* GetComInterface() const { return com_; }
    bool HasRemotePage() const { return withRemotePage_; }
    // Where the rescan request goes (the main bus unless set).
    void SetMessageBus(plat::MessageBus& bus) { bus_ = &bus; }

    int DoModal();
    // The device chosen on the Devices page; 0xFFFF for none.
    std::uint16_t GetSelectedDevice() const;

    void StartRescan();
    void OnRescanDone();
    bool IsRescanning() const { return rescanning_; }
    // Rescan, OK and Cancel together.
    void EnableButtons(bool enable);
    // OK on the Devices page with no row checked and no device connected
    // would connect nothing: the sheet says what to do and stays open.
    void accept() override;
    static constexpr const char* kNothingCheckedText =
        "No device is checked.\nCheck the box in front of the device to connect to, then press OK.\n"
        "Cancel closes without connecting.";

    // The host names of the pages' addresses, looked up while the sheet is open.
    CHostNameCache& HostNames() const { return *hostNames_; }

    CConnectDevicePropPage& DevicesPage() const { return *devices_; }
    CFixedDevicePropPage& AdvancedPage() const { return *fixed_; }
    CRemoteControlDevicPropPage& RemotePage() const { return *remote_; }

protected:
    void OnInitDialog() override;
    void OnApply() override { StartRescan(); }

private:
    // Before the pages: they read these while they are built.
    ICOMInterface* com_ = nullptr;
    plat::MessageBus* bus_ = nullptr;
    bool withRemotePage_ = false;
    bool rescanning_ = false;
    std::unique_ptr<CHostNameCache> hostNames_;   // before the pages, which listen to it
    std::unique_ptr<CConnectDevicePropPage> devices_;
    std::unique_ptr<CFixedDevicePropPage> fixed_;
    std::unique_ptr<CRemoteControlDevicPropPage> remote_;
};
