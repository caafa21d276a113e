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

#include "platform/Socket.h"
#include "platform/TimerQueue.h"

#include <atomic>
#include <memory>
#include <mutex>

class CIPDevice : public CComDevice {
public:
    CIPDevice(CComInterface* entry, const CommConfig& config);
    ~CIPDevice() override;

    bool CloseLink() override;
    bool OpenLink() override;
    void OnReconnectTimer() override;
    void OnLinkLost() override;
    void SetReconnect(bool on) override;
    bool SetKeepAlive(bool on) override;
    bool Deliver(CMessage* message) override;
    bool Open() override;
    bool Close() override;
    std::string OpenError() const override;
    void OnLargePayload() override;

    void OnWatchdogTimer(std::uint64_t generation);

    // Diagnostics.
    int GetReconnectAttempts() const { return reconnectAttempts_.load(); }

protected:
    std::shared_ptr<plat::Socket> LinkSocket() override;

private:
    void ArmWatchdogLocked(int ms);
    void RearmWatchdog(int ms);
    void StopWatchdog();

    std::atomic<bool> reconnectEnabled_{true};
    std::atomic<bool> keepAliveEnabled_{true};
    std::atomic<bool> keepAlivePending_{false};
    std::atomic<int> reconnectAttempts_{0};

    mutable std::mutex socketLock_;
    std::shared_ptr<plat::Socket> socket_;
    std::string openError_;

    std::mutex watchdogLock_;
    plat::TimerQueue::TimerId watchdogTimer_ = 0;
    std::uint64_t watchdogGeneration_ = 0;
};
