/*
 * Passes pause, resume and link failure to a worker thread. SetActive and LinkFailed record the
 * change under the lock and signal stateEvent_; the worker then collects it, with the socket,
 * through TakeStateChange.
 */
#include "comm/LinkThread.h"

CLinkThread::CLinkThread(std::string name, int linkKind, CComDevice* transport, CHalvarexUsb* usb,
                         std::shared_ptr<plat::Socket> socket)
    : CBasicThread(std::move(name)), linkKind_(linkKind), transport_(transport), usb_(usb),
      socket_(std::move(socket))
{
}

bool CLinkThread::SetActive(bool active, std::shared_ptr<plat::Socket> socket)
{
    if (IsStopRequested())
        return false;
    std::lock_guard lock(lock_);
    // Asking for the current state still returns true but ignores the socket passed in.
    if (active_ != active) {
        if (active && linkKind_ == kLinkTcp)
            socket_ = std::move(socket);
        active_ = active;
        changePending_ = true;
        if (stateEvent_)
            stateEvent_->Set();
    }
    return true;
}

bool CLinkThread::IsActive()
{
    std::lock_guard lock(lock_);
    return active_;
}

void CLinkThread::LinkFailed()
{
    if (IsStopRequested())
        return;
    std::lock_guard lock(lock_);
    if (!active_)
        return;
    // Runs with lock_ held, so an override must not call SetActive or IsActive on this thread: the
    // mutex is not recursive.
    ReportFailure();
    active_ = false;
    changePending_ = true;
    stateEvent_->Set();
}

bool CLinkThread::TakeStateChange(std::shared_ptr<plat::Socket>& socket, plat::Event* io)
{
    std::lock_guard lock(lock_);
    if (!changePending_)
        return active_;
    if (!active_)
        return false;   // stays pending: wait until resumed or stopped
    changePending_ = false;
    socket = socket_;
    if (io)
        io->Reset();   // a completion of the old link is stale
    return true;
}

bool CLinkThread::CurrentState(std::shared_ptr<plat::Socket>& socket)
{
    std::lock_guard lock(lock_);
    socket = socket_;
    // A pending change reads as inactive, which leaves a resume to TakeStateChange.
    return active_ && !changePending_;
}
