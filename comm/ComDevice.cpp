#include "comm/ComDevice.h"

#include "comm/ComInterface.h"
#include "platform/MessageBus.h"

CComDevice::CComDevice(CComInterface* entry, const CommConfig& config)
    : config_(config), deviceId_(entry ? entry->GetId() : CScanInfo::kNoId), entry_(entry)
{
}

CComDevice::~CComDevice() = default;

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
