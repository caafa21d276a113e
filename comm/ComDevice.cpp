/*
 * Carries messages between the application and the two I/O threads of one link. Send fills the
 * send queue and wakes the send thread, which fetches with PopSend; the receive thread hands
 * messages to Deliver, which queues them for Receive and notifies the main side. The link state
 * gates these calls: outside state 1 they pass nothing on. A failure moves the state from 1 to 2
 * once, and OnLinkRestored brings it back to 1.
 */
#include "comm/ComDevice.h"

#include "comm/ComInterface.h"
#include "platform/MessageBus.h"

#include <utility>

CComDevice::CComDevice(CComInterface* entry, const CommConfig& config)
    : config_(config), deviceId_(entry ? entry->GetId() : CScanInfo::kNoId), entry_(entry)
{
}

// By now the derived part is gone and virtual calls reach only this class's versions, so a
// subclass has to stop its threads and timer in its own destructor.
CComDevice::~CComDevice()
{
    // The subclasses close first; this only catches what is left.
    StopReconnectTimer();
    StopThreads();
}

void CComDevice::ClearQueues()
{
    ClearSendQueue();
    ClearReceiveQueue();
}

void CComDevice::ClearSendQueue()
{
    sendQueue_.Clear();
}

void CComDevice::ClearReceiveQueue()
{
    receiveQueue_.Clear();
}

bool CComDevice::Deliver(CMessage* message)
{
    if (GetLinkState() != CScanInfo::kStateConnected || IsClosing()) {
        delete message;
        return false;
    }
    return QueueReceived(message);
}

bool CComDevice::QueueReceived(CMessage* message)
{
    // Read before the push, because another thread may take and delete the message as soon as it
    // is queued.
    const std::uint16_t command = message->GetCommand();
    if (!receiveQueue_.Push(message)) {
        delete message;   // the queue is closed: the transport is going away
        return false;
    }
    PostToMain(kMsgDeviceMessage, deviceId_, command);
    return true;
}

CMessage* CComDevice::PopSend()
{
    if (GetLinkState() != CScanInfo::kStateConnected || IsClosing())
        return nullptr;
    CMessage* message = nullptr;
    return sendQueue_.Pop(message) ? message : nullptr;
}

CMessage* CComDevice::Receive()
{
    if (GetLinkState() != CScanInfo::kStateConnected || IsClosing())
        return nullptr;
    CMessage* message = nullptr;
    return receiveQueue_.Pop(message) ? message : nullptr;
}

bool CComDevice::Send(CMessage*& message)
{
    if (!message || GetLinkState() != CScanInfo::kStateConnected || IsClosing())
        return false;
    if (!sendQueue_.Push(message))
        return false;
    message = nullptr;   // the queue owns it now
    if (!tx_ || !tx_->Wake()) {
        OnLinkError();
        return false;
    }
    return true;
}

bool CComDevice::OpenWithThreads(int linkKind, CHalvarexUsb* usb)
{
    if (GetLinkState() != CScanInfo::kStateClosed || IsClosing() || !OpenLink())
        return false;
    // Stored before the threads start, since PopSend and Deliver refuse work in any other state.
    // The table entry learns of it only once both threads run.
    linkState_.store(CScanInfo::kStateConnected, std::memory_order_release);
    auto socket = LinkSocket();
    // Both objects exist before either thread runs, because an I/O error in one pauses the other
    // through rx_ or tx_.
    tx_ = std::make_unique<CTxThread>(linkKind, this, usb, socket);
    rx_ = std::make_unique<CRxThread>(linkKind, this, usb, socket);
    if (!tx_->Start(this) || !rx_->Start(this)) {
        // State 0 comes first so that an I/O error caused by closing the link is not taken for a
        // lost link by TakeLostState.
        linkState_.store(CScanInfo::kStateClosed, std::memory_order_release);
        CloseLink();
        StopThreads();
        return false;
    }
    SetLinkState(CScanInfo::kStateConnected);
    return true;
}

