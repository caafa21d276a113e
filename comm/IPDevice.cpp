/*
 * Runs a device link over TCP: opening it, watching it for silence, and reconnecting after a loss.
 * OpenLink publishes a connected socket that other code borrows through LinkSocket, and Deliver
 * treats incoming messages as signs of life that postpone the watchdog. After a quiet period the
 * watchdog sends a keep-alive, and a second expiry without an answer reports a link error. Close
 * sets the closing flag first, then stops the timers, shuts the socket and stops the threads.
 * socketLock_, watchdogLock_ and callbackLock_ cover the socket, the timer state and running
 * callbacks.
 */
#include "comm/IPDevice.h"

#include "comm/ComInterface.h"

#include "comm/DeviceCommands.h"

#include "platform/Log.h"

#include <algorithm>
#include <utility>
#include <vector>

CIPDevice::CIPDevice(CComInterface* entry, const CommConfig& config) : CComDevice(entry, config) {}

CIPDevice::~CIPDevice()
{
    Close();
}

std::shared_ptr<plat::Socket> CIPDevice::LinkSocket()
{
    std::lock_guard lock(socketLock_);
    // The returned copy keeps the socket object alive even if CloseLink drops the member
    // meanwhile.
    return socket_;
}

bool CIPDevice::OpenLink()
{
    if (!entry_)
        return false;
    std::string error;
    plat::Socket s =
        plat::Socket::ConnectTcp(entry_->GetIpAddress(), entry_->GetPort(), config_.connectTimeoutMs, &error);
    // A plug-in board serves only the program that started it: the key it
    // handed over goes first, before anything the threads send.
    const std::vector<std::uint8_t> key = entry_->GetLinkKey();
    if (s.IsValid() && !key.empty()) {
        std::vector<std::uint8_t> message(qb::comm::kHeaderSize + key.size());
        qb::comm::EncodeHeader(
            qb::comm::MessageHeader{HOST_CMD_LINK_KEY, 0, 0, static_cast<std::uint32_t>(key.size())}, message.data());
        std::copy(key.begin(), key.end(), message.begin() + qb::comm::kHeaderSize);
        if (s.SendAll(message.data(), message.size(), config_.connectTimeoutMs) != plat::IoResult::Ok) {
            error = "cannot send the link key to " + plat::FormatIPv4(entry_->GetIpAddress()) + ":" +
                    std::to_string(entry_->GetPort());
            // Closing makes the socket invalid, so a failed key send takes the same failure path
            // below as a failed connect.
            s.Close();
        }
        std::fill(message.begin(), message.end(), 0);
    }
    // Locked only after the connect and key send, so LinkSocket and OpenError do not wait out the
    // connect time-out.
    std::lock_guard lock(socketLock_);
    if (!s.IsValid()) {
        plat::LogF(plat::LogLevel::Debug, "device %u: %s", deviceId_, error.c_str());
        openError_ = error;
        return false;
    }
    s.SetNoDelay(true);
    openError_.clear();
    socket_ = std::make_shared<plat::Socket>(std::move(s));
    return true;
}

std::string CIPDevice::OpenError() const
{
    std::lock_guard lock(socketLock_);
    return openError_;
}

bool CIPDevice::CloseLink()
{
    std::shared_ptr<plat::Socket> s;
    {
        std::lock_guard lock(socketLock_);
        // Moving the pointer out empties the member, so a second call finds nothing and returns
        // false.
        s = std::move(socket_);
    }
    if (!s)
        return false;
    // Both threads may still hold it: shutting it down ends their I/O; the
    // descriptor closes with the last holder, so it is never reused under them.
    s->ShutdownBoth();
    return true;
}

bool CIPDevice::Open()
{
    return OpenWithThreads(CLinkThread::kLinkTcp, nullptr);
}

bool CIPDevice::Close()
{
    closing_.store(true, std::memory_order_release);
    // Let a running timer callback finish; none arms anything once closing.
    { std::lock_guard wait(callbackLock_); }
    StopWatchdog();
    StopReconnectTimer();
    if (GetLinkState() == CScanInfo::kStateClosed && !rx_ && !tx_)
        return true;
    // The shutdown comes before StopThreads because it ends the socket I/O the threads may be
    // blocked in.
    CloseLink();
    StopThreads();
    SetLinkState(CScanInfo::kStateClosed);
    return true;
}

bool CIPDevice::Deliver(CMessage* message)
{
    // Deliver owns the message: it is deleted on the early returns and otherwise passed to
    // QueueReceived.
    if (GetLinkState() != CScanInfo::kStateConnected || IsClosing()) {
        delete message;
        return false;
    }
    const std::uint16_t command = message->GetCommand();
    // A keep-alive echo ends here: it restarts the quiet period and is not queued.
    if (command == HOST_CMD_KEEP_ALIVE) {
        RearmWatchdog(config_.keepAliveMs);
        delete message;
        return false;
    }
    if (command == HOST_CMD_IDENTIFY) {
        // Read the serial number before the message is handed over.
        if (entry_ && entry_->IsFixed() && message->GetPayloadLength() >= 4)
            entry_->SetSerialNumber(qb::comm::ReadLe32(message->GetPayload()));
        std::lock_guard lock(watchdogLock_);
        keepAlivePending_ = false;
        // Unlike RearmWatchdog, this leaves a running timer alone and arms one only if there is
        // none.
        ArmWatchdogLocked(config_.keepAliveMs);
    } else {
        RearmWatchdog(config_.keepAliveMs);
    }
    return QueueReceived(message);
}

