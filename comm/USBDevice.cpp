#include "comm/USBDevice.h"

#include "comm/ComInterface.h"
#include "comm/HalvarexUsb.h"

#include <utility>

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
    if (GetLinkState() != CScanInfo::kStateClosed || IsClosing() || !driver_ || !OpenLink())
        return false;
    linkState_.store(CScanInfo::kStateConnected, std::memory_order_release);
    tx_ = std::make_unique<CTxThread>(CRxThread::kLinkUsb, this, driver_, nullptr);
    rx_ = std::make_unique<CRxThread>(CRxThread::kLinkUsb, this, driver_, nullptr);
    const bool started = tx_->Start(this) && rx_->Start(this);
    if (!started) {
        linkState_.store(CScanInfo::kStateClosed, std::memory_order_release);
        CloseLink();
        rx_.reset();
        tx_.reset();
        return false;
    }
    SetLinkState(CScanInfo::kStateConnected);
    return true;
}

bool CUSBDevice::Close()
{
    closing_.store(true, std::memory_order_release);
    if (GetLinkState() == CScanInfo::kStateClosed && !rx_ && !tx_)
        return true;
    StopReconnectTimer();
    CloseLink();
    if (rx_)
        rx_->StopAndWait();
    if (tx_)
        tx_->StopAndWait();
    rx_.reset();
    tx_.reset();
    // Wait for a reconnect callback that may still run.
    { std::lock_guard wait(reconnectLock_); }
    StopReconnectTimer();
    SetLinkState(CScanInfo::kStateClosed);
    return true;
}

bool CUSBDevice::Send(CMessage*& message)
{
    if (!message || GetLinkState() != CScanInfo::kStateConnected || IsClosing())
        return false;
    if (!sendQueue_.Push(message))
        return false;
    message = nullptr;
    if (!tx_ || !tx_->Wake()) {
        OnLinkError();
        return false;
    }
    return true;
}

bool CUSBDevice::TakeLostState()
{
    if (IsClosing())
        return false;
    std::lock_guard lock(stateLock_);
    if (GetLinkState() != CScanInfo::kStateConnected)
        return false;
    linkState_.store(CScanInfo::kStateLinkLost, std::memory_order_release);
    return true;
}

void CUSBDevice::OnLinkError()
{
    if (!TakeLostState())
        return;
    OnLinkLost();
    if (rx_)
        rx_->SetActive(false);
    if (tx_)
        tx_->SetActive(false);
}

bool CUSBDevice::OnReceiveError()
{
    if (!TakeLostState())
        return false;
    OnLinkLost();
    if (tx_)
        tx_->SetActive(false);
    return true;
}

bool CUSBDevice::OnSendError()
{
    if (!TakeLostState())
        return false;
    OnLinkLost();
    if (rx_)
        rx_->SetActive(false);
    return true;
}

void CUSBDevice::OnLinkLost()
{
    if (IsClosing())
        return;
    SetLinkState(CScanInfo::kStateLinkLost);
    PostCommand(kCmdLinkLost);
    CloseLink();
    ClearQueues();
    StartReconnectTimer();
}

void CUSBDevice::StartReconnectTimer()
{
    std::lock_guard lock(reconnectTimerLock_);
    if (reconnectTimer_ != 0 || IsClosing())
        return;
    reconnectTimer_ = config_.Timers().ScheduleOnce(config_.reconnectMs, [this] {
        std::lock_guard callback(reconnectLock_);
        OnReconnectTimer();
    });
}

void CUSBDevice::StopReconnectTimer()
{
    for (;;) {
        plat::TimerQueue::TimerId id;
        {
            std::lock_guard lock(reconnectTimerLock_);
            id = std::exchange(reconnectTimer_, 0);
        }
        if (!id)
            return;
        config_.Timers().Cancel(id);
    }
}

void CUSBDevice::OnReconnectTimer()
{
    {
        std::lock_guard lock(reconnectTimerLock_);
        reconnectTimer_ = 0;
    }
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

void CUSBDevice::OnLinkRestored()
{
    if (IsClosing())
        return;
    ClearQueues();
    linkState_.store(CScanInfo::kStateConnected, std::memory_order_release);
    if (tx_)
        tx_->SetActive(true);
    if (rx_)
        rx_->SetActive(true);
    SetLinkState(CScanInfo::kStateConnected);
    PostCommand(kCmdLinkRestored);
}
