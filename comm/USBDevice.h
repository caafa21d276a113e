// USB transport: the same device messages as over TCP, through the driver
// layer. No keep-alive; a failed transfer marks the link lost, and the
// instrument is looked up by serial number in the driver's device list
// every reconnectMs until it is listed as not held and opens again.
#pragma once

#include "comm/ComDevice.h"
#include "comm/RxThread.h"
#include "comm/TxThread.h"

#include "platform/TimerQueue.h"

#include <memory>
#include <mutex>

class CHalvarexUsb;

class CUSBDevice : public CComDevice {
public:
    CUSBDevice(CComInterface* entry, CHalvarexUsb* driver, const CommConfig& config);
    ~CUSBDevice() override;

    void OnLinkError() override;
    bool CloseLink() override;
    bool OpenLink() override;
    void StartReconnectTimer() override;
    void OnReconnectTimer() override;
    void OnLinkRestored() override;
    void OnLinkLost() override;
    void StopReconnectTimer() override;
    bool Send(CMessage*& message) override;
    bool Open() override;
    bool Close() override;
    bool OnReceiveError() override;
    bool OnSendError() override;

private:
    bool TakeLostState();

    CHalvarexUsb* driver_;
    std::mutex stateLock_;
    std::mutex reconnectLock_;        // held by the reconnect callback for its whole run
    std::mutex reconnectTimerLock_;
    plat::TimerQueue::TimerId reconnectTimer_ = 0;
    std::unique_ptr<CRxThread> rx_;
    std::unique_ptr<CTxThread> tx_;
};
