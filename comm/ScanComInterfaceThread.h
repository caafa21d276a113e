// Runs a device scan: lists the USB instruments, runs a network discovery,
// merges both with the copy of the device table it was given, and signals
// the controller when the merged list is ready.
#pragma once

#include "comm/BasicThread.h"
#include "comm/CommConfig.h"
#include "comm/IPBroadcast.h"
#include "comm/ScanInfo.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class CHalvarexUsb;

class CScanComInterfaceThread : public CBasicThread {
public:
    using List = std::vector<std::unique_ptr<CScanInfo>>;

    CScanComInterfaceThread(const CommConfig& config, CHalvarexUsb* usb);
    ~CScanComInterfaceThread() override;

    // Starts the worker; false when it cannot be created.
    bool StartThread();

    // On the controller's thread: takes the copies over and starts a scan;
    // resultsReady is signalled when the scan has ended.
    void BeginScan(std::shared_ptr<plat::Event> resultsReady, List copies);
    bool CancelScan();
    // The merged list (the caller owns the records); false when none is ready.
    bool TakeResults(List& out);
    bool IsScanning() const { return scanning_.load(); }

    // Merge rules; true when the found record updated the known entry.
    static bool MatchIp(const CScanInfo& found, CScanInfo& known);
    static bool MatchUsb(CScanInfo& found, CScanInfo& known);
    // Merges found into known (found is emptied).
    static void Merge(List& known, List& found);
    // The identities of the driver's device list.
    static void ListUsb(CHalvarexUsb* usb, List& out);

protected:
    bool Init() override;
    int Run() override;

private:
    enum Slot { kStart = 1, kUsbDone, kStartDiscovery, kDiscoveryDone, kDiscoveryFailed, kMerge, kCancel };

    bool StartDiscovery();
    void DropBroadcast();
    void NetworkDone();
    void Signal(int slot);

    CommConfig config_;
    CHalvarexUsb* usb_;
    bool networkAvailable_ = false;
    std::unique_ptr<CIPBroadcast> broadcast_;
    std::mutex lock_;
    bool resultsReady_ = false;
    List known_;
    List found_;
    std::atomic<bool> scanning_{false};
    std::shared_ptr<plat::Event> controllerEvent_;
    std::array<std::shared_ptr<plat::Event>, 8> events_{};
    bool usbDone_ = false;
    bool netDone_ = false;
};
