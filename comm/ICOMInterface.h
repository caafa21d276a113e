// The facade through which the program reaches the communication
// controller: every operation takes one lock and forwards. A connect holds
// the lock while the transport opens its link (bounded by the connect
// time-out).
#pragma once

#include "comm/COMController.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ICOMInterface {
public:
    explicit ICOMInterface(const CommConfig& config = {}, std::unique_ptr<CHalvarexUsbBackend> usbBackend = nullptr);
    ~ICOMInterface();
    ICOMInterface(const ICOMInterface&) = delete;
    ICOMInterface& operator=(const ICOMInterface&) = delete;

    std::uint16_t AddDevice(const CScanInfo& identity);
    bool SetDeviceName(std::uint16_t id, const std::string& name);
    bool Connect(std::uint16_t id);
    bool Disconnect(std::uint16_t id);
    // A plug-in board's link key, sent first on every link to the entry.
    bool SetLinkKey(std::uint16_t id, std::vector<std::uint8_t> key);
    // Why the last connect to the entry failed ("" when it did not).
    bool SetConnectFailure(std::uint16_t id, std::string text);
    std::string GetConnectFailure(std::uint16_t id);
    bool SetKeepAlive(std::uint16_t id, bool on);
    bool SetReconnect(std::uint16_t id, bool on);
    bool GetScanInfo(std::uint16_t id, CScanInfo& out);
    bool UpdateDevice(std::uint16_t id, const CScanInfo& identity);
    bool RemoveDevice(std::uint16_t id);
    bool GetDeviceList(std::vector<std::unique_ptr<CScanInfo>>& out);
    // On false the caller keeps the message unless the pointer was cleared.
    bool Send(std::uint16_t id, CMessage*& message);
    CMessage* Receive(std::uint16_t id);
    bool StartScan();
    bool CancelScan();

    // The firmware watchdog: false when there is none or it refused.
    bool EnableWatchdog();
    bool DisableWatchdog();
    bool AbortEmergencyUpload();
    bool StartEmergencyUpload();
    bool IsWatchdogEnabled() const;
    CTftpDownload* Watchdog() const { return controller_.Watchdog(); }
    bool SendReleaseDatagram(const std::uint8_t (&datagram)[16], std::uint32_t address);

    bool IsOperational() const { return controller_.IsOperational(); }
    bool IsUsbAvailable() const { return controller_.IsUsbAvailable(); }

private:
    std::mutex lock_;
    CCOMController controller_;
    std::uint16_t releasePort_;
};
