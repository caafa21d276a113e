// USB transport: the same device messages as over TCP, through the driver
// layer. No keep-alive; a failed transfer marks the link lost, and the
// instrument is looked up by serial number in the driver's device list
// every reconnectMs until it is listed as not held and opens again.
#pragma once

#include "comm/ComDevice.h"

class CHalvarexUsb;

class CUSBDevice : public CComDevice {
public:
    CUSBDevice(CComInterface* entry, CHalvarexUsb* driver, const CommConfig& config);
    ~CUSBDevice() override;

    bool CloseLink() override;
    bool OpenLink() override;
    void OnReconnectTimer() override;
    void OnLinkLost() override;
    bool Open() override;
    bool Close() override;

private:
    CHalvarexUsb* driver_;
};
