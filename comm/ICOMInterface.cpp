/*
 * Serialises access to one communication controller and passes each call's result straight back.
 * Device, message and scan calls share lock_, which is also handed to the controller. Watchdog
 * calls and the release datagram bypass that lock: the former go to the controller's watchdog
 * object, the latter needs only the port stored at construction.
 */
#include "comm/ICOMInterface.h"

#include "comm/ReleaseDatagram.h"

ICOMInterface::ICOMInterface(const CommConfig& config, std::unique_ptr<CHalvarexUsbBackend> usbBackend)
    : controller_(lock_, config, std::move(usbBackend)), releasePort_(config.releasePort)
{
}

ICOMInterface::~ICOMInterface() = default;

// Expands to two statements and must be the whole function body. The return value is built before
// the guard is released, so the forwarded call runs entirely under the lock. std::mutex is not
// recursive: a thread already holding lock_ must not call one of these methods.
#define QB_FACADE(expr)                 \
    std::lock_guard facadeLock(lock_);  \
    return controller_.expr

std::uint16_t ICOMInterface::AddDevice(const CScanInfo& identity) { QB_FACADE(AddDevice(identity)); }
bool ICOMInterface::SetDeviceName(std::uint16_t id, const std::string& name) { QB_FACADE(SetDeviceName(id, name)); }
bool ICOMInterface::Connect(std::uint16_t id) { QB_FACADE(Connect(id)); }
bool ICOMInterface::Disconnect(std::uint16_t id) { QB_FACADE(Disconnect(id)); }
bool ICOMInterface::SetLinkKey(std::uint16_t id, std::vector<std::uint8_t> key) { QB_FACADE(SetLinkKey(id, std::move(key))); }
bool ICOMInterface::SetConnectFailure(std::uint16_t id, std::string text)
{
    QB_FACADE(SetConnectFailure(id, std::move(text)));
}
std::string ICOMInterface::GetConnectFailure(std::uint16_t id) { QB_FACADE(GetConnectFailure(id)); }
bool ICOMInterface::SetKeepAlive(std::uint16_t id, bool on) { QB_FACADE(SetKeepAlive(id, on)); }
bool ICOMInterface::SetReconnect(std::uint16_t id, bool on) { QB_FACADE(SetReconnect(id, on)); }
bool ICOMInterface::GetScanInfo(std::uint16_t id, CScanInfo& out) { QB_FACADE(GetScanInfo(id, out)); }
bool ICOMInterface::UpdateDevice(std::uint16_t id, const CScanInfo& identity) { QB_FACADE(UpdateDevice(id, identity)); }
bool ICOMInterface::RemoveDevice(std::uint16_t id) { QB_FACADE(RemoveDevice(id)); }
bool ICOMInterface::GetDeviceList(std::vector<std::unique_ptr<CScanInfo>>& out) { QB_FACADE(GetDeviceList(out)); }
// The pointer goes through by reference, so the controller can clear the caller's own variable.
bool ICOMInterface::Send(std::uint16_t id, CMessage*& message) { QB_FACADE(Send(id, message)); }
CMessage* ICOMInterface::Receive(std::uint16_t id) { QB_FACADE(Receive(id)); }
bool ICOMInterface::StartScan() { QB_FACADE(StartScan()); }
bool ICOMInterface::CancelScan() { QB_FACADE(CancelScan()); }

#undef QB_FACADE

// The watchdog keeps its own locks; its requests wait a bounded time.
bool ICOMInterface::EnableWatchdog()
{
    CTftpDownload* w = controller_.Watchdog();
    // Only a result of 1 counts as success; a missing watchdog gives false without a call.
    return w && w->EnableWatchdog() == 1;
}
bool ICOMInterface::DisableWatchdog()
{
    CTftpDownload* w = controller_.Watchdog();
    return w && w->DisableWatchdog() == 1;
}
bool ICOMInterface::AbortEmergencyUpload()
{
    CTftpDownload* w = controller_.Watchdog();
    return w && w->AbortUpload() == 1;
}
bool ICOMInterface::StartEmergencyUpload()
{
    CTftpDownload* w = controller_.Watchdog();
    return w && w->StartUpload();
}
bool ICOMInterface::IsWatchdogEnabled() const
{
    const CTftpDownload* w = controller_.Watchdog();
    return w && w->IsEnabled();
}
bool ICOMInterface::SendReleaseDatagram(const std::uint8_t (&datagram)[16], std::uint32_t address)
{
    // The qualified name is needed, since the plain name would find this member instead of the
    // free function.
    return qb::comm::SendReleaseDatagram(datagram, address, releasePort_);
}
