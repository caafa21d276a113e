// An entry of the device table: an identity plus the transport that is
// open to it between a connect and the next disconnect.
#pragma once

#include "comm/CommConfig.h"
#include "comm/ComDevice.h"
#include "comm/ScanInfo.h"

#include <memory>

class CHalvarexUsb;

class CComInterface : public CScanInfo {
public:
    explicit CComInterface(const CScanInfo& identity);
    ~CComInterface() override;   // deletes the transport (closing its link)
    CComInterface(const CComInterface&) = delete;
    CComInterface& operator=(const CComInterface&) = delete;

    // Refuses a held entry and one whose state is not 0. Creates the
    // transport for the interface (USB over usbDriver, IP over TCP; none for
    // others) and opens it. A transport whose open failed stays attached
    // until Disconnect.
    bool Connect(CHalvarexUsb* usbDriver, const CommConfig& config = {});
    // Deletes the transport and clears held; true.
    bool Disconnect();

    bool SetKeepAlive(bool on);
    void SetReconnect(bool on);
    CMessage* Receive();
    bool Send(CMessage*& message);

    CComDevice* GetTransport() const { return transport_.get(); }
    bool HasTransport() const { return transport_ != nullptr; }

private:
    std::unique_ptr<CComDevice> CreateTransport(CHalvarexUsb* usbDriver, const CommConfig& config);

    std::unique_ptr<CComDevice> transport_;
};
