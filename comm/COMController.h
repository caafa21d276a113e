// Owns everything that talks to devices: the device table, the USB driver
// layer and the scan thread. Its own worker runs the device scans and
// applies their results under the facade's lock.
#pragma once

#include "comm/BasicThread.h"
#include "comm/ComInterfaceContainer.h"
#include "comm/CommConfig.h"
#include "comm/HalvarexUsb.h"
#include "comm/ScanComInterfaceThread.h"
#include "comm/TftpDownload.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CCOMController : public CBasicThread {
public:
    static constexpr const char* kNoProcessText =
        "Severe Error: Could not create communication process.\nApplication will terminate!";
    static constexpr const char* kNoScanProcessText =
        "Could not create process scanning external devices.\nApplication will terminate!";
    static constexpr const char* kUsbDriverText =
        "Error: Unable to initialize Halvarex USB device driver.\nConnection with USB will not work!";

    // facadeLock is the lock of the facade that embeds the controller.
    CCOMController(std::mutex& facadeLock, const CommConfig& config,
                   std::unique_ptr<CHalvarexUsbBackend> usbBackend = nullptr);
    ~CCOMController() override;

    // false when the worker or the scan thread could not be created (the
    // program must then end; the text was reported).
    bool IsOperational() const { return operational_; }
    bool IsUsbAvailable() const { return usb_.IsInitialized(); }

    // The operations of the facade; called with the facade's lock held.
    std::uint16_t AddDevice(const CScanInfo& identity);
    bool SetDeviceName(std::uint16_t id, const std::string& name);
    bool Connect(std::uint16_t id);
    bool Disconnect(std::uint16_t id);
    // The entry's link key and connect failure text (CComInterface).
    bool SetLinkKey(std::uint16_t id, std::vector<std::uint8_t> key);
    bool SetConnectFailure(std::uint16_t id, std::string text);
    std::string GetConnectFailure(std::uint16_t id);
    bool SetKeepAlive(std::uint16_t id, bool on);
    bool SetReconnect(std::uint16_t id, bool on);
    bool GetScanInfo(std::uint16_t id, CScanInfo& out) const;
    bool UpdateDevice(std::uint16_t id, const CScanInfo& identity);
    bool RemoveDevice(std::uint16_t id);
    bool GetDeviceList(std::vector<std::unique_ptr<CScanInfo>>& out) const;
    bool Send(std::uint16_t id, CMessage*& message);
    CMessage* Receive(std::uint16_t id);
    bool StartScan();
    bool CancelScan();
    bool IsScanning() const { return scanning_.load(); }

    CComInterface* Lookup(std::uint16_t id) const { return table_ ? table_->Lookup(id) : nullptr; }
    // The firmware watchdog; null when the configuration has none.
    CTftpDownload* Watchdog() const { return watchdog_.get(); }

protected:
    bool Init() override;
    int Run() override;

private:
    void ReportError(const std::string& text);
    void ProcessScanResults();   // facade lock held

    std::mutex& facadeLock_;
    CommConfig config_;
    bool operational_ = false;
    std::atomic<bool> scanning_{false};
    std::unique_ptr<CComInterfaceContainer> table_;
    CHalvarexUsb usb_;
    CScanComInterfaceThread scanThread_;
    std::shared_ptr<plat::Event> resultsEvent_;
    std::shared_ptr<plat::Event> startEvent_;
    std::shared_ptr<plat::Event> cancelEvent_;
    std::unique_ptr<CTftpDownload> watchdog_;
};
