// Send thread of a device link: takes the messages of the send queue in
// order and writes each buffer whole. Woken once per queued message (an
// auto-reset event: every wake drains the queue, so no count can overflow).
#pragma once

#include "comm/BasicThread.h"
#include "comm/Message.h"

#include "platform/Socket.h"

#include <memory>
#include <mutex>

class CComDevice;
class CHalvarexUsb;

class CTxThread : public CBasicThread {
public:
    CTxThread(int linkKind, CComDevice* transport, CHalvarexUsb* usb, std::shared_ptr<plat::Socket> socket);
    ~CTxThread() override;

    // Wakes the thread for a queued message; false when stopped or paused.
    bool Wake();
    bool SetActive(bool active, std::shared_ptr<plat::Socket> socket = nullptr);

protected:
    bool Init() override;
    int Run() override;

private:
    enum class WriteResult { Done, Failed, Stopped };
    WriteResult WriteTcp(plat::Socket& socket, const CMessage& message);
    WriteResult WriteUsb(const CMessage& message);
    void SendError();

    int linkKind_;
    CComDevice* transport_;
    CHalvarexUsb* usb_;
    std::shared_ptr<plat::Event> wakeEvent_;
    std::shared_ptr<plat::Event> stateEvent_;
    std::shared_ptr<plat::Event> ioEvent_;

    std::mutex lock_;
    bool active_ = true;
    bool changePending_ = false;
    std::shared_ptr<plat::Socket> socket_;
};
