/*
 * Sends queued messages over TCP or USB until a stop is requested. Run pops messages from the
 * transport while the link is active, writes them through WriteTcp or WriteUsb, then sleeps on the
 * stop, wake and state events. A failed write makes the loop inactive until a state change reports
 * an active link again. Init has to create the events before Run waits on them.
 */
#include "comm/TxThread.h"

#include "comm/ComDevice.h"
#include "comm/HalvarexUsb.h"

#include <array>

CTxThread::CTxThread(int linkKind, CComDevice* transport, CHalvarexUsb* usb, std::shared_ptr<plat::Socket> socket)
    : CLinkThread(linkKind == kLinkUsb ? "qb-usb-tx" : "qb-tcp-tx", linkKind, transport, usb, std::move(socket))
{
}

CTxThread::~CTxThread()
{
    // Has to happen here: Run uses wakeEvent_ and ioEvent_, which are destroyed before the base
    // class destructor begins.
    StopAndWait();
}

bool CTxThread::Init()
{
    try {
        wakeEvent_ = plat::Event::Create(false, false);
        stateEvent_ = plat::Event::Create(false, false);
        ioEvent_ = plat::Event::Create(false, false);
    } catch (const std::exception&) {
        return false;
    }
    // Slot 0 is not set here; the waits below fetch the stop event from it.
    return SetHandle(1, wakeEvent_) && SetHandle(2, stateEvent_) && SetHandle(3, ioEvent_);
}

bool CTxThread::Wake()
{
    if (IsStopRequested() || !wakeEvent_ || !IsActive())
        return false;
    return wakeEvent_->Set();
}

void CTxThread::ReportFailure()
{
    transport_->OnSendError();
}

CTxThread::WriteResult CTxThread::WriteTcp(plat::Socket& socket, const CMessage& message)
{
    // A peer that stops reading fills the socket; the keep-alive watchdog
    // then declares the link lost, which shuts the socket and ends the wait.
    auto* stop = static_cast<plat::Event*>(GetHandle(0).get());
    const plat::IoResult r = socket.SendAll(message.GetBuffer(), message.GetBufferSize(), plat::kInfinite, stop);
    if (r == plat::IoResult::Ok)
        return WriteResult::Done;
    return r == plat::IoResult::Stopped ? WriteResult::Stopped : WriteResult::Failed;
}

CTxThread::WriteResult CTxThread::WriteUsb(const CMessage& message)
{
    std::uint32_t offset = 0;
    const std::uint32_t size = message.GetBufferSize();
    while (offset < size) {
        if (!usb_ || !usb_->Write(message.GetBuffer() + offset, size - offset, ioEvent_))
            return WriteResult::Failed;
        std::array<plat::Waitable*, 2> table{GetHandle(0).get(), ioEvent_.get()};
        // Index 0 is the stop event, index 1 the finished transfer. A stop request wins even when
        // the transfer has finished as well.
        const int r = plat::WaitAny(std::span<plat::Waitable* const>(table), plat::kInfinite);
        if (r != 1 || IsStopRequested())
            return r == 0 || IsStopRequested() ? WriteResult::Stopped : WriteResult::Failed;
        HalvarexUsbStatus_T status;
        // A write may take part of the rest: with 1000 bytes and 600 transferred, the next round
        // sends 400 from offset 600. A count of zero would repeat forever, and one above the rest
        // would pass as Done.
        if (!usb_->GetWriteStatus(status) || status.failed || status.transferred == 0 ||
            status.transferred > size - offset)
            return WriteResult::Failed;
        offset += status.transferred;
    }
    return WriteResult::Done;
}

int CTxThread::Run()
{
    std::shared_ptr<plat::Socket> socket;
    bool active = CurrentState(socket);

    while (!IsStopRequested()) {
        // Drain the queue; PopSend gives nothing unless the link is up.
        while (active && !IsStopRequested()) {
            // The message is freed at the end of the round, even after a failed write, so this
            // loop does not send it again.
            std::unique_ptr<CMessage> message(transport_->PopSend());
            if (!message)
                break;
            const WriteResult w = linkKind_ == kLinkTcp
                                      ? (socket ? WriteTcp(*socket, *message) : WriteResult::Failed)
                                      : WriteUsb(*message);
            if (w == WriteResult::Stopped)
                return 0;
            if (w == WriteResult::Failed) {
                LinkFailed();
                active = false;
            }
        }

        std::array<plat::Waitable*, 3> table{GetHandle(0).get(), wakeEvent_.get(), stateEvent_.get()};
        const int r = plat::WaitAny(std::span<plat::Waitable* const>(table), plat::kInfinite);
        if (IsStopRequested() || r == 0)
            break;
        // A wake (index 1) needs no code of its own, as the next round drains the queue.
        if (r == 2) {
            active = TakeStateChange(socket, ioEvent_.get());
        }
    }
    return 0;
}
