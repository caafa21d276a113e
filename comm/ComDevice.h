// Base of the device transports: the send and receive queues and the link
// state (0 closed, 1 connected, 2 link lost), mirrored into the device table
// entry at every change.
#pragma once

#include "comm/CommConfig.h"
#include "comm/MessageQueue.h"

#include <atomic>
#include <cstdint>
#include <string>

class CComInterface;

class CComDevice {
public:
    CComDevice(CComInterface* entry, const CommConfig& config);
    virtual ~CComDevice();
    CComDevice(const CComDevice&) = delete;
    CComDevice& operator=(const CComDevice&) = delete;

    virtual void OnLinkError() {}
    virtual bool CloseLink() { return false; }
    virtual bool OpenLink() { return false; }
    virtual void StartReconnectTimer() {}
    virtual void OnReconnectTimer() {}
    virtual void OnLinkRestored() {}
    virtual void OnLinkLost() {}
    virtual void StopReconnectTimer() {}
    virtual void ClearQueues();
    virtual void ClearSendQueue();
    virtual void ClearReceiveQueue();
    virtual void SetReconnect(bool on) {}
    virtual bool SetKeepAlive(bool on) { return false; }
    // Called by the receive thread for each complete message; takes it over.
    // Queues it and posts 0x8001 when connected; otherwise deletes it.
    virtual bool Deliver(CMessage* message);
    // Next message for the send thread, or null; only while connected.
    virtual CMessage* PopSend();
    // Oldest received message, or null; only while connected.
    virtual CMessage* Receive();
    // Queues a message for the link. On true the queue owns it and the
    // pointer is cleared; on false the caller keeps it unless the pointer was
    // cleared (the message was queued but the link failed).
    virtual bool Send(CMessage*& message) { return false; }
    virtual bool Open() { return false; }
    virtual bool Close() { return false; }

    // Called by the receive and the send thread when their I/O failed:
    // the link goes from connected to lost once, and the other thread is
    // paused. false when the link was not connected or the transport closes.
    virtual bool OnReceiveError() { return false; }
    virtual bool OnSendError() { return false; }
    // Called by the receive thread before it reads a payload over 1 MiB.
    virtual void OnLargePayload() {}

    // Posts a communication error text (0x8015) with its status log kind.
    void PostText(std::string text, std::intptr_t kind);

    int GetLinkState() const { return linkState_.load(std::memory_order_acquire); }
    bool IsClosing() const { return closing_.load(std::memory_order_acquire); }
    std::uint16_t GetDeviceId() const { return deviceId_; }
    const CommConfig& Config() const { return config_; }

protected:
    // Sets the link state and mirrors it into the entry.
    void SetLinkState(int state);
    // Posts to the main window's bus.
    void PostToMain(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam);
    void PostCommand(std::uintptr_t commandId);
    // Queues into the receive queue and posts 0x8001 (no state check).
    bool QueueReceived(CMessage* message);

    CommConfig config_;
    std::atomic<bool> closing_{false};
    std::uint16_t deviceId_;
    CMessageQueue sendQueue_;
    CMessageQueue receiveQueue_;
    std::atomic<int> linkState_{0};
    CComInterface* entry_;
};