// Waits for both threads before deleting either, since each can still reach the other's object
// through OnReceiveError or OnSendError.
void CComDevice::StopThreads()
{
    if (rx_)
        rx_->StopAndWait();
    if (tx_)
        tx_->StopAndWait();
    rx_.reset();
    tx_.reset();
}

bool CComDevice::TakeLostState()
{
    if (IsClosing())
        return false;
    // If both threads fail at once, the first finds state 1, stores 2 and returns true; the second
    // finds 2 and returns false, so the loss is handled once.
    std::lock_guard lock(stateLock_);
    if (GetLinkState() != CScanInfo::kStateConnected)
        return false;
    linkState_.store(CScanInfo::kStateLinkLost, std::memory_order_release);
    return true;
}

void CComDevice::OnLinkError()
{
    if (!TakeLostState())
        return;
    OnLinkLost();
    if (rx_)
        rx_->SetActive(false);
    if (tx_)
        tx_->SetActive(false);
}

bool CComDevice::OnReceiveError()
{
    if (!TakeLostState())
        return false;
    OnLinkLost();
    if (tx_)
        tx_->SetActive(false);
    return true;
}

bool CComDevice::OnSendError()
{
    if (!TakeLostState())
        return false;
    OnLinkLost();
    if (rx_)
        rx_->SetActive(false);
    return true;
}

void CComDevice::LoseLink()
{
    SetLinkState(CScanInfo::kStateLinkLost);
    PostCommand(kCmdLinkLost);
    CloseLink();
    ClearQueues();
    // Armed last, so that a reconnect cannot begin before the old link is closed and its queues
    // are empty.
    StartReconnectTimer();
}

void CComDevice::OnLinkRestored()
{
    if (IsClosing())
        return;
    // Cleared while the state is still 2, when Send and Deliver refuse, so no message for the new
    // link is thrown away.
    ClearQueues();
    auto socket = LinkSocket();
    linkState_.store(CScanInfo::kStateConnected, std::memory_order_release);
    if (tx_)
        tx_->SetActive(true, socket);
    if (rx_)
        rx_->SetActive(true, socket);
    SetLinkState(CScanInfo::kStateConnected);
    PostCommand(kCmdLinkRestored);
}

void CComDevice::StartReconnectTimer()
{
    std::lock_guard lock(reconnectTimerLock_);
    if (reconnectTimer_ != 0 || IsClosing())
        return;
    // Scheduled under the timer lock: the callback needs the same lock to zero the id, so it
    // cannot do so before the id is stored. Zeroing it ahead of OnReconnectTimer lets that handler
    // arm the next attempt.
    reconnectTimer_ = config_.Timers().ScheduleOnce(config_.reconnectMs, [this] {
        std::lock_guard callback(callbackLock_);
        {
            std::lock_guard timer(reconnectTimerLock_);
            reconnectTimer_ = 0;
        }
        OnReconnectTimer();
    });
}

void CComDevice::StopReconnectTimer()
{
    for (;;) {
        plat::TimerQueue::TimerId id;
        {
            std::lock_guard lock(reconnectTimerLock_);
            id = std::exchange(reconnectTimer_, 0);
        }
        if (!id)
            return;
        // Cancels without the timer lock, which a running callback needs. The loop then looks
        // again, because that callback may have armed a new timer.
        config_.Timers().Cancel(id);
    }
}

void CComDevice::SetLinkState(int state)
{
    linkState_.store(state, std::memory_order_release);
    if (entry_)
        entry_->SetState(state);
}

void CComDevice::PostToMain(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam)
{
    config_.Bus().Post(id, wParam, lParam);
}

void CComDevice::PostCommand(std::uintptr_t commandId)
{
    config_.Bus().Post(plat::WM_COMMAND, commandId, 0);
}

void CComDevice::PostText(std::string text, std::intptr_t kind)
{
    config_.Bus().PostText(kMsgCommError, std::move(text), kind);
}
