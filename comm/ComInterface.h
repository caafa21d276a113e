// An entry of the device table: an identity plus the transport that is
// open to it between a connect and the next disconnect.
#pragma once

#include "comm/CommConfig.h"
#include "comm/ComDevice.h"
#include "comm/ScanInfo.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
    // Deletes the transport, clears held and forgets the link key; true.
    bool Disconnect();

    // The key a plug-in board made at its start: an IP transport sends it as
    // the first message of every link it opens to the entry. Empty (the
    // case of every instrument) sends nothing.
    void SetLinkKey(std::vector<std::uint8_t> key);
    std::vector<std::uint8_t> GetLinkKey() const;
    // Why the last connect failed, as the user reads it; cleared when a
    // connect starts. A failed open leaves the transport's reason here.
    void SetConnectFailure(std::string text);
    std::string GetConnectFailure() const;

    bool SetKeepAlive(bool on);
    void SetReconnect(bool on);
    CMessage* Receive();
    bool Send(CMessage*& message);

    CComDevice* GetTransport() const { return transport_.get(); }
    bool HasTransport() const { return transport_ != nullptr; }

private:
    std::unique_ptr<CComDevice> CreateTransport(CHalvarexUsb* usbDriver, const CommConfig& config);

    std::unique_ptr<CComDevice> transport_;
    mutable std::mutex linkLock_;   // the key and the failure text against the transport's threads
    std::vector<std::uint8_t> linkKey_;
    std::string connectFailure_;
};
