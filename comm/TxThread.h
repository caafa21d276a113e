// Send thread of a device link: takes the messages of the send queue in
// order and writes each buffer whole. Woken once per queued message (an
// auto-reset event: every wake drains the queue, so no count can overflow).
#pragma once

#include "comm/LinkThread.h"
#include "comm/Message.h"

#include "platform/Socket.h"

#include <memory>

class CTxThread : public CLinkThread {
public:
    CTxThread(int linkKind, CComDevice* transport, CHalvarexUsb* usb, std::shared_ptr<plat::Socket> socket);
    ~CTxThread() override;

    // Wakes the thread for a queued message; false when stopped or paused.
    bool Wake();

protected:
    bool Init() override;
    int Run() override;
    void ReportFailure() override;

private:
    enum class WriteResult { Done, Failed, Stopped };
    WriteResult WriteTcp(plat::Socket& socket, const CMessage& message);
    WriteResult WriteUsb(const CMessage& message);

    std::shared_ptr<plat::Event> wakeEvent_;
    std::shared_ptr<plat::Event> ioEvent_;
};
