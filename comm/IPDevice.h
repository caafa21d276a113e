// TCP transport to an instrument on the network or a plug-in board on
// loopback: a receive and a send thread, a keep-alive watchdog, loss
// detection and reconnection.
//
// Keep-alive: with keep-alive on, every received message re-arms a
// watchdog of keepAliveMs; when it fires a keep-alive goes out and the link
// is declared lost when nothing arrives within linkLostMs. A lost link is
// retried every reconnectMs. The watchdog and reconnection run on the timer
// queue; Close waits for a callback that runs.
#pragma once

#include "comm/ComDevice.h"
#include "comm/RxThread.h"
#include "comm/TxThread.h"

#include "platform/Socket.h"
#include "platform/TimerQueue.h"

#include <atomic>
#include <memory>
#include <mutex>

class CIPDevice : public CComDevice {
public:
    CIPDevice(CComInterface* entry, const CommConfig& config);
    ~CIPDevice() override;

    void OnLinkError() override;
    bool CloseLink() override;
    bool OpenLink() override;
    void StartReconnectTimer() override;
    void OnReconnectTimer() override;
    void OnLinkRestored() override;
    void OnLinkLost() override;
    void StopReconnectTimer() override;
    void SetReconnect(bool on) override;
    bool SetKeepAlive(bool on) override;
    bool Deliver(CMessage* message) override;
    bool Send(CMessage*& message) override;
    bool Open() override;
    bool Close() override;
    bool OnReceiveError() override;
    bool OnSendError() override;
    void OnLargePayload() override;

    void OnWatchdogTimer(std::uint64_t generation);

    // Diagnostics.
    int GetReconnectAttempts() const { return reconnectAttempts_.load(); }

private:
    bool TakeLostState();          // 1 -> 2 once, under the state lock
    void ArmWatchdogLocked(int ms);
    void RearmWatchdog(int ms);
    void StopWatchdog();
    std::shared_ptr<plat::Socket> CurrentSocket();

    std::atomic<bool> reconnectEnabled_{true};
    std::atomic<bool> keepAliveEnabled_{true};
    std::atomic<bool> keepAlivePending_{false};
    std::atomic<int> reconnectAttempts_{0};

    std::mutex stateLock_;
    std::mutex socketLock_;
    std::shared_ptr<plat::Socket> socket_;

    std::mutex watchdogLock_;
    plat::TimerQueue::TimerId watchdogTimer_ = 0;
    std::uint64_t watchdogGeneration_ = 0;

    // Held by every timer callback for its whole run (and by the reconnect
    // switch); Close takes it to wait for a running callback.
    std::mutex callbackLock_;
    std::mutex reconnectTimerLock_;
    plat::TimerQueue::TimerId reconnectTimer_ = 0;

    std::unique_ptr<CRxThread> rx_;
    std::unique_ptr<CTxThread> tx_;
};
