// Common part of the receive and send threads: the active/paused switch,
// the pending state change and the socket taken on resume.
#pragma once

#include "comm/BasicThread.h"

#include "platform/Socket.h"

#include <memory>
#include <mutex>
#include <string>

class CComDevice;
class CHalvarexUsb;

class CLinkThread : public CBasicThread {
public:
    static constexpr int kLinkUsb = 2;
    static constexpr int kLinkTcp = 3;

    // Pause (false) or resume (true, taking the given socket for TCP).
    // false when the thread is stopped.
    bool SetActive(bool active, std::shared_ptr<plat::Socket> socket = nullptr);
    bool IsActive();

protected:
    CLinkThread(std::string name, int linkKind, CComDevice* transport, CHalvarexUsb* usb,
                std::shared_ptr<plat::Socket> socket);

    // The thread's own I/O failed: while active, reports it (under the
    // thread's lock) and pauses itself.
    void LinkFailed();
    virtual void ReportFailure() = 0;

    // Worker side: takes a pending state change. Returns whether the thread
    // is active now; on resume socket is the new one and io is reset.
    bool TakeStateChange(std::shared_ptr<plat::Socket>& socket, plat::Event* io);
    // Worker side, at start: the socket and whether the thread is active.
    bool CurrentState(std::shared_ptr<plat::Socket>& socket);

    int linkKind_;
    CComDevice* transport_;
    CHalvarexUsb* usb_;
    std::shared_ptr<plat::Event> stateEvent_;

private:
    std::mutex lock_;
    bool active_ = true;
    bool changePending_ = false;
    std::shared_ptr<plat::Socket> socket_;
};
