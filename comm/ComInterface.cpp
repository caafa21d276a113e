/*
 * Ties a device's identity to the transport that serves it. Connect picks the transport by
 * interface and opens it, Send and Receive pass through to it, and Disconnect deletes it. The key
 * and failure text have their own lock.
 */
#include "comm/ComInterface.h"

#include "comm/IPDevice.h"
#include "comm/USBDevice.h"

#include <algorithm>

CComInterface::CComInterface(const CScanInfo& identity) : CScanInfo(identity) {}

CComInterface::~CComInterface()
{
    // Reset by hand because linkLock_ and linkKey_ are declared after transport_ and would
    // otherwise be destroyed before it, while its threads may still use them.
    transport_.reset();
}

bool CComInterface::Connect(CHalvarexUsb* usbDriver, const CommConfig& config)
{
    if (IsHeld() || GetState() != kStateClosed)
        return false;
    SetConnectFailure({});
    // A transport left from a failed open must release its link before the new one is built.
    transport_.reset();
    transport_ = CreateTransport(usbDriver, config);
    if (!transport_)
        return false;
    if (transport_->Open())
        return true;
    SetConnectFailure(transport_->OpenError());
    return false;
}

std::unique_ptr<CComDevice> CComInterface::CreateTransport(CHalvarexUsb* usbDriver, const CommConfig& config)
{
    switch (GetInterface()) {
    case kInterfaceUsb: return std::make_unique<CUSBDevice>(this, usbDriver, config);
    case kInterfaceIp: return std::make_unique<CIPDevice>(this, config);
    default: return nullptr;
    }
}

bool CComInterface::Disconnect()
{
    // Held is cleared only if this entry had a transport; a hold found by a scan stays. The key is
    // erased either way.
    if (transport_) {
        transport_.reset();
        SetHeld(false);
    }
    SetLinkKey({});
    return true;
}

void CComInterface::SetLinkKey(std::vector<std::uint8_t> key)
{
    std::lock_guard lock(linkLock_);
    // Overwrites the old key before its buffer is given up.
    std::fill(linkKey_.begin(), linkKey_.end(), 0);
    linkKey_ = std::move(key);
}

std::vector<std::uint8_t> CComInterface::GetLinkKey() const
{
    std::lock_guard lock(linkLock_);
    return linkKey_;
}

void CComInterface::SetConnectFailure(std::string text)
{
    std::lock_guard lock(linkLock_);
    connectFailure_ = std::move(text);
}

std::string CComInterface::GetConnectFailure() const
{
    std::lock_guard lock(linkLock_);
    return connectFailure_;
}

bool CComInterface::SetKeepAlive(bool on)
{
    return transport_ ? transport_->SetKeepAlive(on) : true;
}

void CComInterface::SetReconnect(bool on)
{
    if (transport_)
        transport_->SetReconnect(on);
}

CMessage* CComInterface::Receive()
{
    return transport_ ? transport_->Receive() : nullptr;
}

bool CComInterface::Send(CMessage*& message)
{
    return transport_ ? transport_->Send(message) : false;
}
