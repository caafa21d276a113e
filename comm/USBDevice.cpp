/*
 * Runs a device link over the USB driver and restores it after a loss. OnLinkLost gives up the
 * link; OnReconnectTimer then searches the driver's list and starts the timer again until the link
 * is connected or closing begins. Close shares closing_ with both, so that neither revives a link
 * being closed.
 */
#include "comm/USBDevice.h"

#include "comm/ComInterface.h"
#include "comm/HalvarexUsb.h"


CUSBDevice::CUSBDevice(CComInterface* entry, CHalvarexUsb* driver, const CommConfig& config)
    : CComDevice(entry, config), driver_(driver)
{
}

CUSBDevice::~CUSBDevice()
{
    Close();
}

bool CUSBDevice::OpenLink()
{
    return driver_ && entry_ && driver_->OpenDevice(HwSerialNumber_T{entry_->GetSerialNumber()});
}

bool CUSBDevice::CloseLink()
{
    return driver_ && driver_->CloseDevice();
}

bool CUSBDevice::Open()
{
    return driver_ && OpenWithThreads(CLinkThread::kLinkUsb, driver_);
}

bool CUSBDevice::Close()
{
    // Set before anything is torn down, so that callbacks running from here on see it.
    closing_.store(true, std::memory_order_release);
    if (GetLinkState() == CScanInfo::kStateClosed && !rx_ && !tx_)
        return true;
    StopReconnectTimer();
    CloseLink();
    StopThreads();
    // Wait for a reconnect callback that may still run.
    { std::lock_guard wait(callbackLock_); }
    // A callback that had passed its IsClosing test before the flag was set may have started the
    // timer again, hence the second stop.
    StopReconnectTimer();
    SetLinkState(CScanInfo::kStateClosed);
    return true;
}

void CUSBDevice::OnLinkLost()
{
    if (!IsClosing())
        LoseLink();
}

void CUSBDevice::OnReconnectTimer()
{
    if (!driver_ || GetLinkState() != CScanInfo::kStateLinkLost || IsClosing())
        return;
    bool restored = false;
    std::uint32_t count = 0;
    UsbScanReply_T* list = driver_->GetDeviceData(count);
    for (std::uint32_t i = 0; list && i < count && entry_; ++i) {
        const UsbScanReply_T& r = list[i];
        if (r.serialNumber != entry_->GetSerialNumber() || (r.flags & 1u))
            continue;
        entry_->SetPort(static_cast<std::uint16_t>(i));
        entry_->SetHeld(true);
        // Bits 1 to 5 of the flags hold the bus type: flags 0x06 give 3.
        if (r.format == 1 || r.format == 2)
            entry_->SetBusType((r.flags >> 1) & 0x1F);
        if (OpenLink() && !IsClosing()) {
            OnLinkRestored();
            restored = GetLinkState() == CScanInfo::kStateConnected;
        }
        break;
    }
    driver_->FreeDeviceDataPtr(list);
    if (!restored && !IsClosing())
        StartReconnectTimer();
}

