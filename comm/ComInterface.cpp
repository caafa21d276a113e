#include "comm/ComInterface.h"

#include "comm/IPDevice.h"
#include "comm/USBDevice.h"

CComInterface::CComInterface(const CScanInfo& identity) : CScanInfo(identity) {}

CComInterface::~CComInterface()
{
    transport_.reset();
}

bool CComInterface::Connect(CHalvarexUsb* usbDriver, const CommConfig& config)
{
    if (IsHeld() || GetState() != kStateClosed)
        return false;
    transport_.reset();
    transport_ = CreateTransport(usbDriver, config);
    if (!transport_)
        return false;
    return transport_->Open();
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
    if (transport_) {
        transport_.reset();
        SetHeld(false);
    }
    return true;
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
