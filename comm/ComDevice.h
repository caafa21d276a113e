// Base of the device transports: the send and receive queues, the link
// state (0 closed, 1 connected, 2 link lost, mirrored into the device table
// entry at every change), the receive and send threads, and the loss and
// reconnection steps that both transports share.
#pragma once

#include "comm/CommConfig.h"
#include "comm/MessageQueue.h"
#include "comm/RxThread.h"
#include "comm/TxThread.h"

#include "platform/Socket.h"
#include "platform/TimerQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CComInterface;
class CHalvarexUsb;

class CComDevice {
public:
    CComDevice(CComInterface* entry, const CommConfig& config);
    virtual ~CComDevice();
    CComDevice(const CComDevice&) = delete;
    CComDevice& operator=(const CComDevice&) = delete;

    // A failure noticed outside the threads (keep-alive, failed wake): the
    // link goes from connected to lost once and both threads pause.
    virtual void OnLinkError();
    virtual bool CloseLink() { return false; }
    virtual bool OpenLink() { return false; }
    // One-shot reconnect timer of reconnectMs; its callback runs
    // OnReconnectTimer while holding the callback lock.
    virtual void StartReconnectTimer();
    virtual void OnReconnectTimer() {}
    // Clears both queues, sets state 1, resumes the send and then the
    // receive thread and posts "link restored".
    virtual void OnLinkRestored();
    virtual void OnLinkLost() {}
    virtual void StopReconnectTimer();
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
    // cleared (the message was queued but the send thread could not be woken).
    virtual bool Send(CMessage*& message);
    virtual bool Open() { return false; }
    virtual bool Close() { return false; }
    // Why the last open failed (the system's text); "" when it did not.
    virtual std::string OpenError() const { return {}; }

    // Called by the receive and the send thread when their I/O failed: the
    // link goes from connected to lost once and the other thread pauses.
    // false when the link was not connected or the transport closes.
    virtual bool OnReceiveError();
    virtual bool OnSendError();
    // Called by the receive thread before it reads a payload over 1 MiB.
    virtual void OnLargePayload() {}

    // Posts a communication error text (0x8015) with its status log kind.
    void PostText(std::string text, std::intptr_t kind);

    int GetLinkState() const { return linkState_.load(std::memory_order_acquire); }
    bool IsClosing() const { return closing_.load(std::memory_order_acquire); }
    std::uint16_t GetDeviceId() const { return deviceId_; }
    const CommConfig& Config() const { return config_; }

protected:
    // The socket the threads take (TCP); null for other links.
    virtual std::shared_ptr<plat::Socket> LinkSocket() { return nullptr; }

    // Open: OpenLink, state 1, send thread then receive thread; on a failed
    // start everything is undone and the state is 0 again.
    bool OpenWithThreads(int linkKind, CHalvarexUsb* usb);
    void StopThreads();
    // 1 -> 2 once, under the state lock; false when closing or not connected.
    bool TakeLostState();
    // State 2, "link lost" posted, link closed, queues cleared, reconnect timer.
    void LoseLink();

    // Sets the link state and mirrors it into the entry.
    void SetLinkState(int state);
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

    // Held by every timer callback for its whole run; Close takes it to wait
    // for a callback that runs.
    std::mutex callbackLock_;
    std::unique_ptr<CRxThread> rx_;
    std::unique_ptr<CTxThread> tx_;

private:
    std::mutex stateLock_;
    std::mutex reconnectTimerLock_;
    plat::TimerQueue::TimerId reconnectTimer_ = 0;
};