// --- keep-alive watchdog -------------------------------------------------

void CIPDevice::ArmWatchdogLocked(int ms)
{
    if (!keepAliveEnabled_ || watchdogTimer_ != 0 || IsClosing())
        return;
    // The callback carries its generation, so one that fires after a re-arm or stop sees a
    // different number and returns.
    const std::uint64_t generation = ++watchdogGeneration_;
    watchdogTimer_ = config_.Timers().ScheduleOnce(ms, [this, generation] { OnWatchdogTimer(generation); });
}

void CIPDevice::RearmWatchdog(int ms)
{
    plat::TimerQueue::TimerId old;
    {
        std::lock_guard lock(watchdogLock_);
        keepAlivePending_ = false;
        old = std::exchange(watchdogTimer_, 0);
        ++watchdogGeneration_;
        ArmWatchdogLocked(ms);
    }
    // Cancelled outside watchdogLock_, because a callback in progress takes that lock.
    if (old)
        config_.Timers().Cancel(old);
}

void CIPDevice::StopWatchdog()
{
    // Repeats because another thread may arm a new timer between the unlock and the cancel; it
    // ends once no timer is found.
    for (;;) {
        plat::TimerQueue::TimerId id;
        {
            std::lock_guard lock(watchdogLock_);
            id = std::exchange(watchdogTimer_, 0);
            ++watchdogGeneration_;
        }
        if (!id)
            return;
        config_.Timers().Cancel(id);
    }
}

void CIPDevice::OnLargePayload()
{
    RearmWatchdog(config_.largePayloadMs);
}

void CIPDevice::OnWatchdogTimer(std::uint64_t generation)
{
    std::lock_guard callback(callbackLock_);
    {
        std::lock_guard lock(watchdogLock_);
        if (generation != watchdogGeneration_)
            return;   // re-armed or stopped meanwhile
        watchdogTimer_ = 0;
    }
    if (IsClosing())
        return;
    // A flag still set means nothing cleared it since the last keep-alive. An idle link thus waits
    // keepAliveMs, sends, waits linkLostMs and then reports the error.
    if (keepAlivePending_.exchange(false)) {
        OnLinkError();
        return;
    }
    CMessage* keepAlive = nullptr;
    try {
        keepAlive = new CMessage(HOST_CMD_KEEP_ALIVE, 0, 0);
    } catch (const CMessageError&) {
        return;
    }
    // Pending and the answer time-out are set before the keep-alive leaves:
    // its echo may arrive before Send returns, and must find them set.
    {
        std::lock_guard lock(watchdogLock_);
        keepAlivePending_ = true;
        ArmWatchdogLocked(config_.linkLostMs);
    }
    if (!Send(keepAlive))
        keepAlivePending_ = false;   // not connected: nothing to wait for
    delete keepAlive;                // null unless the send was refused
}

bool CIPDevice::SetKeepAlive(bool on)
{
    // Acts only on a real change. When switching off, RearmWatchdog still cancels the old timer,
    // while ArmWatchdogLocked declines to start a new one.
    if (keepAliveEnabled_.exchange(on) != on)
        RearmWatchdog(config_.keepAliveMs);
    return true;
}

// --- loss and reconnection -----------------------------------------------

void CIPDevice::OnLinkLost()
{
    StopWatchdog();
    if (IsClosing())
        return;
    LoseLink();
}

void CIPDevice::OnReconnectTimer()
{
    if (GetLinkState() != CScanInfo::kStateLinkLost || IsClosing())
        return;
    bool restored = false;
    // While the old socket is still published, no attempt is made; the round ends by asking for
    // another timer.
    if (!LinkSocket() && reconnectEnabled_) {
        ++reconnectAttempts_;
        if (OpenLink()) {
            OnLinkRestored();
            // An opened socket is not enough: the round counts as successful only if the state is
            // connected after OnLinkRestored.
            restored = GetLinkState() == CScanInfo::kStateConnected;
        }
    }
    if (!restored && !IsClosing())
        StartReconnectTimer();
}

void CIPDevice::SetReconnect(bool on)
{
    std::lock_guard callback(callbackLock_);
    // True only when the setting goes from on to off while the link is lost; repeating the same
    // value does nothing.
    if (reconnectEnabled_.exchange(on) != on && !on && GetLinkState() == CScanInfo::kStateLinkLost)
        CloseLink();
}
